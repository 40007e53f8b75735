// The estimated cost of one evaluation, counted as comparisons, arithmetic operations and function calls.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ov/ov.h"

namespace ov {

class Engine;
class RuleBlock;
class Variable;
class InputVariable;
class OutputVariable;

class Complexity {
public:
    explicit Complexity(scalar all = 0.0);
    Complexity(const Complexity&) = default;
    Complexity& operator=(const Complexity&) = default;
    Complexity(Complexity&&) = default;
    Complexity& operator=(Complexity&&) = default;
    virtual ~Complexity();

    // The adders add to one counter and return this object, so that calls chain.
    virtual Complexity& comparison(scalar comparison);
    virtual void setComparison(scalar comparison);
    virtual scalar getComparison() const;

    virtual Complexity& arithmetic(scalar arithmetic);
    virtual void setArithmetic(scalar arithmetic);
    virtual scalar getArithmetic() const;

    virtual Complexity& function(scalar function);
    virtual void setFunction(scalar function);
    virtual scalar getFunction() const;

    // ("arithmetic", a), ("comparison", c), ("function", f), in this order.
    virtual std::vector<std::pair<std::string, scalar>> measures() const;

    // Counter by counter; a scalar acts as a complexity whose three counters are that scalar.
    virtual Complexity& plus(scalar x);
    virtual Complexity& plus(const Complexity& other);
    virtual Complexity& minus(scalar x);
    virtual Complexity& minus(const Complexity& other);
    virtual Complexity& multiply(scalar x);
    virtual Complexity& multiply(const Complexity& other);
    virtual Complexity& divide(scalar x);
    virtual Complexity& divide(const Complexity& other);

    // True when the tolerant comparison holds for all three counters, so the order is partial.
    virtual bool equals(const Complexity& other, scalar macheps = ov::macheps()) const;
    virtual bool lessThan(const Complexity& other, scalar macheps = ov::macheps()) const;
    virtual bool lessThanOrEqualsTo(const Complexity& other, scalar macheps = ov::macheps()) const;
    virtual bool greaterThan(const Complexity& other, scalar macheps = ov::macheps()) const;
    virtual bool greaterThanOrEqualsTo(const Complexity& other, scalar macheps = ov::macheps()) const;

    virtual scalar sum() const;
    virtual scalar norm() const;
    // "C[a=..., c=..., f=...]" in number text.
    virtual std::string toString() const;

    // Fresh complexities of the model's parts; the counters of this object play no part. They are
    // defined beside the engine model, so that this header needs none of it.
    virtual Complexity compute(const std::vector<RuleBlock*>& ruleBlocks) const;
    virtual Complexity compute(const RuleBlock* ruleBlock) const;
    virtual Complexity compute(const std::vector<InputVariable*>& inputVariables) const;
    virtual Complexity compute(const std::vector<OutputVariable*>& outputVariables,
                               bool complexityOfDefuzzification = false) const;
    virtual Complexity compute(const std::vector<Variable*>& variables) const;
    virtual Complexity compute(const InputVariable* inputVariable) const;
    virtual Complexity compute(const OutputVariable* outputVariable) const;
    virtual Complexity compute(const Engine* engine) const;

    Complexity operator+(const Complexity& other) const;
    Complexity& operator+=(const Complexity& other);

private:
    scalar _comparison;
    scalar _arithmetic;
    scalar _function;
};

}  // namespace ov
