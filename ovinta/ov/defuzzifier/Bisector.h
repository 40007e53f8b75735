// Integral defuzzifier: the point that splits the sampled area of the fuzzy set into halves.
#ifndef OV_DEFUZZIFIER_BISECTOR_H
#define OV_DEFUZZIFIER_BISECTOR_H

#include "ov/defuzzifier/IntegralDefuzzifier.h"

#include <string>

namespace ov {

class Bisector final : public IntegralDefuzzifier {
public:
    explicit Bisector(int resolution = IntegralDefuzzifier::defaultResolution());

    std::string className() const override;
    Bisector* clone() const override;
    Complexity complexity(const Term* term) const override;
    scalar defuzzify(const Term* term, scalar minimum, scalar maximum) const override;

    // A new Bisector of the current default resolution, owned by the caller.
    static Defuzzifier* constructor();
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_BISECTOR_H
