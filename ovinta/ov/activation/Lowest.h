// Activation method that fires the numberOfRules rules of lowest positive degree, in that order.
#pragma once

#include "ov/activation/Activation.h"

namespace ov {

class Lowest final : public Activation {
public:
    explicit Lowest(int numberOfRules = 1);
    Lowest(const Lowest&) = default;
    Lowest& operator=(const Lowest&) = default;
    ~Lowest() override = default;

    std::string className() const override;
    // numberOfRules as an integer.
    std::string parameters() const override;
    // The whole text as a number, truncated toward zero (saturating; NaN counts as 0).
    void configure(const std::string& parameters) override;
    Complexity complexity(const RuleBlock* ruleBlock) const override;
    void activate(RuleBlock* ruleBlock) override;
    Lowest* clone() const override;

    virtual void setNumberOfRules(int numberOfRules);
    virtual int getNumberOfRules() const;

    static Activation* constructor();

private:
    int _numberOfRules;
};

}  // namespace ov
