// The hedge "any": degree 1 whatever the degree, so that "x is any" always holds.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/hedge/Hedge.h"
#include "ov/ov.h"

namespace ov {

class Any final : public Hedge {
public:
    std::string name() const override;
    Complexity complexity() const override;
    scalar hedge(scalar x) const override;
    Any* clone() const override;

    // A new default Any, owned by the caller; the factory registers it.
    static Hedge* constructor();
};

}  // namespace ov
