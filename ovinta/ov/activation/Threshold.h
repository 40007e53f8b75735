// Activation method that fires the rules whose degree passes a comparison with a threshold.
#pragma once

#include "ov/activation/Activation.h"

#include <string>
#include <vector>

namespace ov {

class Threshold final : public Activation {
public:
    // Fixed to int, so that values outside the six are valid and give "?" and no activation.
    enum Comparison : int {
        LessThan = 0,
        LessThanOrEqualTo = 1,
        EqualTo = 2,
        NotEqualTo = 3,
        GreaterThanOrEqualTo = 4,
        GreaterThan = 5
    };

    explicit Threshold(Comparison comparison = GreaterThanOrEqualTo, scalar threshold = 0.0);
    // The comparison given by its operator text; throws the comparison's syntax error.
    Threshold(const std::string& comparison, scalar threshold);
    Threshold(const Threshold&) = default;
    Threshold& operator=(const Threshold&) = default;
    ~Threshold() override = default;

    std::string className() const override;
    // The comparison operator, a blank, the threshold.
    std::string parameters() const override;
    // "operator threshold"; the empty text changes nothing; fewer than two parts throws.
    void configure(const std::string& parameters) override;
    Complexity complexity(const RuleBlock* ruleBlock) const override;
    void activate(RuleBlock* ruleBlock) override;
    Threshold* clone() const override;

    virtual void setComparison(Comparison comparison);
    virtual Comparison getComparison() const;
    // "<", "<=", "==", "!=", ">=", ">"; "?" for any other value.
    virtual std::string comparisonOperator(Comparison comparison) const;
    virtual std::string comparisonOperator() const;
    virtual std::vector<std::string> availableComparisonOperators() const;
    // Exact match of one of the operator texts; throws "[syntax error] invalid threshold type by name <...>".
    virtual Comparison parseComparison(const std::string& name) const;
    virtual void setThreshold(scalar threshold);
    virtual scalar getThreshold() const;
    // Parses the operator first; a parse error leaves both fields unchanged.
    virtual void setThreshold(const std::string& comparison, scalar threshold);
    virtual void setThreshold(Comparison comparison, scalar threshold);
    // Whether the degree passes the comparison with the threshold (tolerant comparisons).
    virtual bool activatesWith(scalar activationDegree) const;

    static Activation* constructor();

private:
    Comparison _comparison;
    scalar _threshold;
};

}  // namespace ov
