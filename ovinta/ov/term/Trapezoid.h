// A trapezoid rising from vertexA to vertexB, full up to vertexC and falling to vertexD.
#pragma once

#include <cmath>

#include "ov/Operation.h"
#include "ov/term/Term.h"

namespace ov {

class Trapezoid final : public Term {
public:
    explicit Trapezoid(const std::string& name = "", scalar vertexA = nan, scalar vertexB = nan, scalar vertexC = nan,
                       scalar vertexD = nan, scalar height = 1.0);
    ~Trapezoid() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Trapezoid* clone() const override;

    virtual void setVertexA(scalar vertexA);
    virtual scalar getVertexA() const;
    virtual void setVertexB(scalar vertexB);
    virtual scalar getVertexB() const;
    virtual void setVertexC(scalar vertexC);
    virtual scalar getVertexC() const;
    virtual void setVertexD(scalar vertexD);
    virtual scalar getVertexD() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _vertexA;
    scalar _vertexB;
    scalar _vertexC;
    scalar _vertexD;
};

// Inline, so that the evaluation path, which knows the kind, calls it without a virtual call.
inline scalar Trapezoid::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    const scalar h = getHeight();
    if (Operation::isLt(x, _vertexA, tolerance) || Operation::isGt(x, _vertexD, tolerance)) return h * 0.0;
    if (Operation::isLt(x, _vertexB, tolerance)) {
        if (_vertexA == -inf) return h;
        const scalar q = (x - _vertexA) / (_vertexB - _vertexA);
        // A vertical edge (vertexA equal to vertexB) gives a NaN quotient: the edge is full.
        return (std::isnan(q) || q > 1.0 ? 1.0 : q) * h;
    }
    if (Operation::isLE(x, _vertexC, tolerance)) return h;
    if (Operation::isLt(x, _vertexD, tolerance)) {
        if (_vertexD == inf) return h;
        return (_vertexD - x) * h / (_vertexD - _vertexC);
    }
    if (_vertexD == inf) return h;
    return h * 0.0;
}

}  // namespace ov
