#include "ov/activation/Last.h"

#include "NumberOfRules.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"

#include <vector>

namespace ov {

Last::Last(int numberOfRules, scalar threshold) : _numberOfRules(numberOfRules), _threshold(threshold) {}

std::string Last::className() const { return "Last"; }

std::string Last::parameters() const { return Operation::str(_numberOfRules) + " " + Operation::str(_threshold); }

void Last::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::vector<std::string> values = Operation::split(parameters, " ", true);
    const std::size_t required = 2;
    if (values.size() < required) {
        throw Exception("[configuration error] activation <" + className() + ">" + " requires <" +
                            Operation::str(required) + "> parameters",
                        OV_AT("src/activation/Last", "ov::Last::configure"));
    }
    setNumberOfRules(detail::numberOfRulesFrom(Operation::toScalar(values.at(0))));
    setThreshold(Operation::toScalar(values.at(1)));
}

Complexity Last::complexity(const RuleBlock* ruleBlock) const {
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();
    Complexity result;
    Complexity activation;
    Complexity firing;
    for (const Rule* rule : ruleBlock->rules()) {
        result.comparison(4.0);
        activation.plus(rule->complexityOfActivation(conjunction, disjunction));
        firing.plus(rule->complexityOfFiring(implication));
    }
    const scalar rules = static_cast<scalar>(ruleBlock->numberOfRules());
    const scalar selected = static_cast<scalar>(_numberOfRules);
    result.plus(activation);
    result.plus(firing.divide(rules).multiply(selected));
    result.plus(Complexity().arithmetic(1.0).multiply(selected));
    return result;
}

void Last::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/Last", "ov::Last::activate", "Activation: " + className() + " " + parameters());
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();
    int fired = 0;
    const std::vector<Rule*>& rules = ruleBlock->rules();
    for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
        Rule* rule = *it;
        rule->deactivate();
        if (rule->isLoaded()) {
            const scalar degree = rule->activateWith(conjunction, disjunction);
            // A disabled rule that qualifies uses up a slot although trigger leaves it unfired.
            if (fired < _numberOfRules && Operation::isGt(degree, 0.0) && Operation::isGE(degree, _threshold)) {
                rule->trigger(implication);
                ++fired;
            }
        }
    }
}

Last* Last::clone() const { return new Last(*this); }

void Last::setNumberOfRules(int numberOfRules) { _numberOfRules = numberOfRules; }

int Last::getNumberOfRules() const { return _numberOfRules; }

void Last::setThreshold(scalar threshold) { _threshold = threshold; }

scalar Last::getThreshold() const { return _threshold; }

Activation* Last::constructor() { return new Last; }

}  // namespace ov
