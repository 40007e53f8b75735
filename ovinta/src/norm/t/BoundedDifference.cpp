#include "ov/norm/t/BoundedDifference.h"

#include "src/norm/NanAware.h"

namespace ov {

std::string BoundedDifference::className() const { return "BoundedDifference"; }

Complexity BoundedDifference::complexity() const { return Complexity().arithmetic(2).function(1); }

scalar BoundedDifference::compute(scalar a, scalar b) const { return detail::nanAwareMax(0.0, (a + b) - 1.0); }

BoundedDifference* BoundedDifference::clone() const { return new BoundedDifference(*this); }

TNorm* BoundedDifference::constructor() { return new BoundedDifference; }

}  // namespace ov
