/*
 * A T-norm that computes a·b / (2 − (a + b − a·b)) through the shared formula, so 0.5 and 0.5 give
 * 0.25 / 1.25 = 0.2; complexity counts six arithmetic steps.
 */
#include "ov/norm/t/EinsteinProduct.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string EinsteinProduct::className() const { return "EinsteinProduct"; }

Complexity EinsteinProduct::complexity() const { return Complexity().arithmetic(6); }

scalar EinsteinProduct::compute(scalar a, scalar b) const { return detail::formula::einsteinProduct(a, b); }

EinsteinProduct* EinsteinProduct::clone() const { return new EinsteinProduct(*this); }

TNorm* EinsteinProduct::constructor() { return new EinsteinProduct; }

}  // namespace ov
