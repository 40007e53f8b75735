// Conversion of a configured real to a count of rules that never runs out of the int range.
#pragma once

#include "ov/ov.h"

#include <cmath>
#include <limits>

namespace ov {
namespace detail {

// Truncated toward zero; NaN counts as 0 and values beyond the int range saturate.
inline int numberOfRulesFrom(scalar value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<scalar>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<scalar>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace detail
}  // namespace ov
