/*
 * Defuzzifies an Aggregated fuzzy output to the mean of its activated terms' values, each weighted
 * by its activation degree. It uses the weigh step shared with WeightedSum and ignores the range
 * arguments; any other term kind throws.
 */
#include "ov/defuzzifier/WeightedAverage.h"

#include "ov/Exception.h"
#include "ov/term/Aggregated.h"
#include "src/FinalCast.h"

namespace ov {

WeightedAverage::WeightedAverage(Type type) : WeightedDefuzzifier(type) {}

WeightedAverage::WeightedAverage(const std::string& type) : WeightedDefuzzifier(type) {}

std::string WeightedAverage::className() const { return "WeightedAverage"; }

WeightedAverage* WeightedAverage::clone() const { return new WeightedAverage(*this); }

Complexity WeightedAverage::complexity(const Term* term) const { return complexityOf(term, 3); }

scalar WeightedAverage::defuzzify(const Term* term, scalar, scalar) const {
    scalar weightedSum = 0.0;
    scalar weights = 0.0;
    const Aggregated* fuzzyOutput = detail::finalCast<const Aggregated>(term);
    if (!fuzzyOutput) {
        throw Exception(expectedAggregatedMessage(term),
                        OV_AT("src/defuzzifier/WeightedAverage", "ov::WeightedAverage::defuzzify"));
    }
    // weigh returns false only for an output with no activated terms; e.g. degrees 0.5 and 0.25
    // with values 2 and 6 give (1 + 1.5) / 0.75, about 3.33.
    if (!weigh(*fuzzyOutput, weightedSum, weights)) return nan;
    // Unguarded on purpose: degrees that are all zero give NaN.
    return weightedSum / weights;
}

Defuzzifier* WeightedAverage::constructor() { return new WeightedAverage; }

}  // namespace ov
