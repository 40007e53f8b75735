// A count of the changes to the shape of rules, read by the evaluation to know when what it kept is stale.
#pragma once

#include <cstdint>

namespace ov {
namespace detail {

// Every change to the shape of a rule (its parts, operators, propositions, the norms of its block) counts
// here, so that a plan built from that shape knows when it may be stale. One counter for all engines: a
// change anywhere only makes other blocks build their plans again, which gives the same plans.
void noteRuleChange();
std::uint64_t ruleRevision();

// For the accessors that hand out a list to change: the first time, the list's owner remembers it (the plans
// built from then on compare that list at every run, as the caller may keep the reference), and the shape
// counts as changed.
inline void noteHandedOut(bool& handedOut) {
    if (handedOut) return;
    handedOut = true;
    noteRuleChange();
}

}  // namespace detail
}  // namespace ov
