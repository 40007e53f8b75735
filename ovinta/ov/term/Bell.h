// A generalised bell centred on center, of the given width and slope.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class Bell final : public Term {
public:
    explicit Bell(const std::string& name = "", scalar center = nan, scalar width = nan, scalar slope = nan,
                  scalar height = 1.0);
    ~Bell() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Bell* clone() const override;

    virtual void setCenter(scalar center);
    virtual scalar getCenter() const;
    virtual void setWidth(scalar width);
    virtual scalar getWidth() const;
    virtual void setSlope(scalar slope);
    virtual scalar getSlope() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _center;
    scalar _width;
    scalar _slope;
};

}  // namespace ov
