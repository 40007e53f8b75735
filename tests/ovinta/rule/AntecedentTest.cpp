/*
 * Tests how an antecedent parses rule text over the engine that RuleFixture provides. Parsing
 * builds a tree of Operator and Proposition nodes, and activationDegree evaluates that tree with
 * the conjunction and disjunction norms passed in. The cases check computed degrees, the infix,
 * prefix and postfix text the tree writes back, errors that name the first word that does not fit,
 * and trees built by hand through the setters. They also cover disabled variables, output
 * variables, complexity, and the trace lines written while debugging.
 */
#include "ov/rule/Antecedent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "RuleFixture.h"
#include "TestSupport.h"
#include "ov/hedge/Any.h"
#include "ov/hedge/Very.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Operator.h"
#include "ov/rule/Proposition.h"
#include "ov/rule/Rule.h"
#include "ov/term/Aggregated.h"

namespace ov {
namespace test {
namespace {

using AntecedentTest = RuleFixture;

// Degrees with a low 0.75, a high 0.25, a very/min/Maximum 0.5, b low 0.5, x a 0.5; Minimum and Maximum.
struct DegreeCase {
    // Text loaded by each case; the test expects getText to return it unchanged.
    const char* text;
    // Expected degree under Minimum and Maximum, compared with EXPECT_DOUBLE_EQ.
    scalar degree;
};

// Worked by hand: "a is low or b is low and a is high" is max(0.75, min(0.5, 0.25)) = 0.75.
// Grouped, it is min(max(0.75, 0.5), 0.25) = 0.25. The degree 0.5625 is 0.75 squared, so "not very
// low" gives 1 - 0.5625 = 0.4375. "very not low" gives (1 - 0.75) squared = 0.0625.
const DegreeCase degreeCases[] = {
    {"a is low", 0.75},
    {"a is low and b is low", 0.5},
    // "and" binds tighter than "or"; parentheses group.
    {"a is low or b is low and a is high", 0.75},
    {"(a is low or b is low) and a is high", 0.25},
    {"a is high and (b is low or a is low)", 0.25},
    {"((a is low))", 0.75},
    // Hedges apply from the one next to the term outwards.
    {"a is very low", 0.5625},
    {"a is not very low", 0.4375},
    {"a is very not low", 0.0625},
    {"a is any", 1.0},
    {"a is not any", 0.0},
    {"a is very any or b is low", 1.0},
    // Names that are no rule words elsewhere are plain terms here.
    {"a is Maximum or a is low", 0.75},
    {"a is min", 0.5},
    {"x is a", 0.5},
    // An output variable reads its fuzzy output, empty at this point.
    {"y is big", 0.0},
    {"y is not big", 1.0},
};

// Every case loads into a fresh Antecedent, so no tree carries over from one case to the next.
TEST_F(AntecedentTest, EvaluatesTheTreeItParsed) {
    Minimum conjunction;
    Maximum disjunction;
    for (const DegreeCase& c : degreeCases) {
        SCOPED_TRACE(c.text);
        Antecedent antecedent;
        antecedent.load(c.text, &engine);
        ASSERT_TRUE(antecedent.isLoaded());
        EXPECT_EQ(c.text, antecedent.getText());
        // Each evaluation gets both norms, so "and" and "or" texts never hit the missing-norm
        // error.
        EXPECT_DOUBLE_EQ(c.degree, antecedent.activationDegree(&conjunction, &disjunction));
    }
}

// Expected outputs of toInfix, toPrefix and toPostfix, written from the parsed tree and not from
// the text.
struct TextCase {
    const char* text;
    const char* infix;
    const char* prefix;
    const char* postfix;
};

// The trailing spaces come from the tree writer: one-proposition texts have none, and each
// operator adds spaces around its output. Infix drops the parentheses, so the grouped and
// ungrouped texts read alike in infix and differ only in spacing. Prefix and postfix still show
// which operator is the root.
const TextCase textCases[] = {
    {"a is low", "a is low", "a is low", "a is low"},
    {"a is low and b is low", "a is low and b is low ", "and a is low b is low ", "a is low b is low and "},
    {"a is low or b is low and a is high", "a is low or b is low and a is high  ",
     "or a is low and b is low a is high  ", "a is low b is low a is high and  or "},
    {"(a is low or b is low) and a is high", "a is low or b is low  and a is high ",
     "and or a is low b is low  a is high ", "a is low b is low or  a is high and "},
    {"a is not any", "a is not any ", "a is not any ", "a is not any "},
};

TEST_F(AntecedentTest, WritesTheTreeWithoutParentheses) {
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.text);
        Antecedent antecedent;
        antecedent.load(c.text, &engine);
        EXPECT_EQ(c.infix, antecedent.toInfix());
        // toString is expected to give the same text as toInfix.
        EXPECT_EQ(c.infix, antecedent.toString());
        EXPECT_EQ(c.prefix, antecedent.toPrefix());
        EXPECT_EQ(c.postfix, antecedent.toPostfix());
    }
}

// Checks that the left operand of "and" is the proposition written first and the right one the
// proposition written second. An operator's own toString is just its name.
TEST_F(AntecedentTest, OperatorsKeepTheOperandsInWrittenOrder) {
    Antecedent antecedent;
    antecedent.load("a is low and b is low", &engine);
    // The static_cast below relies on this check; ASSERT stops the test before a wrong cast.
    ASSERT_EQ(Expression::Operator, antecedent.getExpression()->type());
    const Operator* op = static_cast<const Operator*>(antecedent.getExpression());
    EXPECT_EQ("and", op->getName());
    EXPECT_EQ("a is low", op->getLeft()->toString());
    EXPECT_EQ("b is low", op->getRight()->toString());
    EXPECT_EQ("and", op->toString());
}

// A text that must fail, with the exact message the failure carries.
struct ErrorCase {
    const char* text;
    const char* error;
};

// "A is low", "a is LOW" and "a IS low" show that variables, terms and the keyword are matched
// case-sensitively. "a is any low" fails because, here, any takes no term after it. Two
// propositions with no operator between them are reported as leftover expressions rather than a
// missing operator.
const ErrorCase errorCases[] = {
    {"", "[syntax error] antecedent is empty"},
    {" \t ", "[syntax error] antecedent is empty"},
    {"a is any low", "[syntax error] antecedent expected variable or logical operator, but found <low>"},
    {"c is low", "[syntax error] antecedent expected variable or logical operator, but found <c>"},
    {"A is low", "[syntax error] antecedent expected variable or logical operator, but found <A>"},
    {"a is medium", "[syntax error] antecedent expected hedge or term, but found <medium>"},
    {"a is LOW", "[syntax error] antecedent expected hedge or term, but found <LOW>"},
    {"a low", "[syntax error] antecedent expected keyword <is>, but found <low>"},
    {"a IS low", "[syntax error] antecedent expected keyword <is>, but found <IS>"},
    {"a", "[syntax error] antecedent expected keyword <is> after <a>"},
    {"a is", "[syntax error] antecedent expected hedge or term after <is>"},
    {"a is very", "[syntax error] antecedent expected hedge or term after <very>"},
    {"a is low and", "[syntax error] logical operator <and> expects two operands,but found <1> in antecedent"},
    {"and a is low", "[syntax error] logical operator <and> expects two operands,but found <1> in antecedent"},
    {"a is low b is low", "[syntax error] unable to parse the following expressions in antecedent <b is low>"},
    {"a is low b is low x is a",
     "[syntax error] unable to parse the following expressions in antecedent <x is a b is low>"},
    {"( )", "[syntax error] unable to parse the following expressions in antecedent <>"},
    // A term named like a formula function is moved by the conversion.
    {"a is min and b is low", "[syntax error] antecedent expected hedge or term, but found <b>"},
    {"a is low - high", "[syntax error] antecedent expected variable or logical operator, but found <high>"},
};

// Loading text that fails must clear the tree loaded before it, yet keep the new text.
TEST_F(AntecedentTest, ReportsTheFirstWrongWordAndStaysUnloaded) {
    for (const ErrorCase& c : errorCases) {
        SCOPED_TRACE(c.text);
        Antecedent antecedent;
        // A valid text is loaded first, so the failed load has a tree to drop.
        antecedent.load("b is low", &engine);
        // The third argument is the place expected in the error, which is the load method.
        expectOvErrorAt([&] { antecedent.load(c.text, &engine); }, c.error,
                        "src/rule/Antecedent::ov::Antecedent::load");
        EXPECT_FALSE(antecedent.isLoaded());
        EXPECT_EQ(c.text, antecedent.getText());
    }
}

// An unclosed parenthesis fails during the infix-to-postfix conversion, with a parsing error
// rather than a syntax error.
TEST_F(AntecedentTest, MismatchedParenthesesAreTheConversionError) {
    Antecedent antecedent;
    expectOvError([&] { antecedent.load("(a is low or b is low", &engine); },
                  "[parsing error] mismatching parentheses in: (a is low or b is low");
    EXPECT_FALSE(antecedent.isLoaded());
}

// A disabled variable makes its proposition count 0 before any hedge applies. "a is not low" gives
// 0 rather than 1 - 0, and "a is any or b is low" gives max(0, 0.5) = 0.5 rather than 1.
TEST_F(AntecedentTest, ADisabledVariableCountsZeroWithoutItsHedges) {
    Maximum disjunction;
    Antecedent negated;
    negated.load("a is not low", &engine);
    Antecedent either;
    either.load("a is any or b is low", &engine);
    a->setEnabled(false);
    // No norms are passed, since neither tree holds "and", and only "either" holds "or".
    EXPECT_EQ(0.0, negated.activationDegree(nullptr, nullptr));
    EXPECT_EQ(0.5, either.activationDegree(nullptr, &disjunction));
}

// A proposition on an output variable reads the degree of that term in the variable's fuzzy
// output.
TEST_F(AntecedentTest, AnOutputVariableReadsTheDegreeFiredSoFar) {
    Antecedent antecedent;
    antecedent.load("y is very big", &engine);
    // The fuzzy output is still empty here, so the degree is 0.
    EXPECT_EQ(0.0, antecedent.activationDegree(nullptr, nullptr));
    y->fuzzyOutput()->addTerm(y->getTerm("big"), 0.6, nullptr);
    y->fuzzyOutput()->addTerm(y->getTerm("small"), 0.9, nullptr);
    // Only big's 0.6 counts, and very squares it to 0.36; small's 0.9 is ignored.
    EXPECT_DOUBLE_EQ(0.36, antecedent.activationDegree(nullptr, nullptr));
}

// Rules with "and" or "or" load without norms. Evaluating them with null norms throws, and the
// message carries the antecedent's infix text with its trailing space.
TEST_F(AntecedentTest, NormsAreRequiredOnlyWhenEvaluated) {
    Rule both;
    both.load("if a is low and b is low then y is big", &engine);
    Rule either;
    either.load("if a is low or b is low then y is big", &engine);
    expectOvErrorAt([&] { both.activateWith(nullptr, nullptr); },
                    "[conjunction error] the following rule requires a conjunction operator:\na is low and b is low ",
                    "src/rule/Antecedent::ov::Antecedent::activationDegree");
    expectOvErrorAt([&] { either.activateWith(nullptr, nullptr); },
                    "[disjunction error] the following rule requires a disjunction operator:\na is low or b is low ",
                    "src/rule/Antecedent::ov::Antecedent::activationDegree");
}

// setText alone leaves no tree, so every method that needs the tree throws "not loaded", while
// complexity returns an empty Complexity.
TEST_F(AntecedentTest, TreesSetByHandAreChecked) {
    Antecedent antecedent;
    antecedent.setText("a is low");
    expectOvErrorAt([&] { antecedent.activationDegree(nullptr, nullptr); },
                    "[antecedent error] antecedent <a is low> is not loaded",
                    "src/rule/Antecedent::ov::Antecedent::activationDegree");
    expectOvErrorAt([&] { antecedent.toInfix(); }, "[antecedent error] antecedent <a is low> is not loaded",
                    "src/rule/Antecedent::ov::Antecedent::toInfix");
    expectOvErrorAt([&] { antecedent.toPrefix(); }, "[antecedent error] antecedent <a is low> is not loaded",
                    "src/rule/Antecedent::ov::Antecedent::toPrefix");
    expectOvErrorAt([&] { antecedent.toPostfix(); }, "[antecedent error] antecedent <a is low> is not loaded",
                    "src/rule/Antecedent::ov::Antecedent::toPostfix");
    EXPECT_TRUE(antecedent.complexity(nullptr, nullptr).equals(Complexity()));

    Operator* op = new Operator;
    op->setName("and");
    // Any non-null expression counts as loaded, even an operator without operands.
    antecedent.setExpression(op);
    EXPECT_TRUE(antecedent.isLoaded());
    expectOvError([&] { antecedent.activationDegree(nullptr, nullptr); },
                  "[syntax error] left and right operands must exist");
    expectOvError([&] { antecedent.complexity(nullptr, nullptr); },
                  "[syntax error] left and right operands must exist");
    expectOvError([&] { antecedent.toInfix(); }, "[syntax error] left and right operands must exist");

    Proposition* left = new Proposition;
    left->setVariable(a);
    left->setTerm(a->getTerm("low"));
    Proposition* right = new Proposition;
    right->setVariable(b);
    right->setTerm(b->getTerm("low"));
    op->setLeft(left);
    op->setRight(right);
    // An operator name that is neither "and" nor "or" throws when evaluated, yet complexity adds
    // nothing and returns the empty value.
    op->setName("xor");
    Minimum conjunction;
    expectOvError([&] { antecedent.activationDegree(&conjunction, nullptr); },
                  "[syntax error] operator <xor> not recognized");
    EXPECT_TRUE(antecedent.complexity(&conjunction, nullptr).equals(Complexity()));
    op->setName("and");
    // With a low 0.75 and b low 0.5, min gives 0.5.
    EXPECT_EQ(0.5, antecedent.activationDegree(&conjunction, nullptr));

    // Setting the expression it already holds must keep the tree usable and loaded.
    antecedent.setExpression(antecedent.getExpression());
    EXPECT_TRUE(antecedent.isLoaded());
    antecedent.unload();
    // unload drops the tree but keeps the text.
    EXPECT_FALSE(antecedent.isLoaded());
    EXPECT_EQ("a is low", antecedent.getText());
}

// Each inner operator is evaluated under a root "and". The first error thrown shows which side ran
// first.
TEST_F(AntecedentTest, TheLeftOperandIsEvaluatedFirst) {
    // Both operands fail, each in its own words: the error shows which one was evaluated first.
    const auto operation = [&](const std::string& name) {
        Operator* op = new Operator;
        op->setName(name);
        for (InputVariable* variable : {a, b}) {
            Proposition* proposition = new Proposition;
            proposition->setVariable(variable);
            proposition->setTerm(variable->getTerm("low"));
            if (op->getLeft()) {
                op->setRight(proposition);
            } else {
                op->setLeft(proposition);
            }
        }
        // The first proposition built goes left, and the second goes right.
        return op;
    };
    struct Case {
        const char* left;
        const char* right;
        const char* error;
    };
    // With no disjunction, a left "or" throws the disjunction error before the right "xor" is
    // reached. Swapped, the left "xor" throws first. The message ends with "text", the text set by
    // hand.
    const Case cases[] = {
        {"or", "xor", "[disjunction error] the following rule requires a disjunction operator:\ntext"},
        {"xor", "or", "[syntax error] operator <xor> not recognized"},
    };
    Minimum conjunction;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        Operator* root = new Operator;
        root->setName("and");
        root->setLeft(operation(c.left));
        root->setRight(operation(c.right));
        Antecedent antecedent;
        antecedent.setText("text");
        antecedent.setExpression(root);
        expectOvError([&] { antecedent.activationDegree(&conjunction, nullptr); }, c.error);
    }
}

