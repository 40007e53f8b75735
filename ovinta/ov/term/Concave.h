// A concave shoulder, full at end, half full at inflection and fading away from end.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class Concave final : public Term {
public:
    explicit Concave(const std::string& name = "", scalar inflection = nan, scalar end = nan, scalar height = 1.0);
    ~Concave() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Concave* clone() const override;
    // The x at which the shape of height 1 reaches the activation degree.
    scalar tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const override;
    bool isMonotonic() const override;

    virtual void setInflection(scalar inflection);
    virtual scalar getInflection() const;
    virtual void setEnd(scalar end);
    virtual scalar getEnd() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _inflection;
    scalar _end;
};

}  // namespace ov
