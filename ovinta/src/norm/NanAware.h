// Minimum and maximum of two degrees in which a NaN operand gives way to the other one.
#pragma once

#include <cmath>

#include "ov/ov.h"

namespace ov {
namespace detail {

// a when a is a number and (b is NaN or a < b), else b: equal operands give b, two NaN give NaN.
inline scalar nanAwareMin(scalar a, scalar b) { return !std::isnan(a) && (std::isnan(b) || a < b) ? a : b; }

// a when a is a number and (b is NaN or a > b), else b.
inline scalar nanAwareMax(scalar a, scalar b) { return !std::isnan(a) && (std::isnan(b) || a > b) ? a : b; }

}  // namespace detail
}  // namespace ov
