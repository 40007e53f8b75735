/*
 * Fires up to a set number of a block's loaded rules, lowest positive activation degree first;
 * zero degrees are never ranked, and the count is the single parameter word.
 */
#include "ov/activation/Lowest.h"

#include "RuleFiring.h"
#include "ov/Operation.h"
#include "src/SaturatingCast.h"

#include <functional>

namespace ov {

Lowest::Lowest(int numberOfRules) : _numberOfRules(numberOfRules) {}

std::string Lowest::className() const { return "Lowest"; }

std::string Lowest::parameters() const { return Operation::str(_numberOfRules); }

void Lowest::configure(const std::string& parameters) {
    setNumberOfRules(detail::saturateToInt(Operation::toScalar(parameters)));
}

Complexity Lowest::complexity(const RuleBlock* ruleBlock) const {
    // Two comparisons per rule are charged before the ranking.
    return detail::complexityOfRanking(ruleBlock, _numberOfRules, 2.0);
}

void Lowest::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/Lowest", "ov::Lowest::activate", "Activation: " + className() + " " + parameters());
    // std::greater turns the heap into a min-heap: degrees 0.9, 0.3, 0.6 with a count of 2 fire
    // 0.3, then 0.6.
    detail::fireRanked(ruleBlock, _numberOfRules, std::greater<scalar>());
}

Lowest* Lowest::clone() const { return new Lowest(*this); }

void Lowest::setNumberOfRules(int numberOfRules) { _numberOfRules = numberOfRules; }

int Lowest::getNumberOfRules() const { return _numberOfRules; }

Activation* Lowest::constructor() { return new Lowest; }

}  // namespace ov
