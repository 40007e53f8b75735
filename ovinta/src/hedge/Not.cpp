/*
 * Hedge named "not" that applies the shared negation formula to a degree, costed at one arithmetic
 * operation.
 */
#include "ov/hedge/Not.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string Not::name() const { return "not"; }

Complexity Not::complexity() const { return Complexity().arithmetic(1); }

scalar Not::hedge(scalar x) const { return detail::formula::not_(x); }

Not* Not::clone() const { return new Not(*this); }

Hedge* Not::constructor() { return new Not; }

}  // namespace ov
