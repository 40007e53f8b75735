/*
 * Fires up to a set number of a block's loaded rules whose degree is positive and reaches a
 * threshold, walking the rule list from its end; the count and threshold are the two parameter
 * words.
 */
#include "ov/activation/Last.h"

#include "RuleFiring.h"
#include "ov/Operation.h"
#include "ov/rule/RuleBlock.h"
#include "src/SaturatingCast.h"

#include <vector>

namespace ov {

Last::Last(int numberOfRules, scalar threshold) : _numberOfRules(numberOfRules), _threshold(threshold) {}

std::string Last::className() const { return "Last"; }

std::string Last::parameters() const { return Operation::str(_numberOfRules) + " " + Operation::str(_threshold); }

void Last::configure(const std::string& parameters) {
    // An empty text leaves both settings unchanged; words beyond the second are ignored.
    if (parameters.empty()) return;
    const std::vector<std::string> values =
        detail::splitParameters(className(), parameters, 2, OV_AT("src/activation/Last", "ov::Last::configure"));
    setNumberOfRules(detail::saturateToInt(Operation::toScalar(values.at(0))));
    setThreshold(Operation::toScalar(values.at(1)));
}

Complexity Last::complexity(const RuleBlock* ruleBlock) const {
    return detail::complexityOfFirstPassing(ruleBlock, _numberOfRules);
}

void Last::activate(RuleBlock* ruleBlock) {
    OV_DEBUG("src/activation/Last", "ov::Last::activate", "Activation: " + className() + " " + parameters());
    std::vector<Rule*>& rules = ruleBlock->rules();
    // Reverse iterators start the scan at the last rule: degrees 0.9, 0.4, 0.7 with a count of 2
    // and threshold 0.5 fire 0.7, skip 0.4, then fire 0.9.
    detail::fireFirstPassing(ruleBlock, rules.rbegin(), rules.rend(), _numberOfRules, _threshold);
}

Last* Last::clone() const { return new Last(*this); }

void Last::setNumberOfRules(int numberOfRules) { _numberOfRules = numberOfRules; }

int Last::getNumberOfRules() const { return _numberOfRules; }

void Last::setThreshold(scalar threshold) { _threshold = threshold; }

scalar Last::getThreshold() const { return _threshold; }

Activation* Last::constructor() { return new Last; }

}  // namespace ov
