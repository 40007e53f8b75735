// A logical operator ("and", "or") of two sub-expressions of an antecedent.
#pragma once

#include "ov/rule/Expression.h"

#include <memory>
#include <string>

namespace ov {

class Operator final : public Expression {
public:
    Operator();
    // Deletes left, then right.
    ~Operator() override;
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

    Type type() const override;
    // The name alone.
    std::string toString() const override;

    void setName(const std::string& name);
    const std::string& getName() const;

    // Left is the operand written first, right the one written second; both owned. Setting one deletes
    // the previous operand unless it is the same object.
    void setLeft(Expression* left);
    Expression* getLeft() const;
    void setRight(Expression* right);
    Expression* getRight() const;
    // Hands the operand to the caller and leaves null in its place.
    Expression* releaseLeft();
    Expression* releaseRight();

private:
    std::string _name;
    std::unique_ptr<Expression> _left;
    std::unique_ptr<Expression> _right;
};

}  // namespace ov
