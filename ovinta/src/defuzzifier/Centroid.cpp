#include "ov/defuzzifier/Centroid.h"

#include "ov/term/Term.h"
#include "src/defuzzifier/Sampler.h"

namespace ov {

Centroid::Centroid(int resolution) : IntegralDefuzzifier(resolution) {}

std::string Centroid::className() const { return "Centroid"; }

Centroid* Centroid::clone() const { return new Centroid(*this); }

Complexity Centroid::complexity(const Term* term) const {
    Complexity perSample = term->complexity();
    perSample.arithmetic(6).multiply(getResolution());
    Complexity result;
    result.comparison(1).arithmetic(4).plus(perSample);
    return result;
}

scalar Centroid::defuzzify(const Term* term, scalar minimum, scalar maximum) const {
    if (!isSamplable(minimum, maximum)) return nan;
    // One visit per defuzzification: the loop below is compiled once per kind of fuzzy output.
    return detail::Sampler(term).visit([&](const auto& membership) {
        const int resolution = getResolution();
        const scalar dx = sampleWidth(minimum, maximum);
        scalar area = 0.0;
        scalar moment = 0.0;
        for (int i = 0; i < resolution; ++i) {
            const scalar x = samplePoint(i, dx, minimum);
            const scalar y = membership(x);
            moment += x * y;
            area += y;
        }
        // Unguarded on purpose: an empty set (or no samples) has no centroid and gives 0/0.
        return moment / area;
    });
}

Defuzzifier* Centroid::constructor() { return new Centroid; }

}  // namespace ov
