/*
 * Tests a reader that turns FIS-format text into a fuzzy engine with variables, terms, rule
 * blocks, norms and defuzzifiers, and that rewrites numeric rule rows as rule text. The small
 * helpers read a string into an engine the test owns, and they print the class name of a norm, or
 * "none" when the norm is null. Most tests add one rule row to the heater sample and compare rule
 * text, term strings or the exact error message; others call the importer's translation and term
 * parsing methods directly. A fixture class reads sample files from the source tree and raises the
 * integral defuzzifier's shared default resolution for each test, then restores it. Its outputs
 * are compared with values worked out by hand.
 */
#include "ov/imex/FisImporter.h"

#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/activation/Activation.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::expectOvError;

// The sample ends with a bare [Rules] header, so appending one row and a newline gives a complete
// text. Its memberships are cold 0–10–20, warm 15–25–40 and high 50–75–100, and the worked outputs
// below depend on them.
const std::string kHeater = R"([System]
Name='heater'
Type='mamdani'
AndMethod='min'
OrMethod='max'
ImpMethod='min'
AggMethod='max'
DefuzzMethod='centroid'
[Input1]
Name='temperature'
Range=[0 40]
NumMFs=2
MF1='cold':'trimf',[0 10 20]
MF2='warm':'trimf',[15 25 40]
[Output1]
Name='power'
Range=[0 100]
NumMFs=1
MF1='high':'trimf',[50 75 100]
[Rules]
)";

// fromString hands back an engine that the caller owns, so it is wrapped here and freed at the end
// of each test. Any error it raises reaches expectOvError unchanged.
std::unique_ptr<Engine> read(const std::string& fis) { return std::unique_ptr<Engine>(FisImporter().fromString(fis)); }

// Returns "none" for a null norm, so a method that was never set can be compared as text without
// dereferencing null.
std::string className(const TNorm* norm) { return norm ? norm->className() : "none"; }

// The same helper for S-norms; it is also used for an output variable's aggregation, which can be
// null.
std::string className(const SNorm* norm) { return norm ? norm->className() : "none"; }

// The sample engine with one rule row.
std::unique_ptr<Engine> heaterWithRule(const std::string& row) { return read(kHeater + row + "\n"); }

TEST(FisImporterTest, ReadsTheHeaterSampleIntoTheEngineItDescribes) {
    // In "1, 1 (1) : 1", the code before the comma picks term 1 (cold) of the single input and the
    // code after it picks term 1 (high) of the output. The parenthesised weight is 1 and the final
    // field is the connector.
    std::unique_ptr<Engine> engine = heaterWithRule("1, 1 (1) : 1");

    EXPECT_EQ("heater", engine->getName());
    // The sample sets no description, so it stays empty.
    EXPECT_EQ("", engine->getDescription());
    ASSERT_EQ(1u, engine->numberOfInputVariables());
    const InputVariable* temperature = engine->getInputVariable(0);
    EXPECT_EQ("temperature", temperature->getName());
    EXPECT_EQ(0.0, temperature->getMinimum());
    EXPECT_EQ(40.0, temperature->getMaximum());
    EXPECT_TRUE(temperature->isEnabled());
    ASSERT_EQ(2u, temperature->numberOfTerms());
    EXPECT_EQ("term: cold Triangle 0.000 10.000 20.000", temperature->getTerm(0)->toString());
    EXPECT_EQ("term: warm Triangle 15.000 25.000 40.000", temperature->getTerm(1)->toString());

    ASSERT_EQ(1u, engine->numberOfOutputVariables());
    const OutputVariable* power = engine->getOutputVariable(0);
    EXPECT_EQ("power", power->getName());
    EXPECT_EQ(0.0, power->getMinimum());
    EXPECT_EQ(100.0, power->getMaximum());
    // No Default key is given, so the default value is NaN and both locks stay off.
    EXPECT_TRUE(std::isnan(power->getDefaultValue()));
    EXPECT_FALSE(power->isLockPreviousValue());
    EXPECT_FALSE(power->isLockValueInRange());
    ASSERT_EQ(1u, power->numberOfTerms());
    EXPECT_EQ("term: high Triangle 50.000 75.000 100.000", power->getTerm(0)->toString());
    EXPECT_EQ("Maximum", className(power->getAggregation()));
    ASSERT_NE(nullptr, power->getDefuzzifier());
    EXPECT_EQ("Centroid", power->getDefuzzifier()->className());
    const auto* centroid = dynamic_cast<const IntegralDefuzzifier*>(power->getDefuzzifier());
    ASSERT_NE(nullptr, centroid);
    // The FIS text has no resolution key, so the centroid keeps the class-wide default resolution.
    EXPECT_EQ(IntegralDefuzzifier::defaultResolution(), centroid->getResolution());

    ASSERT_EQ(1u, engine->numberOfRuleBlocks());
    const RuleBlock* block = engine->getRuleBlock(0);
    // Rule blocks read from FIS text have no name. Their conjunction, disjunction and implication
    // come from the [System] methods min, max and min.
    EXPECT_EQ("", block->getName());
    EXPECT_TRUE(block->isEnabled());
    EXPECT_EQ("Minimum", className(block->getConjunction()));
    EXPECT_EQ("Maximum", className(block->getDisjunction()));
    EXPECT_EQ("Minimum", className(block->getImplication()));
    ASSERT_NE(nullptr, block->getActivation());
    EXPECT_EQ("General", block->getActivation()->className());
    ASSERT_EQ(1u, block->numberOfRules());
    EXPECT_EQ("if temperature is cold then power is high", block->getRule(0)->getText());
    EXPECT_TRUE(block->getRule(0)->isLoaded());

    // At 5 the rule fires to 0.5 and clips a triangle whose centroid lies on its apex.
    engine->setInputValue("temperature", 5.0);
    engine->process();
    // Worked: cold(5) = (5 − 0)/(10 − 0) = 0.5. Clipping high at 0.5 leaves a trapezoid from 50 to
    // 100 with a flat top from 62.5 to 87.5. It is symmetric about 75, so the centroid is 75.
    EXPECT_NEAR(75.0, engine->getOutputValue("power"), 1e-9);
}

