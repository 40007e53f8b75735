// Base of the linguistic modifiers that reshape a proposition's degree, such as "very" in "x is very low".
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/ov.h"

namespace ov {

class Hedge {
public:
    Hedge() = default;
    Hedge(const Hedge&) = default;
    Hedge& operator=(const Hedge&) = default;
    Hedge(Hedge&&) = default;
    Hedge& operator=(Hedge&&) = default;
    virtual ~Hedge();

    // The lower-case word of rule text, which is also the factory key.
    virtual std::string name() const = 0;
    // The cost of one hedge.
    virtual Complexity complexity() const = 0;
    // The modified degree; nothing is clamped to [0, 1].
    virtual scalar hedge(scalar x) const = 0;
    // A new hedge of the same kind, owned by the caller.
    virtual Hedge* clone() const = 0;
};

}  // namespace ov
