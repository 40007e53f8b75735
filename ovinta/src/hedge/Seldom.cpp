#include "ov/hedge/Seldom.h"

#include <cmath>

#include "ov/Operation.h"

namespace ov {

std::string Seldom::name() const { return "seldom"; }

Complexity Seldom::complexity() const { return Complexity().comparison(1).arithmetic(3).function(1); }

scalar Seldom::hedge(scalar x) const {
    if (Operation::isLE(x, 0.5)) return std::sqrt(0.5 * x);
    return 1.0 - std::sqrt(0.5 * (1.0 - x));
}

Seldom* Seldom::clone() const { return new Seldom(*this); }

Hedge* Seldom::constructor() { return new Seldom; }

}  // namespace ov
