// Activation of a rule block made of the library's own classes without the virtual calls of the general
// path: the same operations on the same objects in the same order, so the results are the same.
#pragma once

namespace ov {

class Rule;
class RuleBlock;

namespace detail {

struct FastInference {
    // Activates the block as RuleBlock::activate would and returns true, when the block is exactly a
    // RuleBlock whose activation method is exactly General and debugging is off; otherwise does nothing
    // and returns false. Rules of other classes, and any evaluation that would fail, take the general path
    // rule by rule, so that errors are the very ones it raises.
    static bool activate(RuleBlock* ruleBlock);

    // The block's norms with the kinds of the conjunction and the disjunction.
    struct Norms;

private:
    // The steps of General::activate for one rule: deactivate, and when loaded, activate and trigger.
    static void activateRule(Rule* rule, const Norms& norms);
};

}  // namespace detail
}  // namespace ov
