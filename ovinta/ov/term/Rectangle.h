// A rectangle, full from start to end (both edges included) and empty elsewhere.
#pragma once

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

}  // namespace ov
