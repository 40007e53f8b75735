/*
 * Tests the writer that turns engines into FIS text: the system, input, output and rules sections,
 * the numeric codes of terms, hedges and connectors, FIS names for terms, norms and defuzzifiers,
 * how the controller type is chosen, and round trips through the FIS reader. Small builder
 * functions make engines, and two helpers cut single lines or the rule rows out of the written
 * text. reread passes an engine through the writer and then the reader, so tests can check what
 * the format keeps. Tests that need the extra hedge hold a guard object that registers it with the
 * hedge factory only for the guard's scope.
 */
#include "ov/imex/FisExporter.h"

#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/activation/General.h"
#include "ov/activation/Highest.h"
#include "ov/defuzzifier/Bisector.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/LargestOfMaximum.h"
#include "ov/defuzzifier/MeanOfMaximum.h"
#include "ov/defuzzifier/SmallestOfMaximum.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedSum.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/HedgeFactory.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/hedge/Hedge.h"
#include "ov/imex/FisImporter.h"
#include "ov/imex/OvdExporter.h"
#include "ov/norm/s/AlgebraicSum.h"
#include "ov/norm/s/EinsteinSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Activated.h"
#include "ov/term/Bell.h"
#include "ov/term/Binary.h"
#include "ov/term/Concave.h"
#include "ov/term/Constant.h"
#include "ov/term/Cosine.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Gaussian.h"
#include "ov/term/GaussianProduct.h"
#include "ov/term/Linear.h"
#include "ov/term/PiShape.h"
#include "ov/term/Ramp.h"
#include "ov/term/Rectangle.h"
#include "ov/term/SShape.h"
#include "ov/term/Sigmoid.h"
#include "ov/term/SigmoidDifference.h"
#include "ov/term/SigmoidProduct.h"
#include "ov/term/Spike.h"
#include "ov/term/Trapezoid.h"
#include "ov/term/Triangle.h"
#include "ov/term/ZShape.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::expectOvError;

// Inputs a and b (terms low, high), output y (small, big), one block "rules" holding the rules given.
std::unique_ptr<Engine> twoInputs(const std::vector<std::string>& rules) {
    // Input a is written as Input1 and b as Input2, and in each "low" is term 1 and "high" is term
    // 2, so rule rows for this engine are read as codes 1 and 2 per column.
    auto engine = std::make_unique<Engine>("test");
    for (const char* name : {"a", "b"}) {
        auto* input = new InputVariable(name, 0, 1);
        input->addTerm(new Triangle("low", 0, 0.25, 0.5));
        input->addTerm(new Triangle("high", 0.5, 0.75, 1));
        engine->addInputVariable(input);
    }
    auto* output = new OutputVariable("y", 0, 1);
    output->addTerm(new Triangle("small", 0, 0.25, 0.5));
    output->addTerm(new Triangle("big", 0.5, 0.75, 1));
    // Maximum and Centroid give the default "max" and "centroid" lines, and a centroid alone makes
    // the type 'mamdani'.
    output->setAggregation(new Maximum);
    output->setDefuzzifier(new Centroid(100));
    engine->addOutputVariable(output);
    auto* block = new RuleBlock("rules");
    // These norms are the ones the writer falls back to (min, max, min), so a test can null one
    // and see where the replacement comes from.
    block->setConjunction(new Minimum);
    block->setDisjunction(new Maximum);
    block->setImplication(new Minimum);
    block->setActivation(new General);
    // Rules are added as text and only bound to variables and terms by loadRules below.
    for (const std::string& rule : rules) block->addRule(new Rule(rule));
    engine->addRuleBlock(block);
    // A rule that fails to load does not stop the later ones: with "if a is nothing" second, the
    // third rule still loads and is written as a row.
    try {
        block->loadRules(engine.get());
    } catch (const Exception&) {
        // Some tests keep rules that do not load.
    }
    return engine;
}

// The engine of the reader's sample, with its rules.
std::unique_ptr<Engine> heater(const std::vector<std::string>& rules) {
    // The single input has two terms (cold is 1, warm is 2) and the single output one term (high
    // is 1), so every rule row here has one antecedent code and one consequent code.
    auto engine = std::make_unique<Engine>("heater");
    auto* temperature = new InputVariable("temperature", 0, 40);
    temperature->addTerm(new Triangle("cold", 0, 10, 20));
    temperature->addTerm(new Triangle("warm", 15, 25, 40));
    engine->addInputVariable(temperature);
    auto* power = new OutputVariable("power", 0, 100);
    power->addTerm(new Triangle("high", 50, 75, 100));
    power->setAggregation(new Maximum);
    // The default resolution is used because the reader restores that value, so a reread engine
    // compares equal on this field.
    power->setDefuzzifier(new Centroid(IntegralDefuzzifier::defaultResolution()));
    engine->addOutputVariable(power);
    // An empty block name matches what the reader produces, and a single block gets no comment
    // line in the rules section anyway.
    auto* block = new RuleBlock("");
    block->setConjunction(new Minimum);
    block->setDisjunction(new Maximum);
    block->setImplication(new Minimum);
    block->setActivation(new General);
    for (const std::string& rule : rules) block->addRule(new Rule(rule));
    engine->addRuleBlock(block);
    try {
        block->loadRules(engine.get());
    } catch (const Exception&) {
    }
    return engine;
}

// The lines of the rules section after "[Rules]".
std::vector<std::string> ruleLines(const std::string& fis) {
    // The offset 8 skips the 7 characters of "[Rules]" and its line end, so the rest starts at the
    // first row or block comment.
    const std::string rules = fis.substr(fis.find("[Rules]\n") + 8);
    // Each rule row and each "# RuleBlock" comment line becomes one element, in the order written.
    std::vector<std::string> lines = Operation::split(rules, "\n", false);
    lines.pop_back();  // the text ends with a line end
    return lines;
}

std::string lineOf(const std::string& fis, const std::string& key) {
    // Searching for a line end before the key only matches the key at the start of a line, and the
    // +1 steps past that line end; "Name=" finds the system line first because [System] precedes
    // every input and output section.
    const std::size_t start = fis.find("\n" + key) + 1;
    // The result stops before the next line end, e.g. "NumRules=3" for the key "NumRules=".
    return fis.substr(start, fis.find('\n', start) - start);
}

std::unique_ptr<Engine> reread(const Engine* engine) {
    // The reader returns a new engine, owned by the returned pointer; the written text itself is
    // not kept.
    return std::unique_ptr<Engine>(FisImporter().fromString(FisExporter().toString(engine)));
}