TEST(FisImporterTest, RuleRowsBecomeRuleText) {
    struct Case {
        std::string row;
        std::string text;
        bool loaded;
    };
    // As the cases show, the integer part of a code picks a term counted from 1, a minus sign adds
    // "not" and the fraction picks a hedge. A weight of 1 is left out of the text, and any other
    // weight is printed with three decimals, so 0.12345 becomes 0.123 and nan stays nan. With one
    // input the connector is not checked, so "anything" is accepted.
    const std::vector<Case> cases = {
        {"-2.2, 1 (0.5) : 1", "if temperature is not very warm then power is high with 0.500", true},
        {"1, 1 (1) : 1", "if temperature is cold then power is high", true},
        {"2, 1 (0.12345) : 1", "if temperature is warm then power is high with 0.123", true},
        {"1, 1 (1) : anything", "if temperature is cold then power is high", true},
        {"0.99, 1 (1) : 1", "if temperature is any  then power is high", true},
        {"1, -1.01 (2) : 1", "if temperature is cold then power is not seldom high with 2.000", true},
        {"1.3, 1.4 (nan) : 1", "if temperature is extremely cold then power is very very high with nan", true},
        // Without any input code there is no antecedent: the rule stays in its block, unloaded.
        {"0, 1 (1) : 1", "if  then power is high", false},
        // "any" needs no term, so a term after it does not parse.
        {"1.99, 1 (1) : 1", "if temperature is any cold then power is high", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Each row gets a fresh engine, so its rule is always at index 0 of the first block, even
        // when it did not load.
        std::unique_ptr<Engine> engine = heaterWithRule(c.row);
        const Rule* rule = engine->getRuleBlock(0)->getRule(0);
        EXPECT_EQ(c.text, rule->getText());
        EXPECT_EQ(c.loaded, rule->isLoaded());
    }
}

TEST(FisImporterTest, RuleCodesNameTermsAndHedges) {
    // The engine has no rules; it only supplies the temperature variable with its two terms, cold
    // and warm.
    std::unique_ptr<Engine> engine = heaterWithRule("");
    const Variable* variable = engine->getInputVariable(0);
    const FisImporter importer;

    struct Case {
        scalar code;
        std::string proposition;
    };
    // Hedge fractions as the cases show: .01 seldom, .05 somewhat, .2 very, .3 extremely, .4 very
    // very and .99 any. "any" stands without a term and leaves a trailing blank. 2.2000001 still
    // reads as very, so the fraction is matched with a small tolerance and not compared exactly.
    const std::vector<Case> cases = {
        {1, "cold"},         {2.2, "very warm"},       {-1.05, "not somewhat cold"}, {0.99, "any "},
        {-0.99, "not any "}, {1.01, "seldom cold"},    {2.3, "extremely warm"},      {2.4, "very very warm"},
        {-2, "not warm"},    {2.2000001, "very warm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.proposition, importer.translateProposition(c.code, variable));
    }

    struct Failure {
        scalar code;
        std::string message;
    };
    // A fraction with no hedge is reported with three decimals, so −2.7 becomes 0.700. Term codes
    // outside 1..2 are reported as written, with six significant digits (1e+300, 4.29497e+09).
    // 4294967297 is 2^32 + 1, which would become 1 (cold) if it wrapped around modulo 2^32, so it
    // must be rejected.
    const std::vector<Failure> failures = {
        {1.5, "[syntax error] no hedge defined in FIS format for <0.500>"},
        {-2.7, "[syntax error] no hedge defined in FIS format for <0.700>"},
        {3, "[syntax error] the code <3> refers to a term out of range from variable <temperature>"},
        {-3.2, "[syntax error] the code <-3.2> refers to a term out of range from variable <temperature>"},
        {nan, "[syntax error] the code <nan> refers to a term out of range from variable <temperature>"},
        // Codes far beyond any integer saturate instead of wrapping around into a valid index.
        {inf, "[syntax error] the code <inf> refers to a term out of range from variable <temperature>"},
        {-inf, "[syntax error] the code <-inf> refers to a term out of range from variable <temperature>"},
        {1e300, "[syntax error] the code <1e+300> refers to a term out of range from variable <temperature>"},
        {4294967297.0,
         "[syntax error] the code <4.29497e+09> refers to a term out of range from variable <temperature>"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.code);
        // Each call is expected to raise an error with exactly the listed message.
        expectOvError([&] { importer.translateProposition(f.code, variable); }, f.message);
    }
}

TEST(FisImporterTest, ReordersTheValuesOfFisMembershipFunctions) {
    struct Case {
        std::string fis;
        std::string termLine;
    };
    // gbellmf [a b c] prints as c a b. gaussmf and sigmf swap their two values. gauss2mf swaps
    // each pair. dsigmf and psigmf swap only their first two. Every other FIS type keeps its
    // values in order.
    const std::vector<Case> cases = {
        {"'b':'gbellmf',[2 4 6]", "term: b Bell 6.000 2.000 4.000"},
        {"'g':'gaussmf',[2 5]", "term: g Gaussian 5.000 2.000"},
        {"'g':'gauss2mf',[1 2 3 4]", "term: g GaussianProduct 2.000 1.000 4.000 3.000"},
        {"'s':'sigmf',[1 2]", "term: s Sigmoid 2.000 1.000"},
        {"'s':'dsigmf',[1 2 3 4]", "term: s SigmoidDifference 2.000 1.000 3.000 4.000"},
        {"'s':'psigmf',[1 2 3 4]", "term: s SigmoidProduct 2.000 1.000 3.000 4.000"},
        // Values beyond those rearranged stay where they are: here they are the height.
        {"'g':'gaussmf',[2 5 0.5]", "term: g Gaussian 5.000 2.000 0.500"},
        {"'b':'gbellmf',[2 4 6 0.25]", "term: b Bell 6.000 2.000 4.000 0.250"},
        {"'binary':'binarymf',[1 inf]", "term: binary Binary 1.000 inf"},
        {"'c':'concavemf',[1 2]", "term: c Concave 1.000 2.000"},
        {"'c':'constant',[3]", "term: c Constant 3.000"},
        {"'c':'cosinemf',[1 2]", "term: c Cosine 1.000 2.000"},
        {"'d':'discretemf',[0 0 1 1]", "term: d Discrete 0.000 0.000 1.000 1.000"},
        {"'p':'pimf',[1 2 3 4]", "term: p PiShape 1.000 2.000 3.000 4.000"},
        {"'r':'rampmf',[1 2]", "term: r Ramp 1.000 2.000"},
        {"'r':'rectmf',[1 2]", "term: r Rectangle 1.000 2.000"},
        {"'s':'smf',[1 2]", "term: s SShape 1.000 2.000"},
        {"'s':'spikemf',[1 2]", "term: s Spike 1.000 2.000"},
        {"'t':'trapmf',[1 2 3 4]", "term: t Trapezoid 1.000 2.000 3.000 4.000"},
        {"'t':'trimf',[1 2 3]", "term: t Triangle 1.000 2.000 3.000"},
        {"'z':'zmf',[1 2]", "term: z ZShape 1.000 2.000"},
        // A library class name is a type of its own, with the values in the library's order.
        {"'t':'Triangle',[1 2 3]", "term: t Triangle 1.000 2.000 3.000"},
        {"'g':'Gaussian',[2 5]", "term: g Gaussian 2.000 5.000"},
        {"'in put-1':'trimf',[1 2 3]", "term: input1 Triangle 1.000 2.000 3.000"},
    };
    std::unique_ptr<Engine> engine = heaterWithRule("");
    const FisImporter importer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fis);
        // parseTerm is given the text of an MF value as the reader passes it on, with its quotes
        // already removed. The last case shows that blanks and hyphens are then dropped from the
        // term name ("in put-1" becomes input1).
        std::string text = Operation::findReplace(c.fis, "'", "");
        // The caller owns the term that parseTerm returns.
        std::unique_ptr<Term> term(importer.parseTerm(text, engine.get()));
        EXPECT_EQ(c.termLine, term->toString());
    }

    // The values of a gaussmf with one value are not rearranged and are too few for the term.
    expectOvError([&] { delete importer.parseTerm("g:gaussmf,[2]", engine.get()); },
                  "[configuration error] term <Gaussian> requires <2> parameters");
    // A class name that is neither a FIS type nor a registered term reaches the factory, which
    // rejects it.
    expectOvError([&] { delete importer.parseTerm("t:TriangleX,[1 2 3]", engine.get()); },
                  "[factory error] constructor of Term <TriangleX> not registered");
}

