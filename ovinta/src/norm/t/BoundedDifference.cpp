/*
 * A T-norm that returns the larger of 0 and a + b − 1, so 0.7 and 0.6 give 0.3 while 0.3 and 0.4
 * give 0; complexity counts two arithmetic steps and one function call.
 */
#include "ov/norm/t/BoundedDifference.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string BoundedDifference::className() const { return "BoundedDifference"; }

Complexity BoundedDifference::complexity() const { return Complexity().arithmetic(2).function(1); }

scalar BoundedDifference::compute(scalar a, scalar b) const { return detail::formula::boundedDifference(a, b); }

BoundedDifference* BoundedDifference::clone() const { return new BoundedDifference(*this); }

TNorm* BoundedDifference::constructor() { return new BoundedDifference; }

}  // namespace ov
