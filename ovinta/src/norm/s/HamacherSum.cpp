#include "ov/norm/s/HamacherSum.h"

#include "ov/Operation.h"

namespace ov {

std::string HamacherSum::className() const { return "HamacherSum"; }

Complexity HamacherSum::complexity() const { return Complexity().arithmetic(7); }

scalar HamacherSum::compute(scalar a, scalar b) const {
    const scalar p = a * b;
    // A product near 1 would divide by almost nothing.
    if (Operation::isEq(p, 1.0)) return 1.0;
    return ((a + b) - 2.0 * a * b) / (1.0 - p);
}

HamacherSum* HamacherSum::clone() const { return new HamacherSum(*this); }

SNorm* HamacherSum::constructor() { return new HamacherSum; }

}  // namespace ov
