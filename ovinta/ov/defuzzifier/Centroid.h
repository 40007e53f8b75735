// Integral defuzzifier: the centre of gravity of the sampled fuzzy set.
#ifndef OV_DEFUZZIFIER_CENTROID_H
#define OV_DEFUZZIFIER_CENTROID_H

#include "ov/defuzzifier/IntegralDefuzzifier.h"

#include <string>

namespace ov {

class Centroid final : public IntegralDefuzzifier {
public:
    explicit Centroid(int resolution = IntegralDefuzzifier::defaultResolution());

    std::string className() const override;
    Centroid* clone() const override;
    Complexity complexity(const Term* term) const override;
    scalar defuzzify(const Term* term, scalar minimum, scalar maximum) const override;

    // A new Centroid of the current default resolution, owned by the caller.
    static Defuzzifier* constructor();
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_CENTROID_H
