// The node of an antecedent's expression tree: a proposition or a logical operator.
#pragma once

#include <string>

namespace ov {

class Expression {
public:
    enum Type { Proposition = 0, Operator = 1 };

    Expression() = default;
    virtual ~Expression() = default;

    virtual Type type() const = 0;
    virtual std::string toString() const = 0;

protected:
    Expression(const Expression&) = default;
    Expression& operator=(const Expression&) = default;
};

}  // namespace ov
