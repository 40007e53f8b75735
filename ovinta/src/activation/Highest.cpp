/*
 * Fires up to a set number of a block's loaded rules, highest positive activation degree first,
 * using the shared ranking and cost helpers; the count is the single parameter word.
 */
#include "ov/activation/Highest.h"

#include "RuleFiring.h"
#include "ov/Operation.h"
#include "src/SaturatingCast.h"

#include <functional>

namespace ov {

Highest::Highest(int numberOfRules) : _numberOfRules(numberOfRules) {}

std::string Highest::className() const { return "Highest"; }

std::string Highest::parameters() const { return Operation::str(_numberOfRules); }

void Highest::configure(const std::string& parameters) {
    setNumberOfRules(detail::saturateToInt(Operation::toScalar(parameters)));
}

Complexity Highest::complexity(const RuleBlock* ruleBlock) const {
    // No extra comparisons are charged per rule before the ranking, unlike Lowest's two.
    return detail::complexityOfRanking(ruleBlock, _numberOfRules, 0.0);
}

void Highest::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/Highest", "ov::Highest::activate", "Activation: " + className() + " " + parameters());
    // std::less makes the heap a max-heap: degrees 0.9, 0.3, 0.6 with a count of 2 fire 0.9, then
    // 0.6.
    detail::fireRanked(ruleBlock, _numberOfRules, std::less<scalar>());
}

Highest* Highest::clone() const { return new Highest(*this); }

void Highest::setNumberOfRules(int numberOfRules) { _numberOfRules = numberOfRules; }

int Highest::getNumberOfRules() const { return _numberOfRules; }

Activation* Highest::constructor() { return new Highest; }

}  // namespace ov
