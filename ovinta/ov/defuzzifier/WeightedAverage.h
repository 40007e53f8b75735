// Weighted defuzzifier: the degree-weighted mean of the activated terms' values.
#ifndef OV_DEFUZZIFIER_WEIGHTEDAVERAGE_H
#define OV_DEFUZZIFIER_WEIGHTEDAVERAGE_H

#include "ov/defuzzifier/WeightedDefuzzifier.h"

#include <string>

namespace ov {

class WeightedAverage final : public WeightedDefuzzifier {
public:
    explicit WeightedAverage(Type type = Automatic);
    // Any name but "Automatic", "TakagiSugeno" and "Tsukamoto" gives Automatic and a warning line.
    explicit WeightedAverage(const std::string& type);

    std::string className() const override;
    WeightedAverage* clone() const override;
    Complexity complexity(const Term* term) const override;
    // sum(w * z) / sum(w) over the activated terms of the fuzzy output (its own range, not the arguments);
    // NaN when it has none. Throws when the term is not an Aggregated.
    scalar defuzzify(const Term* term, scalar minimum, scalar maximum) const override;

    // A new WeightedAverage of the type Automatic, owned by the caller.
    static Defuzzifier* constructor();
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_WEIGHTEDAVERAGE_H
