/*
 * A T-norm that computes a·b / (a + b − a·b) and returns 0 when a + b equals 0 within isEq; 0.5
 * and 0.5 give 0.25 / 0.75 ≈ 0.333, costed as five arithmetic steps.
 */
#include "ov/norm/t/HamacherProduct.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string HamacherProduct::className() const { return "HamacherProduct"; }

Complexity HamacherProduct::complexity() const { return Complexity().arithmetic(5); }

scalar HamacherProduct::compute(scalar a, scalar b) const { return detail::formula::hamacherProduct(a, b); }

HamacherProduct* HamacherProduct::clone() const { return new HamacherProduct(*this); }

TNorm* HamacherProduct::constructor() { return new HamacherProduct; }

}  // namespace ov
