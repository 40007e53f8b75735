/*
 * Tests the FCL writer at three levels: the exact text of whole engines, single variables, rule
 * blocks, terms, norms and defuzzifiers, and the file it writes. It also runs round trips through
 * the FCL reader. readOvl and readFcl turn text into engines owned by a unique_ptr, and writeFcl
 * writes with a two-space indent, the same one as the expected texts. datasetOf runs inference on
 * an OVD grid, so two engines that give equal datasets infer the same at those points. The last
 * test lists each property that FCL has no words for and shows it lost after writing and reading
 * back.
 */
#include "ov/imex/FclExporter.h"

#include "EngineSamples.h"
#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/defuzzifier/WeightedSum.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/imex/FclImporter.h"
#include "ov/imex/OvdExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/norm/s/UnboundedSum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Constant.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ov {
namespace {

// Every whole-engine text starts with this banner and a blank line. The texts of single objects
// shown below carry no banner.
const std::string kBanner = "//Code automatically generated with ovinta 6.0.\n\n";

std::unique_ptr<Engine> readOvl(const std::string& ovl) {
    // The unique_ptr takes ownership of the engine that fromString returns.
    return std::unique_ptr<Engine>(OvlImporter("\n").fromString(ovl));
}

std::unique_ptr<Engine> readFcl(const std::string& fcl) {
    return std::unique_ptr<Engine>(FclImporter().fromString(fcl));
}

std::string writeFcl(const Engine* engine) { return FclExporter("  ").toString(engine); }

TEST(FclExporterTest, NameCloneAndIndent) {
    FclExporter exporter("\t");
    EXPECT_EQ(exporter.name(), "FclExporter");
    EXPECT_EQ(exporter.getIndent(), "\t");
    // The clone receives its own copy of the indent. Setting the original's indent afterwards
    // leaves the copy's tab unchanged.
    const std::unique_ptr<FclExporter> copy(exporter.clone());
    EXPECT_EQ(copy->getIndent(), "\t");
    exporter.setIndent("    ");
    EXPECT_EQ(exporter.getIndent(), "    ");
    EXPECT_EQ(copy->getIndent(), "\t");
    // A default-made writer indents with two spaces.
    EXPECT_EQ(FclExporter().getIndent(), "  ");
}

TEST(FclExporterTest, AnEmptyEngineIsTheFrameOfADocument) {
    const Engine engine;
    // An engine with no name still writes the keyword followed by one space. Both declaration
    // sections are written even when empty, while the FUZZIFY, DEFUZZIFY and RULEBLOCK sections
    // are left out.
    EXPECT_EQ(writeFcl(&engine), kBanner +
                                     "FUNCTION_BLOCK \n\n"
                                     "VAR_INPUT\nEND_VAR\n\n"
                                     "VAR_OUTPUT\nEND_VAR\n\n"
                                     "END_FUNCTION_BLOCK\n");
}

TEST(FclExporterTest, WritesTheWholeDocumentInItsOrder) {
    const std::unique_ptr<Engine> engine = readOvl(
        "Engine: heating plant\n"
        "description: not written\n"
        "InputVariable: temperature\n  range: 0 40\n  term: cold Triangle 0 10 20\n  term: warm Ramp 15 40\n"
        "InputVariable: humidity\n  range: -inf inf\n"
        "OutputVariable: power\n  range: 0 100\n  aggregation: Maximum\n  defuzzifier: Centroid 100\n"
        "  default: 0\n  lock-previous: true\n  term: high Triangle 50 75 100 0.8\n  term: off Constant 0\n"
        "OutputVariable: valve\n  range: 0 1\n  default: nan\n"
        "RuleBlock: main rules\n  conjunction: Minimum\n  disjunction: AlgebraicSum\n  implication: Minimum\n"
        "  activation: General\n"
        "  rule: if temperature is cold then power is high\n"
        "  rule: if temperature is warm then power is off with 0.5\n");
    // The order is: declarations of inputs, then outputs, then one FUZZIFY per input, one
    // DEFUZZIFY per output, and the rule blocks. Numbers take three decimals and infinities are
    // written as inf. Descriptions, the Centroid resolution and the activation are not written. A
    // Constant term is its number alone. A lock on the previous value adds "| NC" to DEFAULT.
    // valve sets no aggregation or defuzzifier, so it gets neither METHOD nor ACCU. Rule texts,
    // including their weight, are copied as they stand.
    EXPECT_EQ(writeFcl(engine.get()), kBanner +
                                          "FUNCTION_BLOCK heating plant\n\n"
                                          "VAR_INPUT\n"
                                          "  temperature: REAL;\n"
                                          "  humidity: REAL;\n"
                                          "END_VAR\n\n"
                                          "VAR_OUTPUT\n"
                                          "  power: REAL;\n"
                                          "  valve: REAL;\n"
                                          "END_VAR\n\n"
                                          "FUZZIFY temperature\n"
                                          "  RANGE := (0.000 .. 40.000);\n"
                                          "  TERM cold := Triangle 0.000 10.000 20.000;\n"
                                          "  TERM warm := Ramp 15.000 40.000;\n"
                                          "END_FUZZIFY\n\n"
                                          "FUZZIFY humidity\n"
                                          "  RANGE := (-inf .. inf);\n"
                                          "END_FUZZIFY\n\n"
                                          "DEFUZZIFY power\n"
                                          "  RANGE := (0.000 .. 100.000);\n"
                                          "  TERM high := Triangle 50.000 75.000 100.000 0.800;\n"
                                          "  TERM off := 0.000;\n"
                                          "  METHOD : COG;\n"
                                          "  ACCU : MAX;\n"
                                          "  DEFAULT := 0.000 | NC;\n"
                                          "END_DEFUZZIFY\n\n"
                                          "DEFUZZIFY valve\n"
                                          "  RANGE := (0.000 .. 1.000);\n"
                                          "  DEFAULT := nan;\n"
                                          "END_DEFUZZIFY\n\n"
                                          "RULEBLOCK main rules\n"
                                          "  AND : MIN;\n"
                                          "  OR : ASUM;\n"
                                          "  ACT : MIN;\n"
                                          "  RULE 1 : if temperature is cold then power is high\n"
                                          "  RULE 2 : if temperature is warm then power is off with 0.5\n"
                                          "END_RULEBLOCK\n\n"
                                          "END_FUNCTION_BLOCK\n");
}

// Names of variables and terms keep only some characters: "in put-1" becomes input1 and "lo w!"
// becomes low. Names with nothing left, such as "***" and "$%", become unnamed. The engine name
// and the block name keep their blanks and "#".
TEST(FclExporterTest, VariableAndTermNamesAreFilteredButEngineAndBlockNamesAreNot) {
    Engine engine("my engine #1");
    auto* input = new InputVariable("in put-1", 0.0, 1.0);
    input->addTerm(new Triangle("lo w!", 0.0, 0.5, 1.0));
    input->addTerm(new Constant("***", 1.0));
    engine.addInputVariable(input);
    engine.addOutputVariable(new OutputVariable("$%", 0.0, 1.0));
    engine.addRuleBlock(new RuleBlock("block one"));
    const std::string text = writeFcl(&engine);
    EXPECT_NE(text.find("FUNCTION_BLOCK my engine #1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VAR_INPUT\n  input1: REAL;\nEND_VAR\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VAR_OUTPUT\n  unnamed: REAL;\nEND_VAR\n"), std::string::npos) << text;
    EXPECT_NE(text.find("FUZZIFY input1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  TERM low := Triangle"), std::string::npos) << text;
    EXPECT_NE(text.find("  TERM unnamed := 1.000;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DEFUZZIFY unnamed\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RULEBLOCK block one\n"), std::string::npos) << text;
}

TEST(FclExporterTest, OutputVariablesWriteOnlyTheOperatorsTheyHold) {
    OutputVariable bare("bare", -inf, inf);
    bare.setLockPreviousValue(true);
    // With no aggregation and no defuzzifier, neither METHOD nor ACCU is written. A default of nan
    // under a lock on the previous value gives "nan | NC".
    EXPECT_EQ(FclExporter("  ").toString(&bare),
              "DEFUZZIFY bare\n"
              "  RANGE := (-inf .. inf);\n"
              "  DEFAULT := nan | NC;\n"
              "END_DEFUZZIFY\n");

    OutputVariable sum("sum", 0.0, 1.0);
    sum.setAggregation(new UnboundedSum);
    sum.setDefuzzifier(new WeightedSum(WeightedDefuzzifier::Tsukamoto));
    sum.setDefaultValue(0.5);
    // UnboundedSum has no FCL keyword and is written by its class name. The Tsukamoto type of
    // WeightedSum is dropped, leaving only COGSS. The tab indent passed in is used for every inner
    // line.
    EXPECT_EQ(FclExporter("\t").toString(&sum),
              "DEFUZZIFY sum\n"
              "\tRANGE := (0.000 .. 1.000);\n"
              "\tMETHOD : COGSS;\n"
              "\tACCU : UnboundedSum;\n"
              "\tDEFAULT := 0.500;\n"
              "END_DEFUZZIFY\n");
}

// Each block numbers its rules from 1 again. A rule text that does not parse, such as "broken", is
// still written as it stands.
TEST(FclExporterTest, RulesAreNumberedFromOneInEveryBlock) {
    Engine engine;
    for (const char* name : {"first", "second"}) {
        auto* block = new RuleBlock(name);
        block->addRule(new Rule("if a is b then c is d"));
        block->addRule(new Rule("broken"));
        engine.addRuleBlock(block);
    }
    // A single block ends without the blank line that separates blocks in a whole engine, as the
    // search further down shows.
    EXPECT_EQ(FclExporter("\t").toString(engine.getRuleBlock(1)),
              "RULEBLOCK second\n"
              "\tRULE 1 : if a is b then c is d\n"
              "\tRULE 2 : broken\n"
              "END_RULEBLOCK\n");
    const std::string text = writeFcl(&engine);
    EXPECT_NE(text.find("RULEBLOCK first\n  RULE 1 : if a is b then c is d\n  RULE 2 : broken\nEND_RULEBLOCK\n\n"
                        "RULEBLOCK second\n  RULE 1 :"),
              std::string::npos)
        << text;
}

TEST(FclExporterTest, TermTextsFollowTheirKind) {
    const Engine engine;
    const FclExporter exporter;
    Constant constant("c", 0.5);
    constant.setHeight(0.8);
    Discrete discrete("d", {{0.0, 1.0}, {1.0, 0.0}}, 0.5);
    const std::unique_ptr<Function> function(Function::create("f", "x + 1", &engine));
    struct Case {
        const Term* term;
        const char* text;
    };
    const Triangle triangle("t", 0.0, 0.5, 1.0, 0.8);
    const Discrete empty("e");
    const Linear linear("l", {1.0, 2.0}, &engine);
    // A Constant writes its value alone, without the 0.8 height. A Discrete writes its points in
    // parentheses and drops its 0.5 height, and one without points writes nothing. The Triangle's
    // height follows its vertices. A Function writes its formula, a Linear its coefficients. A
    // null term gives an empty string.
    const Case cases[] = {
        {&constant, "0.500"},
        {&discrete, "(0.000, 1.000) (1.000, 0.000)"},
        {&empty, ""},
        {&triangle, "Triangle 0.000 0.500 1.000 0.800"},
        {function.get(), "Function x + 1"},
        {&linear, "Linear 1.000 2.000"},
        {nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(exporter.toString(c.term), c.text);
}

// One table for every place: the keyword follows the class, and a class without keyword is its own word.
TEST(FclExporterTest, NormsAndDefuzzifiersAreWrittenByKeyword) {
    // Every norm and defuzzifier class the factories offer has a row here. Where the FCL keyword
    // equals the class name, as for UnboundedSum, the class is its own word.
    const std::map<std::string, std::string> keywords = {
        {"Minimum", "MIN"},
        {"AlgebraicProduct", "PROD"},
        {"BoundedDifference", "BDIF"},
        {"DrasticProduct", "DPROD"},
        {"EinsteinProduct", "EPROD"},
        {"HamacherProduct", "HPROD"},
        {"NilpotentMinimum", "NMIN"},
        {"Maximum", "MAX"},
        {"AlgebraicSum", "ASUM"},
        {"NormalizedSum", "NSUM"},
        {"BoundedSum", "BSUM"},
        {"DrasticSum", "DSUM"},
        {"EinsteinSum", "ESUM"},
        {"HamacherSum", "HSUM"},
        {"NilpotentMaximum", "NMAX"},
        {"UnboundedSum", "UnboundedSum"},
        {"Centroid", "COG"},
        {"Bisector", "COA"},
        {"SmallestOfMaximum", "LM"},
        {"LargestOfMaximum", "RM"},
        {"MeanOfMaximum", "MM"},
        {"WeightedAverage", "COGS"},
        {"WeightedSum", "COGSS"},
    };
    const FclExporter exporter;
    std::size_t checked = 0;
    const FactoryManager* factories = FactoryManager::instance();
    // Any offered key missing from the table makes at() throw std::out_of_range, which fails the
    // test. The empty key stands for no object and must be written as NONE.
    for (const std::string& key : factories->tnorm()->available()) {
        const std::unique_ptr<TNorm> norm(factories->tnorm()->constructObject(key));
        EXPECT_EQ(exporter.toString(norm.get()), key.empty() ? "NONE" : keywords.at(key));
        ++checked;
    }
    for (const std::string& key : factories->snorm()->available()) {
        const std::unique_ptr<SNorm> norm(factories->snorm()->constructObject(key));
        EXPECT_EQ(exporter.toString(norm.get()), key.empty() ? "NONE" : keywords.at(key));
        ++checked;
    }
    for (const std::string& key : factories->defuzzifier()->available()) {
        const std::unique_ptr<Defuzzifier> defuzzifier(factories->defuzzifier()->constructObject(key));
        EXPECT_EQ(exporter.toString(defuzzifier.get()), key.empty() ? "NONE" : keywords.at(key));
        ++checked;
    }
    // One empty key per factory accounts for the extra 3. With 23 table rows, 26 checks must have
    // run.
    EXPECT_EQ(checked, keywords.size() + 3);
}

TEST(FclExporterTest, ToFileWritesTheDocumentAndOneMoreLineEnd) {
    const std::unique_ptr<Engine> engine = test::makeHeater();
    // A fixed name in the test temporary folder. std::remove deletes it after the comparison,
    // because EXPECT_EQ does not abort the test.
    const std::string path = ::testing::TempDir() + "fcl_exporter_heater.fcl";
    FclExporter("  ").toFile(path, engine.get());
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    // The file holds the toString text plus exactly one line end.
    EXPECT_EQ(content.str(), writeFcl(engine.get()) + "\n");
    std::remove(path.c_str());
}

// Everything FCL has words for, with numbers that three decimals hold exactly.
const char* const kExpressible =
    "Engine: expressible\n"
    "InputVariable: x\n"
    "  range: 0.000 1.000\n"
    "  term: low Triangle 0.000 0.250 0.500\n"
    "  term: mid Discrete 0.250 0.000 0.500 1.000 0.750 0.000\n"
    "  term: high Trapezoid 0.500 0.750 1.000 1.000 0.800\n"
    "InputVariable: y\n"
    "  range: -1.000 1.000\n"
    "  term: neg Ramp 0.000 -1.000\n"
    "  term: pos Sigmoid 0.000 8.000\n"
    "  term: any Constant 0.500\n"
    "OutputVariable: centroid\n"
    "  range: 0.000 1.000\n"
    "  aggregation: Maximum\n"
    "  defuzzifier: Centroid\n"
    "  default: nan\n"
    "  lock-previous: true\n"
    "  term: small Triangle 0.000 0.250 0.500\n"
    "  term: large Gaussian 0.750 0.125\n"
    "OutputVariable: bisector\n"
    "  range: -1.000 1.000\n"
    "  aggregation: AlgebraicSum\n"
    "  defuzzifier: Bisector\n"
    "  default: 0.500\n"
    "  term: down Ramp 0.000 -1.000\n"
    "  term: up Discrete 0.000 0.000 0.500 1.000 1.000 0.250\n"
    "OutputVariable: maxima\n"
    "  range: 0.000 10.000\n"
    "  aggregation: UnboundedSum\n"
    "  defuzzifier: MeanOfMaximum\n"
    "  default: -inf\n"
    "  term: a Trapezoid 0.000 2.000 4.000 6.000\n"
    "  term: b Bell 7.000 1.500 2.000 0.750\n"
    "OutputVariable: sugeno\n"
    "  range: -10.000 10.000\n"
    "  defuzzifier: WeightedAverage\n"
    "  default: 0.000\n"
    "  term: k Constant 0.250\n"
    "  term: lin Linear 0.500 0.250 0.000\n"
    "  term: f Function x*y+0.5\n"
    "RuleBlock: mamdani\n"
    "  conjunction: Minimum\n"
    "  disjunction: Maximum\n"
    "  implication: Minimum\n"
    "  activation: General\n"
    "  rule: if x is low and y is neg then centroid is small and bisector is down\n"
    "  rule: if x is mid or y is pos then centroid is large and maxima is a with 0.500\n"
    "  rule: if x is very high then bisector is up and maxima is b\n"
    "RuleBlock: products\n"
    "  conjunction: AlgebraicProduct\n"
    "  disjunction: EinsteinSum\n"
    "  implication: AlgebraicProduct\n"
    "  activation: General\n"
    "  rule: if x is somewhat low and y is not pos then maxima is a\n"
    "  rule: if y is any and x is seldom high then centroid is small\n"
    "RuleBlock: sugeno\n"
    "  conjunction: HamacherProduct\n"
    "  disjunction: NilpotentMaximum\n"
    "  activation: General\n"
    "  rule: if x is low then sugeno is k\n"
    "  rule: if x is mid or y is pos then sugeno is lin\n"
    "  rule: if x is high then sugeno is f\n";

// Writes an OVD dataset of 9 values with EachVariable. The dataset holds the engine's outputs for
// its inputs, so equal texts show equal inference at those points.
std::string datasetOf(Engine* engine) { return OvdExporter(" ").toString(engine, 9, OvdExporter::EachVariable); }

TEST(FclExporterTest, AnExpressibleEngineComesBackAsItWas) {
    const std::unique_ptr<Engine> original = readOvl(kExpressible);
    const std::string written = writeFcl(original.get());
    const std::unique_ptr<Engine> reread = readFcl(written);
    // Writing the reread engine gives back the first text, so one round trip already reaches a
    // fixed point.
    EXPECT_EQ(writeFcl(reread.get()), written);
    // Even the library's own text of the engine is the same, since nothing was lost.
    EXPECT_EQ(reread->toString(), original->toString());
    for (const RuleBlock* block : reread->ruleBlocks()) {
        // isLoaded shows that each rule's text parsed against the reread variables and terms.
        for (const Rule* rule : block->rules()) EXPECT_TRUE(rule->isLoaded()) << rule->getText();
    }
    const std::string expected = datasetOf(original.get());
    EXPECT_EQ(datasetOf(reread.get()), expected);
    // Not a dataset of NaN only: the outputs take values.
    EXPECT_NE(expected.find("0.500"), std::string::npos);
}

TEST(FclExporterTest, EveryFixtureReachesAFixedTextAfterOneRoundTrip) {
    for (const char* fixture : {"all_features.ovl", "takagi_sugeno.ovl", "heater.ovl"}) {
        SCOPED_TRACE(fixture);
        const std::unique_ptr<Engine> original = readOvl(test::readFixture(fixture));
        // An OVL fixture can lose things on its first trip through FCL. The fixed point is
        // therefore checked from the second writing on.
        const std::unique_ptr<Engine> once = readFcl(writeFcl(original.get()));
        const std::string text = writeFcl(once.get());
        const std::unique_ptr<Engine> twice = readFcl(text);
        EXPECT_EQ(writeFcl(twice.get()), text);
    }
    for (const char* fixture : {"fcl/tipper.fcl", "fcl/extensions.fcl"}) {
        SCOPED_TRACE(fixture);
        // Fixtures that are already FCL must reach the fixed text after a single read.
        const std::unique_ptr<Engine> once = readFcl(test::readFixture(fixture));
        const std::string text = writeFcl(once.get());
        EXPECT_EQ(writeFcl(readFcl(text).get()), text);
    }
    // The Takagi-Sugeno engine loses nothing that changes what it infers.
    const std::unique_ptr<Engine> original = readOvl(test::readFixture("takagi_sugeno.ovl"));
    const std::unique_ptr<Engine> reread = readFcl(writeFcl(original.get()));
    // For the Takagi-Sugeno fixture, inference itself must survive a single trip.
    EXPECT_EQ(datasetOf(reread.get()), datasetOf(original.get()));
}

// What FCL has no words for is gone after a round trip; every loss named here.
TEST(FclExporterTest, NamesEveryLossOfTheFormat) {
    const std::unique_ptr<Engine> original = readOvl(
        "Engine: lossy  engine\n"
        "description: described\n"
        "InputVariable: a\n"
        "  description: described\n"
        "  enabled: false\n"
        "  range: 0 1\n"
        "  lock-range: true\n"
        "  term: d Discrete 0 0 1 1 0.5\n"
        "  term: c Constant 0.25\n"
        "  term: f Function 1 / (1 + x)\n"
        "OutputVariable: o b\n"
        "  enabled: false\n"
        "  range: 0 1\n"
        "  lock-range: true\n"
        "  defuzzifier: Centroid 500\n"
        "  term: t Triangle 0 0.5 1\n"
        "OutputVariable: w\n"
        "  range: 0 1\n"
        "  defuzzifier: WeightedAverage Tsukamoto\n"
        "RuleBlock: two words\n"
        "  description: described\n"
        "  enabled: false\n"
        "  activation: Threshold > 0.5\n");
    // The Constant's height of 0.5 is set here in code, so its loss below can be shown.
    original->getInputVariable(0)->getTerm("c")->setHeight(0.5);
    const std::unique_ptr<Engine> reread = readFcl(writeFcl(original.get()));

    // The two blanks in the engine's name come back as one.
    EXPECT_EQ(reread->getName(), "lossy engine") << "blanks of the engine's name collapse";
    EXPECT_EQ(reread->getDescription(), "") << "the engine's description";
    const InputVariable* a = reread->getInputVariable(0);
    EXPECT_EQ(a->getDescription(), "") << "descriptions of variables";
    EXPECT_TRUE(a->isEnabled()) << "enabled flags of variables";
    EXPECT_FALSE(a->isLockValueInRange()) << "the lock of values in range";
    EXPECT_EQ(a->getTerm("d")->getHeight(), 1.0) << "the height of a Discrete term";
    EXPECT_EQ(a->getTerm("c")->getHeight(), 1.0) << "the height of a Constant term";
    // The formula's blanks are removed, leaving "1/(1+x)".
    EXPECT_EQ(a->getTerm("f")->parameters(), "1/(1+x)") << "blanks of a formula";

    // The blank in "o b" is filtered out, so the variable comes back as ob.
    EXPECT_FALSE(reread->hasOutputVariable("o b")) << "characters of names outside letters, digits, _ and .";
    const OutputVariable* ob = reread->getOutputVariable("ob");
    EXPECT_TRUE(ob->isEnabled());
    EXPECT_FALSE(ob->isLockValueInRange());
    // Centroid was given a resolution of 500 and comes back with the default resolution.
    EXPECT_EQ(dynamic_cast<const IntegralDefuzzifier*>(ob->getDefuzzifier())->getResolution(),
              IntegralDefuzzifier::defaultResolution())
        << "the resolution of integral defuzzifiers";
    // The Tsukamoto type comes back as Automatic.
    EXPECT_EQ(dynamic_cast<const WeightedDefuzzifier*>(reread->getOutputVariable("w")->getDefuzzifier())->getType(),
              WeightedDefuzzifier::Automatic)
        << "the type of weighted defuzzifiers";

    const RuleBlock* block = reread->getRuleBlock(0);
    // Of the block name "two words", only the last word is kept.
    EXPECT_EQ(block->getName(), "words") << "a rule block's name keeps its last word";
    EXPECT_EQ(block->getDescription(), "") << "descriptions of rule blocks";
    EXPECT_TRUE(block->isEnabled()) << "enabled flags of rule blocks";
    // The Threshold activation is not written, so the block comes back with General.
    EXPECT_NE(dynamic_cast<const General*>(block->getActivation()), nullptr) << "activation methods";

    // A Discrete term without points is written without shape, which reads as a malformed term.
    Engine empty;
    auto* input = new InputVariable("a", 0.0, 1.0);
    input->addTerm(new Discrete("none"));
    empty.addInputVariable(input);
    try {
        // The empty Discrete is written as "TERM none :=" with no shape, and reading that text
        // must throw.
        readFcl(writeFcl(&empty));
        ADD_FAILURE() << "an empty Discrete term read back";
    } catch (const Exception& e) {
        // rfind at position 0 returns 0 only when the message starts with this text. Anything that
        // follows it is allowed.
        EXPECT_EQ(std::string(e.what()).rfind("[syntax error] malformed term in line: TERM none :=\n", 0), 0u)
            << e.what();
    }
}

}  // namespace
}  // namespace ov
