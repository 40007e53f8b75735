// The hedge "somewhat": the square root of the degree.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/hedge/Hedge.h"
#include "ov/ov.h"

namespace ov {

class Somewhat final : public Hedge {
public:
    std::string name() const override;
    Complexity complexity() const override;
    scalar hedge(scalar x) const override;
    Somewhat* clone() const override;

    // A new default Somewhat, owned by the caller; the factory registers it.
    static Hedge* constructor();
};

}  // namespace ov
