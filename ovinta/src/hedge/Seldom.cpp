/*
 * Hedge named "seldom" that applies the shared seldom formula, costed at one comparison, three
 * arithmetic operations and one function call.
 */
#include "ov/hedge/Seldom.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string Seldom::name() const { return "seldom"; }

Complexity Seldom::complexity() const { return Complexity().comparison(1).arithmetic(3).function(1); }

scalar Seldom::hedge(scalar x) const { return detail::formula::seldom(x); }

Seldom* Seldom::clone() const { return new Seldom(*this); }

Hedge* Seldom::constructor() { return new Seldom; }

}  // namespace ov