TEST(FisImporterTest, EngineTermsReadTheEngineThatHoldsThem) {
    // No ranges or rules are given. wtaver makes this a weighted engine whose output term is a
    // linear function of the inputs.
    std::unique_ptr<Engine> engine = read(R"([System]
Name='formulas'
DefuzzMethod='wtaver'
[Input1]
Name='x'
Range=[0 10]
MF1='double':'function',[2 * x + 1]
[Output1]
Name='y'
Range=[0 10]
MF1='line':'linear',[3 0.5]
)");
    const auto* function = dynamic_cast<const Function*>(engine->getInputVariable(0)->getTerm(0));
    ASSERT_NE(nullptr, function);
    // The formula was split at its blanks like any list of values, and is joined without them.
    EXPECT_EQ("2*x+1", function->getFormula());
    // The function term points at the engine that holds it, so its formula can read that engine's
    // variables.
    EXPECT_EQ(engine.get(), function->getEngine());
    // 2 * 3 + 1 = 7, with x taken as the argument to membership.
    EXPECT_DOUBLE_EQ(7.0, function->membership(3.0));

    const auto* linear = dynamic_cast<const Linear*>(engine->getOutputVariable(0)->getTerm(0));
    ASSERT_NE(nullptr, linear);
    EXPECT_EQ(engine.get(), linear->getEngine());
    engine->setInputValue("x", 2.0);
    // The linear term computes 3 · x + 0.5 from the input value x = 2, which gives 6.5. It ignores
    // its argument, so nan is passed here.
    EXPECT_DOUBLE_EQ(6.5, linear->membership(nan));
}

