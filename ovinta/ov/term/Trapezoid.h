// A trapezoid rising from vertexA to vertexB, full up to vertexC and falling to vertexD.
#pragma once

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

}  // namespace ov
