// The nilpotent maximum S-norm: the greater degree when the degrees together stay below 1, else 1.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/SNorm.h"
#include "ov/ov.h"

namespace ov {

class NilpotentMaximum final : public SNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    NilpotentMaximum* clone() const override;

    // A new default NilpotentMaximum, owned by the caller; the factory registers it.
    static SNorm* constructor();
};

}  // namespace ov
