// The nilpotent minimum T-norm: the smaller degree when the degrees together exceed 1, else 0.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/TNorm.h"
#include "ov/ov.h"

namespace ov {

class NilpotentMinimum final : public TNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    NilpotentMinimum* clone() const override;

    // A new default NilpotentMinimum, owned by the caller; the factory registers it.
    static TNorm* constructor();
};

}  // namespace ov
