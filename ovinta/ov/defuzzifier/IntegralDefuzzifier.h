// Base of the defuzzifiers that sample a fuzzy set at evenly spaced points of the range.
#ifndef OV_DEFUZZIFIER_INTEGRALDEFUZZIFIER_H
#define OV_DEFUZZIFIER_INTEGRALDEFUZZIFIER_H

#include "ov/defuzzifier/Defuzzifier.h"

#include <cmath>

namespace ov {

class IntegralDefuzzifier : public Defuzzifier {
public:
    // The resolution is not validated: zero or a negative value means no samples.
    explicit IntegralDefuzzifier(int resolution = defaultResolution());
    ~IntegralDefuzzifier() override = default;

    virtual void setResolution(int resolution);
    virtual int getResolution() const;

    IntegralDefuzzifier* clone() const override = 0;

    // The process-wide resolution given to defuzzifiers made without one of their own (initially 100);
    // changing it leaves existing defuzzifiers untouched.
    static int defaultResolution();
    static void setDefaultResolution(int resolution);

protected:
    IntegralDefuzzifier(const IntegralDefuzzifier&) = default;
    IntegralDefuzzifier& operator=(const IntegralDefuzzifier&) = default;

    // False when either limit is not finite or their sum overflows: such a range is never sampled.
    static bool isSamplable(scalar minimum, scalar maximum) { return std::isfinite(minimum + maximum); }
    // The width of one of the resolution's equal cells of the range.
    scalar sampleWidth(scalar minimum, scalar maximum) const { return (maximum - minimum) / _resolution; }
    // The midpoint of cell i; written in this order so every kind samples the very same points.
    static scalar samplePoint(int i, scalar dx, scalar minimum) { return (i + 0.5) * dx + minimum; }

private:
    int _resolution;
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_INTEGRALDEFUZZIFIER_H
