// The unit S and Z curves of two quadratic pieces that the S, Z and Pi shapes are made of.
#pragma once

#include "ov/Operation.h"
#include "ov/ov.h"

namespace ov {
namespace detail {

// 0 up to start, 1 from end on, two quadratic pieces meeting half way between them.
inline scalar sCurve(scalar x, scalar start, scalar end, scalar tolerance) {
    if (Operation::isLE(x, start, tolerance)) return 0.0;
    if (Operation::isLE(x, (start + end) * 0.5, tolerance)) {
        const scalar q = (x - start) / (end - start);
        return 2.0 * (q * q);
    }
    if (Operation::isLt(x, end, tolerance)) {
        const scalar q = (x - end) / (end - start);
        return 1.0 - 2.0 * (q * q);
    }
    return 1.0;
}

// 1 up to start, 0 from end on; the mirror of sCurve.
inline scalar zCurve(scalar x, scalar start, scalar end, scalar tolerance) {
    if (Operation::isLE(x, start, tolerance)) return 1.0;
    if (Operation::isLE(x, (start + end) * 0.5, tolerance)) {
        const scalar q = (x - start) / (end - start);
        return 1.0 - 2.0 * (q * q);
    }
    if (Operation::isLt(x, end, tolerance)) {
        const scalar q = (x - end) / (end - start);
        return 2.0 * (q * q);
    }
    return 0.0;
}

}  // namespace detail
}  // namespace ov
