#include "src/rule/FastInference.h"

#include <atomic>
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
    for (const Hedge* hedge : hedges) {
        if (!hedge) return false;
    }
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

// Whether the conclusion can be fired here as Consequent::modify fires it: it is on an output variable and
// holds no null hedge. Otherwise modify itself reports it, before any conclusion reaches its output.
bool firesHere(const Proposition* conclusion) {
    if (!conclusion) return false;
    const Variable* variable = conclusion->getVariable();
    if (!isExactly<OutputVariable>(variable) && !dynamic_cast<const OutputVariable*>(variable)) return false;
    for (const Hedge* hedge : conclusion->hedges()) {
        if (!hedge) return false;
    }
    return true;
}

}  // namespace

void FastInference::activateRule(Rule* rule, const Norms& norms) {
    // A null entry of the list is skipped, as the general path skips it.
    if (!rule) return;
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
        if (!firesHere(conclusion)) {
            rule->trigger(norms.implication);
            norms.memo.forget();
            return;
        }
    }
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

namespace {

std::atomic<std::uint64_t> revisionCounter{1};

}  // namespace

bool FastInference::compile(const Expression* node, BlockPlan& plan, std::size_t depth) {
    if (depth > BlockPlan::maximumDepth) return false;
    if (isExactly<Proposition>(node)) {
        const Proposition* proposition = static_cast<const Proposition*>(node);
        const Variable* variable = proposition->getVariable();
        const Term* term = proposition->getTerm();
        if (!term || !proposition->hedges().empty() || !isExactly<InputVariable>(variable)) return false;
        const TermKind kind = termKindOf(term);
        if (kind == TermKind::Other) return false;
        const InputVariable* input = static_cast<const InputVariable*>(variable);
        std::uint32_t index = 0;
        while (index < plan.premises.size() &&
               (plan.premises[index].variable != input || plan.premises[index].term != term)) {
            ++index;
        }
        if (index == plan.premises.size()) plan.premises.push_back({input, term, kind});
        plan.steps.push_back({BlockPlan::Op::Premise, index});
        if (proposition->_hedgesHandedOut) plan.premisePropositions.push_back(proposition);
        return true;
    }
    if (!isExactly<Operator>(node)) return false;
    const Operator* op = static_cast<const Operator*>(node);
    if (!op->getLeft() || !op->getRight()) return false;
    BlockPlan::Op kind;
    if (op->isAnd()) {
        if (!plan.conjunction || plan.conjunctionKind == NormKind::Other) return false;
        kind = BlockPlan::Op::And;
    } else if (op->isOr()) {
        if (!plan.disjunction || plan.disjunctionKind == NormKind::Other) return false;
        kind = BlockPlan::Op::Or;
    } else {
        return false;
    }
    if (!compile(op->getLeft(), plan, depth + 1) || !compile(op->getRight(), plan, depth + 1)) return false;
    plan.steps.push_back({kind, 0});
    return true;
}

