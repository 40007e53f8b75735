// The hedge "not": the complement of the degree.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/hedge/Hedge.h"
#include "ov/ov.h"

namespace ov {

class Not final : public Hedge {
public:
    std::string name() const override;
    Complexity complexity() const override;
    scalar hedge(scalar x) const override;
    Not* clone() const override;

    // A new default Not, owned by the caller; the factory registers it.
    static Hedge* constructor();
};

}  // namespace ov
