/*
 * Activates every loaded rule, then divides each degree by the sum of all of them before firing,
 * so that positive degrees add up to 1; it takes no parameters.
 */
#include "ov/activation/Proportional.h"

#include "RuleFiring.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"

#include <vector>

namespace ov {

std::string Proportional::className() const { return "Proportional"; }

std::string Proportional::parameters() const { return ""; }

void Proportional::configure(const std::string& /*parameters*/) {}

Complexity Proportional::complexity(const RuleBlock* ruleBlock) const {
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();
    Complexity result;
    Complexity activation;
    Complexity firing;
    // The first pass mirrors the activation: per rule one comparison, one addition to the sum and
    // the rule's activation cost.
    for (const Rule* rule : ruleBlock->rules()) {
        if (!rule) continue;
        result.comparison(1.0).arithmetic(1.0);
        activation.plus(rule->complexityOfActivation(conjunction, disjunction));
    }
    result.plus(activation);
    // The second pass charges one division per rule and the rule's firing cost.
    for (const Rule* rule : ruleBlock->rules()) {
        if (!rule) continue;
        result.arithmetic(1.0);
        firing.plus(rule->complexityOfFiring(implication));
    }
    result.plus(firing);
    return result;
}

void Proportional::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/Proportional", "ov::Proportional::activate",
             "Activation: " + className() + " " + parameters());
    // Rules are kept until the sum is complete, since no degree can be scaled before every one is
    // known.
    std::vector<Rule*> loaded;
    scalar sum = 0.0;
    detail::activateLoaded(ruleBlock, [&](Rule* rule, scalar degree) {
        sum += degree;
        loaded.push_back(rule);
    });
    // No guard on the sum: with every degree 0 the degrees become NaN, and NaN never fires.
    const TNorm* implication = ruleBlock->getImplication();
    for (Rule* rule : loaded) {
        // Degrees 0.2 and 0.6 sum to 0.8 and become 0.25 and 0.75; a loaded rule of degree 0 stays
        // at 0.
        rule->setActivationDegree(rule->getActivationDegree() / sum);
        rule->trigger(implication);
    }
}

Proportional* Proportional::clone() const { return new Proportional(*this); }

Activation* Proportional::constructor() { return new Proportional; }

}  // namespace ov
