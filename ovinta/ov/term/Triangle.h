// A triangle rising from vertexA to its peak at vertexB and falling to vertexC.
#pragma once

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

}  // namespace ov
