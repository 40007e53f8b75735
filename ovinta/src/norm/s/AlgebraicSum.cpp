/*
 * An S-norm whose compute hands both degrees to the shared formula (a + b) − a·b, so 0.5 and 0.5
 * give 0.75; complexity counts its three arithmetic steps.
 */
#include "ov/norm/s/AlgebraicSum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string AlgebraicSum::className() const { return "AlgebraicSum"; }

Complexity AlgebraicSum::complexity() const { return Complexity().arithmetic(3); }

scalar AlgebraicSum::compute(scalar a, scalar b) const { return detail::formula::algebraicSum(a, b); }

AlgebraicSum* AlgebraicSum::clone() const { return new AlgebraicSum(*this); }

SNorm* AlgebraicSum::constructor() { return new AlgebraicSum; }

}  // namespace ov
