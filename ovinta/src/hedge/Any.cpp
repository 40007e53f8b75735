#include "ov/hedge/Any.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string Any::name() const { return "any"; }

Complexity Any::complexity() const { return Complexity(); }

// Whatever the degree, NaN included: a proposition "x is any" always holds.
scalar Any::hedge(scalar x) const { return detail::formula::any(x); }

Any* Any::clone() const { return new Any(*this); }

Hedge* Any::constructor() { return new Any; }

}  // namespace ov
