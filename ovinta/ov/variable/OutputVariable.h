// An output of an engine: owns its fuzzy output and defuzzifier and computes its value from them.
#pragma once

#include "ov/variable/Variable.h"

#include <memory>
#include <string>

namespace ov {

class Activated;
class Aggregated;
class Defuzzifier;
class SNorm;

class OutputVariable : public Variable {
public:
    // The fuzzy output is made with the variable's name and range and no aggregation.
    explicit OutputVariable(const std::string& name = "", scalar minimum = -inf, scalar maximum = inf);
    // Clones terms, fuzzy output (activated terms included) and defuzzifier.
    OutputVariable(const OutputVariable& other);
    // Deletes own terms, fuzzy output and defuzzifier, then copies; self-assignment changes nothing.
    OutputVariable& operator=(const OutputVariable& other);
    ~OutputVariable() override;

    // The three setters keep the fuzzy output's name and range in step.
    void setName(const std::string& name) override;
    void setMinimum(scalar minimum) override;
    void setMaximum(scalar maximum) override;

    Type type() const override { return Variable::Output; }
    // The variable's OVL block, headed "OutputVariable: ".
    std::string toString() const override;
    OutputVariable* clone() const override;

    // Never null; owned by the variable. Inline: every fired rule reaches its fuzzy output through it.
    virtual Aggregated* fuzzyOutput() const { return _fuzzyOutput.get(); }

    // Takes ownership and deletes the previous defuzzifier (unless it is the same object).
    virtual void setDefuzzifier(Defuzzifier* defuzzifier);
    virtual Defuzzifier* getDefuzzifier() const;
    // The fuzzy output's aggregation S-norm, owned by the fuzzy output.
    virtual void setAggregation(SNorm* aggregation);
    virtual SNorm* getAggregation() const;

    virtual void setPreviousValue(scalar previousValue);
    virtual scalar getPreviousValue() const;
    virtual void setDefaultValue(scalar defaultValue);
    virtual scalar getDefaultValue() const;
    virtual void setLockPreviousValue(bool lockPreviousValue);
    virtual bool isLockPreviousValue() const;

    // The cost of defuzzifying a fuzzy output that holds only the given activated term.
    virtual Complexity complexityOfDefuzzification(const Activated& term) const;
    // The cost of defuzzifying a fuzzy output that holds every term of the variable.
    virtual Complexity complexityOfDefuzzification() const;
    // The cost of defuzzifying the current fuzzy output.
    virtual Complexity currentComplexity() const;

    // Computes the value from the fuzzy output; when nothing can be defuzzified, sets the fallback
    // value and then throws ov::Exception if a defuzzifier was missing or failed.
    virtual void defuzzify();
    // The fuzzy output's degree of every term, in the form of fuzzify.
    virtual std::string fuzzyOutputValue() const;
    // Empties the fuzzy output and makes value and previous value NaN.
    virtual void clear();

private:
    void copyOutputFrom(const OutputVariable& other);

    std::unique_ptr<Aggregated> _fuzzyOutput;
    std::unique_ptr<Defuzzifier> _defuzzifier;
    scalar _previousValue;
    scalar _defaultValue;
    bool _lockPreviousValue;
};

}  // namespace ov
