/*
 * A T-norm that returns the smaller degree when the larger one equals 1 within Operation::isEq,
 * and 0 otherwise: 1 and 0.4 give 0.4, while 0.9 and 0.4 give 0.
 */
#include "ov/norm/t/DrasticProduct.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string DrasticProduct::className() const { return "DrasticProduct"; }

Complexity DrasticProduct::complexity() const { return Complexity().comparison(1).function(2); }

scalar DrasticProduct::compute(scalar a, scalar b) const { return detail::formula::drasticProduct(a, b); }

DrasticProduct* DrasticProduct::clone() const { return new DrasticProduct(*this); }

TNorm* DrasticProduct::constructor() { return new DrasticProduct; }

}  // namespace ov