// Regression: a formula naming a variable of a later section made the writer's text unreadable.
TEST(FisImporterTest, FormulasMayNameVariablesOfLaterSections) {
    // Term f names b, which is declared in a later section, and g names the output y, which is
    // declared after it. Both still load, so formulas are resolved only after every section has
    // been read.
    std::unique_ptr<Engine> engine = read(R"([Input1]
Name='a'
MF1='f':'function',[0.5 * b + x]
[Input2]
Name='b'
MF1='g':'function',[0.5 * y + x]
[Output1]
Name='y'
)");
    const auto* f = dynamic_cast<const Function*>(engine->getInputVariable("a")->getTerm("f"));
    const auto* g = dynamic_cast<const Function*>(engine->getInputVariable("b")->getTerm("g"));
    ASSERT_NE(nullptr, f);
    ASSERT_NE(nullptr, g);
    EXPECT_TRUE(f->isLoaded());
    EXPECT_TRUE(g->isLoaded());
    engine->setInputValue("b", 0.4);
    engine->getOutputVariable("y")->setValue(0.2);
    // 0.5 · b + x = 0.5 · 0.4 + 0.1 = 0.3; for g, 0.5 · 0.2 + 0.1 = 0.2.
    EXPECT_DOUBLE_EQ(0.3, f->membership(0.1));
    EXPECT_DOUBLE_EQ(0.2, g->membership(0.1));
}

TEST(FisImporterTest, TranslatesMethodNamesToClassNames) {
    const FisImporter importer;
    struct Case {
        std::string fis;
        std::string className;
    };
    // Each pair maps a FIS method name to the class name the importer returns.
    const std::vector<Case> tnorms = {
        {"min", "Minimum"},
        {"prod", "AlgebraicProduct"},
        {"bounded_difference", "BoundedDifference"},
        {"drastic_product", "DrasticProduct"},
        {"einstein_product", "EinsteinProduct"},
        {"hamacher_product", "HamacherProduct"},
        {"nilpotent_minimum", "NilpotentMinimum"},
    };
    const std::vector<Case> snorms = {
        {"max", "Maximum"},
        {"probor", "AlgebraicSum"},
        {"bounded_sum", "BoundedSum"},
        {"normalized_sum", "NormalizedSum"},
        {"drastic_sum", "DrasticSum"},
        {"einstein_sum", "EinsteinSum"},
        {"hamacher_sum", "HamacherSum"},
        {"nilpotent_maximum", "NilpotentMaximum"},
        {"sum", "UnboundedSum"},
    };
    const std::vector<Case> defuzzifiers = {
        {"centroid", "Centroid"}, {"bisector", "Bisector"},     {"lom", "LargestOfMaximum"},
        {"mom", "MeanOfMaximum"}, {"som", "SmallestOfMaximum"}, {"wtaver", "WeightedAverage"},
        {"wtsum", "WeightedSum"},
    };
    // Every class name is one that the factories build and that the class reports for itself.
    FactoryManager* factories = FactoryManager::instance();
    // Each translated name is also built through the factory and asked for its class name, so
    // these tables must stay in step with what the factories register.
    for (const Case& c : tnorms) {
        EXPECT_EQ(c.className, importer.translateTNorm(c.fis));
        std::unique_ptr<TNorm> norm(factories->tnorm()->constructObject(c.className));
        EXPECT_EQ(c.className, norm->className());
    }
    for (const Case& c : snorms) {
        EXPECT_EQ(c.className, importer.translateSNorm(c.fis));
        std::unique_ptr<SNorm> norm(factories->snorm()->constructObject(c.className));
        EXPECT_EQ(c.className, norm->className());
    }
    for (const Case& c : defuzzifiers) {
        EXPECT_EQ(c.className, importer.translateDefuzzifier(c.fis));
        std::unique_ptr<Defuzzifier> defuzzifier(factories->defuzzifier()->constructObject(c.className));
        EXPECT_EQ(c.className, defuzzifier->className());
    }
    // Exact and case-sensitive; anything else passes through, the empty name included.
    for (const char* other : {"", "MIN", "Minimum", "max ", "prod"}) {
        EXPECT_EQ(other, importer.translateSNorm(other));
        EXPECT_EQ(other, importer.translateDefuzzifier(other));
    }
    // translateTNorm is checked apart from the loop because it translates "prod".
    EXPECT_EQ("Maximum", importer.translateTNorm("Maximum"));
    EXPECT_EQ("", importer.translateTNorm(""));
}

