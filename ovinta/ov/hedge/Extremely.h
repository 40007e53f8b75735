// The hedge "extremely": steepens the degree around 0.5.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/hedge/Hedge.h"
#include "ov/ov.h"

namespace ov {

class Extremely final : public Hedge {
public:
    std::string name() const override;
    Complexity complexity() const override;
    scalar hedge(scalar x) const override;
    Extremely* clone() const override;

    // A new default Extremely, owned by the caller; the factory registers it.
    static Hedge* constructor();
};

}  // namespace ov
