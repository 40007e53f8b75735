// A logistic curve through half its height at inflection, rising for a positive slope.
#pragma once

#include "ov/term/Binary.h"
#include "ov/term/Term.h"

namespace ov {

class Sigmoid final : public Term {
public:
    explicit Sigmoid(const std::string& name = "", scalar inflection = nan, scalar slope = nan, scalar height = 1.0);
    ~Sigmoid() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Sigmoid* clone() const override;
    // The x at which the shape of height 1 reaches the activation degree.
    scalar tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const override;
    bool isMonotonic() const override;

    virtual void setInflection(scalar inflection);
    virtual scalar getInflection() const;
    virtual void setSlope(scalar slope);
    virtual scalar getSlope() const;
    virtual Binary::Direction directionType() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _inflection;
    scalar _slope;
};

}  // namespace ov
