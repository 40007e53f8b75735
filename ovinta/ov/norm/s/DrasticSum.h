// The drastic sum S-norm: the greater degree when the other one is 0, else 1.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/norm/SNorm.h"
#include "ov/ov.h"

namespace ov {

class DrasticSum final : public SNorm {
public:
    std::string className() const override;
    Complexity complexity() const override;
    scalar compute(scalar a, scalar b) const override;
    DrasticSum* clone() const override;

    // A new default DrasticSum, owned by the caller; the factory registers it.
    static SNorm* constructor();
};

}  // namespace ov
