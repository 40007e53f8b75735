/*
 * Fires every loaded rule whose activation degree passes a comparison against a threshold, one of
 * six operators from < to >, checked within Operation's tolerance; the operator and threshold are
 * the two parameter words, written by parameters and read back by configure.
 */
#include "ov/activation/Threshold.h"

#include "RuleFiring.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"

namespace ov {

Threshold::Threshold(Comparison comparison, scalar threshold) : _comparison(comparison), _threshold(threshold) {}

Threshold::Threshold(const std::string& comparison, scalar threshold)
    : _comparison(GreaterThanOrEqualTo), _threshold(threshold) {
    setComparison(parseComparison(comparison));
}

std::string Threshold::className() const { return "Threshold"; }

// Gives text such as ">= 0.5", the form configure reads back.
std::string Threshold::parameters() const { return comparisonOperator() + " " + Operation::str(_threshold); }

void Threshold::configure(const std::string& parameters) {
    // An empty text keeps the current settings; words past the second are ignored.
    if (parameters.empty()) return;
    const std::vector<std::string> values = detail::splitParameters(
        className(), parameters, 2, OV_AT("src/activation/Threshold", "ov::Threshold::configure"));
    // The operator is parsed before anything is set, so an unknown one throws with both settings
    // unchanged.
    setComparison(parseComparison(values.at(0)));
    setThreshold(Operation::toScalar(values.at(1)));
}

Complexity Threshold::complexity(const RuleBlock* ruleBlock) const {
    // Charged as two comparisons per rule besides each rule's full cost.
    return detail::complexityOfEveryRule(ruleBlock, 2.0);
}

void Threshold::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/Threshold", "ov::Threshold::activate", "Activation: " + className() + " " + parameters());
    const TNorm* implication = ruleBlock->getImplication();
    detail::activateLoaded(ruleBlock, [this, implication](Rule* rule, scalar degree) {
        // Unlike Last and the ranking activations, a degree of 0 is not excluded: with "< 0.3" a
        // loaded rule of degree 0 fires.
        if (activatesWith(degree)) rule->trigger(implication);
    });
}

Threshold* Threshold::clone() const { return new Threshold(*this); }

void Threshold::setComparison(Comparison comparison) { _comparison = comparison; }

Threshold::Comparison Threshold::getComparison() const { return _comparison; }

std::string Threshold::comparisonOperator(Comparison comparison) const {
    switch (comparison) {
        case LessThan:
            return "<";
        case LessThanOrEqualTo:
            return "<=";
        case EqualTo:
            return "==";
        case NotEqualTo:
            return "!=";
        case GreaterThanOrEqualTo:
            return ">=";
        case GreaterThan:
            return ">";
    }
    // Reached only by a value outside the six enumerators.
    return "?";
}

std::string Threshold::comparisonOperator() const { return comparisonOperator(_comparison); }

// The same six operators, in enumerator order, that parseComparison accepts.
std::vector<std::string> Threshold::availableComparisonOperators() const { return {"<", "<=", "==", "!=", ">=", ">"}; }

Threshold::Comparison Threshold::parseComparison(const std::string& name) const {
    if (name == "<") return LessThan;
    if (name == "<=") return LessThanOrEqualTo;
    if (name == "==") return EqualTo;
    if (name == "!=") return NotEqualTo;
    if (name == ">=") return GreaterThanOrEqualTo;
    if (name == ">") return GreaterThan;
    // Matching is exact, so " >=" or "=>" is rejected.
    throw Exception("[syntax error] invalid threshold type by name <" + name + ">",
                    OV_AT("src/activation/Threshold", "ov::Threshold::parseComparison"));
}

void Threshold::setThreshold(scalar threshold) { _threshold = threshold; }

scalar Threshold::getThreshold() const { return _threshold; }

void Threshold::setThreshold(const std::string& comparison, scalar threshold) {
    // The name is parsed before the overload sets anything, so a bad name changes neither value.
    setThreshold(parseComparison(comparison), threshold);
}

void Threshold::setThreshold(Comparison comparison, scalar threshold) {
    setComparison(comparison);
    setThreshold(threshold);
}

bool Threshold::activatesWith(scalar activationDegree) const {
    switch (_comparison) {
        case LessThan:
            return Operation::isLt(activationDegree, _threshold);
        case LessThanOrEqualTo:
            return Operation::isLE(activationDegree, _threshold);
        case EqualTo:
            return Operation::isEq(activationDegree, _threshold);
        case NotEqualTo:
            // Negation of the tolerant equality: a degree that differs from the threshold by less
            // than the tolerance counts as equal and fails.
            return !Operation::isEq(activationDegree, _threshold);
        case GreaterThanOrEqualTo:
            return Operation::isGE(activationDegree, _threshold);
        case GreaterThan:
            return Operation::isGt(activationDegree, _threshold);
    }
    return false;
}

Activation* Threshold::constructor() { return new Threshold; }

}  // namespace ov