// Complexity adds the conjunction's cost for each "and", plus each term and hedge.
TEST_F(AntecedentTest, ComplexityCountsTermsNormsAndHedges) {
    Minimum conjunction;
    Maximum disjunction;
    const Complexity low = a->getTerm("low")->complexity();
    const Complexity bLow = b->getTerm("low")->complexity();

    Antecedent antecedent;
    antecedent.load("a is very low and b is low", &engine);
    const Complexity expected = conjunction.complexity() + low + Very().complexity() + bLow;
    EXPECT_TRUE(expected.equals(antecedent.complexity(&conjunction, &disjunction)));
    // Without the norm only the operands count.
    EXPECT_TRUE((low + Very().complexity() + bLow).equals(antecedent.complexity(nullptr, &disjunction)));

    antecedent.load("a is very any", &engine);
    // With any in place, the term's complexity is not counted, only the two hedges'.
    EXPECT_TRUE((Very().complexity() + Any().complexity()).equals(antecedent.complexity(nullptr, nullptr)));

    antecedent.load("y is big", &engine);
    // An output proposition costs what reading a degree from the fuzzy output costs.
    EXPECT_TRUE(y->fuzzyOutput()->complexityOfActivationDegree().equals(antecedent.complexity(nullptr, nullptr)));

    antecedent.load("a is low", &engine);
    a->setEnabled(false);
    // A disabled variable makes the proposition cost nothing.
    EXPECT_TRUE(Complexity().equals(antecedent.complexity(nullptr, nullptr)));
}

