#include "src/rule/FastInference.h"

#include <vector>

#include "ov/Operation.h"
#include "ov/activation/General.h"
#include "ov/hedge/Any.h"
#include "ov/rule/Antecedent.h"
#include "ov/rule/Consequent.h"
#include "ov/rule/Operator.h"
#include "ov/rule/Proposition.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "src/Dispatch.h"
#include "src/FinalCast.h"

namespace ov {
namespace detail {

struct FastInference::Norms {
    const TNorm* conjunction;
    const SNorm* disjunction;
    const TNorm* implication;
    NormKind conjunctionKind;
    NormKind disjunctionKind;
};

namespace {

using Norms = FastInference::Norms;

// The hedges applied from the one before `end` back to the first, as the general path applies them.
scalar applyHedges(const std::vector<Hedge*>& hedges, std::size_t end, scalar x) {
    while (end > 0) x = hedgeOf(hedges[--end], x);
    return x;
}

// The degree of a proposition as the antecedent computes it, into `degree`; false, with nothing computed,
// for anything that the general path would have to report in its own way or that is not the library's own.
inline bool propositionDegree(const Proposition* proposition, scalar& degree) {
    const Variable* variable = proposition->getVariable();
    if (!variable) return false;
    const bool input = isExactly<InputVariable>(variable);
    if (!input && !isExactly<OutputVariable>(variable)) return false;
    if (!variable->Variable::isEnabled()) {
        degree = 0.0;
        return true;
    }
    const std::vector<Hedge*>& hedges = proposition->hedges();
    std::size_t remaining = hedges.size();
    scalar result;
    // The same test as the general path, so that both agree on what counts as "any".
    if (!hedges.empty() && finalCast<const Any>(hedges.back()) != nullptr) {
        result = hedgeOf(hedges.back(), nan);
        --remaining;
    } else if (!proposition->getTerm()) {
        return false;
    } else if (!input) {
        result = static_cast<const OutputVariable*>(variable)->OutputVariable::fuzzyOutput()->activationDegree(
            proposition->getTerm());
    } else {
        result = membershipOf(proposition->getTerm(), variable->Variable::getValue());
    }
    degree = applyHedges(hedges, remaining, result);
    return true;
}

bool operatorDegree(const Expression* node, const Norms& norms, scalar& degree);

// The degree of any node, the same way; a proposition, the commonest operand, without a call.
inline bool degreeOf(const Expression* node, const Norms& norms, scalar& degree) {
    if (isExactly<Proposition>(node)) return propositionDegree(static_cast<const Proposition*>(node), degree);
    return operatorDegree(node, norms, degree);
}

bool operatorDegree(const Expression* node, const Norms& norms, scalar& degree) {
    if (!isExactly<Operator>(node)) return false;
    const Operator* op = static_cast<const Operator*>(node);
    if (!op->getLeft() || !op->getRight()) return false;
    scalar left;
    scalar right;
    if (op->isAnd()) {
        if (!norms.conjunction || !degreeOf(op->getLeft(), norms, left) || !degreeOf(op->getRight(), norms, right)) {
            return false;
        }
        degree = computeAs(norms.conjunctionKind, norms.conjunction, left, right);
        return true;
    }
    if (op->isOr()) {
        if (!norms.disjunction || !degreeOf(op->getLeft(), norms, left) || !degreeOf(op->getRight(), norms, right)) {
            return false;
        }
        degree = computeAs(norms.disjunctionKind, norms.disjunction, left, right);
        return true;
    }
    return false;
}

}  // namespace

void FastInference::activateRule(Rule* rule, const Norms& norms) {
    if (!isExactly<Rule>(rule)) {
        rule->deactivate();
        if (rule->isLoaded()) {
            rule->activateWith(norms.conjunction, norms.disjunction);
            rule->trigger(norms.implication);
        }
        return;
    }
    rule->_activationDegree = 0.0;
    rule->_triggered = false;
    const Antecedent* antecedent = rule->_antecedent.get();
    Consequent* consequent = rule->_consequent.get();
    if (!antecedent || !consequent) return;
    if (!isExactly<Antecedent>(antecedent) || !isExactly<Consequent>(consequent)) {
        if (rule->isLoaded()) {
            rule->activateWith(norms.conjunction, norms.disjunction);
            rule->trigger(norms.implication);
        }
        return;
    }
    if (!antecedent->_expression || consequent->_conclusions.empty()) return;

    scalar degree;
    if (degreeOf(antecedent->_expression.get(), norms, degree)) {
        rule->_activationDegree = rule->_weight * degree;
    } else {
        // Evaluated again by the general path, which raises the error where there is one.
        rule->activateWith(norms.conjunction, norms.disjunction);
    }

    if (!rule->_enabled) return;
    // Negative, NaN and degrees within macheps of zero do not fire.
    if (!Operation::isGt(rule->_activationDegree, 0.0)) return;
    for (const Proposition* conclusion : consequent->_conclusions) {
        OutputVariable* variable = static_cast<OutputVariable*>(conclusion->getVariable());
        const bool exact = isExactly<OutputVariable>(variable);
        if (!(exact ? variable->Variable::isEnabled() : variable->isEnabled())) continue;
        const std::vector<Hedge*>& hedges = conclusion->hedges();
        const scalar activated = applyHedges(hedges, hedges.size(), rule->_activationDegree);
        (exact ? variable->OutputVariable::fuzzyOutput() : variable->fuzzyOutput())
            ->addTerm(conclusion->getTerm(), activated, norms.implication);
    }
    rule->_triggered = true;
}

bool FastInference::activate(RuleBlock* ruleBlock) {
    if (isDebugging() || !isExactly<RuleBlock>(ruleBlock)) return false;
    const Activation* activation = ruleBlock->getActivation();
    if (!activation || !isExactly<General>(activation)) return false;
    Norms norms{ruleBlock->getConjunction(), ruleBlock->getDisjunction(), ruleBlock->getImplication(), NormKind::Other,
                NormKind::Other};
    if (norms.conjunction) norms.conjunctionKind = normKindOf(norms.conjunction);
    if (norms.disjunction) norms.disjunctionKind = normKindOf(norms.disjunction);
    for (Rule* rule : ruleBlock->rules()) activateRule(rule, norms);
    return true;
}

}  // namespace detail
}  // namespace ov
