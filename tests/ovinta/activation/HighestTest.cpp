/*
 * Tests Highest and Lowest together. They fire up to a given number of rules with positive degree,
 * in descending or ascending order of degree, and configure reads that count as one number from
 * the whole text. Each case runs both methods over fresh blocks built from the same degrees and
 * checks that every rule keeps its degree.
 */
#include "ov/activation/Highest.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ActivationFixture.h"
#include "TestSupport.h"
#include "ov/activation/Lowest.h"

namespace ov {
namespace test {
namespace {

using Names = std::vector<std::string>;

TEST(HighestTest, FiresTheRulesOfHighestOrLowestPositiveDegreeInThatOrder) {
    struct Case {
        std::vector<scalar> degrees;
        int rules;
        Names highest;
        Names lowest;
    };
    // With degrees 0.2, 0.7 and 0.5 and a count of 2, Highest fires o1 (0.7) then o2 (0.5), and
    // Lowest fires o0 (0.2) then o2. A count above the number of positive rules fires all of them.
    const Case cases[] = {
        {{0.2, 0.7, 0.5}, 2, {"o1", "o2"}, {"o0", "o2"}},
        {{0.2, 0.7, 0.5}, 5, {"o1", "o2", "o0"}, {"o0", "o2", "o1"}},
        // Degree 0 (and NaN, and negative degrees) never enter the selection.
        {{0.0, 0.4, -0.2, 0.6}, 4, {"o3", "o1"}, {"o1", "o3"}},
        // Equal degrees come out in the order of the heap.
        {{0.5, 0.5, 0.5, 0.5}, 4, {"o0", "o2", "o1", "o3"}, {"o0", "o2", "o1", "o3"}},
        {{0.2, 0.7, 0.5}, 0, {}, {}},
        {{0.2, 0.7, 0.5}, -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        DegreeBlock highest(c.degrees);
        EXPECT_EQ(c.highest, highest.activate(new Highest(c.rules)));
        DegreeBlock lowest(c.degrees);
        EXPECT_EQ(c.lowest, lowest.activate(new Lowest(c.rules)));
        for (std::size_t i = 0; i < c.degrees.size(); ++i) {
            EXPECT_DOUBLE_EQ(c.degrees[i], highest.rule(i)->getActivationDegree());
            EXPECT_DOUBLE_EQ(c.degrees[i], lowest.rule(i)->getActivationDegree());
        }
    }
}

TEST(HighestTest, ADisabledRuleInTheSelectionUsesASlot) {
    DegreeBlock highest({0.2, 0.7});
    highest.rule(1)->setEnabled(false);
    EXPECT_EQ(Names{}, highest.activate(new Highest(1)));
    // The same block is reused, since activate clears the fuzzy output first. With two slots, the
    // disabled rule 1 takes the first one and rule 0 takes the second and fires.
    EXPECT_EQ(Names{"o0"}, highest.activate(new Highest(2)));

    DegreeBlock lowest({0.2, 0.7});
    lowest.rule(0)->setEnabled(false);
    // Rule 0 has the lowest degree, 0.2, and takes the single slot while disabled, so nothing
    // fires.
    EXPECT_EQ(Names{}, lowest.activate(new Lowest(1)));
}

TEST(HighestTest, ConfigureReadsTheWholeTextAsTheCount) {
    struct Case {
        const char* text;
        int rules;
    };
    const Case cases[] = {
        {"3", 3},   {"2.7", 2},       {"-1.5", -1},      {" 4", 4},
        {"nan", 0}, {"inf", INT_MAX}, {"-inf", INT_MIN}, {"1e10", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Highest highest(7);
        highest.configure(c.text);
        EXPECT_EQ(c.rules, highest.getNumberOfRules());
        Lowest lowest(7);
        lowest.configure(c.text);
        EXPECT_EQ(c.rules, lowest.getNumberOfRules());
    }

    Highest highest(7);
    // The whole text must convert as one number. Empty text, two numbers or a trailing blank all
    // fail and leave the earlier count of 7 in place.
    expectOvError([&] { highest.configure(""); }, "[conversion error] from <> to scalar");
    expectOvError([&] { highest.configure("2 0.5"); }, "[conversion error] from <2 0.5> to scalar");
    EXPECT_EQ(7, highest.getNumberOfRules());
    Lowest lowest(7);
    expectOvError([&] { lowest.configure("3 "); }, "[conversion error] from <3 > to scalar");
    EXPECT_EQ(7, lowest.getNumberOfRules());
}

}  // namespace
}  // namespace test
}  // namespace ov
