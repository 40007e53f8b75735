// A straight ramp from empty at start to full at end, rising or falling.
#pragma once

#include <cmath>

#include "ov/Operation.h"
#include "ov/term/Binary.h"
#include "ov/term/Term.h"

namespace ov {

class Ramp final : public Term {
public:
    explicit Ramp(const std::string& name = "", scalar start = nan, scalar end = nan, scalar height = 1.0);
    ~Ramp() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Ramp* clone() const override;
    // The x at which the shape of height 1 reaches the activation degree.
    scalar tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const override;
    bool isMonotonic() const override;

    virtual void setStart(scalar start);
    virtual scalar getStart() const;
    virtual void setEnd(scalar end);
    virtual scalar getEnd() const;
    virtual Binary::Direction directionType() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _start;
    scalar _end;
};

// Inline, so that the evaluation path, which knows the kind, calls it without a virtual call.
inline scalar Ramp::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    const scalar h = getHeight();
    if (Operation::isEq(_start, _end, tolerance)) return h * 0.0;
    if (Operation::isLt(_start, _end, tolerance)) {
        if (Operation::isLE(x, _start, tolerance)) return h * 0.0;
        if (Operation::isGE(x, _end, tolerance)) return h;
        return (x - _start) * h / (_end - _start);
    }
    if (Operation::isGE(x, _start, tolerance)) return h * 0.0;
    if (Operation::isLE(x, _end, tolerance)) return h;
    return (_start - x) * h / (_start - _end);
}

}  // namespace ov
