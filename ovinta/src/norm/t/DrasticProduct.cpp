#include "ov/norm/t/DrasticProduct.h"

#include "ov/Operation.h"
#include "src/norm/NanAware.h"

namespace ov {

std::string DrasticProduct::className() const { return "DrasticProduct"; }

Complexity DrasticProduct::complexity() const { return Complexity().comparison(1).function(2); }

scalar DrasticProduct::compute(scalar a, scalar b) const {
    if (Operation::isEq(detail::nanAwareMax(a, b), 1.0)) return detail::nanAwareMin(a, b);
    return 0.0;
}

DrasticProduct* DrasticProduct::clone() const { return new DrasticProduct(*this); }

TNorm* DrasticProduct::constructor() { return new DrasticProduct; }

}  // namespace ov
