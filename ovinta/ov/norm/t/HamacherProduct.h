// The Hamacher product T-norm.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/TNorm.h"
#include "ov/ov.h"

namespace ov {

class HamacherProduct final : public TNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    HamacherProduct* clone() const override;

    // A new default HamacherProduct, owned by the caller; the factory registers it.
    static TNorm* constructor();
};

}  // namespace ov