TEST(FisExporterTest, AnEmptyEngineHasTheDefaultMethodsAndNoRules) {
    // An engine with no variables, blocks or outputs gets the fallback methods, an empty
    // DefuzzMethod, Type 'unknown' and an empty Name.
    const Engine engine;
    EXPECT_EQ(
        "#Code automatically generated with ovinta 6.0.\n"
        "\n"
        "[System]\n"
        "Name=''\n"
        "Type='unknown'\n"
        "Version=6.0\n"
        "NumInputs=0\n"
        "NumOutputs=0\n"
        "NumRules=0\n"
        "AndMethod='min'\n"
        "OrMethod='max'\n"
        "ImpMethod='min'\n"
        "AggMethod='max'\n"
        "DefuzzMethod=''\n"
        "\n"
        "[Rules]\n",
        FisExporter().toString(&engine));
}

TEST(FisExporterTest, WritesTheWholeEngineSectionBySection) {
    // The second rule's antecedent code is -2.200: warm is term 2, "very" adds .2 and "not" makes
    // the code negative; its weight 0.5 is written in parentheses.
    std::unique_ptr<Engine> engine = heater(
        {"if temperature is cold then power is high", "if temperature is not very warm then power is high with 0.5"});
    const std::string system =
        "#Code automatically generated with ovinta 6.0.\n"
        "\n"
        "[System]\n"
        "Name='heater'\n"
        "Type='mamdani'\n"
        "Version=6.0\n"
        "NumInputs=1\n"
        "NumOutputs=1\n"
        "NumRules=2\n"
        "AndMethod='min'\n"
        "OrMethod='max'\n"
        "ImpMethod='min'\n"
        "AggMethod='max'\n"
        "DefuzzMethod='centroid'\n";
    const std::string inputs =
        "[Input1]\n"
        "Name='temperature'\n"
        "Range=[0.000 40.000]\n"
        "NumMFs=2\n"
        "MF1='cold':'trimf',[0.000 10.000 20.000]\n"
        "MF2='warm':'trimf',[15.000 25.000 40.000]\n"
        "\n";
    const std::string outputs =
        "[Output1]\n"
        "Name='power'\n"
        "Range=[0.000 100.000]\n"
        "NumMFs=1\n"
        "MF1='high':'trimf',[50.000 75.000 100.000]\n"
        "\n";
    const std::string rules =
        "[Rules]\n"
        "1.000 , 1.000 (1.000) : 1\n"
        "-2.200 , 1.000 (0.500) : 1\n";
    const FisExporter exporter;
    // Each section can be written alone; the input and output sections each end with a blank line,
    // while the system section does not.
    EXPECT_EQ(system, exporter.exportSystem(engine.get()));
    EXPECT_EQ(inputs, exporter.exportInputs(engine.get()));
    EXPECT_EQ(outputs, exporter.exportOutputs(engine.get()));
    EXPECT_EQ(rules, exporter.exportRules(engine.get()));
    // The whole text joins the system section, one blank line, then the input, output and rules
    // sections in that order.
    EXPECT_EQ(system + "\n" + inputs + outputs + rules, exporter.toString(engine.get()));
}

TEST(FisExporterTest, MethodsComeFromTheFirstBlockAndOutputThatHaveThem) {
    std::unique_ptr<Engine> engine = twoInputs({"if a is low then y is small"});
    // The first block keeps only its disjunction, so AND and implication methods must come from
    // the second block, while OR comes from the first.
    RuleBlock* first = engine->getRuleBlock(0);
    first->setName("first block");
    first->setConjunction(nullptr);
    first->setImplication(nullptr);
    first->setDisjunction(new AlgebraicSum);
    auto* second = new RuleBlock("");
    second->setConjunction(new AlgebraicProduct);
    second->setDisjunction(new Maximum);
    second->setImplication(new AlgebraicProduct);
    second->addRule(new Rule("if b is high then y is big"));
    second->addRule(new Rule("if b is low then y is big"));
    engine->addRuleBlock(second);
    second->loadRules(engine.get());

    OutputVariable* y = engine->getOutputVariable(0);
    // With y's aggregation and defuzzifier nulled, the system lines take them from z, the next
    // output that has them.
    y->setAggregation(nullptr);
    y->setDefuzzifier(nullptr);
    auto* z = new OutputVariable("z", 0, 1);
    z->setAggregation(new EinsteinSum);
    z->setDefuzzifier(new Bisector);
    engine->addOutputVariable(z);

    // NumRules counts the rules of all blocks, here 1 in the first block and 2 in the second.
    const std::string fis = FisExporter().toString(engine.get());
    EXPECT_EQ("NumRules=3", lineOf(fis, "NumRules="));
    EXPECT_EQ("AndMethod='prod'", lineOf(fis, "AndMethod="));
    EXPECT_EQ("OrMethod='probor'", lineOf(fis, "OrMethod="));
    EXPECT_EQ("ImpMethod='prod'", lineOf(fis, "ImpMethod="));
    EXPECT_EQ("AggMethod='einstein_sum'", lineOf(fis, "AggMethod="));
    EXPECT_EQ("DefuzzMethod='bisector'", lineOf(fis, "DefuzzMethod="));
    // One rules section for every block; the block names, unchanged, only in comments.
    const std::vector<std::string> expected = {
        "# RuleBlock first block",
        "1.000 0.000 , 1.000 0.000 (1.000) : 1",
        "# RuleBlock ",
        "0.000 2.000 , 2.000 0.000 (1.000) : 1",
        "0.000 1.000 , 2.000 0.000 (1.000) : 1",
    };
    // With two outputs every row has two consequent codes, 0 for an output the rule does not name;
    // the empty name of the second block still leaves the space after "RuleBlock".
    EXPECT_EQ(expected, ruleLines(fis));

    // A single block gets no comment line.
    std::unique_ptr<Engine> single = twoInputs({"if a is low then y is small"});
    // With one block and one output the row has a single consequent code.
    EXPECT_EQ(std::vector<std::string>{"1.000 0.000 , 1.000 (1.000) : 1"},
              ruleLines(FisExporter().toString(single.get())));
}

TEST(FisExporterTest, UnloadedRulesAreCountedButNotWritten) {
    std::unique_ptr<Engine> engine =
        twoInputs({"if a is low then y is small", "if a is nothing then y is big", "if b is high then y is big"});
    // Rule 1 names the term "nothing", which a has not, so it stays unloaded.
    ASSERT_FALSE(engine->getRuleBlock(0)->getRule(1)->isLoaded());
    // Disabled parts are written like enabled ones.
    engine->getRuleBlock(0)->setEnabled(false);
    engine->getRuleBlock(0)->getRule(2)->setEnabled(false);
    engine->getInputVariable(1)->setEnabled(false);

    const std::string fis = FisExporter().toString(engine.get());
    // The count still includes the unloaded rule, while the rows below hold only the two loaded
    // ones.
    EXPECT_EQ("NumRules=3", lineOf(fis, "NumRules="));
    const std::vector<std::string> expected = {"1.000 0.000 , 1.000 (1.000) : 1", "0.000 2.000 , 2.000 (1.000) : 1"};
    EXPECT_EQ(expected, ruleLines(fis));
    // A null rule gives an empty row rather than an exception.
    EXPECT_EQ("", FisExporter().exportRule(nullptr, engine.get()));
}

