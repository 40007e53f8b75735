/*
 * An S-norm that returns the larger degree while a + b stays below 1, and 1 once the sum reaches 1
 * within isEq or exceeds it: 0.2 and 0.3 give 0.3, 0.6 and 0.5 give 1.
 */
#include "ov/norm/s/NilpotentMaximum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string NilpotentMaximum::className() const { return "NilpotentMaximum"; }

Complexity NilpotentMaximum::complexity() const { return Complexity().comparison(1).arithmetic(1).function(1); }

scalar NilpotentMaximum::compute(scalar a, scalar b) const { return detail::formula::nilpotentMaximum(a, b); }

NilpotentMaximum* NilpotentMaximum::clone() const { return new NilpotentMaximum(*this); }

SNorm* NilpotentMaximum::constructor() { return new NilpotentMaximum; }

}  // namespace ov
