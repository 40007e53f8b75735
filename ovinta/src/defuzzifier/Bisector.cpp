#include "ov/defuzzifier/Bisector.h"

#include "ov/Operation.h"
#include "ov/term/Term.h"
#include "src/defuzzifier/Sampler.h"

namespace ov {

Bisector::Bisector(int resolution) : IntegralDefuzzifier(resolution) {}

std::string Bisector::className() const { return "Bisector"; }

Bisector* Bisector::clone() const { return new Bisector(*this); }

Complexity Bisector::complexity(const Term* term) const {
    Complexity perSample = term->complexity();
    perSample.comparison(1).arithmetic(6).multiply(getResolution());
    Complexity result;
    result.comparison(1).arithmetic(8).plus(perSample);
    return result;
}

scalar Bisector::defuzzify(const Term* term, scalar minimum, scalar maximum) const {
    if (!isSamplable(minimum, maximum)) return nan;
    // One visit per defuzzification: the loop below is compiled once per kind of fuzzy output.
    return detail::Sampler(term).visit([&](const auto& membership) {
        const int resolution = getResolution();
        const scalar dx = sampleWidth(minimum, maximum);
        scalar leftArea = 0.0;
        scalar rightArea = 0.0;
        scalar xLeft = minimum;
        scalar xRight = maximum;
        int left = 0;
        int right = 0;
        // Both areas grow inward, always on the smaller side, until every sample has been taken once.
        for (int taken = 0; taken < resolution; ++taken) {
            if (Operation::isLE(leftArea, rightArea)) {
                xLeft = samplePoint(left, dx, minimum);
                leftArea += membership(xLeft);
                ++left;
            } else {
                xRight = maximum - (right + 0.5) * dx;
                rightArea += membership(xRight);
                ++right;
            }
        }
        // Interpolates between the last two points, each weighted by the area on the other side.
        return (xLeft * rightArea + xRight * leftArea) / (leftArea + rightArea);
    });
}

Defuzzifier* Bisector::constructor() { return new Bisector; }

}  // namespace ov
