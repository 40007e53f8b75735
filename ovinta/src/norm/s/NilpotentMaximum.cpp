#include "ov/norm/s/NilpotentMaximum.h"

#include "ov/Operation.h"
#include "src/norm/NanAware.h"

namespace ov {

std::string NilpotentMaximum::className() const { return "NilpotentMaximum"; }

Complexity NilpotentMaximum::complexity() const { return Complexity().comparison(1).arithmetic(1).function(1); }

scalar NilpotentMaximum::compute(scalar a, scalar b) const {
    const scalar s = a + b;
    if (Operation::isEq(s, 1.0)) return 1.0;
    if (s < 1.0) return detail::nanAwareMax(a, b);
    return 1.0;
}

NilpotentMaximum* NilpotentMaximum::clone() const { return new NilpotentMaximum(*this); }

SNorm* NilpotentMaximum::constructor() { return new NilpotentMaximum; }

}  // namespace ov
