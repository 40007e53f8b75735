// The absolute difference of a sigmoid rising at left and one at right.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class SigmoidDifference final : public Term {
public:
    explicit SigmoidDifference(const std::string& name = "", scalar left = nan, scalar rising = nan,
                               scalar falling = nan, scalar right = nan, scalar height = 1.0);
    ~SigmoidDifference() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    SigmoidDifference* clone() const override;

    virtual void setLeft(scalar left);
    virtual scalar getLeft() const;
    virtual void setRising(scalar rising);
    virtual scalar getRising() const;
    virtual void setFalling(scalar falling);
    virtual scalar getFalling() const;
    virtual void setRight(scalar right);
    virtual scalar getRight() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _left;
    scalar _rising;
    scalar _falling;
    scalar _right;
};

}  // namespace ov
