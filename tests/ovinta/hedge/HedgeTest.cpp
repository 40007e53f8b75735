/*
 * Tests the six hedges. It checks each hedge's word and the comparison, arithmetic and function
 * counts of its complexity. It checks that clone gives an equal hedge and that evaluation does no
 * heap allocation. It checks values at, around and beyond the 0.5 branch point and at NaN, and
 * that this branch point follows the macheps setting. Finally it checks that seldom undoes
 * extremely on [0, 1]. The kinds table drives the parameterized suite, and kindNamed maps the
 * strings in the value table back to its rows, so a new hedge needs a kinds entry before a
 * HedgeCase can name it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "ov/hedge/Any.h"
#include "ov/hedge/Extremely.h"
#include "ov/hedge/Not.h"
#include "ov/hedge/Seldom.h"
#include "ov/hedge/Somewhat.h"
#include "ov/hedge/Very.h"

namespace ov {
namespace {

// One row per hedge: its word, a factory returning a heap object the caller owns, and the expected
// complexity counts.
struct Kind {
    const char* name;
    Hedge* (*make)();
    scalar comparison, arithmetic, function;
};

const Kind kinds[] = {
    {"any", &Any::constructor, 0, 0, 0},           {"extremely", &Extremely::constructor, 1, 5, 0},
    {"not", &Not::constructor, 0, 1, 0},           {"seldom", &Seldom::constructor, 1, 3, 1},
    {"somewhat", &Somewhat::constructor, 0, 0, 1}, {"very", &Very::constructor, 0, 1, 0},
};

// Linear search over the six rows. Throwing on an unknown name makes a misspelt HedgeCase fail
// loudly instead of testing the wrong hedge.
const Kind& kindNamed(const std::string& name) {
    for (const Kind& kind : kinds) {
        if (name == kind.name) return kind;
    }
    throw std::logic_error("no hedge " + name);
}

// Lets gtest print a parameter by its word rather than as raw bytes.
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

// NaN never compares equal to itself, so two NaNs count as a match here. Otherwise an absolute
// tolerance of 1e-12 applies.
bool same(scalar a, scalar b) { return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) <= 1e-12; }

class HedgeKind : public ::testing::TestWithParam<Kind> {};

TEST_P(HedgeKind, KnowsItsWordAndCost) {
    const Kind& kind = GetParam();
    const std::unique_ptr<Hedge> hedge(kind.make());
    EXPECT_EQ(hedge->name(), kind.name);
    const Complexity cost = hedge->complexity();
    EXPECT_EQ(cost.getComparison(), kind.comparison);
    EXPECT_EQ(cost.getArithmetic(), kind.arithmetic);
    EXPECT_EQ(cost.getFunction(), kind.function);
}

TEST_P(HedgeKind, ClonesIntoTheSameKind) {
    const std::unique_ptr<Hedge> hedge(GetParam().make());
    const std::unique_ptr<Hedge> clone(hedge->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), hedge.get());
    EXPECT_EQ(clone->name(), hedge->name());
    EXPECT_EQ(typeid(*clone), typeid(*hedge));
    // NaN is among the inputs, so the clone must also treat undefined input the same way, judged
    // through same.
    for (scalar x : {0.0, 0.25, 0.5, 0.75, 1.0, nan}) EXPECT_TRUE(same(clone->hedge(x), hedge->hedge(x))) << x;
}

TEST_P(HedgeKind, HedgesWithoutAllocating) {
    const std::unique_ptr<Hedge> hedge(GetParam().make());
    scalar total = 0.0;
    test::AllocationCounter counter;
    // Makes 101 calls, from 0 to 1 in steps of 0.01. The sum must also be finite, so every call in
    // this range has to return a number.
    for (int i = 0; i <= 100; ++i) total += hedge->hedge(i / 100.0);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_TRUE(std::isfinite(total));
}

// The name generator uses each row's word, so failures read as, for example,
// Kinds/HedgeKind.KnowsItsWordAndCost/seldom.
INSTANTIATE_TEST_SUITE_P(Kinds, HedgeKind, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

struct HedgeCase {
    const char* kind;
    scalar x, expected;
};

void PrintTo(const HedgeCase& c, std::ostream* os) { *os << c.kind << "(" << c.x << ")"; }

class HedgeValue : public ::testing::TestWithParam<HedgeCase> {};

TEST_P(HedgeValue, FollowsTheFormulaOfItsKind) {
    const HedgeCase& c = GetParam();
    const std::unique_ptr<Hedge> hedge(kindNamed(c.kind).make());
    const scalar result = hedge->hedge(c.x);
    EXPECT_TRUE(same(result, c.expected)) << c.kind << "(" << c.x << ") = " << result << ", not " << c.expected;
}

// Worked values: extremely(0.25) = 2 * 0.0625 = 0.125, and extremely(0.75) = 1 - 2 * 0.25^2 =
// 0.875. seldom(0.125) = sqrt(0.5 * 0.125) = 0.25, and seldom(0.875) = 1 - 0.25 = 0.75. not, very
// and somewhat are not clamped: not(1.5) = -0.5, very(-0.5) = 0.25, and somewhat(-0.25) is the
// square root of a negative, so NaN.
INSTANTIATE_TEST_SUITE_P(
    Cases, HedgeValue,
    ::testing::Values(HedgeCase{"any", 0.0, 1.0}, HedgeCase{"any", 0.3, 1.0}, HedgeCase{"any", nan, 1.0},
                      HedgeCase{"extremely", 0.0, 0.0}, HedgeCase{"extremely", 0.25, 0.125},
                      HedgeCase{"extremely", 0.5, 0.5}, HedgeCase{"extremely", 0.75, 0.875},
                      HedgeCase{"extremely", 1.0, 1.0}, HedgeCase{"extremely", nan, nan},
                      // Within the tolerance of 0.5 the lower branch applies: 2 * x * x.
                      HedgeCase{"extremely", 0.5000005, 2.0 * 0.5000005 * 0.5000005}, HedgeCase{"seldom", 0.0, 0.0},
                      HedgeCase{"seldom", 0.125, 0.25}, HedgeCase{"seldom", 0.5, 0.5}, HedgeCase{"seldom", 0.875, 0.75},
                      HedgeCase{"seldom", 1.0, 1.0}, HedgeCase{"seldom", nan, nan},
                      HedgeCase{"seldom", 0.5000005, std::sqrt(0.5 * 0.5000005)}, HedgeCase{"not", 0.2, 0.8},
                      HedgeCase{"not", nan, nan}, HedgeCase{"not", 1.5, -0.5}, HedgeCase{"very", 0.5, 0.25},
                      HedgeCase{"very", -0.5, 0.25}, HedgeCase{"very", 2.0, 4.0}, HedgeCase{"very", nan, nan},
                      HedgeCase{"somewhat", 0.25, 0.5}, HedgeCase{"somewhat", -0.25, nan},
                      HedgeCase{"somewhat", nan, nan}));

// The lower branch holds up to 0.5 within the tolerance in force at the moment of the call.
TEST(HedgeTolerance, FollowsTheSettingAtTheMomentOfTheCall) {
    // setMacheps is called below, so the guard is held for the whole test.
    test::SettingsGuard guard;
    const Extremely extremely;
    const Seldom seldom;
    // With the default tolerance, 0.55 is above 0.5 and takes the upper branch: 1 - 2 * 0.45^2 = 1
    // - 0.405 = 0.595.
    EXPECT_DOUBLE_EQ(extremely.hedge(0.55), 1.0 - 2.0 * 0.45 * 0.45);
    EXPECT_DOUBLE_EQ(seldom.hedge(0.55), 1.0 - std::sqrt(0.5 * 0.45));
    // 0.55 now lies within 0.1 of 0.5, so both hedges switch to their lower branches. For
    // extremely that gives 2 * 0.3025 = 0.605.
    ov::setMacheps(0.1);
    EXPECT_DOUBLE_EQ(extremely.hedge(0.55), 2.0 * 0.55 * 0.55);
    EXPECT_DOUBLE_EQ(seldom.hedge(0.55), std::sqrt(0.5 * 0.55));
}

TEST(HedgeInverse, SeldomUndoesExtremelyOnTheUnitInterval) {
    const Extremely extremely;
    const Seldom seldom;
    for (int i = 0; i <= 20; ++i) {
        const scalar x = i / 20.0;
        // The points every 0.05 cover both branches and the 0.5 joint, and 1e-9 absorbs the
        // rounding of the square root.
        EXPECT_NEAR(seldom.hedge(extremely.hedge(x)), x, 1e-9) << x;
    }
}

}  // namespace
}  // namespace ov
