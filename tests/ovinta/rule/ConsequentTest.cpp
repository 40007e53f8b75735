/*
 * Tests how a consequent parses its conclusions on output variables and feeds them into the
 * outputs. modify gives every conclusion one activated term in its variable's fuzzy output, with a
 * degree taken from the activation and that conclusion's hedges. The cases check loading and its
 * errors, the text written back, modify with disabled variables, out-of-range degrees and null
 * implications, unloading, and complexity.
 */
#include "ov/rule/Consequent.h"

#include <gtest/gtest.h>

#include <string>

#include "RuleFixture.h"
#include "TestSupport.h"
#include "ov/hedge/Very.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Proposition.h"
#include "ov/term/Activated.h"
#include "ov/term/Aggregated.h"

namespace ov {
namespace test {
namespace {

using ConsequentTest = RuleFixture;

// One load case; written is what toString gives afterwards.
struct LoadCase {
    const char* text;
    const char* error;  // nullptr when the text loads
    // Empty after a failed load, since the conclusions are cleared.
    const char* written;
};

// Runs of blank space are collapsed in the written text. Only "and" may join conclusions, so "or"
// and a "with" clause both fail. Input variables and unknown names are rejected as non-output
// variables. Unlike in an antecedent, "any" must be followed by a term.
const LoadCase loadCases[] = {
    {"y is big", nullptr, "y is big"},
    {"y is very big and z is low", nullptr, "y is very big and z is low"},
    {"y is not any big", nullptr, "y is not any big"},
    {"  y\tis  big  ", nullptr, "y is big"},
    {"", "[syntax error] consequent is empty", ""},
    {"   ", "[syntax error] consequent is empty", ""},
    {"y is big and a is low", "[syntax error] consequent expected output variable, but found <a>", ""},
    {"q is big", "[syntax error] consequent expected output variable, but found <q>", ""},
    {"y big", "[syntax error] consequent expected keyword <is>, but found <big>", ""},
    {"y is huge", "[syntax error] consequent expected hedge or term, but found <huge>", ""},
    {"y is big or y is small", "[syntax error] consequent expected operator <and> or keyword <with>, but found <or>",
     ""},
    {"y is big with 0.5", "[syntax error] consequent expected operator <and> or keyword <with>, but found <with>", ""},
    {"y is big and", "[syntax error] consequent expected output variable after <and>", ""},
    {"y", "[syntax error] consequent expected keyword <is> after <y>", ""},
    {"y is", "[syntax error] consequent expected hedge or term after <is>", ""},
    {"y is any", "[syntax error] consequent expected hedge or term after <any>", ""},
};

TEST_F(ConsequentTest, LoadsConclusionsOnOutputVariablesOrReportsTheFirstWrongWord) {
    for (const LoadCase& c : loadCases) {
        SCOPED_TRACE(c.text);
        Consequent consequent;
        // A valid text is loaded first, so a failed load must clear those conclusions.
        consequent.load("z is low", &engine);
        if (c.error) {
            expectOvErrorAt([&] { consequent.load(c.text, &engine); }, c.error,
                            "src/rule/Consequent::ov::Consequent::load");
            EXPECT_FALSE(consequent.isLoaded());
            EXPECT_TRUE(consequent.conclusions().empty());
        } else {
            consequent.load(c.text, &engine);
            EXPECT_TRUE(consequent.isLoaded());
        }
        EXPECT_EQ(c.written, consequent.toString());
        // The text given is kept whether or not it loaded.
        EXPECT_EQ(c.text, consequent.getText());
    }
}

// With activation 0.5 under Minimum, "very big" gives 0.5 squared = 0.25, while small and z's low
// keep 0.5. The terms appear in the order the conclusions were written.
TEST_F(ConsequentTest, ModifyAddsOneActivatedTermPerConclusionWithItsOwnHedges) {
    Minimum implication;
    Consequent consequent;
    consequent.load("y is very big and y is small and z is low", &engine);
    consequent.modify(0.5, &implication);
    const Aggregated* fuzzy = y->fuzzyOutput();
    ASSERT_EQ(2u, fuzzy->numberOfTerms());
    EXPECT_EQ(y->getTerm("big"), fuzzy->getTerm(0).getTerm());
    EXPECT_DOUBLE_EQ(0.25, fuzzy->getTerm(0).getDegree());
    // The implication passed in is stored on each activated term.
    EXPECT_EQ(&implication, fuzzy->getTerm(0).getImplication());
    EXPECT_EQ(y->getTerm("small"), fuzzy->getTerm(1).getTerm());
    EXPECT_DOUBLE_EQ(0.5, fuzzy->getTerm(1).getDegree());
    ASSERT_EQ(1u, z->fuzzyOutput()->numberOfTerms());
    EXPECT_DOUBLE_EQ(0.5, z->fuzzyOutput()->getTerm(0).getDegree());
}

// Activation 1.5 is not clamped, so "not big" gives 1 - 1.5 = -0.5.
TEST_F(ConsequentTest, ModifyClampsNothingAndPassesANullImplication) {
    Consequent consequent;
    consequent.load("y is not big", &engine);
    consequent.modify(1.5, nullptr);
    ASSERT_EQ(1u, y->fuzzyOutput()->numberOfTerms());
    EXPECT_DOUBLE_EQ(-0.5, y->fuzzyOutput()->getTerm(0).getDegree());
    EXPECT_EQ(nullptr, y->fuzzyOutput()->getTerm(0).getImplication());
}

// The disabled y gets no terms, while z's conclusion still adds its term.
TEST_F(ConsequentTest, AConclusionOnADisabledVariableAddsNothing) {
    Consequent consequent;
    consequent.load("y is big and z is low", &engine);
    y->setEnabled(false);
    consequent.modify(0.5, nullptr);
    EXPECT_TRUE(y->fuzzyOutput()->isEmpty());
    EXPECT_EQ(1u, z->fuzzyOutput()->numberOfTerms());
}

TEST_F(ConsequentTest, ModifyOfAnUnloadedConsequentThrows) {
    Consequent consequent;
    consequent.setText("y is big");
    expectOvErrorAt([&] { consequent.modify(0.5, nullptr); }, "[consequent error] consequent <y is big> is not loaded",
                    "src/rule/Consequent::ov::Consequent::modify");
    // load with only the engine parses the stored text again.
    consequent.load(&engine);
    consequent.unload();
    EXPECT_FALSE(consequent.isLoaded());
    EXPECT_EQ("y is big", consequent.getText());
    // After unload, toString is empty while getText still holds the text.
    EXPECT_EQ("", consequent.toString());
}

// The expected cost sums comparisons, the very hedge, and each output's defuzzification of an
// activated term with a nan degree.
TEST_F(ConsequentTest, ComplexityCountsEveryConclusion) {
    Minimum implication;
    Consequent consequent;
    consequent.load("y is very big and z is low", &engine);
    const Complexity expected = Complexity().comparison(1.0) + Complexity().comparison(2.0) + Very().complexity() +
                                y->complexityOfDefuzzification(Activated(y->getTerm("big"), nan, &implication)) +
                                Complexity().comparison(2.0) +
                                z->complexityOfDefuzzification(Activated(z->getTerm("low"), nan, &implication));
    EXPECT_TRUE(expected.equals(consequent.complexity(&implication)));
}

}  // namespace
}  // namespace test
}  // namespace ov
