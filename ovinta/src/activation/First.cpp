/*
 * Configures and runs an activation with two settings, a rule count and a threshold, kept as the
 * two-value parameter string "count threshold". activate hands the shared firing helper the
 * block's whole rule list from first to last, together with both settings. complexity passes the
 * same count to the matching helper.
 */
#include "ov/activation/First.h"

#include "RuleFiring.h"
#include "ov/Operation.h"
#include "ov/rule/RuleBlock.h"
#include "src/SaturatingCast.h"

#include <vector>

namespace ov {

First::First(int numberOfRules, scalar threshold) : _numberOfRules(numberOfRules), _threshold(threshold) {}

std::string First::className() const { return "First"; }

std::string First::parameters() const { return Operation::str(_numberOfRules) + " " + Operation::str(_threshold); }

void First::configure(const std::string& parameters) {
    // An empty string keeps the current settings.
    if (parameters.empty()) return;
    const std::vector<std::string> values =
        detail::splitParameters(className(), parameters, 2, OV_AT("src/activation/First", "ov::First::configure"));
    // saturateToInt truncates "2.7" to 2, turns nan into 0 and clamps huge values to the int
    // range. toScalar throws on non-numeric text, and the count is stored before the threshold is
    // read, so a bad threshold leaves the new count in place.
    setNumberOfRules(detail::saturateToInt(Operation::toScalar(values.at(0))));
    setThreshold(Operation::toScalar(values.at(1)));
}

Complexity First::complexity(const RuleBlock* ruleBlock) const {
    return detail::complexityOfFirstPassing(ruleBlock, _numberOfRules);
}

void First::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/First", "ov::First::activate", "Activation: " + className() + " " + parameters());
    std::vector<Rule*>& rules = ruleBlock->rules();
    detail::fireFirstPassing(ruleBlock, rules.begin(), rules.end(), _numberOfRules, _threshold);
}

First* First::clone() const { return new First(*this); }

void First::setNumberOfRules(int numberOfRules) { _numberOfRules = numberOfRules; }

int First::getNumberOfRules() const { return _numberOfRules; }

void First::setThreshold(scalar threshold) { _threshold = threshold; }

scalar First::getThreshold() const { return _threshold; }

Activation* First::constructor() { return new First; }

}  // namespace ov