void noteRuleChange() { revisionCounter.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t ruleRevision() { return revisionCounter.load(std::memory_order_relaxed); }

bool FastInference::build(BlockPlan& plan, const RuleBlock* ruleBlock) {
    // Cleared, not freed: a plan built again for the same shape allocates nothing.
    plan.built = true;
    plan.usable = false;
    plan.revision = ruleRevision();
    plan.rules.assign(ruleBlock->_rules.begin(), ruleBlock->_rules.end());
    plan.checkRules = ruleBlock->_rulesHandedOut;
    plan.conjunction = ruleBlock->_conjunction.get();
    plan.disjunction = ruleBlock->_disjunction.get();
    plan.implication = ruleBlock->_implication.get();
    plan.conjunctionKind = plan.conjunction ? normKindOf(plan.conjunction) : NormKind::Other;
    plan.disjunctionKind = plan.disjunction ? normKindOf(plan.disjunction) : NormKind::Other;
    plan.premises.clear();
    plan.steps.clear();
    plan.premisePropositions.clear();
    plan.conclusions.clear();
    plan.rulePlans.clear();

    for (Rule* rule : plan.rules) {
        if (!isExactly<Rule>(rule)) return false;
        BlockPlan::RulePlan rulePlan{rule, nullptr, BlockPlan::Form::Inert, false, 0, 0, 0, 0, 0, 0};
        const Antecedent* antecedent = rule->_antecedent.get();
        const Consequent* consequent = rule->_consequent.get();
        // The same tests in the same order as activateRule: a rule without its parts, or without an
        // expression or a conclusion, only resets its state.
        if (antecedent && consequent) {
            if (!isExactly<Antecedent>(antecedent) || !isExactly<Consequent>(consequent)) return false;
            if (antecedent->_expression) {
                // Recorded even without conclusions, so that one added through a reference is noticed.
                rulePlan.consequent = consequent;
                rulePlan.checkConclusions = consequent->_conclusionsHandedOut;
                rulePlan.firstStep = static_cast<std::uint32_t>(plan.steps.size());
                rulePlan.firstConclusion = static_cast<std::uint32_t>(plan.conclusions.size());
                if (!consequent->_conclusions.empty()) {
                    if (!compile(antecedent->_expression.get(), plan, 0)) return false;
                    for (const Proposition* conclusion : consequent->_conclusions) {
                        if (!conclusion || !conclusion->hedges().empty()) return false;
                        Variable* variable = conclusion->getVariable();
                        if (!isExactly<OutputVariable>(variable)) return false;
                        if (conclusion->_hedgesHandedOut) rulePlan.checkConclusions = true;
                        plan.conclusions.push_back(
                            {conclusion, static_cast<OutputVariable*>(variable), conclusion->getTerm()});
                    }
                }
                rulePlan.endStep = static_cast<std::uint32_t>(plan.steps.size());
                rulePlan.endConclusion = static_cast<std::uint32_t>(plan.conclusions.size());
                const BlockPlan::Step* step = plan.steps.data() + rulePlan.firstStep;
                const std::uint32_t count = rulePlan.endStep - rulePlan.firstStep;
                if (count == 0) {
                    rulePlan.form = rulePlan.checkConclusions ? BlockPlan::Form::Empty : BlockPlan::Form::Inert;
                } else if (count == 1) {
                    rulePlan.form = BlockPlan::Form::Single;
                    rulePlan.left = step[0].premise;
                } else if (count == 3 && step[0].op == BlockPlan::Op::Premise && step[1].op == BlockPlan::Op::Premise) {
                    rulePlan.form = step[2].op == BlockPlan::Op::And ? BlockPlan::Form::And : BlockPlan::Form::Or;
                    rulePlan.left = step[0].premise;
                    rulePlan.right = step[1].premise;
                } else {
                    rulePlan.form = BlockPlan::Form::Program;
                }
            }
        }
        plan.rulePlans.push_back(rulePlan);
    }
    plan.degrees.resize(plan.premises.size());
    plan.firing.resize(plan.rulePlans.size());
    plan.usable = true;
    return true;
}

template <bool minMax>
std::ptrdiff_t FastInference::activateRules(BlockPlan& plan) {
    const auto conjunction = [&plan](scalar a, scalar b) {
        return minMax ? formula::minimum(a, b) : computeAs(plan.conjunctionKind, plan.conjunction, a, b);
    };
    const auto disjunction = [&plan](scalar a, scalar b) {
        return minMax ? formula::maximum(a, b) : computeAs(plan.disjunctionKind, plan.disjunction, a, b);
    };
    const scalar* degrees = plan.degrees.data();
    std::uint32_t* firing = plan.firing.data();
    std::ptrdiff_t fired = 0;
    const std::uint32_t rules = static_cast<std::uint32_t>(plan.rulePlans.size());
    for (std::uint32_t r = 0; r < rules; ++r) {
        const BlockPlan::RulePlan& rulePlan = plan.rulePlans[r];
        Rule* rule = rulePlan.rule;
        rule->_activationDegree = 0.0;
        rule->_triggered = false;
        // Tested in turn rather than switched on: a chain of direct branches is what predicts best when
        // every evaluation walks the same rules.
        scalar degree;
        const BlockPlan::Form form = rulePlan.form;
        if (form == BlockPlan::Form::And) {
            degree = conjunction(degrees[rulePlan.left], degrees[rulePlan.right]);
        } else if (form == BlockPlan::Form::Single) {
            degree = degrees[rulePlan.left];
        } else if (form == BlockPlan::Form::Or) {
            degree = disjunction(degrees[rulePlan.left], degrees[rulePlan.right]);
        } else if (form == BlockPlan::Form::Program) {
            scalar stack[BlockPlan::maximumDepth + 2];
            std::size_t top = 0;
            const BlockPlan::Step* step = plan.steps.data() + rulePlan.firstStep;
            for (const BlockPlan::Step* end = plan.steps.data() + rulePlan.endStep; step != end; ++step) {
                if (step->op == BlockPlan::Op::Premise) {
                    stack[top++] = degrees[step->premise];
                } else {
                    --top;
                    stack[top - 1] = step->op == BlockPlan::Op::And ? conjunction(stack[top - 1], stack[top])
                                                                    : disjunction(stack[top - 1], stack[top]);
                }
            }
            degree = stack[0];
        } else {
            // Without conclusions the rule only resets its state, unless some came through a reference.
            if (form == BlockPlan::Form::Empty && !rulePlan.consequent->_conclusions.empty()) return -1;
            continue;
        }
        rule->_activationDegree = rule->_weight * degree;
        // Negative, NaN and degrees within macheps of zero do not fire.
        if (!rule->_enabled || !Operation::isGt(rule->_activationDegree, 0.0)) continue;
        firing[fired++] = r;
        if (!rulePlan.checkConclusions) continue;
        // The conclusions of a firing rule must still be the planned ones, before any reaches its output.
        const std::vector<Proposition*>& conclusions = rulePlan.consequent->_conclusions;
        if (conclusions.size() != rulePlan.endConclusion - rulePlan.firstConclusion) return -1;
        const BlockPlan::Conclusion* expected = plan.conclusions.data() + rulePlan.firstConclusion;
        for (const Proposition* conclusion : conclusions) {
            if (conclusion != (expected++)->proposition || !conclusion->hedges().empty()) return -1;
        }
    }
    return fired;
}

bool FastInference::run(BlockPlan& plan, const RuleBlock* ruleBlock) {
    // What a caller can change without a notice (the lists behind the references that the block and the
    // propositions hand out, and the norms) is compared first; conclusions only for the rules that fire,
    // before anything reaches a fuzzy output.
    if (plan.conjunction != ruleBlock->_conjunction.get() || plan.disjunction != ruleBlock->_disjunction.get() ||
        plan.implication != ruleBlock->_implication.get()) {
        return false;
    }
    const std::vector<Rule*>& rules = ruleBlock->_rules;
    if (plan.checkRules) {
        if (rules.size() != plan.rules.size()) return false;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (rules[i] != plan.rules[i]) return false;
        }
    }
    for (const Proposition* proposition : plan.premisePropositions) {
        if (!proposition->hedges().empty()) return false;
    }

    // Every premise is read by some rule that is evaluated, and the library's memberships depend on nothing
    // but the term and x, so computing each one first gives what the walk computes when it reaches it.
    // The commonest kind, the triangle, is computed in the loop itself.
    for (std::size_t i = 0; i < plan.premises.size(); ++i) {
        const BlockPlan::Premise& premise = plan.premises[i];
        scalar degree = 0.0;
        if (premise.variable->Variable::isEnabled()) {
            const scalar x = premise.variable->Variable::getValue();
            degree = premise.kind == TermKind::Triangle ? static_cast<const Triangle*>(premise.term)->membership(x)
                                                        : membershipOf(premise.kind, premise.term, x);
        }
        plan.degrees[i] = degree;
    }
    const bool minMax = plan.conjunctionKind == NormKind::Minimum && plan.disjunctionKind == NormKind::Maximum;
    const std::ptrdiff_t fired = minMax ? activateRules<true>(plan) : activateRules<false>(plan);
    if (fired < 0) return false;
    const std::uint32_t* firing = plan.firing.data();
    for (std::ptrdiff_t f = 0; f < fired; ++f) {
        const BlockPlan::RulePlan& rulePlan = plan.rulePlans[firing[f]];
        Rule* rule = rulePlan.rule;
        const scalar degree = rule->_activationDegree;
        const BlockPlan::Conclusion* conclusion = plan.conclusions.data() + rulePlan.firstConclusion;
        const BlockPlan::Conclusion* end = plan.conclusions.data() + rulePlan.endConclusion;
        for (; conclusion != end; ++conclusion) {
            OutputVariable* variable = conclusion->variable;
            if (variable->Variable::isEnabled()) {
                // What Aggregated::addTerm does with debugging off.
                variable->OutputVariable::fuzzyOutput()->_terms.emplace_back(conclusion->term, degree,
                                                                             plan.implication);
            }
        }
        rule->_triggered = true;
    }
    return true;
}

bool FastInference::activate(RuleBlock* ruleBlock) {
    if (isDebugging() || !isExactly<RuleBlock>(ruleBlock)) return false;
    const Activation* activation = ruleBlock->getActivation();
    if (!activation || !isExactly<General>(activation)) return false;

    if (!ruleBlock->_plan) ruleBlock->_plan.reset(new BlockPlan);
    BlockPlan& plan = *ruleBlock->_plan;
    if (!plan.built || plan.revision != ruleRevision()) build(plan, ruleBlock);
    // A plan that no longer matches the block is built again once; a run that fails has left nothing that
    // the walk below does not set again.
    if (plan.usable && (run(plan, ruleBlock) || (build(plan, ruleBlock) && run(plan, ruleBlock)))) return true;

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
