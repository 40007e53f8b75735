#include "ov/activation/General.h"

#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"

namespace ov {

std::string General::className() const { return "General"; }

std::string General::parameters() const { return ""; }

void General::configure(const std::string& /*parameters*/) {}

Complexity General::complexity(const RuleBlock* ruleBlock) const {
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();
    Complexity result;
    for (const Rule* rule : ruleBlock->rules()) {
        result.comparison(1.0);
        result.plus(rule->complexity(conjunction, disjunction, implication));
    }
    return result;
}

void General::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/General", "ov::General::activate", "Activation: " + className() + " " + parameters());
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();
    for (Rule* rule : ruleBlock->rules()) {
        rule->deactivate();
        if (rule->isLoaded()) {
            rule->activateWith(conjunction, disjunction);
            rule->trigger(implication);
        }
    }
}

General* General::clone() const { return new General(*this); }

Activation* General::constructor() { return new General; }

}  // namespace ov