// A hedge that FIS has no code for.
class Sharply final : public Hedge {
public:
    std::string name() const override { return "sharply"; }
    Complexity complexity() const override { return Complexity(); }
    // The hedge cubes a membership degree, e.g. 0.5 becomes 0.125; FIS has no code for it, which
    // is what the tests need.
    scalar hedge(scalar x) const override { return x * x * x; }
    Sharply* clone() const override { return new Sharply(*this); }
    // The factory is given the address of this function to build the hedge by name.
    static Hedge* constructor() { return new Sharply; }
};

// Registering the hedge lets rule text using "sharply" load; copying is deleted so the
// deregistration runs once per registration.
class SharplyRegistered {
public:
    SharplyRegistered() { FactoryManager::instance()->hedge()->registerConstructor("sharply", &Sharply::constructor); }
    SharplyRegistered(const SharplyRegistered&) = delete;
    SharplyRegistered& operator=(const SharplyRegistered&) = delete;
    // Deregistering on scope exit keeps the factory without "sharply" for later tests.
    ~SharplyRegistered() { FactoryManager::instance()->hedge()->deregisterConstructor("sharply"); }
};

TEST(FisExporterTest, HedgesBecomeFractionsOfTheCodes) {
    const SharplyRegistered sharply;
    struct Case {
        std::string rule;
        std::string row;
    };
    // Codes are the term's position plus a fraction per hedge, negated by "not": very .2,
    // extremely .3, somewhat .05, seldom .01, and "any" writes 0.99 with no position; two "very"
    // give 2 + .2 + .2 = 2.400 and "not not" cancels to 1.000. Consequents use the same codes, and
    // a weight of 0.25 is written as (0.250). Connector 2 marks "or".
    const std::vector<Case> cases = {
        {"if a is not high then y is big", "-2.000 0.000 , 2.000 (1.000) : 1"},
        {"if a is not very high then y is big", "-2.200 0.000 , 2.000 (1.000) : 1"},
        {"if a is very very high then y is big", "2.400 0.000 , 2.000 (1.000) : 1"},
        {"if a is any then y is big", "0.990 0.000 , 2.000 (1.000) : 1"},
        {"if a is not any then y is big", "-0.990 0.000 , 2.000 (1.000) : 1"},
        {"if a is extremely low then y is big", "1.300 0.000 , 2.000 (1.000) : 1"},
        {"if a is somewhat low then y is big", "1.050 0.000 , 2.000 (1.000) : 1"},
        {"if a is seldom low then y is big", "1.010 0.000 , 2.000 (1.000) : 1"},
        {"if a is not not low then y is big", "1.000 0.000 , 2.000 (1.000) : 1"},
        // Combinations FIS has no code for are written as the sum of their fractions.
        {"if a is seldom somewhat low then y is big", "1.060 0.000 , 2.000 (1.000) : 1"},
        {"if a is extremely very low then y is big", "1.500 0.000 , 2.000 (1.000) : 1"},
        // A hedge without a fraction writes the term's position and ".?".
        {"if a is sharply high then y is big", "2.? 0.000 , 2.000 (1.000) : 1"},
        {"if a is not very sharply high then y is big", "-2.? 0.000 , 2.000 (1.000) : 1"},
        {"if a is low then y is very big and y is not small", "1.000 0.000 , 2.200 (1.000) : 1"},
        {"if b is low then y is not small with 0.25", "0.000 1.000 , -1.000 (0.250) : 1"},
        // Only inputs have codes on the left side, and only the first proposition on each, the tree
        // read breadth first: "a is high" stands nearer the root than "a is low".
        {"if y is big then y is small", "0.000 0.000 , 1.000 (1.000) : 1"},
        {"if a is low or b is high or a is high then y is big", "2.000 2.000 , 2.000 (1.000) : 2"},
        {"if a is low or (b is high or a is high) then y is big", "1.000 2.000 , 2.000 (1.000) : 2"},
    };
    for (const Case& c : cases) {
        // Each case is labelled with its rule text so a failing row shows which rule it came from.
        SCOPED_TRACE(c.rule);
        std::unique_ptr<Engine> engine = twoInputs({c.rule});
        const Rule* rule = engine->getRuleBlock(0)->getRule(0);
        // An unloaded rule would write no row, so each rule must load before its row is compared.
        ASSERT_TRUE(rule->isLoaded());
        EXPECT_EQ(c.row, FisExporter().exportRule(rule, engine.get()));
    }
}

TEST(FisExporterTest, WarnsWhileDebuggingAboutSeveralHedges) {
    // The guard keeps the debugging setting from leaking past this test.
    const test::SettingsGuard guard;
    std::unique_ptr<Engine> engine =
        twoInputs({"if a is not very low then y is big", "if a is very low then y is big"});
    setDebugging(true);
    const FisExporter exporter;
    {
        const test::CoutCapture capture;
        exporter.exportRule(engine->getRuleBlock(0)->getRule(1), engine.get());
        // A single hedge writes nothing to standard output, even while debugging.
        EXPECT_EQ("", capture.text());
    }
    const test::CoutCapture capture;
    // The two hedges of rule 0 print the warning, though "not very" has a code of its own, so the
    // warning follows the number of hedges rather than whether a code exists.
    exporter.exportRule(engine->getRuleBlock(0)->getRule(0), engine.get());
    EXPECT_NE(std::string::npos, capture.text().find("src/imex/FisExporter::ov::FisExporter::translate["))
        << capture.text();
    EXPECT_NE(std::string::npos,
              capture.text().find("]:[exporter warning] only a few combinations of multiple hedges are "
                                  "supported in fis files\n"))
        << capture.text();
}

