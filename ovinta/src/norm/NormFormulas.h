// The arithmetic of every norm and hedge of the library, in one place: the classes compute through these,
// and so does the evaluation path that calls them without a virtual call.
#pragma once

#include <cmath>

#include "ov/Operation.h"
#include "ov/ov.h"
#include "src/norm/NanAware.h"

namespace ov {
namespace detail {
namespace formula {

// T-norms.
inline scalar algebraicProduct(scalar a, scalar b) { return a * b; }
inline scalar boundedDifference(scalar a, scalar b) { return nanAwareMax(0.0, (a + b) - 1.0); }
inline scalar drasticProduct(scalar a, scalar b) {
    if (Operation::isEq(nanAwareMax(a, b), 1.0)) return nanAwareMin(a, b);
    return 0.0;
}
inline scalar einsteinProduct(scalar a, scalar b) { return (a * b) / (2.0 - ((a + b) - a * b)); }
inline scalar hamacherProduct(scalar a, scalar b) {
    const scalar s = a + b;
    // A sum near 0 would divide by almost nothing.
    if (Operation::isEq(s, 0.0)) return 0.0;
    const scalar p = a * b;
    return p / (s - p);
}
inline scalar minimum(scalar a, scalar b) { return nanAwareMin(a, b); }
inline scalar nilpotentMinimum(scalar a, scalar b) {
    const scalar s = a + b;
    if (Operation::isEq(s, 1.0)) return 0.0;
    if (s > 1.0) return nanAwareMin(a, b);
    return 0.0;
}

// S-norms.
inline scalar algebraicSum(scalar a, scalar b) { return (a + b) - a * b; }
inline scalar boundedSum(scalar a, scalar b) { return nanAwareMin(1.0, a + b); }
inline scalar drasticSum(scalar a, scalar b) {
    if (Operation::isEq(nanAwareMin(a, b), 0.0)) return nanAwareMax(a, b);
    return 1.0;
}
inline scalar einsteinSum(scalar a, scalar b) { return (a + b) / (1.0 + a * b); }
inline scalar hamacherSum(scalar a, scalar b) {
    const scalar p = a * b;
    // A product near 1 would divide by almost nothing.
    if (Operation::isEq(p, 1.0)) return 1.0;
    return ((a + b) - 2.0 * a * b) / (1.0 - p);
}
inline scalar maximum(scalar a, scalar b) { return nanAwareMax(a, b); }
inline scalar nilpotentMaximum(scalar a, scalar b) {
    const scalar s = a + b;
    if (Operation::isEq(s, 1.0)) return 1.0;
    if (s < 1.0) return nanAwareMax(a, b);
    return 1.0;
}
inline scalar normalizedSum(scalar a, scalar b) {
    const scalar s = a + b;
    return s / nanAwareMax(1.0, s);
}
inline scalar unboundedSum(scalar a, scalar b) { return a + b; }

// Hedges.
inline scalar any(scalar /*x*/) { return 1.0; }
inline scalar extremely(scalar x) {
    if (Operation::isLE(x, 0.5)) return 2.0 * x * x;
    return 1.0 - 2.0 * (1.0 - x) * (1.0 - x);
}
inline scalar not_(scalar x) { return 1.0 - x; }
inline scalar seldom(scalar x) {
    if (Operation::isLE(x, 0.5)) return std::sqrt(0.5 * x);
    return 1.0 - std::sqrt(0.5 * (1.0 - x));
}
inline scalar somewhat(scalar x) { return std::sqrt(x); }
inline scalar very(scalar x) { return x * x; }

}  // namespace formula
}  // namespace detail
}  // namespace ov
