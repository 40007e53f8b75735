#include "ov/norm/s/DrasticSum.h"

#include "ov/Operation.h"
#include "src/norm/NanAware.h"

namespace ov {

std::string DrasticSum::className() const { return "DrasticSum"; }

Complexity DrasticSum::complexity() const { return Complexity().comparison(1).function(2); }

scalar DrasticSum::compute(scalar a, scalar b) const {
    if (Operation::isEq(detail::nanAwareMin(a, b), 0.0)) return detail::nanAwareMax(a, b);
    return 1.0;
}

DrasticSum* DrasticSum::clone() const { return new DrasticSum(*this); }

SNorm* DrasticSum::constructor() { return new DrasticSum; }

}  // namespace ov
