#include "ov/activation/Highest.h"

#include "NumberOfRules.h"
#include "ov/Operation.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"

#include <cmath>
#include <queue>
#include <vector>

namespace ov {

namespace {

// Heap order of the rules: largest degree on top.
struct Ranking {
    bool operator()(const Rule* a, const Rule* b) const { return a->getActivationDegree() < b->getActivationDegree(); }
};

}  // namespace

Highest::Highest(int numberOfRules) : _numberOfRules(numberOfRules) {}

std::string Highest::className() const { return "Highest"; }

std::string Highest::parameters() const { return Operation::str(_numberOfRules); }

void Highest::configure(const std::string& parameters) {
    setNumberOfRules(detail::numberOfRulesFrom(Operation::toScalar(parameters)));
}

Complexity Highest::complexity(const RuleBlock* ruleBlock) const {
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();
    Complexity result;
    Complexity firing;
    for (const Rule* rule : ruleBlock->rules()) {
        result.plus(rule->complexityOfActivation(conjunction, disjunction));
        firing.plus(rule->complexityOfFiring(implication));
    }
    const scalar rules = static_cast<scalar>(ruleBlock->numberOfRules());
    const scalar selected = static_cast<scalar>(_numberOfRules);
    result.plus(Complexity().function(1.0).multiply(rules * std::log(rules)));
    result.plus(Complexity().comparison(2.0).arithmetic(1.0).multiply(selected));
    result.plus(firing.divide(rules).multiply(selected));
    result.plus(Complexity().function(1.0).multiply(2.0 * selected * std::log(rules)));
    return result;
}

void Highest::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/Highest", "ov::Highest::activate", "Activation: " + className() + " " + parameters());
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();

    std::priority_queue<Rule*, std::vector<Rule*>, Ranking> ranking;
    for (Rule* rule : ruleBlock->rules()) {
        rule->deactivate();
        if (rule->isLoaded()) {
            const scalar degree = rule->activateWith(conjunction, disjunction);
            if (Operation::isGt(degree, 0.0)) ranking.push(rule);
        }
    }
    // A disabled rule on top uses up a slot although trigger leaves it unfired.
    int fired = 0;
    while (!ranking.empty() && fired < _numberOfRules) {
        ranking.top()->trigger(implication);
        ranking.pop();
        ++fired;
    }
}

Highest* Highest::clone() const { return new Highest(*this); }

void Highest::setNumberOfRules(int numberOfRules) { _numberOfRules = numberOfRules; }

int Highest::getNumberOfRules() const { return _numberOfRules; }

Activation* Highest::constructor() { return new Highest; }

}  // namespace ov
