#include "ov/norm/t/EinsteinProduct.h"

namespace ov {

std::string EinsteinProduct::className() const { return "EinsteinProduct"; }

Complexity EinsteinProduct::complexity() const { return Complexity().arithmetic(6); }

scalar EinsteinProduct::compute(scalar a, scalar b) const { return (a * b) / (2.0 - ((a + b) - a * b)); }

EinsteinProduct* EinsteinProduct::clone() const { return new EinsteinProduct(*this); }

TNorm* EinsteinProduct::constructor() { return new EinsteinProduct; }

}  // namespace ov
