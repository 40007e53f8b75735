#include "ov/norm/t/NilpotentMinimum.h"

#include "ov/Operation.h"
#include "src/norm/NanAware.h"

namespace ov {

std::string NilpotentMinimum::className() const { return "NilpotentMinimum"; }

Complexity NilpotentMinimum::complexity() const { return Complexity().comparison(1).arithmetic(1).function(1); }

scalar NilpotentMinimum::compute(scalar a, scalar b) const {
    const scalar s = a + b;
    if (Operation::isEq(s, 1.0)) return 0.0;
    if (s > 1.0) return detail::nanAwareMin(a, b);
    return 0.0;
}

NilpotentMinimum* NilpotentMinimum::clone() const { return new NilpotentMinimum(*this); }

TNorm* NilpotentMinimum::constructor() { return new NilpotentMinimum; }

}  // namespace ov
