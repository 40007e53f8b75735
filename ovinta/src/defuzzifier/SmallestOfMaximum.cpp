#include "ov/defuzzifier/SmallestOfMaximum.h"

#include "ov/Operation.h"
#include "ov/term/Term.h"
#include "src/defuzzifier/Sampler.h"

namespace ov {

SmallestOfMaximum::SmallestOfMaximum(int resolution) : IntegralDefuzzifier(resolution) {}

std::string SmallestOfMaximum::className() const { return "SmallestOfMaximum"; }

SmallestOfMaximum* SmallestOfMaximum::clone() const { return new SmallestOfMaximum(*this); }

Complexity SmallestOfMaximum::complexity(const Term* term) const {
    Complexity perSample = term->complexity();
    perSample.comparison(1).arithmetic(3).multiply(getResolution());
    Complexity result;
    result.comparison(1).arithmetic(3).plus(perSample);
    return result;
}

scalar SmallestOfMaximum::defuzzify(const Term* term, scalar minimum, scalar maximum) const {
    if (!isSamplable(minimum, maximum)) return nan;
    // One visit per defuzzification: the loop below is compiled once per kind of fuzzy output.
    return detail::Sampler(term).visit([&](const auto& membership) {
        const int resolution = getResolution();
        const scalar dx = sampleWidth(minimum, maximum);
        // Below every membership, so an all-zero set still yields its first sample point.
        scalar best = -1.0;
        scalar result = minimum;
        for (int i = 0; i < resolution; ++i) {
            const scalar x = samplePoint(i, dx, minimum);
            const scalar y = membership(x);
            // Strictly greater only: a later sample within tolerance of the best keeps the first one.
            if (Operation::isLt(best, y)) {
                best = y;
                result = x;
            }
        }
        return result;
    });
}

Defuzzifier* SmallestOfMaximum::constructor() { return new SmallestOfMaximum; }

}  // namespace ov
