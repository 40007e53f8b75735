// Activation of a rule block made of the library's own classes without the virtual calls of the general
// path: the same operations on the same objects in the same order, so the results are the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/Dispatch.h"
#include "src/rule/RuleRevision.h"

namespace ov {

class Expression;
class InputVariable;
class OutputVariable;
class Proposition;
class Rule;
class RuleBlock;
class Consequent;
class TNorm;
class SNorm;

namespace detail {

// What the activation of a block whose every rule is a plain one comes down to, kept between evaluations:
// the distinct memberships its premises read, each rule's antecedent in postfix over them, and its
// conclusions. Built from the block as it is at the revision it records; what the parts hold as values
// (term parameters, rule weights, enabled flags, input values) is read anew at every evaluation, and the
// lists a caller can change through a reference (rules, conclusions, hedges) are compared with the plan
// before it is used, when they have been handed out.
struct BlockPlan {
    struct Premise {
        const InputVariable* variable;
        const Term* term;
        TermKind kind;
    };
    // A postfix step: the degree of a premise, or the conjunction or disjunction of the last two.
    enum class Op : unsigned char { Premise, And, Or };
    struct Step {
        Op op;
        std::uint32_t premise;
    };
    struct Conclusion {
        const Proposition* proposition;
        OutputVariable* variable;
        const Term* term;
    };
    // What a rule's activation comes down to: nothing but a reset (without its parts or an expression),
    // a reset while it has no conclusion, one premise, one operator over two premises, or a program.
    enum class Form : unsigned char { Inert, Empty, Single, And, Or, Program };
    struct RulePlan {
        Rule* rule;
        const Consequent* consequent;  // null for an inert rule
        Form form;
        bool checkConclusions;  // whether the list or a hedge list of its conclusions was handed out
        std::uint32_t left;     // the premise of Single, the left one of And and Or
        std::uint32_t right;    // the right one of And and Or
        std::uint32_t firstStep;
        std::uint32_t endStep;
        std::uint32_t firstConclusion;
        std::uint32_t endConclusion;
    };
    // The deepest postfix stack a plan may need; a deeper antecedent keeps the walk.
    static constexpr std::size_t maximumDepth = 64;

    bool built = false;
    bool usable = false;
    std::uint64_t revision = 0;
    std::vector<Rule*> rules;
    bool checkRules = false;  // whether the block's list of rules was handed out
    const TNorm* conjunction = nullptr;
    const SNorm* disjunction = nullptr;
    const TNorm* implication = nullptr;
    NormKind conjunctionKind = NormKind::Other;
    NormKind disjunctionKind = NormKind::Other;
    std::vector<Premise> premises;
    std::vector<scalar> degrees;  // the premises' memberships in the current activation
    std::vector<Step> steps;
    std::vector<const Proposition*> premisePropositions;  // handed out hedge lists, which must stay empty
    std::vector<Conclusion> conclusions;
    std::vector<RulePlan> rulePlans;
    std::vector<std::uint32_t> firing;  // the rules that fire in the current activation
};

struct FastInference {
    // Activates the block as RuleBlock::activate would and returns true, when the block is exactly a
    // RuleBlock whose activation method is exactly General and debugging is off; otherwise does nothing
    // and returns false. A block whose rules are all plain ones runs its plan; otherwise rules of other
    // classes, and any evaluation that would fail, take the general path rule by rule, so that errors are
    // the very ones it raises.
    static bool activate(RuleBlock* ruleBlock);

    // The block's norms with the kinds of the conjunction and the disjunction.
    struct Norms;

private:
    // The steps of General::activate for one rule: deactivate, and when loaded, activate and trigger.
    static void activateRule(Rule* rule, const Norms& norms);
    // Appends the antecedent below `node` to the plan in postfix; false for anything that is not a plain
    // operator or an input's proposition with a term of the library's own and no hedge. `depth` bounds the
    // recursion, and with it the stack the plan needs.
    static bool compile(const Expression* node, BlockPlan& plan, std::size_t depth);
    // Builds the plan of the block; false when some rule is not a plain one.
    static bool build(BlockPlan& plan, const RuleBlock* ruleBlock);
    // Runs the plan; false, with no fuzzy output touched, when the lists that can change without a notice
    // no longer hold what the plan was built from.
    static bool run(BlockPlan& plan, const RuleBlock* ruleBlock);
    // The rules' degrees; returns how many fire, listed in the plan's `firing`, or -1 when a list handed
    // out no longer holds what was planned. `minMax` when the block's norms are Minimum and Maximum, whose
    // formulas are then compiled in.
    template <bool minMax>
    static std::ptrdiff_t activateRules(BlockPlan& plan);
};

}  // namespace detail
}  // namespace ov
