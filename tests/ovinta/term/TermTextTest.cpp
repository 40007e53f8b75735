/*
 * Checks how terms write themselves as text. A term's line is "term:", then its name with spaces
 * and dashes removed, its class and its parameters at the current number of decimals. Activated
 * and Aggregated put those lines inside their own parameters and error messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/term/Activated.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Discrete.h"
#include "ov/term/Triangle.h"

namespace ov {
namespace {

using test::expectOvErrorAt;
using test::SettingsGuard;

TEST(TermText, IsTheOvlLineWithTheFilteredName) {
    SettingsGuard settings;
    EXPECT_EQ(Triangle("low", 0, 0.5, 1).toString(), "term: low Triangle 0.000 0.500 1.000");
    // The optional fourth argument is written as one more parameter, and "my term-1" loses its
    // space and dash to become "myterm1".
    EXPECT_EQ(Triangle("my term-1", 0, 0.5, 1, 0.5).toString(), "term: myterm1 Triangle 0.000 0.500 1.000 0.500");
    EXPECT_EQ(Constant("c", 5).toString(), "term: c Constant 5.000");
    EXPECT_EQ(Discrete("d", {{0, 0}, {1, 1}}).toString(), "term: d Discrete 0.000 0.000 1.000 1.000");
    // After setDecimals(1), every number written from then on has one decimal, so 0.5 becomes
    // "0.5".
    setDecimals(1);
    EXPECT_EQ(Triangle("low", 0, 0.5, 1).toString(), "term: low Triangle 0.0 0.5 1.0");
}

TEST(TermText, ImplicationErrorQuotesTheTermsLine) {
    const Triangle low("low", 0, 0.5, 1);
    // With a null implication, membership throws; the message ends with the full line of the term.
    expectOvErrorAt([&] { Activated(&low, 0.5, nullptr).membership(0.2); },
                    "[implication error] implication operator needed to activate term: low Triangle 0.000 0.500 1.000",
                    "src/term/Activated::ov::Activated::membership");
}

TEST(TermText, ActivatedParametersAreDegreeImplicationAndTerm) {
    const Triangle low("low", 0, 0.5, 1);
    const Minimum minimum;
    EXPECT_EQ(Activated(&low, 0.5, &minimum).parameters(), "0.500 Minimum term: low Triangle 0.000 0.500 1.000");
    // A null implication is written as "none" in its place.
    EXPECT_EQ(Activated(&low, 0.5, nullptr).parameters(), "0.500 none term: low Triangle 0.000 0.500 1.000");
}

TEST(TermText, AggregatedParametersAreAggregationRangeAndActivatedLines) {
    const Triangle low("low", 0, 0.5, 1);
    const Minimum minimum;
    Aggregated power("power", 0, 1, new Maximum);
    EXPECT_EQ(power.parameters(), "Maximum 0.000 1.000");
    // addTerm wraps the term in an Activated with the term's own name, and that line follows the
    // aggregation and range.
    power.addTerm(&low, 0.5, &minimum);
    EXPECT_EQ(power.parameters(),
              "Maximum 0.000 1.000 term: low Activated 0.500 Minimum term: low Triangle 0.000 0.500 1.000");
    // A missing aggregation is written "none", and infinite or NaN limits are written as -inf and
    // nan.
    EXPECT_EQ(Aggregated("power", -inf, nan).parameters(), "none -inf nan");
}

}  // namespace
}  // namespace ov
