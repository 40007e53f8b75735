/*
 * Defuzzifies an Aggregated fuzzy output to the unnormalised sum of degree times value over its
 * activated terms, through the shared weigh step. The range arguments are ignored, and other term
 * kinds throw.
 */
#include "ov/defuzzifier/WeightedSum.h"

#include "ov/Exception.h"
#include "ov/term/Aggregated.h"
#include "src/FinalCast.h"

namespace ov {

WeightedSum::WeightedSum(Type type) : WeightedDefuzzifier(type) {}

WeightedSum::WeightedSum(const std::string& type) : WeightedDefuzzifier(type) {}

std::string WeightedSum::className() const { return "WeightedSum"; }

WeightedSum* WeightedSum::clone() const { return new WeightedSum(*this); }

Complexity WeightedSum::complexity(const Term* term) const { return complexityOf(term, 2); }

scalar WeightedSum::defuzzify(const Term* term, scalar, scalar) const {
    scalar weightedSum = 0.0;
    scalar weights = 0.0;
    const Aggregated* fuzzyOutput = detail::finalCast<const Aggregated>(term);
    if (!fuzzyOutput) {
        throw Exception(expectedAggregatedMessage(term),
                        OV_AT("src/defuzzifier/WeightedSum", "ov::WeightedSum::defuzzify"));
    }
    if (!weigh(*fuzzyOutput, weightedSum, weights)) return nan;
    // No division by the degrees: degrees 0.5 and 0.25 with values 2 and 6 give 2.5.
    return weightedSum;
}

Defuzzifier* WeightedSum::constructor() { return new WeightedSum; }

}  // namespace ov
