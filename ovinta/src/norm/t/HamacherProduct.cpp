#include "ov/norm/t/HamacherProduct.h"

#include "ov/Operation.h"

namespace ov {

std::string HamacherProduct::className() const { return "HamacherProduct"; }

Complexity HamacherProduct::complexity() const { return Complexity().arithmetic(5); }

scalar HamacherProduct::compute(scalar a, scalar b) const {
    const scalar s = a + b;
    // A sum near 0 would divide by almost nothing.
    if (Operation::isEq(s, 0.0)) return 0.0;
    const scalar p = a * b;
    return p / (s - p);
}

HamacherProduct* HamacherProduct::clone() const { return new HamacherProduct(*this); }

TNorm* HamacherProduct::constructor() { return new HamacherProduct; }

}  // namespace ov