TEST(FisExporterTest, ConnectorsOfARuleMustAgree) {
    struct Case {
        std::string rule;
        std::string connector;
    };
    // The connector is the last character of the row: 1 for "and" or a lone proposition, 2 for
    // "or"; grouping does not matter as long as every connector is the same.
    const std::vector<Case> cases = {
        {"if a is low then y is big", "1"},
        {"if a is low and b is low and a is high then y is big", "1"},
        {"if a is low or b is low or a is high then y is big", "2"},
        {"if (a is low or b is low) or a is high then y is big", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::unique_ptr<Engine> engine = twoInputs({c.rule});
        const std::string row = FisExporter().exportRule(engine->getRuleBlock(0)->getRule(0), engine.get());
        EXPECT_EQ(c.connector, row.substr(row.size() - 1));
    }
    // Mixing "and" and "or" in one rule throws, at any depth of parentheses, as the three rules
    // below show.
    const std::string mixed =
        "[exporter error] fis files do not support rules with different connectors "
        "(i.e. ['and', 'or']). All connectors within a rule must be the same";
    for (const char* rule : {"if a is low and b is low or a is high then y is big",
                             "if (a is low or b is low) and a is high then y is big",
                             "if a is low and (b is low or b is high) then y is big"}) {
        SCOPED_TRACE(rule);
        std::unique_ptr<Engine> engine = twoInputs({rule});
        // The error comes from toString, so no text is produced for the engine at all.
        expectOvError([&] { FisExporter().toString(engine.get()); }, mixed);
    }
}

TEST(FisExporterTest, AFailedExportLeavesAnExistingFileUntouched) {
    // The rule mixes "and" and "or", so writing this engine fails.
    std::unique_ptr<Engine> engine = twoInputs({"if a is low and b is low or a is high then y is big"});
    const std::string path = ::testing::TempDir() + "fis_exporter_mixed.fis";
    {
        std::ofstream file(path);
        file << "before\n";
    }
    expectOvError([&] { FisExporter().toFile(path, engine.get()); },
                  "[exporter error] fis files do not support rules with different connectors "
                  "(i.e. ['and', 'or']). All connectors within a rule must be the same");
    std::ifstream file(path);
    // The file written earlier keeps its old contents after the failed export.
    EXPECT_EQ("before\n", std::string(std::istreambuf_iterator<char>(file), {}));

    std::unique_ptr<Engine> fine = heater({"if temperature is cold then power is high"});
    // The same path is then written by an export that succeeds.
    FisExporter().toFile(path, fine.get());
    std::ifstream written(path);
    // The file holds the text of toString followed by one line end.
    EXPECT_EQ(FisExporter().toString(fine.get()) + "\n", std::string(std::istreambuf_iterator<char>(written), {}));
    std::remove(path.c_str());
}

TEST(FisExporterTest, WritesEveryKindOfTermWithItsFisNameAndOrder) {
    Engine engine;
    struct Case {
        std::shared_ptr<Term> term;
        std::string fis;
    };
    // Each value is written with three decimals, and some kinds change the order of their values:
    // Bell's three are rotated, and the pairs of Gaussian, GaussianProduct, Sigmoid,
    // SigmoidDifference and SigmoidProduct have their first two values swapped. Discrete writes
    // its points flattened as x y x y, a Function its formula as is, and inf and nan as those
    // words.
    const std::vector<Case> cases = {
        {std::make_shared<Bell>("", 6, 2, 4), "'gbellmf',[2.000 4.000 6.000]"},
        {std::make_shared<Binary>("", 1, inf), "'binarymf',[1.000 inf]"},
        {std::make_shared<Concave>("", 1, 2), "'concavemf',[1.000 2.000]"},
        {std::make_shared<Constant>("", 3), "'constant',[3.000]"},
        {std::make_shared<Cosine>("", 1, 2), "'cosinemf',[1.000 2.000]"},
        {std::make_shared<Discrete>("", std::vector<Discrete::Pair>{{0, 0}, {1, 1}}),
         "'discretemf',[0.000 0.000 1.000 1.000]"},
        {std::make_shared<Function>("", "x + 1", nullptr), "'function',[x + 1]"},
        {std::make_shared<Gaussian>("", 5, 2), "'gaussmf',[2.000 5.000]"},
        {std::make_shared<GaussianProduct>("", 1, 2, 3, 4), "'gauss2mf',[2.000 1.000 4.000 3.000]"},
        {std::make_shared<Linear>("", std::vector<scalar>{1, 2, 3}, &engine), "'linear',[1.000 2.000 3.000]"},
        {std::make_shared<PiShape>("", 1, 2, 3, 4), "'pimf',[1.000 2.000 3.000 4.000]"},
        {std::make_shared<Ramp>("", 1, 2), "'rampmf',[1.000 2.000]"},
        {std::make_shared<Rectangle>("", 1, 2), "'rectmf',[1.000 2.000]"},
        {std::make_shared<SigmoidDifference>("", 1, 2, 3, 4), "'dsigmf',[2.000 1.000 3.000 4.000]"},
        {std::make_shared<Sigmoid>("", 1, 2), "'sigmf',[2.000 1.000]"},
        {std::make_shared<SigmoidProduct>("", 1, 2, 3, 4), "'psigmf',[2.000 1.000 3.000 4.000]"},
        {std::make_shared<SShape>("", 1, 2), "'smf',[1.000 2.000]"},
        {std::make_shared<Spike>("", 1, 2), "'spikemf',[1.000 2.000]"},
        {std::make_shared<Trapezoid>("", 1, 2, 3, 4), "'trapmf',[1.000 2.000 3.000 4.000]"},
        {std::make_shared<Triangle>("", 1, 2, 3), "'trimf',[1.000 2.000 3.000]"},
        {std::make_shared<ZShape>("", 1, 2), "'zmf',[1.000 2.000]"},
        // The height is never written; missing values are written as such.
        {std::make_shared<Triangle>("", 1, 2, 3, 0.5), "'trimf',[1.000 2.000 3.000]"},
        {std::make_shared<Triangle>("", nan, 2, 3), "'trimf',[nan 2.000 3.000]"},
        {std::make_shared<Linear>("", std::vector<scalar>{}, nullptr), "'linear',[]"},
    };
    // The term texts have no name part; the name is added only when a term is written inside a
    // variable section.
    const FisExporter exporter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fis);
        EXPECT_EQ(c.fis, exporter.toString(c.term.get()));
    }

    // An Activated term has no FIS form, and the error names its class.
    const Activated activated(nullptr, 0.5, nullptr);
    expectOvError([&] { exporter.toString(static_cast<const Term*>(&activated)); },
                  "[exporter error] term of class <Activated> not supported");
    // A null term throws as well, with <null> as the class.
    expectOvError([&] { exporter.toString(static_cast<const Term*>(nullptr)); },
                  "[exporter error] term of class <null> not supported");
}

// A T-norm that FIS has no name for.
class Lukasiewicz final : public TNorm {
public:
    std::string className() const override { return "Lukasiewicz"; }
    Complexity complexity() const override { return Complexity(); }
    scalar compute(scalar a, scalar b) const override { return std::fmax(0.0, a + b - 1.0); }
    Lukasiewicz* clone() const override { return new Lukasiewicz(*this); }
};

