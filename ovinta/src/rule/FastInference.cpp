#include "src/rule/FastInference.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // Memberships computed so far in this activation of the block, so that a term that several rules
    // read at the same input is computed once, as a hand-written inference computes it once. Only the
    // library's own kinds go in, whose membership depends on nothing but the term and x; anything else
    // that runs (a user's hedge, norm, term or rule, a hedge of any kind) could change a term or the
    // tolerance, so it empties the memo. Direct-mapped by the term's address; a clash only recomputes.
    struct Memo {
        static constexpr std::size_t size = 32;
        const Term* term[size];
        std::uint64_t x[size];
        scalar value[size];

        Memo() { forget(); }
        void forget() { std::memset(term, 0, sizeof term); }
        static std::size_t slotOf(const Term* key) {
            const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(key);
            return ((address >> 4) ^ (address >> 9)) & (size - 1);
        }
        static std::uint64_t bitsOf(scalar x) {
            std::uint64_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            return bits;
        }
    };
    mutable Memo memo;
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
// Kept out of line: the commonest proposition never comes here.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
bool otherPropositionDegree(const Proposition* proposition, scalar& degree) {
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

// The degree of any node, the same way, out of line: the operands that operandDegree leaves to it.
bool nodeDegree(const Expression* node, const Norms& norms, scalar& degree);

#if defined(__GNUC__)
#define OV_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define OV_ALWAYS_INLINE inline
#endif

// The degree of an operand. A proposition of an input variable with a term and no hedge, by far the
// commonest, is computed right here: for it the steps of otherPropositionDegree come down to these.
OV_ALWAYS_INLINE bool operandDegree(const Expression* node, const Norms& norms, scalar& degree) {
    if (isExactly<Proposition>(node)) {
        const Proposition* proposition = static_cast<const Proposition*>(node);
        const Variable* variable = proposition->getVariable();
        const Term* term = proposition->getTerm();
        if (term && proposition->hedges().empty() && isExactly<InputVariable>(variable)) {
            if (!variable->Variable::isEnabled()) {
                degree = 0.0;
                return true;
            }
            const scalar x = variable->Variable::getValue();
            const TermKind kind = termKindOf(term);
            if (kind == TermKind::Other) {
                degree = membershipOf(kind, term, x);
                norms.memo.forget();
                return true;
            }
            // Compared bit for bit: 0.0 and -0.0 are equal but may give memberships of different signs.
            Norms::Memo& memo = norms.memo;
            const std::size_t slot = Norms::Memo::slotOf(term);
            const std::uint64_t bits = Norms::Memo::bitsOf(x);
            if (memo.term[slot] == term && memo.x[slot] == bits) {
                degree = memo.value[slot];
                return true;
            }
            degree = membershipOf(kind, term, x);
            memo.term[slot] = term;
            memo.x[slot] = bits;
            memo.value[slot] = degree;
            return true;
        }
    }
    return nodeDegree(node, norms, degree);
}

inline bool operatorDegree(const Operator* op, const Norms& norms, scalar& degree) {
    const Expression* leftNode = op->getLeft();
    const Expression* rightNode = op->getRight();
    if (!leftNode || !rightNode) return false;
    const Norm* norm;
    NormKind kind;
    if (op->isAnd()) {
        norm = norms.conjunction;
        kind = norms.conjunctionKind;
    } else if (op->isOr()) {
        norm = norms.disjunction;
        kind = norms.disjunctionKind;
    } else {
        return false;
    }
    scalar left;
    scalar right;
    if (!norm || !operandDegree(leftNode, norms, left) || !operandDegree(rightNode, norms, right)) return false;
    degree = computeAs(kind, norm, left, right);
    if (kind == NormKind::Other) norms.memo.forget();
    return true;
}

bool nodeDegree(const Expression* node, const Norms& norms, scalar& degree) {
    if (isExactly<Proposition>(node)) {
        const bool computed = otherPropositionDegree(static_cast<const Proposition*>(node), degree);
        norms.memo.forget();
        return computed;
    }
    if (isExactly<Operator>(node)) return operatorDegree(static_cast<const Operator*>(node), norms, degree);
    return false;
}

// The degree of a rule's whole antecedent: most are one operator over two propositions, evaluated inline.
inline bool antecedentDegree(const Expression* root, const Norms& norms, scalar& degree) {
    if (isExactly<Operator>(root)) return operatorDegree(static_cast<const Operator*>(root), norms, degree);
    return operandDegree(root, norms, degree);
}

}  // namespace

void FastInference::activateRule(Rule* rule, const Norms& norms) {
    if (!isExactly<Rule>(rule)) {
        rule->deactivate();
        if (rule->isLoaded()) {
            rule->activateWith(norms.conjunction, norms.disjunction);
            rule->trigger(norms.implication);
        }
        norms.memo.forget();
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
        norms.memo.forget();
        return;
    }
    if (!antecedent->_expression || consequent->_conclusions.empty()) return;

    scalar degree;
    if (antecedentDegree(antecedent->_expression.get(), norms, degree)) {
        rule->_activationDegree = rule->_weight * degree;
    } else {
        // Evaluated again by the general path, which raises the error where there is one.
        rule->activateWith(norms.conjunction, norms.disjunction);
        norms.memo.forget();
    }

    if (!rule->_enabled) return;
    // Negative, NaN and degrees within macheps of zero do not fire.
    if (!Operation::isGt(rule->_activationDegree, 0.0)) return;
    for (const Proposition* conclusion : consequent->_conclusions) {
        OutputVariable* variable = static_cast<OutputVariable*>(conclusion->getVariable());
        const bool exact = isExactly<OutputVariable>(variable);
        const std::vector<Hedge*>& hedges = conclusion->hedges();
        if (exact ? variable->Variable::isEnabled() : variable->isEnabled()) {
            const scalar activated = applyHedges(hedges, hedges.size(), rule->_activationDegree);
            (exact ? variable->OutputVariable::fuzzyOutput() : variable->fuzzyOutput())
                ->addTerm(conclusion->getTerm(), activated, norms.implication);
        }
        if (!exact || !hedges.empty()) norms.memo.forget();
    }
    rule->_triggered = true;
}

bool FastInference::activate(RuleBlock* ruleBlock) {
    if (isDebugging() || !isExactly<RuleBlock>(ruleBlock)) return false;
    const Activation* activation = ruleBlock->getActivation();
    if (!activation || !isExactly<General>(activation)) return false;
    // Not value-initialized: only the memo's keys need clearing, which its constructor does.
    Norms norms;
    norms.conjunction = ruleBlock->getConjunction();
    norms.disjunction = ruleBlock->getDisjunction();
    norms.implication = ruleBlock->getImplication();
    norms.conjunctionKind = norms.conjunction ? normKindOf(norms.conjunction) : NormKind::Other;
    norms.disjunctionKind = norms.disjunction ? normKindOf(norms.disjunction) : NormKind::Other;
    for (Rule* rule : ruleBlock->rules()) activateRule(rule, norms);
    return true;
}

}  // namespace detail
}  // namespace ov