TEST(FisImporterTest, ReportsMalformedTextWithExactMessages) {
    const std::string system = "[System]\nName='s'\n";
    const std::string input = "[Input1]\nName='a'\nRange=[0 1]\nMF1='x':'trimf',[0 0.5 1]\n";
    const std::string output = "[Output1]\nName='b'\nRange=[0 1]\nMF1='y':'trimf',[0 0.5 1]\n";
    // The body is a complete one-input, one-output text ending in a bare [Rules] header, so each
    // rule case appends just the row under test.
    const std::string body = system + input + output + "[Rules]\n";
    struct Case {
        std::string fis;
        std::string message;
    };
    // As the cases show, line numbers count comment and blank lines. Headers and keys are matched
    // case-sensitively. A range needs exactly "[begin end]" with one blank. Parameter lists are
    // split at blanks only, so "0\t1 2" gives two values. The MF messages show the line after
    // quotes and brackets are removed, and a comma inside a formula breaks the term syntax.
    const std::vector<Case> cases = {
        {"% comment\n\nName='x'\n[System]\n", "[import error] line 3 <Name=x> does not belong to any section"},
        {"[system]\nName='x'\n", "[import error] line 1 <[system]> does not belong to any section"},
        {"[System]\nname='x'\n", "[import error] token <name> not recognized"},
        {"[Input1]\nDefault=0\n", "[import error] token <Default> not recognized"},
        {"[Output1]\nColor=red\n", "[import error] token <Color> not recognized"},
        {"[Input1]\nName=\n", "[syntax error] expected a property of type 'key=value', but found <Name=>"},
        {"[Input1]\nName=a=b\n", "[syntax error] expected a property of type 'key=value', but found <Name=a=b>"},
        {"[Output1]\nName=\n", "[syntax error] expected a property of type 'key=value', but found < Name=>"},
        {"[Input1]\nRange=[ 0 1 ]\n", "[syntax error] expected range in format '[begin end]', but found <[ 0 1 ]>"},
        {"[Input1]\nRange=0 1\n", "[syntax error] expected range in format '[begin end]', but found <0 1>"},
        {"[Input1]\nRange=[0\t1]\n", "[syntax error] expected range in format '[begin end]', but found <[0\t1]>"},
        {"[Input1]\nRange=[0 x]\n", "[conversion error] from <x> to scalar"},
        {"[Input1]\nEnabled=true\n", "[conversion error] from <true> to scalar"},
        {"[Input1]\nMF1='x''trimf',[0 1 2]\n",
         "[syntax error] expected term in format 'name':'class',[params], but found <xtrimf,0 1 2>"},
        {"[Input1]\nMF1='x':'trimf':[0 1 2]\n",
         "[syntax error] expected term in format 'name':'class',[params], but found <x:trimf:0 1 2>"},
        {"[Input1]\nMF1='x':'trimf',[]\n",
         "[syntax error] expected term in format 'name':'class',[params], but found x:trimf,"},
        {"[Input1]\nMF1='x':'function',[min(a, b)]\n",
         "[syntax error] expected term in format 'name':'class',[params], but found x:function,min(a, b)"},
        {"[Input1]\nMF1='x':'trimf',[0 1]\n", "[configuration error] term <Triangle> requires <3> parameters"},
        {"[Input1]\nMF1='x':'trimf',[0\t1 2]\n", "[configuration error] term <Triangle> requires <3> parameters"},
        {"[Input1]\nMF1='x':'blob',[0 1]\n", "[factory error] constructor of Term <blob> not registered"},
        {"[System]\nAndMethod='fuzzy'\n", "[factory error] constructor of TNorm <fuzzy> not registered"},
        {"[System]\nDefuzzMethod='Maximum'\n", "[factory error] constructor of Defuzzifier <Maximum> not registered"},
        {body + "1 (1) : 1\n",
         "[syntax error] expected rule to match pattern <'i '+, 'o '+ (w) : '1|2'>, but found instead <1 (1) : 1>"},
        {body + "1, 1, 1 (1) : 1\n",
         "[syntax error] expected rule to match pattern <'i '+, 'o '+ (w) : '1|2'>, but found instead <1, 1, 1 "
         "(1) : 1>"},
        {body + "1, 1 (1) 1\n",
         "[syntax error] expected rule to match pattern <'i '+, 'o '+ (w) : '1|2'>, but found instead <1, 1 (1) "
         "1>"},
        {body + "1 1, 1 (1) : 1\n",
         "[syntax error] expected <1> input variables, but found <2> input variables in rule <1 1, 1 (1) : 1>"},
        {body + "1, (1) : 1\n",
         "[syntax error] expected <1> output variables, but found <0> output variables in rule <1, (1) : 1>"},
        {"[Rules]\n1, 1 (1) : 1\n" + system + input + output,
         "[syntax error] expected <0> input variables, but found <1> input variables in rule <1, 1 (1) : 1>"},
        {body + "1, 2 (1) : 1\n", "[syntax error] the code <2> refers to a term out of range from variable <b>"},
        {body + "1, 1 (one) : 1\n", "[conversion error] from <one> to scalar"},
        {body + "x, 1 (1) : 1\n", "[conversion error] from <x> to scalar"},
        // Lines that give no key, and rules without anything between "," and ":", end the import.
        {"[System]\n===\n", "[syntax error] expected a property of type 'key=value', but found <===>"},
        {body + "1,   : 1\n",
         "[syntax error] expected rule to match pattern <'i '+, 'o '+ (w) : '1|2'>, but found instead <1,   : "
         "1>"},
        {"[Input1]\nMF1='x': ,[0 1 2]\n", "[import error] term <x> of class <> could not be created"},
        // A formula may name a variable of a later section, but not one that no section gives.
        {"[Input1]\nName='a'\nMF1='f':'function',[0.5*c+x]\n[Input2]\nName='b'\n",
         "[function error] unknown variable <c>"},
    };
    // read runs inside the lambda, so an engine it did return would be freed at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fis);
        expectOvError([&] { read(c.fis); }, c.message);
    }

    // Two non-zero input codes need the connector 1 or 2.
    const std::string two =
        system + input + "[Input2]\nName='c'\nRange=[0 1]\nMF1='z':'trimf',[0 0.5 1]\n" + output + "[Rules]\n";
    expectOvError([&] { read(two + "1 1, 1 (1) : 3\n"); }, "[syntax error] connector <3> not recognized");
    expectOvError([&] { read(two + "1 1, 1 (1) : and\n"); }, "[syntax error] connector <and> not recognized");
    // In the second row, code 0 skips input c and leaves one proposition, so connector 3 is never
    // checked and the row is accepted.
    std::unique_ptr<Engine> engine = read(two + "1 1, 1 (1) : 2\n1 0, 1 (1) : 3\n");
    // Connector 2 joins the two propositions with "or".
    EXPECT_EQ("if a is x or c is z then b is y", engine->getRuleBlock(0)->getRule(0)->getText());
    EXPECT_EQ("if a is x then b is y", engine->getRuleBlock(0)->getRule(1)->getText());
}

