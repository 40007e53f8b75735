/*
 * Hedge named "somewhat" that applies the shared somewhat formula to a degree, costed at a single
 * function call.
 */
#include "ov/hedge/Somewhat.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string Somewhat::name() const { return "somewhat"; }

Complexity Somewhat::complexity() const { return Complexity().function(1); }

scalar Somewhat::hedge(scalar x) const { return detail::formula::somewhat(x); }

Somewhat* Somewhat::clone() const { return new Somewhat(*this); }

Hedge* Somewhat::constructor() { return new Somewhat; }

}  // namespace ov
