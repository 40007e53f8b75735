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
    const std::string& getName() const { return _name; }
    // Whether the name is the keyword "and", or "or". Worked out when the name is set, so that evaluating
    // a rule compares no text.
    bool isAnd() const { return _keyword == And; }
    bool isOr() const { return _keyword == Or; }

    // Left is the operand written first, right the one written second; both owned. Setting one deletes
    // the previous operand unless it is the same object. The getters are inline: every evaluation of a
    // rule walks the tree through them.
    void setLeft(Expression* left);
    Expression* getLeft() const { return _left.get(); }
    void setRight(Expression* right);
    Expression* getRight() const { return _right.get(); }
    // Hands the operand to the caller and leaves null in its place.
    Expression* releaseLeft();
    Expression* releaseRight();

private:
    enum Keyword { Other, And, Or };

    std::string _name;
    Keyword _keyword = Other;
    std::unique_ptr<Expression> _left;
    std::unique_ptr<Expression> _right;
};

}  // namespace ov
