#include "ov/hedge/Extremely.h"

#include "ov/Operation.h"

namespace ov {

std::string Extremely::name() const { return "extremely"; }

Complexity Extremely::complexity() const { return Complexity().comparison(1).arithmetic(5); }

scalar Extremely::hedge(scalar x) const {
    if (Operation::isLE(x, 0.5)) return 2.0 * x * x;
    return 1.0 - 2.0 * (1.0 - x) * (1.0 - x);
}

Extremely* Extremely::clone() const { return new Extremely(*this); }

Hedge* Extremely::constructor() { return new Extremely; }

}  // namespace ov