TEST(FisImporterTest, CleansLinesBeforeReadingThem) {
    // Every comment form, blank lines, carriage returns and quotes, with line numbers counted throughout.
    const std::string fis =
        "#Code written elsewhere\r\n"
        "// a comment\r\n"
        "   % a comment after blanks\r\n"
        "\r\n"
        "[System] anything after the header\r\n"
        "Name = 'heater % two' // trailing comment\r\n"
        "Type='mamdani' # trailing comment\r\n"
        "[Input1]\r\n"
        "Name = 'in put'\r\n"
        "Range = [40 0]\r\n"
        "NumMFs = 7\r\n"
        "MF2 = 'second' : 'trimf' , [0 1 2]\r\n"
        "MF1 = 'first' : 'trimf' , [1 2 3]\r\n";
    std::unique_ptr<Engine> engine = read(fis);
    // The % inside the quoted name is kept, while the // comment after it is dropped.
    EXPECT_EQ("heater % two", engine->getName());
    const InputVariable* input = engine->getInputVariable(0);
    // Names of variables lose what identifiers cannot hold; the engine's name keeps it.
    EXPECT_EQ("input", input->getName());
    // A range is taken as written, even upside down.
    EXPECT_EQ(40.0, input->getMinimum());
    EXPECT_EQ(0.0, input->getMaximum());
    // MF lines are added in line order, whatever their numbers say.
    ASSERT_EQ(2u, input->numberOfTerms());
    EXPECT_EQ("second", input->getTerm(0)->getName());
    EXPECT_EQ("first", input->getTerm(1)->getName());

    // Quotes are removed everywhere, also from inside names.
    std::unique_ptr<Engine> quoted = read("[Input1]\nMF1='it''s':'trimf',[0 1 2]\n");
    EXPECT_EQ("its", quoted->getInputVariable(0)->getTerm(0)->getName());
    expectOvError([] { read("% x\n\n   \n  Name=x % not a comment here\n"); },
                  "[import error] line 4 <Name=x % not a comment here> does not belong to any section");
}

TEST(FisImporterTest, ReadsEveryPropertyOfSystemAndVariables) {
    // Version, the Num keys and Type are accepted without effect, and AggMethod= sets no
    // aggregation. Enabled=1.0000001 counts as enabled, while LockPrevious=0.5 does not lock. A
    // second [System] section later in the text still sets the implication.
    std::unique_ptr<Engine> engine = read(R"([System]
Name=first
Name=
Version=1.0
NumInputs=1
NumOutputs=1
NumRules=0
NumMFs=0
Type=whatever
DefuzzMethod=wtaver
AggMethod=
[Input1]
Name=a
Enabled=0
NumMFs=0
[Output1]
Name=b
Enabled=1.0000001
Range=[-inf inf]
Default=nan
LockPrevious=1
LockRange=1
[Output2]
Name=c
Default=-inf
LockPrevious=0.5
LockRange=0
[System]
ImpMethod=prod
)");
    // "Name=" leaves an empty engine name; the last section of a kind wins.
    EXPECT_EQ("", engine->getName());
    // Enabled=0 disables the input. An empty value is accepted here in [System], although "Name="
    // in a variable section fails.
    EXPECT_FALSE(engine->getInputVariable(0)->isEnabled());
    const OutputVariable* b = engine->getOutputVariable(0);
    EXPECT_TRUE(b->isEnabled());
    // An infinite range is accepted in both directions.
    EXPECT_EQ(-inf, b->getMinimum());
    EXPECT_EQ(inf, b->getMaximum());
    EXPECT_TRUE(std::isnan(b->getDefaultValue()));
    EXPECT_TRUE(b->isLockPreviousValue());
    EXPECT_TRUE(b->isLockValueInRange());
    const OutputVariable* c = engine->getOutputVariable(1);
    EXPECT_EQ(-inf, c->getDefaultValue());
    EXPECT_FALSE(c->isLockPreviousValue());
    EXPECT_FALSE(c->isLockValueInRange());

    // Methods never named leave no object; a weighted defuzzifier is of the automatic type.
    EXPECT_EQ(nullptr, b->getAggregation());
    const auto* weighted = dynamic_cast<const WeightedDefuzzifier*>(c->getDefuzzifier());
    ASSERT_NE(nullptr, weighted);
    // wtaver yields a weighted-average defuzzifier.
    EXPECT_EQ("WeightedAverage", weighted->className());
    EXPECT_EQ(WeightedDefuzzifier::Automatic, weighted->getType());
    // Without a [Rules] section no rule block is created.
    EXPECT_EQ(0u, engine->numberOfRuleBlocks());
}

TEST(FisImporterTest, EachRulesSectionIsABlockWithTheEngineWideMethods) {
    // Each [Rules] header opens a new block, so the two headers in a row give an empty middle
    // block.
    std::unique_ptr<Engine> engine = read(kHeater + "1, 1 (1) : 1\n[Rules]\n[Rules]\n2, 1 (1) : 1\n");
    ASSERT_EQ(3u, engine->numberOfRuleBlocks());
    EXPECT_EQ(1u, engine->getRuleBlock(0)->numberOfRules());
    EXPECT_EQ(0u, engine->getRuleBlock(1)->numberOfRules());
    EXPECT_EQ(1u, engine->getRuleBlock(2)->numberOfRules());
    // Every block, including the empty one, gets the same methods from [System].
    for (const RuleBlock* block : engine->ruleBlocks()) {
        EXPECT_EQ("", block->getName());
        EXPECT_EQ("Minimum", className(block->getConjunction()));
        EXPECT_EQ("Maximum", className(block->getDisjunction()));
        EXPECT_EQ("Minimum", className(block->getImplication()));
        EXPECT_EQ("General", block->getActivation()->className());
    }

    // Removing AndMethod leaves this block without a conjunction, while the other methods are
    // still set. The row has no trailing newline and is still read.
    std::unique_ptr<Engine> bare = read(Operation::findReplace(kHeater, "AndMethod='min'\n", "") + "1, 1 (1) : 1");
    EXPECT_EQ(nullptr, bare->getRuleBlock(0)->getConjunction());
    EXPECT_EQ("Maximum", className(bare->getRuleBlock(0)->getDisjunction()));
}

