// The hedge "seldom": flattens the degree around 0.5, the inverse of "extremely".
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/hedge/Hedge.h"
#include "ov/ov.h"

namespace ov {

class Seldom final : public Hedge {
public:
    std::string name() const override;
    Complexity complexity() const override;
    scalar hedge(scalar x) const override;
    Seldom* clone() const override;

    // A new default Seldom, owned by the caller; the factory registers it.
    static Hedge* constructor();
};

}  // namespace ov
