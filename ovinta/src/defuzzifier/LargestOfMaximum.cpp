#include "ov/defuzzifier/LargestOfMaximum.h"

#include "ov/Operation.h"
#include "ov/term/Term.h"
#include "src/defuzzifier/Sampler.h"

namespace ov {

LargestOfMaximum::LargestOfMaximum(int resolution) : IntegralDefuzzifier(resolution) {}

std::string LargestOfMaximum::className() const { return "LargestOfMaximum"; }

LargestOfMaximum* LargestOfMaximum::clone() const { return new LargestOfMaximum(*this); }

Complexity LargestOfMaximum::complexity(const Term* term) const {
    Complexity perSample = term->complexity();
    perSample.comparison(1).arithmetic(3).multiply(getResolution());
    Complexity result;
    result.comparison(1).arithmetic(3).plus(perSample);
    return result;
}

scalar LargestOfMaximum::defuzzify(const Term* term, scalar minimum, scalar maximum) const {
    if (!isSamplable(minimum, maximum)) return nan;
    // One visit per defuzzification: the loop below is compiled once per kind of fuzzy output.
    return detail::Sampler(term).visit([&](const auto& membership) {
        const int resolution = getResolution();
        const scalar dx = sampleWidth(minimum, maximum);
        // Below every membership, so an all-zero set still yields its last sample point.
        scalar best = -1.0;
        scalar result = maximum;
        for (int i = 0; i < resolution; ++i) {
            const scalar x = samplePoint(i, dx, minimum);
            const scalar y = membership(x);
            // Greater or within tolerance: the last of equal maxima wins, and best follows each of them.
            if (Operation::isLE(best, y)) {
                best = y;
                result = x;
            }
        }
        return result;
    });
}

Defuzzifier* LargestOfMaximum::constructor() { return new LargestOfMaximum; }

}  // namespace ov
