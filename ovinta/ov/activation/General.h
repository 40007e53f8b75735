// Activation method that activates and fires every loaded rule.
#pragma once

#include "ov/activation/Activation.h"

namespace ov {

class General final : public Activation {
public:
    // The class declares no fields, so its copy and assignment carry no state.
    General() = default;
    // This copy constructor is public, unlike the protected one in Activation, so a General can be
    // copied by value.
    General(const General&) = default;
    General& operator=(const General&) = default;
    ~General() override = default;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity(const RuleBlock* ruleBlock) const override;
    void activate(RuleBlock* ruleBlock) override;
    // The covariant return gives a caller that holds a General the concrete type without a cast,
    // and the caller owns the copy.
    General* clone() const override;

    static Activation* constructor();
};

}  // namespace ov
