#include "ov/rule/Operator.h"

#include "ov/rule/Rule.h"

namespace ov {

Operator::Operator() = default;

Operator::~Operator() {
    _left.reset();
    _right.reset();
}

Expression::Type Operator::type() const { return Expression::Operator; }

std::string Operator::toString() const { return _name; }

void Operator::setName(const std::string& name) {
    _name = name;
    _keyword = name == Rule::andKeyword() ? And : name == Rule::orKeyword() ? Or : Other;
}

void Operator::setLeft(Expression* left) {
    if (_left.get() != left) _left.reset(left);
}

void Operator::setRight(Expression* right) {
    if (_right.get() != right) _right.reset(right);
}

Expression* Operator::releaseLeft() { return _left.release(); }

Expression* Operator::releaseRight() { return _right.release(); }

}  // namespace ov
