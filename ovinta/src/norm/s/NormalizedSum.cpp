/*
 * An S-norm that divides a + b by the larger of 1 and that sum, so sums up to 1 pass through
 * unchanged and 0.8 and 0.6 give 1.4 / 1.4 = 1; it is costed as three arithmetic steps and one
 * function.
 */
#include "ov/norm/s/NormalizedSum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string NormalizedSum::className() const { return "NormalizedSum"; }

Complexity NormalizedSum::complexity() const { return Complexity().arithmetic(3).function(1); }

scalar NormalizedSum::compute(scalar a, scalar b) const { return detail::formula::normalizedSum(a, b); }

NormalizedSum* NormalizedSum::clone() const { return new NormalizedSum(*this); }

SNorm* NormalizedSum::constructor() { return new NormalizedSum; }

}  // namespace ov
