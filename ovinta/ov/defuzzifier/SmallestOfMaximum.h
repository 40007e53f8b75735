// Integral defuzzifier: the first sample point of the greatest membership.
#ifndef OV_DEFUZZIFIER_SMALLESTOFMAXIMUM_H
#define OV_DEFUZZIFIER_SMALLESTOFMAXIMUM_H

#include "ov/defuzzifier/IntegralDefuzzifier.h"

#include <string>

namespace ov {

class SmallestOfMaximum final : public IntegralDefuzzifier {
public:
    explicit SmallestOfMaximum(int resolution = IntegralDefuzzifier::defaultResolution());

    std::string className() const override;
    SmallestOfMaximum* clone() const override;
    Complexity complexity(const Term* term) const override;
    scalar defuzzify(const Term* term, scalar minimum, scalar maximum) const override;

    // A new SmallestOfMaximum of the current default resolution, owned by the caller.
    static Defuzzifier* constructor();
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_SMALLESTOFMAXIMUM_H
