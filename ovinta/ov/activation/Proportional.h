// Activation method that rescales the degrees of the loaded rules to sum 1 and fires them.
#pragma once

#include "ov/activation/Activation.h"

namespace ov {

class Proportional final : public Activation {
public:
    Proportional() = default;
    Proportional(const Proportional&) = default;
    Proportional& operator=(const Proportional&) = default;
    ~Proportional() override = default;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity(const RuleBlock* ruleBlock) const override;
    void activate(RuleBlock* ruleBlock) override;
    Proportional* clone() const override;

    static Activation* constructor();
};

}  // namespace ov
