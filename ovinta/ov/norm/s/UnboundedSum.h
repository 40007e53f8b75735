// The unbounded sum S-norm: the sum of the degrees.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/SNorm.h"
#include "ov/ov.h"

namespace ov {

class UnboundedSum final : public SNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    UnboundedSum* clone() const override;

    // A new default UnboundedSum, owned by the caller; the factory registers it.
    static SNorm* constructor();
};

}  // namespace ov
