/*
 * Checks that evaluating terms does no heap allocation: membership and tsukamoto on every kind
 * from everyKind(), and clearing, refilling and querying an Aggregated fuzzy output once its term
 * storage exists. Each measured region runs while an AllocationCounter is alive, and the results
 * go into a sink so the calls are used.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "TermKinds.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/term/Aggregated.h"

namespace ov {
namespace {

// The samples lie below, at and inside the usual edges, beyond them, and at NaN.
const scalar samples[] = {-1.0, 0.0, 0.1, 0.25, 0.5, 0.75, 1.0, 1.5, 2.5, nan};

TEST(TermAllocation, MembershipOfEveryKindAllocatesNothing) {
    const std::vector<std::unique_ptr<Term>> kinds = test::everyKind();
    scalar sink = 0;
    // The counter starts after everyKind(), so building the terms is not counted.
    test::AllocationCounter counter;
    for (const auto& term : kinds) {
        for (const scalar x : samples) sink += term->membership(x);
        sink += term->tsukamoto(0.3, 0, 1);
    }
    EXPECT_EQ(counter.count(), 0);
    (void)sink;
}

TEST(TermAllocation, RefillingAFuzzyOutputAllocatesNothingOnceItsStorageIsThere) {
    // Names beyond the short-string buffer: activating must not copy them.
    const Triangle low("a low value of a rather long name", 0, 0.25, 0.5);
    const Triangle high("a high value of a rather long name", 0.5, 0.75, 1);
    const Minimum implication;
    Aggregated power("a fuzzy output of a rather long name", 0, 1, new Maximum);
    // This ready activation is added as a whole, beside the two built from a term, a degree and an
    // implication.
    const Activated prepared(&high, 0.3, &implication);
    const auto fill = [&] {
        power.clear();
        power.addTerm(&low, 0.6, &implication);
        power.addTerm(prepared);
        power.addTerm(&high, 0.2, &implication);
    };
    // The first fill, before any counter exists, grows the storage for three activations; later
    // fills after clear() must reuse it.
    fill();

    scalar sink = 0;
    test::AllocationCounter counter;
    // Three rounds show that the storage survives repeated clearing and refilling.
    for (int round = 0; round < 3; ++round) {
        fill();
        for (const scalar x : samples) {
            sink += power.membership(x);
            sink += power.getTerm(0).membership(x);
        }
        sink += power.activationDegree(&high);
        sink += power.highestActivatedTerm()->getDegree();
    }
    EXPECT_EQ(counter.count(), 0);
    (void)sink;
}

}  // namespace
}  // namespace ov
