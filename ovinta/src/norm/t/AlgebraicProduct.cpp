/*
 * A T-norm that returns the product of both degrees through the shared formula, so 0.5 and 0.4
 * give 0.2; complexity counts one multiplication, and clone and constructor each allocate a new
 * object.
 */
#include "ov/norm/t/AlgebraicProduct.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string AlgebraicProduct::className() const { return "AlgebraicProduct"; }

Complexity AlgebraicProduct::complexity() const { return Complexity().arithmetic(1); }

scalar AlgebraicProduct::compute(scalar a, scalar b) const { return detail::formula::algebraicProduct(a, b); }

AlgebraicProduct* AlgebraicProduct::clone() const { return new AlgebraicProduct(*this); }

TNorm* AlgebraicProduct::constructor() { return new AlgebraicProduct; }

}  // namespace ov
