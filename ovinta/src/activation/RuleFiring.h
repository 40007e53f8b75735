// What the activation methods share: how a block's rules are activated and the chosen ones fired, what
// that costs, and how a parameter text is split.
#pragma once

#include "ov/Complexity.h"
#include "ov/Operation.h"
#include "ov/ov.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"

#include <cstddef>
#include <queue>
#include <string>
#include <vector>

namespace ov {
namespace detail {

// Deactivates every rule from first to last and activates each loaded one with the block's conjunction
// and disjunction, handing the rule and its degree to `activated`. Null entries, which a block's list may
// hold, are skipped.
template <typename RuleIterator, typename Visitor>
void activateLoaded(const RuleBlock* ruleBlock, RuleIterator first, RuleIterator last, Visitor activated) {
    const TNorm* conjunction = ruleBlock->getConjunction();
    const SNorm* disjunction = ruleBlock->getDisjunction();
    for (; first != last; ++first) {
        Rule* rule = *first;
        if (!rule) continue;
        rule->deactivate();
        if (rule->isLoaded()) activated(rule, rule->activateWith(conjunction, disjunction));
    }
}

// The same over all the rules of the block, in rule order.
template <typename Visitor>
void activateLoaded(RuleBlock* ruleBlock, Visitor activated) {
    std::vector<Rule*>& rules = ruleBlock->rules();
    activateLoaded(ruleBlock, rules.begin(), rules.end(), activated);
}

// Activates the rules from first to last and fires the first numberOfRules of them whose degree is
// positive and reaches the threshold.
template <typename RuleIterator>
void fireFirstPassing(RuleBlock* ruleBlock, RuleIterator first, RuleIterator last, int numberOfRules,
                      scalar threshold) {
    const TNorm* implication = ruleBlock->getImplication();
    int fired = 0;
    activateLoaded(ruleBlock, first, last, [&](Rule* rule, scalar degree) {
        // A disabled rule that qualifies uses up a slot although trigger leaves it unfired.
        if (fired < numberOfRules && Operation::isGt(degree, 0.0) && Operation::isGE(degree, threshold)) {
            rule->trigger(implication);
            ++fired;
        }
    });
}

// Activates the rules and fires the numberOfRules of positive degree that rank first, in rank order: heap
// order on the degrees, so that std::less puts the largest degree first and std::greater the smallest.
template <typename DegreeOrder>
void fireRanked(RuleBlock* ruleBlock, int numberOfRules, DegreeOrder order) {
    const auto ranking = [order](const Rule* a, const Rule* b) {
        return order(a->getActivationDegree(), b->getActivationDegree());
    };
    std::priority_queue<Rule*, std::vector<Rule*>, decltype(ranking)> ranked(ranking);
    activateLoaded(ruleBlock, [&](Rule* rule, scalar degree) {
        if (Operation::isGt(degree, 0.0)) ranked.push(rule);
    });
    // A disabled rule on top uses up a slot although trigger leaves it unfired.
    const TNorm* implication = ruleBlock->getImplication();
    for (int fired = 0; !ranked.empty() && fired < numberOfRules; ++fired) {
        ranked.top()->trigger(implication);
        ranked.pop();
    }
}

// The cost of activating and firing every rule, with that many comparisons per rule. These three skip
// null entries of the list, as the activation does.
Complexity complexityOfEveryRule(const RuleBlock* ruleBlock, scalar comparisonsPerRule);

// The cost of fireFirstPassing.
Complexity complexityOfFirstPassing(const RuleBlock* ruleBlock, int numberOfRules);

// The cost of fireRanked, with that many comparisons per rule before the ranking.
Complexity complexityOfRanking(const RuleBlock* ruleBlock, int numberOfRules, scalar comparisonsPerRule);

// The blank-separated words of the parameter text; throws the configuration error of the activation
// (pass the place with OV_AT) when there are fewer than required.
std::vector<std::string> splitParameters(const std::string& className, const std::string& parameters,
                                         std::size_t required, const char* file, int line, const char* function);

}  // namespace detail
}  // namespace ov
