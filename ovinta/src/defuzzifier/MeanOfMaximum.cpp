/*
 * Samples the term across the range and returns the middle of the first run of consecutive samples
 * at the highest membership, as the mean of the run's first and last points.
 */
#include "ov/defuzzifier/MeanOfMaximum.h"

#include "ov/Operation.h"
#include "ov/term/Term.h"
#include "src/defuzzifier/Sampler.h"

namespace ov {

MeanOfMaximum::MeanOfMaximum(int resolution) : IntegralDefuzzifier(resolution) {}

std::string MeanOfMaximum::className() const { return "MeanOfMaximum"; }

MeanOfMaximum* MeanOfMaximum::clone() const { return new MeanOfMaximum(*this); }

Complexity MeanOfMaximum::complexity(const Term* term) const {
    Complexity perSample = term->complexity();
    // Per sample: the term's own cost, up to four comparisons across the branches and three
    // arithmetic steps.
    perSample.comparison(4).arithmetic(3).multiply(getResolution());
    Complexity result;
    result.comparison(1).arithmetic(5).plus(perSample);
    return result;
}

scalar MeanOfMaximum::defuzzify(const Term* term, scalar minimum, scalar maximum) const {
    if (!isSamplable(minimum, maximum)) return nan;
    // One visit per defuzzification: the loop below is compiled once per kind of fuzzy output.
    return detail::Sampler(term).visit([&](const auto& membership) {
        const int resolution = getResolution();
        const scalar dx = sampleWidth(minimum, maximum);
        // Starts below any membership, so the first sample always opens a plateau.
        scalar best = -1.0;
        // With no samples taken the result is the middle of the range.
        scalar xSmallest = minimum;
        scalar xLargest = maximum;
        bool onPlateau = false;
        for (int i = 0; i < resolution; ++i) {
            const scalar x = samplePoint(i, dx, minimum);
            const scalar y = membership(x);
            // Memberships 0.2, 0.8, 0.8, 0.5, 0.8 at x = 1 to 5 open the plateau at 2, extend it
            // to 3, close it at 0.5 and ignore 5, giving 2.5.
            if (Operation::isLt(best, y)) {
                // Only a strictly greater value starts a plateau, so a later one of equal height never counts.
                best = y;
                xSmallest = x;
                xLargest = x;
                onPlateau = true;
            } else if (onPlateau && Operation::isEq(y, best)) {
                xLargest = x;
            } else if (Operation::isLt(y, best)) {
                onPlateau = false;
            }
        }
        return (xLargest + xSmallest) / 2.0;
    });
}

Defuzzifier* MeanOfMaximum::constructor() { return new MeanOfMaximum; }

}  // namespace ov
