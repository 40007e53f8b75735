/*
 * An S-norm that computes the smaller of 1 and a + b through the shared formula, so 0.7 and 0.6
 * give 1; complexity counts one addition and one function call.
 */
#include "ov/norm/s/BoundedSum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string BoundedSum::className() const { return "BoundedSum"; }

Complexity BoundedSum::complexity() const { return Complexity().arithmetic(1).function(1); }

scalar BoundedSum::compute(scalar a, scalar b) const { return detail::formula::boundedSum(a, b); }

BoundedSum* BoundedSum::clone() const { return new BoundedSum(*this); }

SNorm* BoundedSum::constructor() { return new BoundedSum; }

}  // namespace ov