TEST(FisExporterTest, NamesNormsAndDefuzzifiersAsFisDoes) {
    struct Case {
        std::string className;
        std::string fis;
    };
    // Each norm is built by class name through the factory, and the reader must map its FIS name
    // back to the same class name.
    const std::vector<Case> tnorms = {
        {"Minimum", "min"},
        {"AlgebraicProduct", "prod"},
        {"BoundedDifference", "bounded_difference"},
        {"DrasticProduct", "drastic_product"},
        {"EinsteinProduct", "einstein_product"},
        {"HamacherProduct", "hamacher_product"},
        {"NilpotentMinimum", "nilpotent_minimum"},
    };
    const std::vector<Case> snorms = {
        {"Maximum", "max"},
        {"AlgebraicSum", "probor"},
        {"BoundedSum", "bounded_sum"},
        {"NormalizedSum", "normalized_sum"},
        {"DrasticSum", "drastic_sum"},
        {"EinsteinSum", "einstein_sum"},
        {"HamacherSum", "hamacher_sum"},
        {"NilpotentMaximum", "nilpotent_maximum"},
        {"UnboundedSum", "sum"},
    };
    const FisExporter exporter;
    const FisImporter importer;
    FactoryManager* factories = FactoryManager::instance();
    for (const Case& c : tnorms) {
        std::unique_ptr<TNorm> norm(factories->tnorm()->constructObject(c.className));
        EXPECT_EQ(c.fis, exporter.toString(norm.get()));
        EXPECT_EQ(c.className, importer.translateTNorm(c.fis));
    }
    for (const Case& c : snorms) {
        std::unique_ptr<SNorm> norm(factories->snorm()->constructObject(c.className));
        EXPECT_EQ(c.fis, exporter.toString(norm.get()));
        EXPECT_EQ(c.className, importer.translateSNorm(c.fis));
    }
    // Defuzzifiers map both ways the same way, by class name, through the reader.
    const std::vector<std::pair<std::shared_ptr<Defuzzifier>, std::string>> defuzzifiers = {
        {std::make_shared<Centroid>(), "centroid"},     {std::make_shared<Bisector>(), "bisector"},
        {std::make_shared<LargestOfMaximum>(), "lom"},  {std::make_shared<MeanOfMaximum>(), "mom"},
        {std::make_shared<SmallestOfMaximum>(), "som"}, {std::make_shared<WeightedAverage>(), "wtaver"},
        {std::make_shared<WeightedSum>(), "wtsum"},
    };
    for (const auto& d : defuzzifiers) {
        EXPECT_EQ(d.second, exporter.toString(d.first.get()));
        EXPECT_EQ(d.first->className(), importer.translateDefuzzifier(d.second));
    }
    const Lukasiewicz lukasiewicz;
    // A norm with no FIS name is written under its class name.
    EXPECT_EQ("Lukasiewicz", exporter.toString(&lukasiewicz));
    // A null norm or defuzzifier is written as an empty name, which is what the empty engine's
    // DefuzzMethod line shows.
    EXPECT_EQ("", exporter.toString(static_cast<const TNorm*>(nullptr)));
    EXPECT_EQ("", exporter.toString(static_cast<const SNorm*>(nullptr)));
    EXPECT_EQ("", exporter.toString(static_cast<const Defuzzifier*>(nullptr)));
}

TEST(FisExporterTest, WritesNamesAsIdentifiersAndTheEngineNameUnchanged) {
    std::unique_ptr<Engine> engine = twoInputs({});
    // The engine name is written between quotes unchanged, inner quotes, blanks and dashes
    // included.
    engine->setName("my engine-1 'x'");
    // Variable and term names lose every character that cannot be in an identifier: "in put-1"
    // becomes "input1" and "very-low" becomes "verylow".
    engine->getInputVariable(0)->setName("in put-1");
    // A name with no identifier characters at all, like this one, is written as 'unnamed'.
    engine->getInputVariable(1)->setName("#%");
    engine->getInputVariable(0)->getTerm(0)->setName("very-low");
    engine->getInputVariable(0)->getTerm(1)->setName("");
    // Infinite range limits are written as "-inf" and "inf".
    engine->getInputVariable(1)->setRange(-inf, inf);
    const std::string fis = FisExporter().toString(engine.get());
    EXPECT_EQ("Name='my engine-1 'x''", lineOf(fis, "Name="));
    const std::string inputs = FisExporter().exportInputs(engine.get());
    EXPECT_NE(std::string::npos, inputs.find("[Input1]\nName='input1'\n")) << inputs;
    EXPECT_NE(std::string::npos, inputs.find("MF1='verylow':'trimf'")) << inputs;
    // A name that filters away completely is written as the name a reader gives to unnamed parts.
    EXPECT_NE(std::string::npos, inputs.find("MF2='unnamed':'trimf'")) << inputs;
    EXPECT_NE(std::string::npos, inputs.find("[Input2]\nName='unnamed'\nRange=[-inf inf]\nNumMFs=2\n")) << inputs;

    // An output with no terms is still written, with NumMFs=0 and its closing blank line.
    auto* none = new OutputVariable("none", 0, 1);
    engine->addOutputVariable(none);
    EXPECT_NE(
        std::string::npos,
        FisExporter().exportOutputs(engine.get()).find("[Output2]\nName='none'\nRange=[0.000 1.000]\nNumMFs=0\n\n"));
}

TEST(FisExporterTest, TypeFollowsTheKindOfController) {
    struct Case {
        std::string type;
        std::function<void(Engine*)> change;
    };
    // Only the defuzzifiers and output terms decide the type here: changing the implication leaves
    // 'mamdani', while the cases below give sugeno, tsukamoto, inverse tsukamoto, hybrid and
    // unknown.
    const std::vector<Case> cases = {
        {"mamdani", [](Engine*) {}},
        {"mamdani", [](Engine* e) { e->getRuleBlock(0)->setImplication(new AlgebraicProduct); }},
        {"sugeno",
         [](Engine* e) {
             OutputVariable* y = e->getOutputVariable(0);
             y->setDefuzzifier(new WeightedAverage);
             // The old terms are deleted and replaced, so the rules are reloaded next to bind them
             // to the new terms of the same names rather than the deleted ones.
             for (Term* term : y->terms()) delete term;
             y->setTerms({new Constant("small", 0.25), new Constant("big", 0.75)});
             e->getRuleBlock(0)->reloadRules(e);
         }},
        {"tsukamoto",
         [](Engine* e) {
             OutputVariable* y = e->getOutputVariable(0);
             y->setDefuzzifier(new WeightedAverage);
             for (Term* term : y->terms()) delete term;
             // Ramps replace the triangles, so with a weighted average the type becomes
             // 'tsukamoto' instead of 'sugeno'.
             y->setTerms({new Ramp("small", 1, 0), new Ramp("big", 0, 1)});
             e->getRuleBlock(0)->reloadRules(e);
         }},
        {"inverse tsukamoto", [](Engine* e) { e->getOutputVariable(0)->setDefuzzifier(new WeightedSum); }},
        {"hybrid",
         [](Engine* e) {
             // z has a weighted defuzzifier while y keeps its centroid, and that mix of outputs is
             // written as 'hybrid'.
             auto* z = new OutputVariable("z", 0, 1);
             z->setDefuzzifier(new WeightedSum);
             e->addOutputVariable(z);
         }},
        {"unknown", [](Engine* e) { e->getOutputVariable(0)->setDefuzzifier(nullptr); }},
    };
    // Each case starts from a fresh engine, so changes never carry over between cases.
    for (const Case& c : cases) {
        std::unique_ptr<Engine> engine = twoInputs({"if a is low then y is big"});
        c.change(engine.get());
        EXPECT_EQ("Type='" + c.type + "'", lineOf(FisExporter().toString(engine.get()), "Type="));
    }
}