// With debugging on, load writes the text, the postfix form, the kind of each token and each
// subtree built.
TEST_F(AntecedentTest, LoadingWritesTracesWhileDebugging) {
    SettingsGuard settings;
    setDebugging(true);
    CoutCapture out;
    Antecedent antecedent;
    antecedent.load("a is very low or b is low", &engine);
    setDebugging(false);
    const std::string text = out.text();
    // Each expected line begins after a closing bracket, so the search matches only the end of
    // whatever prefix precedes it.
    for (const char* line : {"]:Antecedent: a is very low or b is low\n", "]:Postfix: a is very low b is low or\n",
                             "]:Token <a> is variable\n", "]:Token <is> is keyword\n", "]:Token <very> is hedge\n",
                             "]:Token <low> is term\n", "]:Subtree: or(a is very low) (b is low)\n"}) {
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    }
}

// Proposition text prints "?" for a missing variable. With no term it still writes the space after
// the last hedge.
TEST_F(AntecedentTest, PropositionTextShowsWhatItHas) {
    Proposition proposition;
    proposition.setTerm(a->getTerm("low"));
    EXPECT_EQ("? is low", proposition.toString());
    proposition.setVariable(a);
    EXPECT_EQ("a is low", proposition.toString());
    proposition.hedges().push_back(new Very);
    EXPECT_EQ("a is very low", proposition.toString());
    proposition.setTerm(nullptr);
    proposition.hedges().push_back(new Any);
    EXPECT_EQ("a is very any ", proposition.toString());
    EXPECT_EQ(Expression::Proposition, proposition.type());

    Proposition bare;
    bare.setVariable(a);
    // With no term and no hedges, only the variable's name is written.
    EXPECT_EQ("a", bare.toString());
}

}  // namespace
}  // namespace test
}  // namespace ov
