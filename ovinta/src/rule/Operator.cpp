#include "ov/rule/Operator.h"

namespace ov {

Operator::Operator() = default;

Operator::~Operator() {
    _left.reset();
    _right.reset();
}

Expression::Type Operator::type() const { return Expression::Operator; }

std::string Operator::toString() const { return _name; }

void Operator::setName(const std::string& name) { _name = name; }

const std::string& Operator::getName() const { return _name; }

void Operator::setLeft(Expression* left) {
    if (_left.get() != left) _left.reset(left);
}

Expression* Operator::getLeft() const { return _left.get(); }

void Operator::setRight(Expression* right) {
    if (_right.get() != right) _right.reset(right);
}

Expression* Operator::getRight() const { return _right.get(); }

Expression* Operator::releaseLeft() { return _left.release(); }

Expression* Operator::releaseRight() { return _right.release(); }

}  // namespace ov
