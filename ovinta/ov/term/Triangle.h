// A triangle rising from vertexA to its peak at vertexB and falling to vertexC.
#pragma once

#include <cmath>

#include "ov/Operation.h"
#include "ov/term/Term.h"

namespace ov {

class Triangle final : public Term {
public:
    explicit Triangle(const std::string& name = "", scalar vertexA = nan, scalar vertexB = nan, scalar vertexC = nan,
                      scalar height = 1.0);
    ~Triangle() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Triangle* clone() const override;

    virtual void setVertexA(scalar vertexA);
    virtual scalar getVertexA() const;
    virtual void setVertexB(scalar vertexB);
    virtual scalar getVertexB() const;
    virtual void setVertexC(scalar vertexC);
    virtual scalar getVertexC() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _vertexA;
    scalar _vertexB;
    scalar _vertexC;
};

// Inline, so that the evaluation path, which knows the kind, calls it without a virtual call.
inline scalar Triangle::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    const scalar h = getHeight();
    if (Operation::isLt(x, _vertexA, tolerance) || Operation::isGt(x, _vertexC, tolerance)) return h * 0.0;
    if (Operation::isEq(x, _vertexB, tolerance)) return h;
    if (Operation::isLt(x, _vertexB, tolerance)) {
        // An infinite vertexA makes a left shoulder.
        if (_vertexA == -inf) return h;
        return (x - _vertexA) * h / (_vertexB - _vertexA);
    }
    if (_vertexC == inf) return h;
    return (_vertexC - x) * h / (_vertexC - _vertexB);
}

}  // namespace ov
