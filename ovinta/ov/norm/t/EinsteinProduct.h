// The Einstein product T-norm.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/TNorm.h"
#include "ov/ov.h"

namespace ov {

class EinsteinProduct final : public TNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    EinsteinProduct* clone() const override;

    // A new default EinsteinProduct, owned by the caller; the factory registers it.
    static TNorm* constructor();
};

}  // namespace ov
