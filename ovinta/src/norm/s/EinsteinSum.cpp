/*
 * An S-norm that computes (a + b) / (1 + a·b) through the shared formula, so 0.5 and 0.5 give 1 /
 * 1.25 = 0.8; complexity counts four arithmetic steps.
 */
#include "ov/norm/s/EinsteinSum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string EinsteinSum::className() const { return "EinsteinSum"; }

Complexity EinsteinSum::complexity() const { return Complexity().arithmetic(4); }

scalar EinsteinSum::compute(scalar a, scalar b) const { return detail::formula::einsteinSum(a, b); }

EinsteinSum* EinsteinSum::clone() const { return new EinsteinSum(*this); }

SNorm* EinsteinSum::constructor() { return new EinsteinSum; }

}  // namespace ov
