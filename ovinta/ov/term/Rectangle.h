// A rectangle, full from start to end (both edges included) and empty elsewhere.
#pragma once

#include <cmath>

#include "ov/Operation.h"
#include "ov/term/Term.h"

namespace ov {

class Rectangle final : public Term {
public:
    explicit Rectangle(const std::string& name = "", scalar start = nan, scalar end = nan, scalar height = 1.0);
    ~Rectangle() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Rectangle* clone() const override;

    virtual void setStart(scalar start);
    virtual scalar getStart() const;
    virtual void setEnd(scalar end);
    virtual scalar getEnd() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _start;
    scalar _end;
};

// Inline, so that the evaluation path, which knows the kind, calls it without a virtual call.
inline scalar Rectangle::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    const scalar h = getHeight();
    if (Operation::isGE(x, _start, tolerance) && Operation::isLE(x, _end, tolerance)) return h;
    return h * 0.0;
}

}  // namespace ov
