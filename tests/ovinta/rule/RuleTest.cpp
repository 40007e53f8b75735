/*
 * Checks how a single Rule parses its text against the RuleFixture engine and what it does with
 * the result. The tests cover the keywords, a table of texts that load or fail with exact
 * messages, weight parsing, error places, what a failed reload leaves, the split into antecedent
 * and consequent, activation as weight times antecedent, firing against the macheps tolerance,
 * copies, owning setters, the text form, complexity and the nesting limit. A rule must be loaded
 * before activateWith or trigger. A degree set by setActivationDegree feeds trigger directly.
 */
#include "ov/rule/Rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "RuleFixture.h"
#include "TestSupport.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Antecedent.h"
#include "ov/rule/Consequent.h"
#include "ov/term/Aggregated.h"

namespace ov {
namespace test {
namespace {

using RuleTest = RuleFixture;

TEST(RuleKeywordTest, KeywordsAreTheRuleWords) {
    EXPECT_EQ("if", Rule::ifKeyword());
    EXPECT_EQ("is", Rule::isKeyword());
    EXPECT_EQ("then", Rule::thenKeyword());
    EXPECT_EQ("and", Rule::andKeyword());
    EXPECT_EQ("or", Rule::orKeyword());
    EXPECT_EQ("with", Rule::withKeyword());
}

struct LoadCase {
    const char* text;
    // weight is the expected weight when the rule loads; the rows that expect an error give nan,
    // which is never compared.
    const char* error;  // the exact words of the error, or nullptr when the rule loads
    scalar weight;
};

// The rows show that any whitespace separates words and that "#" starts a comment, even before a
// "with". Keywords are case sensitive, so "IF" and "THEN" are not found. A "with" with no number
// after it, or one hidden by a comment, fails. A token after the weight fails. Empty and
// blank-or-comment-only texts get their own messages.
const LoadCase loadCases[] = {
    {"if x is a then y is b", nullptr, 1.0},
    {"if x is a then y is b with 0.5", nullptr, 0.5},
    {"if   x\tis a\nthen y is b  with  2", nullptr, 2.0},
    {"if x is a then y is b # with 0.2", nullptr, 1.0},
    {"if x is a then y is b with -0.5 # a comment", nullptr, -0.5},
    {"", "[syntax error] empty rule", nan},
    {"   ", "[syntax error] ignored rule:    ", nan},
    {"# only a comment", "[syntax error] ignored rule: # only a comment", nan},
    {"when x is a then y is b",
     "[syntax error] expected keyword <if>, but found <when> in rule: when x is a then y is b", nan},
    {"IF x is a then y is b", "[syntax error] expected keyword <if>, but found <IF> in rule: IF x is a then y is b",
     nan},
    {"if x is a", "[syntax error] keyword <then> not found in rule: if x is a", nan},
    {"if x is a THEN y is b", "[syntax error] keyword <then> not found in rule: if x is a THEN y is b", nan},
    {"if x is a then y is b with",
     "[syntax error] expected a numeric value as the weight of the rule: if x is a then y is b with", nan},
    {"if x is a then y is b with # 0.5",
     "[syntax error] expected a numeric value as the weight of the rule: if x is a then y is b with # 0.5", nan},
    {"if x is a then y is b with 0.5 0.7", "[syntax error] unexpected token <0.7> at the end of rule", nan},
    {"if then y is b", "[syntax error] antecedent is empty", nan},
    {"if x is a then", "[syntax error] consequent is empty", nan},
    {"if x is a with 0.5 then y is b",
     "[syntax error] antecedent expected variable or logical operator, but found <with>", nan},
    {"if x is a then y is b and", "[syntax error] consequent expected output variable after <and>", nan},
};

TEST_F(RuleTest, LoadsOrReportsTheFirstWrongWord) {
    for (const LoadCase& c : loadCases) {
        SCOPED_TRACE(c.text);
        // Each rule starts with weight 0.25 and disabled. A failed load must keep 0.25, a good one
        // must replace it (1.0 without "with"), and load must enable the rule and keep the text
        // either way.
        Rule rule("before", 0.25);
        rule.setEnabled(false);
        if (c.error) {
            expectOvError([&] { rule.load(c.text, &engine); }, c.error);
            EXPECT_FALSE(rule.isLoaded());
            EXPECT_EQ(0.25, rule.getWeight());
        } else {
            rule.load(c.text, &engine);
            EXPECT_TRUE(rule.isLoaded());
            EXPECT_EQ(c.weight, rule.getWeight());
        }
        EXPECT_EQ(c.text, rule.getText());
        EXPECT_TRUE(rule.isEnabled());
    }
}

TEST_F(RuleTest, AWeightThatIsNoNumberKeepsTheConversionErrorAndExplainsIt) {
    Rule rule;
    try {
        rule.load("if x is a then y is b with heavy", &engine);
        FAIL() << "no exception";
    } catch (const Exception& ex) {
        const std::string message = ex.what();
        // The conversion error opens the message at position 0, followed by its place in braces.
        EXPECT_EQ(0u, message.find("[conversion error] from <heavy> to scalar\n{at "));
        const std::size_t appended = message.find(
            "[syntax error] expected a numeric value as the weight of the rule: if x is a then y is b with heavy\n");
        ASSERT_NE(std::string::npos, appended);
        // The syntax error is appended after it, and its own place is searched for only from the
        // appended text on.
        EXPECT_NE(std::string::npos, message.find("{at src/rule/Rule::ov::Rule::load()", appended));
    }
    EXPECT_FALSE(rule.isLoaded());
}

TEST_F(RuleTest, ErrorsOfTheRuleCarryItsPlace) {
    Rule rule;
    expectOvErrorAt([&] { rule.load("if x is a", &engine); },
                    "[syntax error] keyword <then> not found in rule: if x is a", "src/rule/Rule::ov::Rule::load");
    // The failed load left the text behind but not the loaded state, so activateWith and trigger
    // each throw, naming their own method as the place.
    expectOvErrorAt([&] { rule.activateWith(nullptr, nullptr); },
                    "[rule error] the following rule is not loaded: if x is a",
                    "src/rule/Rule::ov::Rule::activateWith");
    expectOvErrorAt([&] { rule.trigger(nullptr); }, "[rule error] the following rule is not loaded: if x is a",
                    "src/rule/Rule::ov::Rule::trigger");
}

TEST_F(RuleTest, AFailedReloadDropsWhatTheRuleHeld) {
    Rule rule;
    rule.load("if x is a then y is b with 0.5", &engine);
    ASSERT_TRUE(rule.isLoaded());
    rule.setActivationDegree(0.7);
    // A later failing load unloads both parts, keeps the new text and the old weight 0.5, and
    // resets the degree 0.7 to 0.
    expectOvError([&] { rule.load("if x is a then y is nothing", &engine); },
                  "[syntax error] consequent expected hedge or term, but found <nothing>");
    EXPECT_FALSE(rule.isLoaded());
    EXPECT_FALSE(rule.getAntecedent()->isLoaded());
    EXPECT_FALSE(rule.getConsequent()->isLoaded());
    EXPECT_EQ("if x is a then y is nothing", rule.getText());
    EXPECT_EQ(0.5, rule.getWeight());
    EXPECT_EQ(0.0, rule.getActivationDegree());
}

TEST_F(RuleTest, PartsReceiveTheWordsJoinedBySingleBlanks) {
    Rule rule;
    // Runs of blanks and tabs collapse. Each word is followed by one blank, so each part's text
    // ends in a blank, and the comment never reaches the consequent.
    rule.load("if  x   is a then\ty  is  b  # x is b", &engine);
    EXPECT_EQ("x is a ", rule.getAntecedent()->getText());
    EXPECT_EQ("y is b ", rule.getConsequent()->getText());
}

TEST_F(RuleTest, ParseMakesALoadedRuleOrThrowsUnchanged) {
    std::unique_ptr<Rule> rule(Rule::parse("if x is a then y is b with 0.75", &engine));
    EXPECT_TRUE(rule->isLoaded());
    EXPECT_EQ(0.75, rule->getWeight());
    EXPECT_EQ("if x is a then y is b with 0.75", rule->getText());
    // parse passes on the antecedent's own error with its place unchanged; the delete runs only if
    // parse returns.
    expectOvErrorAt([&] { delete Rule::parse("if q is a then y is b", &engine); },
                    "[syntax error] antecedent expected variable or logical operator, but found <q>",
                    "src/rule/Antecedent::ov::Antecedent::load");
}

TEST_F(RuleTest, ActivationIsTheWeightTimesTheAntecedentAndIgnoresTheEnabledFlag) {
    Rule rule;
    rule.load("if x is a then y is b with 0.5", &engine);
    rule.setEnabled(false);
    // x is 0.25 on the triangle (0, 0.5, 1), a membership of 0.5; times the weight 0.5 that gives
    // 0.25, even though the rule is disabled.
    EXPECT_DOUBLE_EQ(0.25, rule.activateWith(nullptr, nullptr));
    EXPECT_DOUBLE_EQ(0.25, rule.getActivationDegree());
}

TEST_F(RuleTest, AnEvaluationErrorLeavesTheDegreeAsItWas) {
    Rule rule;
    // No conjunction is passed, so the "and" throws, and the degree set before it stays 0.3.
    rule.load("if x is a and a is low then y is b", &engine);
    rule.setActivationDegree(0.3);
    expectOvError([&] { rule.activateWith(nullptr, nullptr); },
                  "[conjunction error] the following rule requires a conjunction operator:\nx is a and a is low ");
    EXPECT_EQ(0.3, rule.getActivationDegree());
}

TEST_F(RuleTest, FiresOnlyWhenEnabledAndAboveZeroBeyondTheTolerance) {
    SettingsGuard settings;
    // With macheps at 1e-6, a degree of 1e-7 counts as zero and does not fire. Zero, negative and
    // nan degrees and a disabled rule do not fire either, while 1.5, above one, still does.
    setMacheps(1e-6);
    struct Case {
        scalar degree;
        bool enabled;
        bool fires;
    };
    const Case cases[] = {
        {0.5, true, true},  {0.0, true, false},  {1e-7, true, false}, {-0.3, true, false},
        {nan, true, false}, {0.5, false, false}, {1.5, true, true},
    };
    Minimum implication;
    Rule rule;
    rule.load("if x is a then y is very b and z is low", &engine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degree);
        // Outputs are cleared and the rule deactivated each round, since triggering adds terms
        // instead of replacing them.
        y->fuzzyOutput()->clear();
        z->fuzzyOutput()->clear();
        rule.deactivate();
        rule.setEnabled(c.enabled);
        rule.setActivationDegree(c.degree);
        rule.trigger(&implication);
        EXPECT_EQ(c.fires, rule.isTriggered());
        ASSERT_EQ(c.fires ? 1u : 0u, y->fuzzyOutput()->numberOfTerms());
        ASSERT_EQ(c.fires ? 1u : 0u, z->fuzzyOutput()->numberOfTerms());
        if (c.fires) {
            // The hedge "very" squares the degree, so 0.5 gives 0.25 on y, while z takes the
            // degree unchanged. Each fired term carries the implication passed to trigger.
            EXPECT_DOUBLE_EQ(c.degree * c.degree, y->fuzzyOutput()->getTerm(0).getDegree());
            EXPECT_EQ(&implication, y->fuzzyOutput()->getTerm(0).getImplication());
            EXPECT_DOUBLE_EQ(c.degree, z->fuzzyOutput()->getTerm(0).getDegree());
        }
    }
}

TEST_F(RuleTest, AWeightOfNanNeverFires) {
    Rule rule;
    // "nan" parses as a weight; the activation then comes out nan, and trigger does not fire.
    rule.load("if x is a then y is b with nan", &engine);
    EXPECT_TRUE(std::isnan(rule.getWeight()));
    EXPECT_TRUE(std::isnan(rule.activateWith(nullptr, nullptr)));
    rule.trigger(nullptr);
    EXPECT_FALSE(rule.isTriggered());
    EXPECT_TRUE(y->fuzzyOutput()->isEmpty());
}

TEST_F(RuleTest, TriggeringTwiceAddsTwiceAndDeactivateResets) {
    Rule rule;
    rule.load("if x is a then y is b", &engine);
    rule.activateWith(nullptr, nullptr);
    rule.trigger(nullptr);
    rule.trigger(nullptr);
    // Each trigger adds another term, even for the same degree.
    EXPECT_EQ(2u, y->fuzzyOutput()->numberOfTerms());
    EXPECT_TRUE(rule.isTriggered());
    // deactivate clears the triggered flag and sets the degree back to 0.
    rule.deactivate();
    EXPECT_FALSE(rule.isTriggered());
    EXPECT_EQ(0.0, rule.getActivationDegree());
}

TEST_F(RuleTest, FiringWritesATraceWhileDebugging) {
    SettingsGuard settings;
    Rule rule;
    rule.load("if x is a then y is b", &engine);
    rule.setActivationDegree(0.75);
    setDebugging(true);
    CoutCapture out;
    rule.trigger(nullptr);
    setDebugging(false);
    // The trace shows the degree with three decimals, so 0.75 appears as 0.750.
    EXPECT_NE(std::string::npos, out.text().find("]:[firing with 0.750] rule: if x is a then y is b\n"));
}

TEST_F(RuleTest, CopiesAreNotLoaded) {
    // The constructor's weight 0.0 is replaced by the "with 0.5" at load. A clone keeps the text,
    // weight, enabled flag and degree, but is neither loaded nor triggered, and holds its own
    // antecedent.
    Rule rule("if x is a then y is b with 0.5", 0.0);
    rule.load(&engine);
    rule.setEnabled(false);
    rule.setActivationDegree(0.4);
    std::unique_ptr<Rule> copy(rule.clone());
    EXPECT_FALSE(copy->isLoaded());
    EXPECT_EQ(rule.getText(), copy->getText());
    EXPECT_EQ(0.5, copy->getWeight());
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_EQ(0.4, copy->getActivationDegree());
    EXPECT_FALSE(copy->isTriggered());
    EXPECT_NE(rule.getAntecedent(), copy->getAntecedent());

    Rule assigned("if a is low then z is low", 1.0);
    assigned.load(&engine);
    // Assigning over a loaded rule leaves it unloaded until load runs again.
    assigned = rule;
    EXPECT_FALSE(assigned.isLoaded());
    EXPECT_EQ(rule.getText(), assigned.getText());
    assigned.load(&engine);
    EXPECT_TRUE(assigned.isLoaded());
}

TEST_F(RuleTest, OwningSettersKeepTheObjectTheyAlreadyHold) {
    Rule rule;
    rule.load("if x is a then y is b", &engine);
    // Setting the part a rule already holds must not delete it. A new empty Antecedent leaves the
    // rule unloaded, and a null consequent followed by unload must not throw.
    rule.setAntecedent(rule.getAntecedent());
    rule.setConsequent(rule.getConsequent());
    EXPECT_TRUE(rule.isLoaded());
    rule.setAntecedent(new Antecedent);
    EXPECT_FALSE(rule.isLoaded());
    rule.setConsequent(nullptr);
    rule.unload();
    EXPECT_FALSE(rule.isLoaded());
}

TEST_F(RuleTest, TextFormIsTheOvlRuleLine) {
    Rule rule("if x is a then y is b # note", 1.0);
    EXPECT_EQ("rule: if x is a then y is b # note", rule.toString());
}

TEST_F(RuleTest, ComplexityAddsTheRuleOwnCostsToItsParts) {
    Minimum implication;
    Rule rule("if x is a then y is b", 1.0);
    // Unloaded, activation costs one comparison and one arithmetic step and firing costs three
    // comparisons. Once the rule is loaded, the antecedent's and consequent's complexities are
    // added to these.
    const Complexity unloadedActivation = rule.complexityOfActivation(nullptr, nullptr);
    EXPECT_EQ(1.0, unloadedActivation.getComparison());
    EXPECT_EQ(1.0, unloadedActivation.getArithmetic());
    EXPECT_EQ(0.0, unloadedActivation.getFunction());
    EXPECT_EQ(3.0, rule.complexityOfFiring(&implication).getComparison());

    rule.load(&engine);
    const Complexity activation = rule.complexityOfActivation(nullptr, nullptr);
    const Complexity expected =
        Complexity().comparison(1.0).arithmetic(1.0) + rule.getAntecedent()->complexity(nullptr, nullptr);
    EXPECT_TRUE(expected.equals(activation));
    const Complexity firing = Complexity().comparison(3.0) + rule.getConsequent()->complexity(&implication);
    EXPECT_TRUE(firing.equals(rule.complexityOfFiring(&implication)));
    EXPECT_TRUE((activation + firing).equals(rule.complexity(nullptr, nullptr, &implication)));
}

TEST_F(RuleTest, DeepNestingIsASyntaxErrorNotAStackOverflow) {
    std::string deepest;
    // 1000 propositions joined by "or" load; a 1001st exceeds the nesting limit of 1000.
    for (int i = 0; i < 1000; ++i) deepest += (i ? " or " : "") + std::string("x is a");
    Rule rule;
    rule.load("if " + deepest + " then y is b", &engine);
    EXPECT_TRUE(rule.isLoaded());

    expectOvError([&] { rule.load("if " + deepest + " or x is a then y is b", &engine); },
                  "[syntax error] antecedent is nested deeper than <1000> levels");

    std::string nested;
    // 20000 nested "and (" groups fail with the same syntax error rather than overflowing the
    // stack, and leave the rule unloaded.
    for (int i = 0; i < 20000; ++i) nested += "x is a and (";
    nested += "x is a" + std::string(20000, ')');
    expectOvError([&] { rule.load("if " + nested + " then y is b", &engine); },
                  "[syntax error] antecedent is nested deeper than <1000> levels");
    EXPECT_FALSE(rule.isLoaded());

    // 20000 plain parentheses around one proposition still load, so the parentheses alone do not
    // count toward the limit.
    const std::string parenthesised = std::string(20000, '(') + "x is a" + std::string(20000, ')');
    rule.load("if " + parenthesised + " then y is b", &engine);
    EXPECT_TRUE(rule.isLoaded());
}

}  // namespace
}  // namespace test
}  // namespace ov
