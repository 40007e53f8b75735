/*
 * Hedge named "extremely" that applies the shared extremely formula to a degree, costed at one
 * comparison and five arithmetic operations per call.
 */
#include "ov/hedge/Extremely.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string Extremely::name() const { return "extremely"; }

Complexity Extremely::complexity() const { return Complexity().comparison(1).arithmetic(5); }

scalar Extremely::hedge(scalar x) const { return detail::formula::extremely(x); }

Extremely* Extremely::clone() const { return new Extremely(*this); }

Hedge* Extremely::constructor() { return new Extremely; }

}  // namespace ov
