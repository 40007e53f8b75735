// One period of a raised cosine, width wide and centred on center.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class Cosine final : public Term {
public:
    explicit Cosine(const std::string& name = "", scalar center = nan, scalar width = nan, scalar height = 1.0);
    ~Cosine() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Cosine* clone() const override;

    virtual void setCenter(scalar center);
    virtual scalar getCenter() const;
    virtual void setWidth(scalar width);
    virtual scalar getWidth() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _center;
    scalar _width;
};

}  // namespace ov
