// The Hamacher sum S-norm.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/SNorm.h"
#include "ov/ov.h"

namespace ov {

class HamacherSum final : public SNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    HamacherSum* clone() const override;

    // A new default HamacherSum, owned by the caller; the factory registers it.
    static SNorm* constructor();
};

}  // namespace ov
