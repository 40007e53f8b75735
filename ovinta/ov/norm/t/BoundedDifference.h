// The bounded difference T-norm: the amount by which the degrees together exceed 1.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/TNorm.h"
#include "ov/ov.h"

namespace ov {

class BoundedDifference final : public TNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    BoundedDifference* clone() const override;

    // A new default BoundedDifference, owned by the caller; the factory registers it.
    static TNorm* constructor();
};

}  // namespace ov
