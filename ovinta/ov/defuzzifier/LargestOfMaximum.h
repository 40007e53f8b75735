// Integral defuzzifier: the last sample point of the greatest membership.
#ifndef OV_DEFUZZIFIER_LARGESTOFMAXIMUM_H
#define OV_DEFUZZIFIER_LARGESTOFMAXIMUM_H

#include "ov/defuzzifier/IntegralDefuzzifier.h"

#include <string>

namespace ov {

class LargestOfMaximum final : public IntegralDefuzzifier {
public:
    explicit LargestOfMaximum(int resolution = IntegralDefuzzifier::defaultResolution());

    std::string className() const override;
    LargestOfMaximum* clone() const override;
    Complexity complexity(const Term* term) const override;
    scalar defuzzify(const Term* term, scalar minimum, scalar maximum) const override;

    // A new LargestOfMaximum of the current default resolution, owned by the caller.
    static Defuzzifier* constructor();
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_LARGESTOFMAXIMUM_H