TEST(FisImporterTest, EmptyOrCommentOnlyTextGivesAnEmptyEngine) {
    // Empty text, text of newlines only, and text of only comments.
    for (const std::string& fis : {std::string(), std::string("\n\n"), std::string("# a\n// b\n  % c\n")}) {
        std::unique_ptr<Engine> engine = read(fis);
        EXPECT_EQ("", engine->getName());
        EXPECT_EQ(0u, engine->numberOfInputVariables());
        EXPECT_EQ(0u, engine->numberOfOutputVariables());
        EXPECT_EQ(0u, engine->numberOfRuleBlocks());
    }
}

TEST(FisImporterTest, NameAndCloneAreThoseOfTheReader) {
    const FisImporter importer;
    // The name is fixed, and the clone reads text the same way as the original.
    EXPECT_EQ("FisImporter", importer.name());
    std::unique_ptr<Importer> copy(importer.clone());
    ASSERT_NE(nullptr, dynamic_cast<FisImporter*>(copy.get()));
    std::unique_ptr<Engine> engine(copy->fromString(kHeater + "2, 1 (1) : 1"));
    EXPECT_EQ("if temperature is warm then power is high", engine->getRuleBlock(0)->getRule(0)->getText());
}

// Files written by hand in the dialect of other tools, and outputs worked out on paper.
class FisFilesOfOtherToolsTest : public ::testing::Test {
protected:
    // The default resolution is shared by every integral defuzzifier, so it is saved here and
    // TearDown puts it back for the tests that follow.
    void SetUp() override {
        // Fine sampling keeps the centroids within a hair of their exact values.
        _resolution = IntegralDefuzzifier::defaultResolution();
        IntegralDefuzzifier::setDefaultResolution(20000);
    }
    void TearDown() override { IntegralDefuzzifier::setDefaultResolution(_resolution); }

    // Fixture files are found under the source tree through OV_SOURCE_DIR, so the tests do not
    // depend on the working directory.
    static std::unique_ptr<Engine> readFixture(const std::string& name) {
        return std::unique_ptr<Engine>(
            FisImporter().fromFile(std::string(OV_SOURCE_DIR) + "/tests/fixtures/fis/" + name));
    }

    // Values are assigned to the engine's inputs in declaration order. The engine is then
    // processed, and the first output's value is returned.
    static scalar evaluate(Engine* engine, const std::vector<scalar>& inputs) {
        for (std::size_t i = 0; i < inputs.size(); ++i) engine->getInputVariable(i)->setValue(inputs.at(i));
        engine->process();
        return engine->getOutputVariable(0)->getValue();
    }

    static void expectAllRulesLoaded(const Engine* engine) {
        for (const RuleBlock* block : engine->ruleBlocks()) {
            // A rule that failed to load is reported together with its text.
            for (const Rule* rule : block->rules()) EXPECT_TRUE(rule->isLoaded()) << rule->getText();
        }
    }

private:
    // Holds the default resolution that was in effect before SetUp.
    int _resolution = 0;
};

TEST_F(FisFilesOfOtherToolsTest, MamdaniTipperWithBlanksAroundEveryMark) {
    std::unique_ptr<Engine> engine = readFixture("tipper.fis");
    EXPECT_EQ("tip-calculator", engine->getName());
    EXPECT_EQ("servicequality", engine->getInputVariable(0)->getName());
    const std::vector<Rule*>& rules = engine->getRuleBlock(0)->rules();
    ASSERT_EQ(3u, rules.size());
    EXPECT_EQ("if servicequality is poor or food is rancid then tip is cheap", rules.at(0)->getText());
    EXPECT_EQ("if servicequality is good then tip is average", rules.at(1)->getText());
    EXPECT_EQ("if servicequality is excellent or food is delicious then tip is generous", rules.at(2)->getText());
    expectAllRulesLoaded(engine.get());

    // Only "average" fires, fully: the centroid of a symmetric triangle is its apex.
    EXPECT_NEAR(15.0, evaluate(engine.get(), {5, 5}), 1e-6);
    // "cheap" fires fully (area 5 about 5) and "generous" to 2/3 of delicious at 8 (a trapezoid of
    // area 40/9 about 25): (5 * 5 + 40/9 * 25) / (5 + 40/9) = 1225/85.
    EXPECT_NEAR(1225.0 / 85.0, evaluate(engine.get(), {2, 8}), 1e-4);
    // "average" clipped at 0.5 (area 3.75 about 15) and "generous" fully (area 5 about 25).
    EXPECT_NEAR((3.75 * 15 + 5 * 25) / 8.75, evaluate(engine.get(), {6.5, 9.5}), 1e-4);
}

