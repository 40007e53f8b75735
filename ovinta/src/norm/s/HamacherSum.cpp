/*
 * An S-norm that computes (a + b − 2ab) / (1 − ab) and returns 1 when ab equals 1 within isEq; 0.5
 * and 0.5 give 0.5 / 0.75 ≈ 0.667, costed as seven arithmetic steps.
 */
#include "ov/norm/s/HamacherSum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string HamacherSum::className() const { return "HamacherSum"; }

Complexity HamacherSum::complexity() const { return Complexity().arithmetic(7); }

scalar HamacherSum::compute(scalar a, scalar b) const { return detail::formula::hamacherSum(a, b); }

HamacherSum* HamacherSum::clone() const { return new HamacherSum(*this); }

SNorm* HamacherSum::constructor() { return new HamacherSum; }

}  // namespace ov
