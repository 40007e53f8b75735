// The algebraic product T-norm: the product of the degrees.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/TNorm.h"
#include "ov/ov.h"

namespace ov {

class AlgebraicProduct final : public TNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    AlgebraicProduct* clone() const override;

    // A new default AlgebraicProduct, owned by the caller; the factory registers it.
    static TNorm* constructor();
};

}  // namespace ov
