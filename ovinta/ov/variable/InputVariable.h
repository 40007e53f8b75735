// An input of an engine: a variable whose value the caller sets before each inference.
#pragma once

#include "ov/variable/Variable.h"

#include <string>

namespace ov {

class InputVariable : public Variable {
public:
    explicit InputVariable(const std::string& name = "", scalar minimum = -inf, scalar maximum = inf);
    InputVariable(const InputVariable& other) = default;
    InputVariable& operator=(const InputVariable& other) = default;
    ~InputVariable() override;

    Type type() const override { return Variable::Input; }
    // The variable's OVL block, headed "InputVariable: ".
    std::string toString() const override;
    InputVariable* clone() const override;

    // fuzzify of the current value.
    virtual std::string fuzzyInputValue() const;
};

}  // namespace ov
