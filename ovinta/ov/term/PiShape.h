// A quadratic S rise from bottomLeft to topLeft and Z fall from topRight to bottomRight.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class PiShape final : public Term {
public:
    explicit PiShape(const std::string& name = "", scalar bottomLeft = nan, scalar topLeft = nan, scalar topRight = nan,
                     scalar bottomRight = nan, scalar height = 1.0);
    ~PiShape() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    PiShape* clone() const override;

    virtual void setBottomLeft(scalar bottomLeft);
    virtual scalar getBottomLeft() const;
    virtual void setTopLeft(scalar topLeft);
    virtual scalar getTopLeft() const;
    virtual void setTopRight(scalar topRight);
    virtual scalar getTopRight() const;
    virtual void setBottomRight(scalar bottomRight);
    virtual scalar getBottomRight() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _bottomLeft;
    scalar _topLeft;
    scalar _topRight;
    scalar _bottomRight;
};

}  // namespace ov
