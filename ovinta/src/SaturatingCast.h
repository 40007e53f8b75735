// The conversion of a real to an int that never runs out of range, for counts read from text or computed.
#pragma once

#include "ov/ov.h"

#include <cmath>
#include <limits>

namespace ov {
namespace detail {

// Truncated toward zero; NaN counts as 0 and values beyond the int range saturate, where a plain cast
// would be undefined.
inline int saturateToInt(scalar x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<scalar>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (x <= static_cast<scalar>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}

}  // namespace detail
}  // namespace ov
