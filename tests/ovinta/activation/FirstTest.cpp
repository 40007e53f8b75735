/*
 * Tests First and Last together. Both fire at most a given number of rules whose degree is above
 * zero and meets the threshold; First counts from the start of the block and Last from the end.
 * Both read "count threshold" through configure. Each case runs both methods on fresh blocks with
 * the same degrees, so their firing orders mirror each other.
 */
#include "ov/activation/First.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ActivationFixture.h"
#include "TestSupport.h"
#include "ov/activation/Last.h"

namespace ov {
namespace test {
namespace {

using Names = std::vector<std::string>;

TEST(FirstTest, FiresTheFirstQualifyingRulesInRuleOrder) {
    struct Case {
        std::vector<scalar> degrees;
        int rules;
        scalar threshold;
        Names first;
        Names last;
    };
    // In the fourth case, threshold 0.7 rules out rule 2 (0.6), so First fires o0 then o3 and Last
    // fires o3 then o0. In the fifth case, equal degrees of 0.5 still pass a threshold of 0.5.
    // Counts of 0 and -3 fire nothing.
    const Case cases[] = {
        // A rule of degree 0 is skipped and not counted.
        {{0.8, 0.0, 0.6, 0.9}, 2, 0.0, {"o0", "o2"}, {"o3", "o2"}},
        {{0.8, 0.0, 0.6, 0.9}, 1, 0.0, {"o0"}, {"o3"}},
        {{0.8, 0.0, 0.6, 0.9}, 9, 0.0, {"o0", "o2", "o3"}, {"o3", "o2", "o0"}},
        {{0.8, 0.0, 0.6, 0.9}, 2, 0.7, {"o0", "o3"}, {"o3", "o0"}},
        {{0.5, 0.5, 0.5}, 2, 0.5, {"o0", "o1"}, {"o2", "o1"}},
        {{0.8, 0.6}, 0, 0.0, {}, {}},
        {{0.8, 0.6}, -3, 0.0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        DegreeBlock first(c.degrees);
        EXPECT_EQ(c.first, first.activate(new First(c.rules, c.threshold)));
        DegreeBlock last(c.degrees);
        EXPECT_EQ(c.last, last.activate(new Last(c.rules, c.threshold)));
        // Every loaded rule is activated, also after the count was reached.
        for (std::size_t i = 0; i < c.degrees.size(); ++i) {
            EXPECT_DOUBLE_EQ(c.degrees[i], first.rule(i)->getActivationDegree());
            EXPECT_DOUBLE_EQ(c.degrees[i], last.rule(i)->getActivationDegree());
        }
    }
}

TEST(FirstTest, ADisabledRuleThatQualifiesUsesASlot) {
    DegreeBlock first({0.8, 0.6});
    first.rule(0)->setEnabled(false);
    // Rule 0 qualifies and takes the only slot, but it is disabled and does not fire. The count is
    // then used up, so rule 1 does not fire either.
    EXPECT_EQ(Names{}, first.activate(new First(1)));
    EXPECT_FALSE(first.rule(0)->isTriggered());

    DegreeBlock last({0.8, 0.6});
    last.rule(1)->setEnabled(false);
    // Counting from the end, the disabled rule 1 takes the first slot and rule 0 the second, so
    // only o0 fires.
    EXPECT_EQ(Names{"o0"}, last.activate(new Last(2)));
}

TEST(FirstTest, ConfigureReadsTheCountAndTheThreshold) {
    First first(5, 0.9);
    // Empty text leaves both the count and the threshold unchanged.
    first.configure("");
    EXPECT_EQ(5, first.getNumberOfRules());
    EXPECT_EQ(0.9, first.getThreshold());

    // A single word, or nothing but blanks, is too few parameters; the error leaves the count at
    // 5.
    for (const char* text : {"2", "   "}) {
        expectOvErrorAt([&] { first.configure(text); },
                        "[configuration error] activation <First> requires <2> parameters",
                        "src/activation/First::ov::First::configure");
        EXPECT_EQ(5, first.getNumberOfRules());
    }
    // Words after the second are ignored.
    first.configure("2 0.3 more");
    EXPECT_EQ(2, first.getNumberOfRules());
    EXPECT_EQ(0.3, first.getThreshold());
    // Real counts are truncated toward zero: "2.9" gives 2 and "-1.5" gives -1.
    first.configure("2.9 0.3");
    EXPECT_EQ(2, first.getNumberOfRules());
    first.configure("-1.5 0.3");
    EXPECT_EQ(-1, first.getNumberOfRules());

    // A bad count changes nothing; a bad threshold keeps the count already set.
    expectOvError([&] { first.configure("many 0.4"); }, "[conversion error] from <many> to scalar");
    EXPECT_EQ(-1, first.getNumberOfRules());
    EXPECT_EQ(0.3, first.getThreshold());
    expectOvError([&] { first.configure("3 high"); }, "[conversion error] from <high> to scalar");
    EXPECT_EQ(3, first.getNumberOfRules());
    EXPECT_EQ(0.3, first.getThreshold());

    Last last;
    expectOvErrorAt([&] { last.configure("1"); }, "[configuration error] activation <Last> requires <2> parameters",
                    "src/activation/Last::ov::Last::configure");
    last.configure("4 0.25");
    EXPECT_EQ(4, last.getNumberOfRules());
    EXPECT_EQ(0.25, last.getThreshold());
}

TEST(FirstTest, CountsFromRealsNeverLeaveTheIntRange) {
    struct Case {
        const char* text;
        int rules;
    };
    // Counts are clamped to the int range instead of overflowing, and NaN becomes 0. For example,
    // 2147483647.9 truncates to INT_MAX and -2147483648.5 to INT_MIN.
    const Case cases[] = {
        {"nan 0", 0},         {"inf 0", INT_MAX},          {"-inf 0", INT_MIN},          {"1e12 0", INT_MAX},
        {"-1e12 0", INT_MIN}, {"2147483647.9 0", INT_MAX}, {"-2147483648.5 0", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        First first;
        first.configure(c.text);
        EXPECT_EQ(c.rules, first.getNumberOfRules());
        Last last;
        last.configure(c.text);
        EXPECT_EQ(c.rules, last.getNumberOfRules());
    }
}

}  // namespace
}  // namespace test
}  // namespace ov
