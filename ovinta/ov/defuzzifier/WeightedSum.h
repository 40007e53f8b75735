// Weighted defuzzifier: the degree-weighted sum of the activated terms' values.
#ifndef OV_DEFUZZIFIER_WEIGHTEDSUM_H
#define OV_DEFUZZIFIER_WEIGHTEDSUM_H

#include "ov/defuzzifier/WeightedDefuzzifier.h"

#include <string>

namespace ov {

class WeightedSum final : public WeightedDefuzzifier {
public:
    explicit WeightedSum(Type type = Automatic);
    // Any name but "Automatic", "TakagiSugeno" and "Tsukamoto" gives Automatic and a warning line.
    explicit WeightedSum(const std::string& type);

    std::string className() const override;
    WeightedSum* clone() const override;
    Complexity complexity(const Term* term) const override;
    // sum(w * z) over the activated terms of the fuzzy output (its own range, not the arguments);
    // NaN when it has none. Throws when the term is not an Aggregated.
    scalar defuzzify(const Term* term, scalar minimum, scalar maximum) const override;

    // A new WeightedSum of the type Automatic, owned by the caller.
    static Defuzzifier* constructor();
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_WEIGHTEDSUM_H
