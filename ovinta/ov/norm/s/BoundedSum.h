// The bounded sum S-norm: the sum of the degrees, at most 1.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/SNorm.h"
#include "ov/ov.h"

namespace ov {

class BoundedSum final : public SNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    BoundedSum* clone() const override;

    // A new default BoundedSum, owned by the caller; the factory registers it.
    static SNorm* constructor();
};

}  // namespace ov
