/*
 * A T-norm that returns the smaller degree only when a + b exceeds 1, and 0 when the sum is below
 * 1 or equals it within isEq: 0.7 and 0.6 give 0.6, while 0.3 and 0.5 give 0.
 */
#include "ov/norm/t/NilpotentMinimum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string NilpotentMinimum::className() const { return "NilpotentMinimum"; }

Complexity NilpotentMinimum::complexity() const { return Complexity().comparison(1).arithmetic(1).function(1); }

scalar NilpotentMinimum::compute(scalar a, scalar b) const { return detail::formula::nilpotentMinimum(a, b); }

NilpotentMinimum* NilpotentMinimum::clone() const { return new NilpotentMinimum(*this); }

TNorm* NilpotentMinimum::constructor() { return new NilpotentMinimum; }

}  // namespace ov
