// The method by which a rule block decides which of its rules are activated and fired.
#pragma once

#include "ov/Complexity.h"
#include "ov/ov.h"

#include <string>

namespace ov {

class RuleBlock;

class Activation {
public:
    Activation() = default;
    virtual ~Activation() = default;

    // The factory key and OVL word.
    virtual std::string className() const = 0;
    // The parameters as one line of text, as configure reads them back.
    virtual std::string parameters() const = 0;
    // Sets the parameters from text; throws on a text it cannot read.
    virtual void configure(const std::string& parameters) = 0;
    // The estimated cost of activating the block.
    virtual Complexity complexity(const RuleBlock* ruleBlock) const = 0;
    // Deactivates every rule of the block, activates the loaded ones and fires those the method selects.
    virtual void activate(RuleBlock* ruleBlock) = 0;
    // A new method of the same kind and fields, owned by the caller.
    virtual Activation* clone() const = 0;

    // The OVL form: the class name, then a blank and the parameters when there are any.
    std::string toString() const;

protected:
    Activation(const Activation&) = default;
    Activation& operator=(const Activation&) = default;
};

}  // namespace ov
