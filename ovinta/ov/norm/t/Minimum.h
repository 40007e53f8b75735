// The minimum T-norm: the smaller degree.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/TNorm.h"
#include "ov/ov.h"

namespace ov {

class Minimum final : public TNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    Minimum* clone() const override;

    // A new default Minimum, owned by the caller; the factory registers it.
    static TNorm* constructor();
};

}  // namespace ov
