// A term whose membership is one value, whatever the argument and the height.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class Constant final : public Term {
public:
    explicit Constant(const std::string& name = "", scalar value = nan);
    ~Constant() override;

    std::string className() const override;
    // The value alone; the height is never written.
    std::string parameters() const override;
    // Reads the whole text as one number; never sets the height.
    // Throws the conversion error (value unchanged) for any text that is not one number.
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Constant* clone() const override;

    virtual void setValue(scalar value);
    virtual scalar getValue() const;

    static Term* constructor();

private:
    scalar _value;
};

// Inline, so that the evaluation path, which knows the kind, calls it without a virtual call.
inline scalar Constant::membership(scalar x) const {
    (void)x;
    return _value;
}

}  // namespace ov