TEST(FisExporterTest, NameAndCloneAreThoseOfTheWriter) {
    const FisExporter exporter;
    EXPECT_EQ("FisExporter", exporter.name());
    // The copy must be of the same class, and must write the same text as the exporter it came
    // from.
    std::unique_ptr<Exporter> copy(exporter.clone());
    ASSERT_NE(nullptr, dynamic_cast<FisExporter*>(copy.get()));
    std::unique_ptr<Engine> engine = heater({"if temperature is cold then power is high"});
    EXPECT_EQ(exporter.toString(engine.get()), copy->toString(engine.get()));
}

// Engines that FIS can express: every kind of term, every hedge code, both connectors and weights.
std::unique_ptr<Engine> mamdaniOfEveryShape() {
    // The inputs cover every input term kind the format can hold, and the rules cover each hedge
    // code, both connectors, consequent hedges and weights.
    auto engine = std::make_unique<Engine>("shapes and codes");
    auto* a = new InputVariable("a", 0, 1);
    a->addTerm(new Bell("bell", 0.25, 0.125, 2));
    a->addTerm(new Binary("binary", 0.75, inf));
    a->addTerm(new Concave("concave", 0.5, 0.75));
    a->addTerm(new Cosine("cosine", 0.5, 0.5));
    a->addTerm(new Discrete("discrete", {{0, 0}, {0.5, 1}, {1, 0.25}}));
    a->addTerm(new Gaussian("gaussian", 0.5, 0.125));
    a->addTerm(new GaussianProduct("gaussianProduct", 0.25, 0.125, 0.75, 0.25));
    a->addTerm(new Function("function", "x*x", nullptr));
    engine->addInputVariable(a);
    auto* b = new InputVariable("b", -1, 1);
    b->addTerm(new PiShape("pi", -1, -0.5, 0, 0.5));
    b->addTerm(new Ramp("ramp", 0, 1));
    b->addTerm(new Rectangle("rectangle", -0.25, 0.25));
    b->addTerm(new SShape("sShape", -0.5, 0.5));
    // Term values are picked so the sampled outputs are not all equal, which the evaluation test
    // needs to mean anything.
    b->addTerm(new Sigmoid("sigmoid", 0, 8));
    b->addTerm(new SigmoidDifference("sigmoidDifference", -0.5, 16, 16, 0.5));
    b->addTerm(new SigmoidProduct("sigmoidProduct", -0.5, 16, -16, 0.5));
    b->addTerm(new Spike("spike", 0, 0.5));
    b->addTerm(new Trapezoid("trapezoid", -1, -0.75, -0.25, 0));
    b->addTerm(new Triangle("triangle", -0.5, 0, 0.5));
    b->addTerm(new ZShape("zShape", -0.5, 0.5));
    engine->addInputVariable(b);
    auto* y = new OutputVariable("y", 0, 10);
    y->addTerm(new Triangle("low", 0, 2.5, 5));
    y->addTerm(new Trapezoid("middle", 2.5, 4, 6, 7.5));
    y->addTerm(new Triangle("high", 5, 7.5, 10));
    y->setAggregation(new Maximum);
    y->setDefuzzifier(new Centroid(IntegralDefuzzifier::defaultResolution()));
    engine->addOutputVariable(y);
    auto* block = new RuleBlock("");
    block->setConjunction(new AlgebraicProduct);
    block->setDisjunction(new AlgebraicSum);
    block->setImplication(new Minimum);
    block->setActivation(new General);
    // Written as the reader writes them back: inputs in order, each at most once, weights with the decimals.
    for (const char* rule : {
             "if a is bell and b is pi then y is low",
             "if a is very binary or b is not ramp then y is high",
             "if a is somewhat concave and b is extremely rectangle then y is middle with 0.750",
             "if a is not seldom cosine then y is very very low",
             "if a is discrete or b is sShape then y is somewhat middle",
             "if a is gaussian and b is sigmoid then y is high with 0.500",
             "if a is gaussianProduct or b is sigmoidDifference then y is low",
             "if a is function and b is sigmoidProduct then y is not high",
             "if b is spike then y is middle",
             "if a is very gaussian and b is any  then y is low with 0.250",
             "if b is trapezoid then y is high",
             "if b is triangle then y is extremely low",
             "if b is zShape then y is seldom high",
         }) {
        block->addRule(new Rule(rule));
    }
    engine->addRuleBlock(block);
    // References are updated before the rules load, as in the Sugeno builder.
    engine->updateReferences();
    block->loadRules(engine.get());
    return engine;
}

std::unique_ptr<Engine> sugenoOfEveryOutputKind() {
    // The output uses constant, linear and formula terms with a weighted average, which makes the
    // type 'sugeno'.
    auto engine = std::make_unique<Engine>("sugeno");
    for (const char* name : {"a", "b"}) {
        auto* input = new InputVariable(name, 0, 1);
        input->addTerm(new Ramp("low", 1, 0));
        input->addTerm(new Ramp("high", 0, 1));
        engine->addInputVariable(input);
    }
    auto* y = new OutputVariable("y", 0, 4);
    y->addTerm(new Constant("constant", 0.25));
    y->addTerm(new Linear("linear", {1, 2, 0.5}, nullptr));
    // The formula reads both inputs by name.
    y->addTerm(new Function("function", "a*b+1", nullptr));
    y->setAggregation(new Maximum);
    y->setDefuzzifier(new WeightedAverage);
    engine->addOutputVariable(y);
    auto* block = new RuleBlock("");
    block->setConjunction(new AlgebraicProduct);
    block->setDisjunction(new AlgebraicSum);
    block->setImplication(new Minimum);
    block->setActivation(new General);
    for (const char* rule :
         {"if a is low and b is low then y is constant", "if a is high or b is high then y is linear with 0.500",
          "if a is very high and b is not low then y is function"}) {
        block->addRule(new Rule(rule));
    }
    engine->addRuleBlock(block);
    engine->updateReferences();
    block->loadRules(engine.get());
    return engine;
}

