// A half-line from start towards direction, start included, full on it and empty elsewhere.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class Binary final : public Term {
public:
    // The side of start on which the term is full.
    enum Direction { Positive = 0, Zero = 1, Negative = 2 };

    explicit Binary(const std::string& name = "", scalar start = nan, scalar direction = nan, scalar height = 1.0);
    ~Binary() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Binary* clone() const override;

    virtual void setStart(scalar start);
    virtual scalar getStart() const;
    virtual void setDirection(scalar direction);
    virtual scalar getDirection() const;
    virtual Direction directionType() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _start;
    scalar _direction;
};

}  // namespace ov
