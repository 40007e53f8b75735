/*
 * Parses an operator node's name into a cached keyword kind and owns its two operand subtrees.
 * Every structural change, including destruction, calls detail::noteRuleChange before it takes
 * effect. Releasing an operand hands its ownership to the caller and leaves that side null.
 */
#include "ov/rule/Operator.h"

#include "ov/rule/Rule.h"
#include "src/rule/RuleRevision.h"

namespace ov {

Operator::Operator() = default;

Operator::~Operator() {
    detail::noteRuleChange();
    _left.reset();
    _right.reset();
}

Expression::Type Operator::type() const { return Expression::Operator; }

std::string Operator::toString() const { return _name; }

void Operator::setName(const std::string& name) {
    detail::noteRuleChange();
    _name = name;
    // The match is exact, so "and" gives And, "or" gives Or, and any other spelling, such as
    // "AND", gives Other.
    _keyword = name == Rule::andKeyword() ? And : name == Rule::orKeyword() ? Or : Other;
}

void Operator::setLeft(Expression* left) {
    detail::noteRuleChange();
    // Resetting the pointer to the node it already owns would delete that node and keep the
    // dangling pointer, so the same node is left in place.
    if (_left.get() != left) _left.reset(left);
}

void Operator::setRight(Expression* right) {
    detail::noteRuleChange();
    if (_right.get() != right) _right.reset(right);
}

Expression* Operator::releaseLeft() {
    detail::noteRuleChange();
    return _left.release();
}

Expression* Operator::releaseRight() {
    detail::noteRuleChange();
    return _right.release();
}

}  // namespace ov