TEST(FisRoundTripTest, WrittenEnginesReadBackAndWriteTheSameText) {
    for (const auto& make : {&mamdaniOfEveryShape, &sugenoOfEveryOutputKind}) {
        std::unique_ptr<Engine> original = make();
        // The text written from the built engine is read back and must write the very same text
        // again.
        const std::string fis = FisExporter().toString(original.get());
        std::unique_ptr<Engine> reimported(FisImporter().fromString(fis));
        EXPECT_EQ(fis, FisExporter().toString(reimported.get()));
        for (const RuleBlock* block : reimported->ruleBlocks()) {
            // Every rule of the reread engine must load, or it would be dropped silently on the
            // next write.
            for (const Rule* rule : block->rules()) EXPECT_TRUE(rule->isLoaded()) << rule->getText();
        }
        // What FIS holds of these engines is all that they have.
        EXPECT_EQ(original->toString(), reimported->toString());
    }
}

// Both engines are sampled over their inputs into tables, and the tables must match, so the reread
// terms, norms and defuzzifiers compute the same outputs.
TEST(FisRoundTripTest, ReadEnginesEvaluateAsTheOriginals) {
    for (const auto& make : {&mamdaniOfEveryShape, &sugenoOfEveryOutputKind}) {
        std::unique_ptr<Engine> original = make();
        std::unique_ptr<Engine> reimported = reread(original.get());
        const OvdExporter dataset(" ");
        const std::string expected = dataset.toString(original.get(), 441, OvdExporter::AllVariables);
        // The expected table must hold 442 lines, so the comparison below is made on real data
        // rows rather than two empty texts.
        EXPECT_EQ(442u, Operation::split(expected, "\n", true).size());
        EXPECT_EQ(expected, dataset.toString(reimported.get(), 441, OvdExporter::AllVariables));
    }
}

TEST(FisRoundTripTest, FisTextInTheWritersFormReadsAndWritesBackUnchanged) {
    // The rows use codes the reader understands, e.g. -2.300 is "not extremely" on term 2 and
    // -1.010 is "not seldom" on term 1, and non-default norms and defuzzifier must survive both
    // ways.
    const std::string fis =
        "#Code automatically generated with ovinta 6.0.\n"
        "\n"
        "[System]\n"
        "Name='round trip'\n"
        "Type='mamdani'\n"
        "Version=6.0\n"
        "NumInputs=2\n"
        "NumOutputs=1\n"
        "NumRules=3\n"
        "AndMethod='einstein_product'\n"
        "OrMethod='hamacher_sum'\n"
        "ImpMethod='prod'\n"
        "AggMethod='bounded_sum'\n"
        "DefuzzMethod='mom'\n"
        "\n"
        "[Input1]\n"
        "Name='a'\n"
        "Range=[-1.000 1.000]\n"
        "NumMFs=2\n"
        "MF1='low':'gbellmf',[0.500 2.000 -1.000]\n"
        "MF2='high':'gauss2mf',[0.250 0.500 0.125 0.750]\n"
        "\n"
        "[Input2]\n"
        "Name='b'\n"
        "Range=[-inf inf]\n"
        "NumMFs=1\n"
        "MF1='bump':'dsigmf',[10.000 -0.500 10.000 0.500]\n"
        "\n"
        "[Output1]\n"
        "Name='y'\n"
        "Range=[0.000 1.000]\n"
        "NumMFs=2\n"
        "MF1='small':'psigmf',[-10.000 0.250 10.000 0.750]\n"
        "MF2='big':'sigmf',[10.000 0.500]\n"
        "\n"
        "[Rules]\n"
        "1.000 0.000 , 1.000 (1.000) : 1\n"
        "-2.300 1.050 , 2.400 (0.125) : 2\n"
        "0.990 -1.010 , -1.200 (1.000) : 1\n";
    std::unique_ptr<Engine> engine(FisImporter().fromString(fis));
    // Reading and writing back must give exactly the same text, decimals and blank lines included.
    EXPECT_EQ(fis, FisExporter().toString(engine.get()));
}

