// Activation method that fires the numberOfRules rules of highest positive degree, in that order.
#pragma once

#include "ov/activation/Activation.h"

namespace ov {

class Highest final : public Activation {
public:
    explicit Highest(int numberOfRules = 1);
    Highest(const Highest&) = default;
    Highest& operator=(const Highest&) = default;
    ~Highest() override = default;

    std::string className() const override;
    // numberOfRules as an integer.
    std::string parameters() const override;
    // The whole text as a number, truncated toward zero (saturating; NaN counts as 0).
    void configure(const std::string& parameters) override;
    Complexity complexity(const RuleBlock* ruleBlock) const override;
    void activate(RuleBlock* ruleBlock) override;
    Highest* clone() const override;

    virtual void setNumberOfRules(int numberOfRules);
    virtual int getNumberOfRules() const;

    static Activation* constructor();

private:
    int _numberOfRules;
};

}  // namespace ov