TEST_F(FisFilesOfOtherToolsTest, SugenoWithConstantAndLinearOutputs) {
    std::unique_ptr<Engine> engine = readFixture("sugeno.fis");
    EXPECT_EQ(Engine::TakagiSugeno, engine->type());
    const std::vector<Rule*>& rules = engine->getRuleBlock(0)->rules();
    ASSERT_EQ(3u, rules.size());
    EXPECT_EQ("if xposition is near and speed is slow then steering is hold", rules.at(0)->getText());
    EXPECT_EQ("if xposition is far and speed is not slow then steering is turn with 0.500", rules.at(1)->getText());
    EXPECT_EQ("if xposition is very near or speed is fast then steering is turn", rules.at(2)->getText());
    expectAllRulesLoaded(engine.get());

    // The lambda recomputes the expected output by hand. near and far are Gaussians of sigma 2
    // centred at 0 and 10, and slow falls linearly from 1 at 0 to 0 at 5. It uses product for
    // "and", 1 − slow for "not", squaring for "very" and a + b − ab for "or". The result is a
    // weighted average of the constant 1.5 and the linear output 0.5x + 2 · speed + 1.
    const auto expected = [](scalar x, scalar speed) {
        const scalar near = std::exp(-(x * x) / 8.0);
        const scalar far = std::exp(-((x - 10) * (x - 10)) / 8.0);
        const scalar slow = speed <= 0 ? 1.0 : (5.0 - speed) / 5.0;
        const scalar fast = speed / 5.0;
        const scalar hold = near * slow;
        const scalar turnByFar = far * (1.0 - slow) * 0.5;
        const scalar veryNear = near * near;
        const scalar turnByNear = veryNear + fast - veryNear * fast;
        const scalar turn = 0.5 * x + 2.0 * speed + 1.0;
        return (hold * 1.5 + (turnByFar + turnByNear) * turn) / (hold + turnByFar + turnByNear);
    };
    for (const std::vector<scalar>& inputs : {std::vector<scalar>{2, 1}, {10, 5}, {5, 2.5}, {0, 0}}) {
        SCOPED_TRACE(inputs.at(0));
        EXPECT_NEAR(expected(inputs.at(0), inputs.at(1)), evaluate(engine.get(), inputs), 1e-12);
    }
    // At {10, 5}: slow = 0, so hold = 0. turnByFar = 1 · 1 · 0.5 = 0.5 and fast = 1 makes
    // turnByNear = 1. All the weight falls on turn = 5 + 10 + 1 = 16.
    EXPECT_NEAR(16.0, evaluate(engine.get(), {10, 5}), 1e-9);
}

TEST_F(FisFilesOfOtherToolsTest, EinsteinNormsAndHedgedCodesWithWindowsLineEnds) {
    std::unique_ptr<Engine> engine = readFixture("fan.fis");
    EXPECT_EQ("EinsteinProduct", engine->getRuleBlock(0)->getConjunction()->className());
    EXPECT_EQ("EinsteinSum", engine->getRuleBlock(0)->getDisjunction()->className());
    const std::vector<Rule*>& rules = engine->getRuleBlock(0)->rules();
    ASSERT_EQ(4u, rules.size());
    EXPECT_EQ("if roomtemp is cool and humiditylevel is dry then fan is off", rules.at(0)->getText());
    EXPECT_EQ("if roomtemp is somewhat hot then fan is low", rules.at(1)->getText());
    EXPECT_EQ("if roomtemp is hot or humiditylevel is humid then fan is high with 0.800", rules.at(2)->getText());
    EXPECT_EQ("if roomtemp is not extremely cool and humiditylevel is humid then fan is high", rules.at(3)->getText());
    expectAllRulesLoaded(engine.get());

    const auto trapezoid = [](scalar x, scalar a, scalar b, scalar c, scalar d) {
        if (x < a || x > d) return 0.0;
        if (x < b) return (x - a) / (b - a);
        if (x <= c) return 1.0;
        return (d - x) / (d - c);
    };
    const auto einsteinProduct = [](scalar a, scalar b) { return (a * b) / (2 - (a + b - a * b)); };
    const auto einsteinSum = [](scalar a, scalar b) { return (a + b) / (1 + a * b); };
    const auto extremely = [](scalar x) { return x <= 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x); };
    // Unlike the Sugeno case, the outputs are summed without dividing by the total weight.
    // "somewhat" is a square root, and "extremely" is 2x² up to 0.5 and 1 − 2(1 − x)² above it.
    const auto expected = [&](scalar temperature, scalar humidity) {
        const scalar cool = trapezoid(temperature, 10, 10, 15, 25);
        const scalar hot = trapezoid(temperature, 15, 25, 40, 40);
        const scalar dry = trapezoid(humidity, 0, 0, 30, 60);
        const scalar humid = trapezoid(humidity, 30, 60, 100, 100);
        // Weighted sum of the constants off 0, low 40 and high 100.
        return 0 * einsteinProduct(cool, dry) + 40 * std::sqrt(hot) + 100 * 0.8 * einsteinSum(hot, humid) +
               100 * einsteinProduct(1 - extremely(cool), humid);
    };
    // At {20, 45}, cool = hot = dry = humid = 0.5. The Einstein sum of 0.5 and 0.5 is 1/1.25 =
    // 0.8, so 100 · 0.8 · 0.8 = 64. extremely(0.5) = 0.5, and the Einstein product of 0.5 and 0.5
    // is 0.25/1.25 = 0.2, so that rule gives 20.
    EXPECT_NEAR(40 * std::sqrt(0.5) + 64 + 20, evaluate(engine.get(), {20, 45}), 1e-12);
    // At {30, 80}, hot = humid = 1 and cool = dry = 0. The rules give 40 · 1 + 80 · 1 + 100 · 1/(2
    // − 1) = 220.
    EXPECT_NEAR(220.0, evaluate(engine.get(), {30, 80}), 1e-12);
    for (const std::vector<scalar>& inputs : {std::vector<scalar>{17.5, 36}, {22, 50}, {12, 10}}) {
        SCOPED_TRACE(inputs.at(0));
        EXPECT_NEAR(expected(inputs.at(0), inputs.at(1)), evaluate(engine.get(), inputs), 1e-12);
    }
}

}  // namespace
}  // namespace ov
