// Base of the T-norms, the norms that serve as conjunctions and implications.
#pragma once

#include "ov/norm/Norm.h"

namespace ov {

class TNorm : public Norm {
public:
    TNorm() = default;
    TNorm(const TNorm&) = default;
    TNorm& operator=(const TNorm&) = default;
    TNorm(TNorm&&) = default;
    TNorm& operator=(TNorm&&) = default;
    ~TNorm() override;

    TNorm* clone() const override = 0;
};

}  // namespace ov
