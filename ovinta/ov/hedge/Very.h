// The hedge "very": the square of the degree.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/hedge/Hedge.h"
#include "ov/ov.h"

namespace ov {

class Very final : public Hedge {
public:
    std::string name() const override;
    Complexity complexity() const override;
    scalar hedge(scalar x) const override;
    Very* clone() const override;

    // A new default Very, owned by the caller; the factory registers it.
    static Hedge* constructor();
};

}  // namespace ov
