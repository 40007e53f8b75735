/*
 * Activation with no parameters. activate reads the block's implication once and passes the shared
 * loading helper a callback that triggers each rule it receives with that implication, ignoring
 * the scalar argument.
 */
#include "ov/activation/General.h"

#include "RuleFiring.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"

namespace ov {

std::string General::className() const { return "General"; }

std::string General::parameters() const { return ""; }

// Any text is accepted and ignored, since there is nothing to set.
void General::configure(const std::string& /*parameters*/) {}

Complexity General::complexity(const RuleBlock* ruleBlock) const {
    return detail::complexityOfEveryRule(ruleBlock, 1.0);
}

void General::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/General", "ov::General::activate", "Activation: " + className() + " " + parameters());
    const TNorm* implication = ruleBlock->getImplication();
    detail::activateLoaded(ruleBlock, [implication](Rule* rule, scalar) { rule->trigger(implication); });
}

General* General::clone() const { return new General(*this); }

Activation* General::constructor() { return new General; }

}  // namespace ov