// What FIS cannot hold is dropped on the way out; each loss is one case.
TEST(FisRoundTripTest, NamesEveryLossOfTheFormat) {
    struct Loss {
        std::string what;
        std::vector<std::string> rules;
        std::function<void(Engine*)> change;
        std::function<void(const Engine*)> check;
    };
    const std::string rule = "if temperature is cold then power is high";
    // Each case builds a heater engine from its rules, changes it, rereads it and checks that the
    // changed value came back as the reader's default.
    const std::vector<Loss> losses = {
        {"term heights",
         {rule},
         [](Engine* e) { e->getInputVariable(0)->getTerm(0)->setHeight(0.5); },
         [](const Engine* e) { EXPECT_EQ(1.0, e->getInputVariable(0)->getTerm(0)->getHeight()); }},
        {"defuzzifier resolutions",
         {rule},
         [](Engine* e) { e->getOutputVariable(0)->setDefuzzifier(new Centroid(20)); },
         [](const Engine* e) {
             // A Centroid resolution of 20 comes back as the default, since FIS writes only the
             // method name.
             const auto* centroid = dynamic_cast<const Centroid*>(e->getOutputVariable(0)->getDefuzzifier());
             ASSERT_NE(nullptr, centroid);
             EXPECT_EQ(IntegralDefuzzifier::defaultResolution(), centroid->getResolution());
         }},
        {"weighted types",
         {rule},
         [](Engine* e) {
             // The weighted type comes back as Automatic, since only "wtaver" is written.
             e->getOutputVariable(0)->setDefuzzifier(new WeightedAverage(WeightedDefuzzifier::Tsukamoto));
         },
         [](const Engine* e) {
             const auto* weighted = dynamic_cast<const WeightedAverage*>(e->getOutputVariable(0)->getDefuzzifier());
             ASSERT_NE(nullptr, weighted);
             EXPECT_EQ(WeightedDefuzzifier::Automatic, weighted->getType());
         }},
        {"activation methods",
         {rule},
         [](Engine* e) { e->getRuleBlock(0)->setActivation(new Highest(2)); },
         [](const Engine* e) { EXPECT_EQ("General", e->getRuleBlock(0)->getActivation()->className()); }},
        {"descriptions",
         {rule},
         [](Engine* e) {
             // No description is written in any section, so all three come back empty.
             e->setDescription("engine");
             e->getInputVariable(0)->setDescription("input");
             e->getRuleBlock(0)->setDescription("block");
         },
         [](const Engine* e) {
             EXPECT_EQ("", e->getDescription());
             EXPECT_EQ("", e->getInputVariable(0)->getDescription());
             EXPECT_EQ("", e->getRuleBlock(0)->getDescription());
         }},
        {"enabled flags",
         {rule},
         [](Engine* e) {
             // Enabled flags are not written, as the earlier test showed, so every part comes back
             // enabled.
             e->getInputVariable(0)->setEnabled(false);
             e->getOutputVariable(0)->setEnabled(false);
             e->getRuleBlock(0)->setEnabled(false);
             e->getRuleBlock(0)->getRule(0)->setEnabled(false);
         },
         [](const Engine* e) {
             EXPECT_TRUE(e->getInputVariable(0)->isEnabled());
             EXPECT_TRUE(e->getOutputVariable(0)->isEnabled());
             EXPECT_TRUE(e->getRuleBlock(0)->isEnabled());
             EXPECT_TRUE(e->getRuleBlock(0)->getRule(0)->isEnabled());
         }},
        {"lock flags and default values",
         {rule},
         [](Engine* e) {
             e->getInputVariable(0)->setLockValueInRange(true);
             e->getOutputVariable(0)->setLockValueInRange(true);
             e->getOutputVariable(0)->setLockPreviousValue(true);
             // The default value comes back as nan and the lock flags as false.
             e->getOutputVariable(0)->setDefaultValue(0.5);
         },
         [](const Engine* e) {
             EXPECT_FALSE(e->getInputVariable(0)->isLockValueInRange());
             EXPECT_FALSE(e->getOutputVariable(0)->isLockValueInRange());
             EXPECT_FALSE(e->getOutputVariable(0)->isLockPreviousValue());
             EXPECT_TRUE(std::isnan(e->getOutputVariable(0)->getDefaultValue()));
         }},
        {"missing norms become min and max",
         {rule},
         [](Engine* e) {
             // Null methods are written as "min" and "max", so the reader builds Minimum and
             // Maximum.
             e->getRuleBlock(0)->setConjunction(nullptr);
             e->getRuleBlock(0)->setImplication(nullptr);
             e->getOutputVariable(0)->setAggregation(nullptr);
         },
         [](const Engine* e) {
             EXPECT_EQ("Minimum", e->getRuleBlock(0)->getConjunction()->className());
             EXPECT_EQ("Minimum", e->getRuleBlock(0)->getImplication()->className());
             EXPECT_EQ("Maximum", e->getOutputVariable(0)->getAggregation()->className());
         }},
        {"blocks merge into one unnamed block with the first block's methods",
         {rule},
         [](Engine* e) {
             // The second block's rules are written after the first's under comment lines, the
             // reader makes one unnamed block of them, and the AND method is the first block's
             // min.
             e->getRuleBlock(0)->setName("first");
             auto* second = new RuleBlock("second");
             second->setConjunction(new AlgebraicProduct);
             second->addRule(new Rule("if temperature is warm then power is high"));
             e->addRuleBlock(second);
             second->loadRules(e);
         },
         [](const Engine* e) {
             ASSERT_EQ(1u, e->numberOfRuleBlocks());
             EXPECT_EQ("", e->getRuleBlock(0)->getName());
             EXPECT_EQ(2u, e->getRuleBlock(0)->numberOfRules());
             EXPECT_EQ("Minimum", e->getRuleBlock(0)->getConjunction()->className());
         }},
        {"later outputs take the first output's methods",
         {rule},
         [](Engine* e) {
             // The system section holds one aggregation and one defuzzifier, so the reread second
             // output takes those of the first output.
             auto* other = new OutputVariable("other", 0, 1);
             other->setAggregation(new AlgebraicSum);
             other->setDefuzzifier(new Bisector);
             e->addOutputVariable(other);
         },
         [](const Engine* e) {
             EXPECT_EQ("Maximum", e->getOutputVariable(1)->getAggregation()->className());
             EXPECT_EQ("Centroid", e->getOutputVariable(1)->getDefuzzifier()->className());
         }},
        {"unloaded rules",
         {rule, "if temperature is freezing then power is high"},
         [](Engine*) {},
         [](const Engine* e) { EXPECT_EQ(1u, e->getRuleBlock(0)->numberOfRules()); }},
        {"names become identifiers",
         {rule},
         [](Engine* e) { e->getInputVariable(0)->getTerm(0)->setName("very-cold"); },
         [](const Engine* e) {
             // The term's new name and the rule text that refers to it both come back filtered.
             EXPECT_EQ("verycold", e->getInputVariable(0)->getTerm(0)->getName());
             EXPECT_EQ("if temperature is verycold then power is high", e->getRuleBlock(0)->getRule(0)->getText());
         }},
        {"weights keep the library's decimals",
         {"if temperature is cold then power is high with 0.12345"},
         [](Engine*) {},
         [](const Engine* e) { EXPECT_EQ(0.123, e->getRuleBlock(0)->getRule(0)->getWeight()); }},
        {"only the first proposition on each input",
         {"if temperature is cold or temperature is warm then power is high"},
         [](Engine*) {},
         [](const Engine* e) {
             // The "or" proposition on the same input has no column, so only "cold" survives; a
             // weight such as 0.12345 is written as 0.123 and read back so.
             EXPECT_EQ("if temperature is cold then power is high", e->getRuleBlock(0)->getRule(0)->getText());
         }},
        {"propositions on outputs in antecedents",
         {"if power is high then power is high"},
         [](Engine*) {},
         [](const Engine* e) {
             // An antecedent on an output writes only zero codes, and the reread rule has an empty
             // antecedent and does not load.
             EXPECT_EQ("if  then power is high", e->getRuleBlock(0)->getRule(0)->getText());
             EXPECT_FALSE(e->getRuleBlock(0)->getRule(0)->isLoaded());
         }},
        {"blanks of formulas",
         {rule},
         [](Engine* e) { e->getInputVariable(0)->addTerm(new Function("f", "x + 1", e)); },
         [](const Engine* e) {
             // The formula's blanks are removed on the way back.
             EXPECT_EQ("x+1", dynamic_cast<const Function*>(e->getInputVariable(0)->getTerm(2))->getFormula());
         }},
    };
    // Each loss is labelled by its name so a failure shows which case broke.
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.what);
        std::unique_ptr<Engine> original = heater(loss.rules);
        loss.change(original.get());
        std::unique_ptr<Engine> reimported = reread(original.get());
        loss.check(reimported.get());
    }

    // Hedge combinations without a code are written, but do not read back.
    std::unique_ptr<Engine> combined = heater({"if temperature is extremely very cold then power is high"});
    // "extremely very" is written as 1.500, and the reader finds no hedge for the fraction .5.
    expectOvError([&] { reread(combined.get()); }, "[syntax error] no hedge defined in FIS format for <0.500>");
    // The hedge must be registered before the heater engine is built, or its rule would not load
    // and no row would be written.
    const SharplyRegistered sharply;
    std::unique_ptr<Engine> unknown = heater({"if temperature is sharply cold then power is high"});
    // The written "1.?" is not a number, so the reader fails to convert it.
    expectOvError([&] { reread(unknown.get()); }, "[conversion error] from <1.?> to scalar");
}

}  // namespace
}  // namespace ov
