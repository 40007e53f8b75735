// Integral defuzzifier: the middle of the first plateau of the greatest membership.
#ifndef OV_DEFUZZIFIER_MEANOFMAXIMUM_H
#define OV_DEFUZZIFIER_MEANOFMAXIMUM_H

#include "ov/defuzzifier/IntegralDefuzzifier.h"

#include <string>

namespace ov {

class MeanOfMaximum final : public IntegralDefuzzifier {
public:
    explicit MeanOfMaximum(int resolution = IntegralDefuzzifier::defaultResolution());

    std::string className() const override;
    MeanOfMaximum* clone() const override;
    Complexity complexity(const Term* term) const override;
    scalar defuzzify(const Term* term, scalar minimum, scalar maximum) const override;

    // A new MeanOfMaximum of the current default resolution, owned by the caller.
    static Defuzzifier* constructor();
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_MEANOFMAXIMUM_H
