// The normalized sum S-norm: the sum of the degrees, scaled down to 1 when it exceeds 1.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/SNorm.h"
#include "ov/ov.h"

namespace ov {

class NormalizedSum final : public SNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    NormalizedSum* clone() const override;

    // A new default NormalizedSum, owned by the caller; the factory registers it.
    static SNorm* constructor();
};

}  // namespace ov
