/*
 * Hedge named "very" that applies the shared very formula to a degree, costed at one arithmetic
 * operation.
 */
#include "ov/hedge/Very.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string Very::name() const { return "very"; }

Complexity Very::complexity() const { return Complexity().arithmetic(1); }

scalar Very::hedge(scalar x) const { return detail::formula::very(x); }

Very* Very::clone() const { return new Very(*this); }

Hedge* Very::constructor() { return new Very; }

}  // namespace ov
