/*
 * An S-norm that returns the larger of two degrees, where a NaN operand gives way to the other
 * one, so NaN and 0.3 give 0.3; complexity counts one function call.
 */
#include "ov/norm/s/Maximum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string Maximum::className() const { return "Maximum"; }

Complexity Maximum::complexity() const { return Complexity().function(1); }

scalar Maximum::compute(scalar a, scalar b) const { return detail::formula::maximum(a, b); }

Maximum* Maximum::clone() const { return new Maximum(*this); }

SNorm* Maximum::constructor() { return new Maximum; }

}  // namespace ov
