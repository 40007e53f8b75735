// Base of the S-norms, the norms that serve as disjunctions and aggregations.
#pragma once

#include "ov/norm/Norm.h"

namespace ov {

class SNorm : public Norm {
public:
    SNorm() = default;
    SNorm(const SNorm&) = default;
    SNorm& operator=(const SNorm&) = default;
    SNorm(SNorm&&) = default;
    SNorm& operator=(SNorm&&) = default;
    ~SNorm() override;

    SNorm* clone() const override = 0;
};

}  // namespace ov
