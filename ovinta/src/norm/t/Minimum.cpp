/*
 * A T-norm that returns the smaller of two degrees, where a NaN operand gives way to the other
 * one, so 0.7 and NaN give 0.7; complexity counts one function call.
 */
#include "ov/norm/t/Minimum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string Minimum::className() const { return "Minimum"; }

Complexity Minimum::complexity() const { return Complexity().function(1); }

scalar Minimum::compute(scalar a, scalar b) const { return detail::formula::minimum(a, b); }

Minimum* Minimum::clone() const { return new Minimum(*this); }

TNorm* Minimum::constructor() { return new Minimum; }

}  // namespace ov
