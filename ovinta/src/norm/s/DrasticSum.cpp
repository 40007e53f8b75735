/*
 * An S-norm that returns the larger degree when the smaller one equals 0 within Operation::isEq,
 * and 1 otherwise: 0 and 0.4 give 0.4, while 0.2 and 0.4 give 1.
 */
#include "ov/norm/s/DrasticSum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string DrasticSum::className() const { return "DrasticSum"; }

Complexity DrasticSum::complexity() const { return Complexity().comparison(1).function(2); }

scalar DrasticSum::compute(scalar a, scalar b) const { return detail::formula::drasticSum(a, b); }

DrasticSum* DrasticSum::clone() const { return new DrasticSum(*this); }

SNorm* DrasticSum::constructor() { return new DrasticSum; }

}  // namespace ov
