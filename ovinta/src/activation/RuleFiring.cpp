/*
 * Estimates the cost of the rule-firing helpers declared beside it, each walking the block's rules
 * once to add their activation and firing costs, and splits an activation's parameter text into
 * words.
 */
#include "RuleFiring.h"

#include "ov/Exception.h"

#include <cmath>

namespace ov {
namespace detail {

Complexity complexityOfEveryRule(const RuleBlock* ruleBlock, scalar comparisonsPerRule) {
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();
    Complexity result;
    for (const Rule* rule : ruleBlock->rules()) {
        if (!rule) continue;
        // comparisonsPerRule is the selection test's share, such as the two that Threshold passes.
        result.comparison(comparisonsPerRule);
        result.plus(rule->complexity(conjunction, disjunction, implication));
    }
    return result;
}

Complexity complexityOfFirstPassing(const RuleBlock* ruleBlock, int numberOfRules) {
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();
    Complexity result;
    Complexity activation;
    Complexity firing;
    for (const Rule* rule : ruleBlock->rules()) {
        if (!rule) continue;
        result.comparison(4.0);
        activation.plus(rule->complexityOfActivation(conjunction, disjunction));
        firing.plus(rule->complexityOfFiring(implication));
    }
    const scalar rules = static_cast<scalar>(ruleBlock->numberOfRules());
    const scalar selected = static_cast<scalar>(numberOfRules);
    result.plus(activation);
    // Firing is charged only for the selected rules, at the average cost per rule: a total of 12
    // over 4 rules with 2 selected adds 6.
    result.plus(firing.divide(rules).multiply(selected));
    result.plus(Complexity().arithmetic(1.0).multiply(selected));
    return result;
}

Complexity complexityOfRanking(const RuleBlock* ruleBlock, int numberOfRules, scalar comparisonsPerRule) {
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    const TNorm* implication = ruleBlock->getImplication();
    Complexity result;
    Complexity firing;
    for (const Rule* rule : ruleBlock->rules()) {
        if (!rule) continue;
        result.comparison(comparisonsPerRule);
        result.plus(rule->complexityOfActivation(conjunction, disjunction));
        firing.plus(rule->complexityOfFiring(implication));
    }
    const scalar rules = static_cast<scalar>(ruleBlock->numberOfRules());
    const scalar selected = static_cast<scalar>(numberOfRules);
    // Pushing every rule into the heap costs about rules times log rules; std::log is the natural
    // logarithm, so 8 rules charge about 16.6 function steps.
    result.plus(Complexity().function(1.0).multiply(rules * std::log(rules)));
    // Each selected rule also costs two comparisons and one arithmetic step in the firing loop.
    result.plus(Complexity().comparison(2.0).arithmetic(1.0).multiply(selected));
    result.plus(firing.divide(rules).multiply(selected));
    // Each pop rebalances the heap, charged as two log-rules steps per selected rule.
    result.plus(Complexity().function(1.0).multiply(2.0 * selected * std::log(rules)));
    return result;
}

std::vector<std::string> splitParameters(const std::string& className, const std::string& parameters,
                                         std::size_t required, const char* file, int line, const char* function) {
    std::vector<std::string> values = Operation::split(parameters, " ", true);
    // Extra words are kept and returned; callers read only the ones they need.
    if (values.size() < required) {
        // The error names the activation and the required count, and carries the place the caller
        // passed.
        throw Exception("[configuration error] activation <" + className + ">" + " requires <" +
                            Operation::str(required) + "> parameters",
                        file, line, function);
    }
    return values;
}

}  // namespace detail
}  // namespace ov
