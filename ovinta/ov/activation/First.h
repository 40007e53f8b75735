// Activation method that fires the first numberOfRules rules, taken in rule order, whose degree passes the threshold.
#pragma once

#include "ov/activation/Activation.h"

namespace ov {

class First final : public Activation {
public:
    explicit First(int numberOfRules = 1, scalar threshold = 0.0);
    First(const First&) = default;
    First& operator=(const First&) = default;
    ~First() override = default;

    std::string className() const override;
    // numberOfRules, a blank, the threshold.
    std::string parameters() const override;
    // "numberOfRules threshold"; the empty text changes nothing; fewer than two parts throws.
    void configure(const std::string& parameters) override;
    Complexity complexity(const RuleBlock* ruleBlock) const override;
    void activate(RuleBlock* ruleBlock) override;
    First* clone() const override;

    virtual void setNumberOfRules(int numberOfRules);
    virtual int getNumberOfRules() const;
    virtual void setThreshold(scalar threshold);
    virtual scalar getThreshold() const;

    static Activation* constructor();

private:
    int _numberOfRules;
    scalar _threshold;
};

}  // namespace ov
