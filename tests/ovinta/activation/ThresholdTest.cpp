/*
 * Tests Threshold. It covers the mapping between the six comparison kinds and their operator
 * texts, the setters and configure that take the operator as text, and activation that fires rules
 * whose degree passes the comparison. Comparisons are tolerant within machine epsilon. Tests that
 * depend on that tolerance set macheps to 1e-6 under a SettingsGuard, so the value is restored for
 * later tests.
 */
#include "ov/activation/Threshold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActivationFixture.h"
#include "TestSupport.h"

namespace ov {
namespace test {
namespace {

TEST(ThresholdTest, DefaultsAndOperatorTexts) {
    Threshold threshold;
    EXPECT_EQ(Threshold::GreaterThanOrEqualTo, threshold.getComparison());
    EXPECT_EQ(0.0, threshold.getThreshold());
    EXPECT_EQ((std::vector<std::string>{"<", "<=", "==", "!=", ">=", ">"}), threshold.availableComparisonOperators());
    const Threshold::Comparison comparisons[] = {
        Threshold::LessThan,   Threshold::LessThanOrEqualTo,    Threshold::EqualTo,
        Threshold::NotEqualTo, Threshold::GreaterThanOrEqualTo, Threshold::GreaterThan};
    // The enum values 0 to 5 index availableComparisonOperators(), and each text converts to its
    // value and back again.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(i, static_cast<int>(comparisons[i]));
        const std::string text = threshold.availableComparisonOperators()[static_cast<std::size_t>(i)];
        EXPECT_EQ(text, threshold.comparisonOperator(comparisons[i]));
        EXPECT_EQ(comparisons[i], threshold.parseComparison(text));
    }
    // Values outside 0 to 5 print as "?" instead of failing.
    EXPECT_EQ("?", threshold.comparisonOperator(static_cast<Threshold::Comparison>(6)));
    EXPECT_EQ("?", threshold.comparisonOperator(static_cast<Threshold::Comparison>(-1)));
}

TEST(ThresholdTest, ParseComparisonMatchesTheWholeTextExactly) {
    Threshold threshold;
    // Parsing trims no blanks and accepts neither reversed nor partial operators: " >=", "=>", "="
    // and "" all fail.
    for (const char* text : {"=>", " >=", ">= ", "", "=", "gt"}) {
        expectOvErrorAt([&] { threshold.parseComparison(text); },
                        std::string("[syntax error] invalid threshold type by name <") + text + ">",
                        "src/activation/Threshold::ov::Threshold::parseComparison");
    }
}

TEST(ThresholdTest, SettersByTextLeaveBothFieldsOnAParseError) {
    Threshold threshold(Threshold::LessThan, 0.3);
    // The operator is parsed before either field is set, so a bad operator leaves both LessThan
    // and 0.3 in place.
    expectOvError([&] { threshold.setThreshold("=<", 0.7); }, "[syntax error] invalid threshold type by name <=<>");
    EXPECT_EQ(Threshold::LessThan, threshold.getComparison());
    EXPECT_EQ(0.3, threshold.getThreshold());
    threshold.setThreshold("!=", 0.7);
    EXPECT_EQ(Threshold::NotEqualTo, threshold.getComparison());
    EXPECT_EQ(0.7, threshold.getThreshold());
    threshold.setThreshold(Threshold::GreaterThan, 0.1);
    EXPECT_EQ(Threshold::GreaterThan, threshold.getComparison());
    EXPECT_EQ(0.1, threshold.getThreshold());
    EXPECT_EQ(Threshold::EqualTo, Threshold("==", 0.2).getComparison());
    // The text constructor parses the same way and throws on an unknown operator.
    expectOvError([] { Threshold("~", 0.2); }, "[syntax error] invalid threshold type by name <~>");
}

TEST(ThresholdTest, ActivatesWithTheTolerantComparisons) {
    SettingsGuard settings;
    setMacheps(1e-6);
    struct Case {
        Threshold::Comparison comparison;
        scalar degree;
        bool activates;
    };
    // With macheps at 1e-6, degrees within 1e-6 of 0.5 count as equal to it. So 0.4999995 passes
    // >= and == but fails != and <, while 0.5000005 fails > but passes <=. NaN fails >= and < but
    // passes !=. An unknown comparison value never activates a rule.
    const Case cases[] = {
        {Threshold::GreaterThanOrEqualTo, 0.4999995, true},
        {Threshold::GreaterThanOrEqualTo, 0.49, false},
        {Threshold::GreaterThanOrEqualTo, 0.6, true},
        {Threshold::GreaterThanOrEqualTo, nan, false},
        {Threshold::GreaterThan, 0.5000005, false},
        {Threshold::GreaterThan, 0.51, true},
        {Threshold::EqualTo, 0.4999995, true},
        {Threshold::EqualTo, 0.49, false},
        {Threshold::NotEqualTo, 0.4999995, false},
        {Threshold::NotEqualTo, 0.49, true},
        {Threshold::NotEqualTo, nan, true},
        {Threshold::LessThanOrEqualTo, 0.5000005, true},
        {Threshold::LessThanOrEqualTo, 0.51, false},
        {Threshold::LessThan, 0.4999995, false},
        {Threshold::LessThan, 0.3, true},
        {Threshold::LessThan, nan, false},
        {static_cast<Threshold::Comparison>(9), 0.5, false},
    };
    for (const Case& c : cases) {
        Threshold threshold(c.comparison, 0.5);
        EXPECT_EQ(c.activates, threshold.activatesWith(c.degree)) << threshold.comparisonOperator() << " " << c.degree;
    }
}

TEST(ThresholdTest, FiresTheRulesThatPassAndHavePositiveDegrees) {
    SettingsGuard settings;
    setMacheps(1e-6);
    // 0.4999995 passes >= 0.5 only through the tolerance, while 0.49 fails.
    DegreeBlock atLeast({0.4999995, 0.49, 0.7});
    EXPECT_EQ((std::vector<std::string>{"o0", "o2"}),
              atLeast.activate(new Threshold(Threshold::GreaterThanOrEqualTo, 0.5)));

    // Below the threshold, but trigger still needs a degree above zero.
    DegreeBlock below({0.0, 0.3, 0.7, 0.3});
    // Rule 2 fails < 0.5 and does not fire, yet activation still sets its degree to 0.7.
    EXPECT_EQ((std::vector<std::string>{"o1", "o3"}), below.activate(new Threshold(Threshold::LessThan, 0.5)));
    EXPECT_DOUBLE_EQ(0.7, below.rule(2)->getActivationDegree());
}

TEST(ThresholdTest, ConfigureReadsOperatorAndThreshold) {
    Threshold threshold(Threshold::LessThan, 0.3);
    // Empty text leaves the operator and the threshold unchanged.
    threshold.configure("");
    EXPECT_EQ("< 0.300", threshold.parameters());
    // Any run of blanks separates the words, and words after the second are ignored.
    threshold.configure("  >   0.75  extra ");
    EXPECT_EQ(Threshold::GreaterThan, threshold.getComparison());
    EXPECT_EQ(0.75, threshold.getThreshold());

    // A single word, or nothing but blanks, is too few parameters.
    for (const char* text : {">=", "   ", "0.5"}) {
        expectOvErrorAt([&] { threshold.configure(text); },
                        "[configuration error] activation <Threshold> requires <2> parameters",
                        "src/activation/Threshold::ov::Threshold::configure");
    }
    // A wrong operator changes nothing; a wrong number keeps the operator already set.
    expectOvError([&] { threshold.configure("=> 0.2"); }, "[syntax error] invalid threshold type by name <=>>");
    EXPECT_EQ("> 0.750", threshold.parameters());
    expectOvError([&] { threshold.configure("<= high"); }, "[conversion error] from <high> to scalar");
    EXPECT_EQ(Threshold::LessThanOrEqualTo, threshold.getComparison());
    EXPECT_EQ(0.75, threshold.getThreshold());
}

}  // namespace
}  // namespace test
}  // namespace ov
