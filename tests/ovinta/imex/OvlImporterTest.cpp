/*
 * Tests the OVL reader against the writer and against its own error paths. Fixture files are read,
 * written, read again and written again; the two texts must be identical, and the two engines must
 * give the same outputs, or the same error text, over a grid of input samples built by samplesOf
 * and gridOf and run by evaluate. Other tests drive the block reader and the parse helpers
 * directly, checking values, exact error messages with the function that raised them, and the log
 * lines that logMessages pulls out of captured output. The last tests feed truncated, randomly
 * corrupted and extreme texts, which must either read or fail with an ov::Exception.
 */
#include "TestSupport.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/activation/Activation.h"
#include "ov/activation/General.h"
#include "ov/activation/Highest.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Function.h"
#include "ov/term/Term.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ov {
namespace test {
namespace {

// These fixtures are read both by the round-trip suite and by the corruption test. Each must exist
// under tests/fixtures, or the assertions that the read text is not empty fail.
const char* const kFixtures[] = {"heater.ovl", "takagi_sugeno.ovl", "all_features.ovl"};

// OV_SOURCE_DIR is a macro not defined in this file; fixture paths are built from it rather than
// from the working directory.
std::string fixturePath(const std::string& name) { return std::string(OV_SOURCE_DIR) + "/tests/fixtures/" + name; }

// Binary mode keeps every byte, line ends included, so the text compared with the writer's is the
// file as stored. A file that cannot be opened yields an empty string rather than an exception,
// which is why callers assert that the text is not empty.
std::string readFile(const std::string& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The caller owns the returned engine. Any error from fromString passes through unchanged, which
// the error tests rely on.
std::unique_ptr<Engine> read(const std::string& text, const std::string& separator = "\n") {
    return std::unique_ptr<Engine>(OvlImporter(separator).fromString(text));
}

// The messages of the importer's log lines in the captured output, without their source position.
std::vector<std::string> logMessages(const std::string& captured) {
    // Each log line of the reader starts with this prefix, then its position and "):". For
    // example, "src/imex/OvlImporter (12):[warning] x" yields "[warning] x". Other lines of the
    // output are skipped.
    const std::string prefix = "src/imex/OvlImporter (";
    std::vector<std::string> messages;
    std::istringstream lines(captured);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            messages.push_back(line.substr(line.find("):") + 2));
        }
    }
    return messages;
}

// Finite sample values of a variable: its range in quarters, or a few points when it is unbounded.
std::vector<scalar> samplesOf(const InputVariable* variable) {
    // There are always five samples; for a range of 0 to 40 they are 0, 10, 20, 30 and 40. An
    // infinite limit would make the quarters infinite or nan, so fixed points are used instead.
    const scalar minimum = variable->getMinimum();
    const scalar maximum = variable->getMaximum();
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
        return {-3.0, -0.5, 0.0, 1.25, 4.0};
    }
    std::vector<scalar> samples;
    for (int i = 0; i <= 4; ++i) {
        samples.push_back(minimum + (maximum - minimum) * i / 4.0);
    }
    return samples;
}

// The outputs after one step with the given inputs, or the error text of the step.
std::string evaluate(Engine* engine, const std::vector<scalar>& inputs) {
    // Input values are matched by position, so the vector must hold one value per input variable
    // of the engine, in order.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        engine->getInputVariable(i)->setValue(inputs.at(i));
    }
    // Errors thrown by processing are returned as text, so two engines that fail the same way
    // still compare equal and the grid loop goes on.
    try {
        engine->process();
    } catch (const std::exception& ex) {
        return std::string("error: ") + ex.what();
    }
    std::ostringstream outputs;
    // Seventeen significant digits tell any two doubles apart, so equal texts mean equal outputs
    // rather than merely close ones.
    outputs.precision(17);
    for (const OutputVariable* output : engine->outputVariables()) {
        outputs << output->getValue() << " ";
    }
    return outputs.str();
}

// Every combination of the inputs' samples, the last input turning fastest.
std::vector<std::vector<scalar>> gridOf(const Engine* engine) {
    // The grid starts with one empty row, and each input multiplies the rows by its five samples,
    // so three inputs give 125 rows. An engine with no inputs keeps the single empty row, so it is
    // still processed once.
    std::vector<std::vector<scalar>> grid(1);
    for (const InputVariable* input : engine->inputVariables()) {
        std::vector<std::vector<scalar>> next;
        for (const std::vector<scalar>& row : grid) {
            for (scalar sample : samplesOf(input)) {
                next.push_back(row);
                next.back().push_back(sample);
            }
        }
        // next replaces the grid each round, so every row grows by exactly one value per input.
        grid = next;
    }
    return grid;
}

class OvlFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OvlFixtureTest, WriteReadWriteIsIdenticalAndEvaluatesAlike) {
    // Logging is turned off for the test, with the settings guard held while it is.
    SettingsGuard settings;
    setLogging(false);
    const std::string path = fixturePath(GetParam());
    const std::string file = readFile(path);
    ASSERT_FALSE(file.empty()) << path;

    std::unique_ptr<Engine> fromFile(OvlImporter("\n").fromFile(path));
    const std::string written = fromFile->toString();
    // The file is the writer's text, with or without the line end that toFile adds.
    EXPECT_EQ(file.back() == '\n' ? file.substr(0, file.size() - 1) : file, written);

    // The second engine is read from the written text with the default newline separator, and
    // writing it must give the same text again, so the writer's output is a fixed point of
    // reading.
    std::unique_ptr<Engine> again = read(written);
    EXPECT_EQ(written, again->toString());

    // Every rule of the fixtures loads.
    for (const RuleBlock* block : again->ruleBlocks()) {
        for (const Rule* rule : block->rules()) {
            EXPECT_TRUE(rule->isLoaded()) << rule->getText();
        }
    }

    // The grid comes from the first engine and is used for both, relying on both having the same
    // inputs in the same order, which the identical texts imply.
    const std::vector<std::vector<scalar>> grid = gridOf(fromFile.get());
    ASSERT_FALSE(grid.empty());
    for (const std::vector<scalar>& inputs : grid) {
        // Both engines see the same rows in the same order, so any state kept from one step to the
        // next, such as a locked previous value, stays alike in both.
        EXPECT_EQ(evaluate(fromFile.get(), inputs), evaluate(again.get(), inputs))
            << "inputs " << Operation::join(inputs, " ");
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OvlFixtureTest, ::testing::ValuesIn(kFixtures));

// Spot checks that the all-features fixture reaches each setter: the counts of blocks, an
// unbounded range, flags, term heights, a nan default, defuzzifier resolution and type, activation
// classes and a rule weight.
TEST(OvlImporterTest, AllFeaturesFixtureReadsEveryPart) {
    SettingsGuard settings;
    setLogging(false);
    std::unique_ptr<Engine> engine(OvlImporter("\n").fromFile(fixturePath("all_features.ovl")));
    EXPECT_EQ("all features", engine->getName());
    ASSERT_EQ(3u, engine->numberOfInputVariables());
    ASSERT_EQ(7u, engine->numberOfOutputVariables());
    ASSERT_EQ(7u, engine->numberOfRuleBlocks());

    const InputVariable* beta = engine->getInputVariable(1);
    EXPECT_EQ(-inf, beta->getMinimum());
    EXPECT_EQ(inf, beta->getMaximum());
    EXPECT_TRUE(engine->getInputVariable(0)->isLockValueInRange());
    EXPECT_FALSE(engine->getInputVariable(2)->isEnabled());
    EXPECT_DOUBLE_EQ(0.8, engine->getInputVariable(0)->getTerm("trap")->getHeight());
    EXPECT_DOUBLE_EQ(0.75, engine->getInputVariable(0)->getTerm("disc")->getHeight());

    EXPECT_TRUE(std::isnan(engine->getOutputVariable(0)->getDefaultValue()));
    EXPECT_TRUE(engine->getOutputVariable("o_som")->isLockPreviousValue());
    EXPECT_TRUE(engine->getOutputVariable("o_bisector")->isLockValueInRange());
    EXPECT_FALSE(engine->getOutputVariable("o_lom")->isEnabled());
    EXPECT_EQ(nullptr, engine->getOutputVariable("o_wavg")->getAggregation());
    EXPECT_EQ(200, dynamic_cast<const IntegralDefuzzifier*>(engine->getOutputVariable("o_bisector")->getDefuzzifier())
                       ->getResolution());
    EXPECT_EQ(
        WeightedDefuzzifier::Tsukamoto,
        dynamic_cast<const WeightedDefuzzifier*>(engine->getOutputVariable("o_wavg")->getDefuzzifier())->getType());

    EXPECT_EQ("Threshold", engine->getRuleBlock("straight")->getActivation()->className());
    EXPECT_EQ("First", engine->getRuleBlock("curved-first")->getActivation()->className());
    EXPECT_EQ("Highest", engine->getRuleBlock("monotonic")->getActivation()->className());
    EXPECT_EQ(nullptr, engine->getRuleBlock("proportional")->getConjunction());
    EXPECT_FALSE(engine->getRuleBlock("switched off")->isEnabled());
    EXPECT_EQ("never evaluated", engine->getRuleBlock("switched off")->getDescription());
    EXPECT_DOUBLE_EQ(0.5, engine->getRuleBlock("straight")->getRule(1)->getWeight());
}

// Each case holds one text that must fail to read, the exact words of the error, and, when the
// reader raised it, the function named in its source information.
struct ErrorCase {
    const char* text;
    const char* words;
    const char* place;  // empty when the error belongs to a neighbour
};

TEST(OvlImporterTest, ErrorsOfTheReaderAndOfItsNeighbours) {
    SettingsGuard settings;
    setLogging(false);
    // Keys need a colon and their exact case, and a key that follows the Engine line alone is an
    // unexpected block; the comment is dropped before that error's text is built. The range value
    // splits at its first blank, so "0 1 2" gives "1 2" as the maximum. Conversion, factory,
    // configuration and formula errors come from other code, so their place is left empty.
    const ErrorCase cases[] = {
        {"Engine: e\nInputVariable: a\n  range 0 1", "[import error] expected a colon here: range 0 1",
         "src/imex/OvlImporter::ov::OvlImporter::fromString"},
        {"Engine: e\n  range: 0 1   # a comment", "[import error] unexpected block: range: 0 1",
         "src/imex/OvlImporter::ov::OvlImporter::fromString"},
        {"InputVariable: a\n  Range: 0 1", "[import error] key <Range> not recognized in pair <Range:0 1>",
         "src/imex/OvlImporter::ov::OvlImporter::processInputVariable"},
        {"OutputVariable: y\n  lock-value: true",
         "[import error] key <lock-value> not recognized in pair <lock-value:true>",
         "src/imex/OvlImporter::ov::OvlImporter::processOutputVariable"},
        {"RuleBlock: r\n  rules: x", "[import error] key <rules> not recognized in pair <rules:x>",
         "src/imex/OvlImporter::ov::OvlImporter::processRuleBlock"},
        {"InputVariable: a\n  enabled: True", "[syntax error] expected boolean <true|false>, but found <True>",
         "src/imex/OvlImporter::ov::OvlImporter::parseBoolean"},
        {"InputVariable: a\n  term: lonely",
         "[syntax error] expected a term in format <name class parameters>, but found <lonely>",
         "src/imex/OvlImporter::ov::OvlImporter::parseTerm"},
        {"OutputVariable: y\n  defuzzifier: WeightedAverage Sugeno",
         "[syntax error] unknown parameter of WeightedDefuzzifier <Sugeno>",
         "src/imex/OvlImporter::ov::OvlImporter::parseDefuzzifier"},
        {"InputVariable: a\n  range: 5", "[syntax error] expected pair in the form <key value>, but found <5>",
         "src/imex/OvlImporter::ov::OvlImporter::parseKeyValue"},
        // The maximum is converted first.
        {"InputVariable: a\n  range: low high", "[conversion error] from <high> to scalar", ""},
        {"InputVariable: a\n  range: 0 1 2", "[conversion error] from <1 2> to scalar", ""},
        // A comment cuts the value, here the whole range.
        {"InputVariable: a\n  range: #0 1", "[syntax error] expected pair in the form <key value>, but found <>", ""},
        // Only the blank separates words: the tab leaves "0" in the place of the class.
        {"InputVariable: a\n  term: t\tTriangle 0 1 2", "[factory error] constructor of Term <0> not registered", ""},
        {"InputVariable: a\n  term: t Triangl 0 1 2", "[factory error] constructor of Term <Triangl> not registered",
         ""},
        {"InputVariable: a\n  term: t Triangle 0 1", "[configuration error] term <Triangle> requires <3> parameters",
         ""},
        {"InputVariable: a\n  term: t Triangle 0 one 2", "[conversion error] from <one> to scalar", ""},
        {"OutputVariable: y\n  default: none", "[conversion error] from <none> to scalar", ""},
        {"OutputVariable: y\n  aggregation: Minimum", "[factory error] constructor of SNorm <Minimum> not registered",
         ""},
        {"OutputVariable: y\n  defuzzifier: centroid",
         "[factory error] constructor of Defuzzifier <centroid> not registered", ""},
        {"OutputVariable: y\n  defuzzifier: Centroid fine", "[conversion error] from <fine> to scalar", ""},
        {"RuleBlock: r\n  conjunction: minimum", "[factory error] constructor of TNorm <minimum> not registered", ""},
        {"RuleBlock: r\n  activation: Threshold >=",
         "[configuration error] activation <Threshold> requires <2> parameters", ""},
        {"RuleBlock: r\n  activation: Highest two", "[conversion error] from <two> to scalar", ""},
        {"RuleBlock: r\n  activation: Everything",
         "[factory error] constructor of Activation <Everything> not registered", ""},
        // A formula may name a variable of a later block, but not one that the whole text lacks.
        {"InputVariable: a\n  term: f Function 0.5*c+x\nInputVariable: b\nOutputVariable: y",
         "[function error] unknown variable <c>", ""},
        // A formula that does not parse fails at once, before the later block is read.
        {"InputVariable: a\n  term: f Function 0.5*(b+x\nInputVariable: b\n  Range: 0 1",
         "[parsing error] mismatching parentheses in: 0.5*(b+x", ""},
    };
    // Each text is read whole, and SCOPED_TRACE puts it into the message of any failure inside the
    // loop.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        expectOvErrorAt([&] { read(c.text); }, c.words, c.place);
    }
}

// Regression: a formula naming a variable of a later block, or the variable of its own block, made the
// engine's own text unreadable.
TEST(OvlImporterTest, FormulasMayNameLaterVariablesAndTheirOwn) {
    // Each case names one variable in the formula, and that variable is set to 0.4 below. So every
    // formula 0.5*v+x gives 0.5*0.4+0.1 = 0.3 at x = 0.1.
    const struct {
        const char* label;
        const char* text;
        const char* named;
    } cases[] = {
        {"a later input", "InputVariable: a\n  term: f Function 0.5*b+x\nInputVariable: b", "b"},
        {"its own input", "InputVariable: a\n  term: f Function 0.5*a+x", "a"},
        {"an output, from an input", "InputVariable: a\n  term: f Function 0.5*y+x\nOutputVariable: y", "y"},
        {"a later output", "OutputVariable: y\n  term: f Function 0.5*z+x\nOutputVariable: z", "z"},
        {"its own output", "OutputVariable: y\n  term: f Function 0.5*y+x", "y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<Engine> engine = read(c.text);
        // In every case the variable holding f comes first in the text and is the front of
        // variables().
        const auto* function = dynamic_cast<const Function*>(engine->variables().front()->getTerm("f"));
        ASSERT_NE(nullptr, function);
        EXPECT_TRUE(function->isLoaded());
        // The function is bound to the engine that was read, which is where it looks up the
        // variables its formula names.
        EXPECT_EQ(engine.get(), function->getEngine());
        for (Variable* variable : engine->variables()) {
            // Only the named variable is set; x is the argument passed to membership.
            if (variable->getName() == c.named) variable->setValue(0.4);
        }
        EXPECT_DOUBLE_EQ(0.3, function->membership(0.1));
    }
    // A term read on its own, outside the reading of a whole engine, still reports the failure at once.
    Engine engine;
    // Here the engine lacks b, so parseTerm fails at once from Function's evaluation. The delete
    // would only matter if a term were returned.
    expectOvErrorAt([&] { delete OvlImporter("\n").parseTerm("f Function 0.5*b+x", &engine); },
                    "[function error] unknown variable <b>", "src/term/Function::ov::Function::Node::evaluate");
}

// process takes a block's tag and its text. An unknown tag is refused, an empty tag is skipped
// without touching the engine, and a known tag adds its block; key lines need no indent.
TEST(OvlImporterTest, ProcessRejectsAnUnknownBlockTagAndIgnoresTheEmptyOne) {
    const OvlImporter importer("\n");
    Engine engine;
    expectOvErrorAt([&] { importer.process("Variable", "Variable:x", &engine); },
                    "[import error] block tag <Variable> not recognized",
                    "src/imex/OvlImporter::ov::OvlImporter::process");
    importer.process("", "anything at all", &engine);
    EXPECT_EQ(0u, engine.numberOfInputVariables());
    importer.process("InputVariable", "InputVariable:x\nrange:0 2", &engine);
    ASSERT_EQ(1u, engine.numberOfInputVariables());
    EXPECT_EQ(2.0, engine.getInputVariable(0)->getMaximum());
}

TEST(OvlImporterTest, BlankAndCommentOnlyTextsGiveAnEmptyEngine) {
    // A text with nothing but blank and comment lines gives an unnamed engine with no parts, and a
    // tag behind '#' starts no block.
    for (const char* text : {"", "\n\n", "# a comment\n   \n\t# another\n", "#Engine: hidden"}) {
        std::unique_ptr<Engine> engine = read(text);
        EXPECT_EQ("", engine->getName());
        EXPECT_EQ("", engine->getDescription());
        EXPECT_EQ(0u, engine->numberOfInputVariables());
        EXPECT_EQ(0u, engine->numberOfOutputVariables());
        EXPECT_EQ(0u, engine->numberOfRuleBlocks());
    }
}

TEST(OvlImporterTest, LinesAreReadLeniently) {
    // A later Engine line renames the engine, but the keys after it still go to the input variable
    // read before. Blanks around the colon and a trailing "\r" are trimmed, while further colons
    // stay in the value. A tab indents as blanks do, and blank lines are skipped. An empty
    // variable name becomes "unnamed", and a description that is only a comment is empty.
    std::unique_ptr<Engine> engine = read(
        "Engine: first\n"
        "description: the engine # not this\n"
        "InputVariable: in-put\n"
        "  description   :    a: b: c   \r\n"
        "\tenabled:false\n"
        "\n"
        "Engine: renamed\n"
        "  lock-range: true\n"
        "InputVariable:\n"
        "RuleBlock: rule-block\n"
        "  description: # nothing\n");
    EXPECT_EQ("renamed", engine->getName());
    // The engine's description stops at the comment and loses the blank before it.
    EXPECT_EQ("the engine", engine->getDescription());
    ASSERT_EQ(2u, engine->numberOfInputVariables());
    const InputVariable* first = engine->getInputVariable(0);
    EXPECT_EQ("input", first->getName());
    EXPECT_EQ("a: b: c", first->getDescription());
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(first->isLockValueInRange());
    // Without a range line the range is unbounded.
    EXPECT_EQ(-inf, first->getMinimum());
    EXPECT_EQ(inf, first->getMaximum());
    EXPECT_EQ("unnamed", engine->getInputVariable(1)->getName());
    ASSERT_EQ(1u, engine->numberOfRuleBlocks());
    EXPECT_EQ("rule-block", engine->getRuleBlock(0)->getName());
    EXPECT_EQ("", engine->getRuleBlock(0)->getDescription());
}

TEST(OvlImporterTest, OutputVariableKeys) {
    SettingsGuard settings;
    setLogging(false);
    // Reads one value for each output key. As the checks show, "lock-valid" is taken as
    // lock-previous, and a Triangle's fourth number sets its height.
    std::unique_ptr<Engine> engine = read(
        "OutputVariable: y\n"
        "  range: -1.5 2.5\n"
        "  default: -inf\n"
        "  lock-valid: true\n"
        "  lock-range: true\n"
        "  aggregation: AlgebraicSum\n"
        "  defuzzifier: Bisector 50\n"
        "  term: peak Triangle -1 0 1 0.25\n"
        "  term: flat Rectangle 0 1\n");
    const OutputVariable* y = engine->getOutputVariable(0);
    EXPECT_EQ(-1.5, y->getMinimum());
    EXPECT_EQ(2.5, y->getMaximum());
    EXPECT_EQ(-inf, y->getDefaultValue());
    EXPECT_TRUE(y->isLockPreviousValue());
    EXPECT_TRUE(y->isLockValueInRange());
    ASSERT_NE(nullptr, y->getAggregation());
    EXPECT_EQ("AlgebraicSum", y->getAggregation()->className());
    const IntegralDefuzzifier* bisector = dynamic_cast<const IntegralDefuzzifier*>(y->getDefuzzifier());
    ASSERT_NE(nullptr, bisector);
    EXPECT_EQ("Bisector", bisector->className());
    EXPECT_EQ(50, bisector->getResolution());
    ASSERT_EQ(2u, y->numberOfTerms());
    const Triangle* peak = dynamic_cast<const Triangle*>(y->getTerm(0));
    ASSERT_NE(nullptr, peak);
    EXPECT_EQ("peak", peak->getName());
    EXPECT_EQ(1.0, peak->getVertexC());
    EXPECT_EQ(0.25, peak->getHeight());
    // The fuzzy output follows the variable's name and range.
    EXPECT_EQ("y", y->fuzzyOutput()->getName());
    EXPECT_EQ(-1.5, y->fuzzyOutput()->getMinimum());

    // Covers the enabled key and a lock-previous key given twice.
    std::unique_ptr<Engine> disabled = read(
        "OutputVariable: z\n  enabled: false\n  lock-previous: true\n"
        "  lock-previous: false\n");
    EXPECT_FALSE(disabled->getOutputVariable(0)->isEnabled());
    // The last of repeated keys wins.
    EXPECT_FALSE(disabled->getOutputVariable(0)->isLockPreviousValue());
}

// One defuzzifier value and what it must read as. A -1 marks a field that is not checked for that
// case, because only one of the two casts succeeds.
struct DefuzzifierCase {
    const char* value;
    const char* className;  // empty for no defuzzifier
    int resolution;         // of integral ones
    int type;               // of weighted ones
};

TEST(OvlImporterTest, DefuzzifierResolutionsAndTypes) {
    const int defaultResolution = IntegralDefuzzifier::defaultResolution();
    // Resolutions are numbers cut toward zero (200.7 gives 200, -3.9 gives -3). Only the first
    // word after the class counts, a missing one gives the default, and a missing weighted type
    // gives Automatic. "none" gives no defuzzifier whatever follows it, and so does an empty
    // value.
    const DefuzzifierCase cases[] = {
        {"Centroid 200.7", "Centroid", 200, -1},
        {"Centroid -3.9", "Centroid", -3, -1},
        {"Centroid", "Centroid", defaultResolution, -1},
        {"Centroid   300 and more", "Centroid", 300, -1},
        // NaN counts as 0 and numbers beyond the integers saturate.
        {"Centroid nan", "Centroid", 0, -1},
        {"Centroid 1e30", "Centroid", std::numeric_limits<int>::max(), -1},
        {"MeanOfMaximum -inf", "MeanOfMaximum", std::numeric_limits<int>::min(), -1},
        {"WeightedAverage Automatic", "WeightedAverage", -1, WeightedDefuzzifier::Automatic},
        {"WeightedAverage TakagiSugeno", "WeightedAverage", -1, WeightedDefuzzifier::TakagiSugeno},
        {"WeightedSum Tsukamoto", "WeightedSum", -1, WeightedDefuzzifier::Tsukamoto},
        {"WeightedSum", "WeightedSum", -1, WeightedDefuzzifier::Automatic},
        {"none", "", -1, -1},
        {"none Centroid", "", -1, -1},
        {"", "", -1, -1},
    };
    const OvlImporter importer("\n");
    for (const DefuzzifierCase& c : cases) {
        SCOPED_TRACE(c.value);
        std::unique_ptr<Defuzzifier> defuzzifier(importer.parseDefuzzifier(c.value));
        if (std::string(c.className).empty()) {
            EXPECT_EQ(nullptr, defuzzifier);
            continue;
        }
        ASSERT_NE(nullptr, defuzzifier);
        EXPECT_EQ(c.className, defuzzifier->className());
        if (const IntegralDefuzzifier* integral = dynamic_cast<const IntegralDefuzzifier*>(defuzzifier.get())) {
            EXPECT_EQ(c.resolution, integral->getResolution());
        }
        if (const WeightedDefuzzifier* weighted = dynamic_cast<const WeightedDefuzzifier*>(defuzzifier.get())) {
            EXPECT_EQ(c.type, weighted->getType());
        }
    }

    // A later "none" line removes the Centroid set by the earlier line.
    std::unique_ptr<Engine> engine = read("OutputVariable: y\n  defuzzifier: Centroid 1\n  defuzzifier: none\n");
    EXPECT_EQ(nullptr, engine->getOutputVariable(0)->getDefuzzifier());
}

TEST(OvlImporterTest, NormsAndActivationMethods) {
    const OvlImporter importer("\n");
    // "none" and the empty name give a null norm; other names are looked up as written.
    EXPECT_EQ(nullptr, importer.parseTNorm("none"));
    EXPECT_EQ(nullptr, importer.parseTNorm(""));
    EXPECT_EQ(nullptr, importer.parseSNorm("none"));
    std::unique_ptr<TNorm> minimum(importer.parseTNorm("Minimum"));
    ASSERT_NE(nullptr, minimum);
    EXPECT_EQ("Minimum", minimum->className());
    std::unique_ptr<SNorm> maximum(importer.parseSNorm("Maximum"));
    ASSERT_NE(nullptr, maximum);
    EXPECT_EQ("Maximum", maximum->className());

    // "none", empty and blank activations give null here. A rule block reading them still ends
    // with a General activation, as the next test shows.
    EXPECT_EQ(nullptr, importer.parseActivation("none"));
    EXPECT_EQ(nullptr, importer.parseActivation(""));
    EXPECT_EQ(nullptr, importer.parseActivation("   "));
    // Runs of blanks between words are allowed. For Threshold, words after the comparison and the
    // value are ignored, and the value is written back with three decimals.
    std::unique_ptr<Activation> highest(importer.parseActivation("Highest   3"));
    ASSERT_NE(nullptr, highest);
    EXPECT_EQ(3, dynamic_cast<const Highest*>(highest.get())->getNumberOfRules());
    std::unique_ptr<Activation> threshold(importer.parseActivation("Threshold  <  0.25  ignored"));
    ASSERT_NE(nullptr, threshold);
    EXPECT_EQ("< 0.250", threshold->parameters());
    std::unique_ptr<Activation> general(importer.parseActivation("General"));
    ASSERT_NE(nullptr, general);
    EXPECT_EQ("General", general->className());
}

TEST(OvlImporterTest, RuleBlockActivationAndImplication) {
    SettingsGuard settings;
    setLogging(false);
    struct Case {
        const char* lines;
        const char* implication;  // empty for none
        const char* activation;
    };
    // A T-norm name under activation is read as the implication and leaves the activation General.
    // A missing or none activation also leaves General.
    const Case cases[] = {
        {"  activation: Minimum\n", "Minimum", "General"},
        {"  implication: AlgebraicProduct\n  activation: Highest 2\n", "AlgebraicProduct", "Highest 2"},
        {"  activation: none\n", "", "General"},
        {"", "", "General"},
        // The empty name belongs to the T-norm factory: no implication, and the method falls back.
        {"  implication: Minimum\n  activation:\n", "", "General"},
        {"  activation: Threshold > 0.5\n", "", "Threshold > 0.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::unique_ptr<Engine> engine = read(std::string("RuleBlock: r\n") + c.lines);
        const RuleBlock* block = engine->getRuleBlock(0);
        if (std::string(c.implication).empty()) {
            EXPECT_EQ(nullptr, block->getImplication());
        } else {
            ASSERT_NE(nullptr, block->getImplication());
            EXPECT_EQ(c.implication, block->getImplication()->className());
        }
        ASSERT_NE(nullptr, block->getActivation());
        // Class name and parameters are joined and trimmed, so a method without parameters
        // compares as its bare name.
        EXPECT_EQ(c.activation,
                  Operation::trim(block->getActivation()->className() + " " + block->getActivation()->parameters()));
    }
}

TEST(OvlImporterTest, ObsoleteKeysWriteTheirLogLinesOnlyWhileLogging) {
    SettingsGuard settings;
    // Each obsolete key takes its new meaning and writes three lines to the log: a warning, an
    // information line and the assumption made. The empty activation line goes down the same path
    // with an empty name. With logging off, the same text reads alike and writes nothing.
    const std::string text =
        "OutputVariable: y\n  accumulation: Maximum\n"
        "RuleBlock: r\n  activation: Minimum\n  activation:\n";
    {
        setLogging(true);
        CoutCapture capture;
        std::unique_ptr<Engine> engine = read(text);
        EXPECT_EQ("Maximum", engine->getOutputVariable(0)->getAggregation()->className());
        const std::vector<std::string> expected = {
            "[warning] obsolete usage of identifier <accumulation: SNorm> in OutputVariable",
            "[information] from version 6.0, the identifier <aggregation: SNorm> should be used",
            "[backward compatibility] assumed <aggregation: Maximum> instead of <accumulation: Maximum>",
            "[warning] obsolete usage of identifier <activation: TNorm> in RuleBlock",
            "[information] from version 6.0, the identifiers are <activation: Activation> for Activation methods "
            "and <implication: TNorm> for T-Norms",
            "[backward compatibility] assumed <implication: Minimum> instead of <activation: Minimum>",
            "[warning] obsolete usage of identifier <activation: TNorm> in RuleBlock",
            "[information] from version 6.0, the identifiers are <activation: Activation> for Activation methods "
            "and <implication: TNorm> for T-Norms",
            "[backward compatibility] assumed <implication: > instead of <activation: >",
        };
        EXPECT_EQ(expected, logMessages(capture.text()));
    }
    {
        setLogging(false);
        CoutCapture capture;
        std::unique_ptr<Engine> engine = read(text);
        EXPECT_EQ("Maximum", engine->getOutputVariable(0)->getAggregation()->className());
        EXPECT_EQ("", capture.text());
    }
}

TEST(OvlImporterTest, RulesBeforeTheirOutputsStayUnloadedAndAreLogged) {
    SettingsGuard settings;
    // Rules are loaded as each block is read, so rules in a block that comes before their output
    // variable cannot load. They stay in the block unloaded, with their full text including the
    // weight. The later block loads normally, its comment dropped and its weight left at 1.0.
    const std::string text =
        "InputVariable: x\n  range: 0 1\n  term: low Ramp 1 0\n"
        "RuleBlock: early\n"
        "  rule: if x is low then y is small\n"
        "  rule: if x is low then y is small with 0.5\n"
        "OutputVariable: y\n  range: 0 1\n  term: small Triangle 0 0.25 0.5\n"
        "RuleBlock: late\n"
        "  rule: if x is low then y is small # with 0.2\n";
    setLogging(true);
    CoutCapture capture;
    std::unique_ptr<Engine> engine = read(text);
    ASSERT_EQ(2u, engine->numberOfRuleBlocks());
    const RuleBlock* early = engine->getRuleBlock(0);
    ASSERT_EQ(2u, early->numberOfRules());
    EXPECT_FALSE(early->getRule(0)->isLoaded());
    EXPECT_FALSE(early->getRule(1)->isLoaded());
    EXPECT_EQ("if x is low then y is small with 0.5", early->getRule(1)->getText());
    const RuleBlock* late = engine->getRuleBlock(1);
    ASSERT_EQ(1u, late->numberOfRules());
    EXPECT_TRUE(late->getRule(0)->isLoaded());
    // The comment is no part of the rule.
    EXPECT_EQ("if x is low then y is small", late->getRule(0)->getText());
    EXPECT_EQ(1.0, late->getRule(0)->getWeight());

    // One log line per failed rule: the whole text of the error that loading it threw.
    std::unique_ptr<Engine> inputsOnly = read("InputVariable: x\n  range: 0 1\n  term: low Ramp 1 0\n");
    std::string expected;
    for (const char* ruleText : {"if x is low then y is small", "if x is low then y is small with 0.5"}) {
        Rule rule;
        try {
            rule.load(ruleText, inputsOnly.get());
            ADD_FAILURE() << "the rule loads without its output";
        } catch (const std::exception& ex) {
            expected += "):" + std::string(ex.what()) + "\n";
        }
    }
    const std::string captured = capture.text();
    EXPECT_EQ(2u, logMessages(captured).size());
    // Only the source positions' line numbers are left out of the comparison.
    std::string withoutPositions;
    // Each prefix is dropped up to its ')', and copying resumes there, so the kept text starts
    // with "):" just as the expected lines do. If no ')' follows, at becomes npos and the loop
    // stops.
    for (std::size_t at = 0; at < captured.size();) {
        const std::size_t position = captured.find("src/imex/OvlImporter (", at);
        if (position == std::string::npos) {
            withoutPositions += captured.substr(at);
            break;
        }
        withoutPositions += captured.substr(at, position - at);
        at = captured.find(')', position);
    }
    EXPECT_EQ(expected, withoutPositions);
}

TEST(OvlImporterTest, ASeparatorOtherThanTheLineEndAlsoEndsLines) {
    // Semicolons end lines just as newlines do, so both texts read to the same engine; key lines
    // need no indent.
    const std::unique_ptr<Engine> semicolons = read("Engine: e;InputVariable: a;range: 1 2", ";");
    const std::unique_ptr<Engine> lines = read("Engine: e\nInputVariable: a\nrange: 1 2");
    EXPECT_EQ(lines->toString(), semicolons->toString());
    EXPECT_EQ(1.0, semicolons->getInputVariable(0)->getMinimum());

    // Line ends keep closing lines, and empty pieces between separators are dropped.
    const std::unique_ptr<Engine> mixed = read("Engine: e;;\nInputVariable: a;range: 1 2;;", ";");
    EXPECT_EQ(lines->toString(), mixed->toString());
}

TEST(OvlImporterTest, NameSeparatorAndClone) {
    // The separator given at construction is the one reported.
    OvlImporter importer(";");
    EXPECT_EQ("OvlImporter", importer.name());
    EXPECT_EQ(";", importer.getSeparator());
    // clone copies the separator as it is at that moment. The later change to the importer does
    // not reach the copy, which still splits at ';'.
    std::unique_ptr<Importer> copy(importer.clone());
    EXPECT_EQ("OvlImporter", copy->name());
    importer.setSeparator("\n");
    EXPECT_EQ("\n", importer.getSeparator());
    // The copy reads as the importer it was copied from did.
    std::unique_ptr<Engine> engine(copy->fromString("Engine: e;InputVariable: a;range: 1 2"));
    ASSERT_EQ(1u, engine->numberOfInputVariables());
    EXPECT_EQ(2.0, engine->getInputVariable(0)->getMaximum());
}

TEST(OvlImporterTest, ParsePrimitives) {
    const OvlImporter importer("\n");
    // The key is cut at the first separator character, and the value keeps everything after it,
    // its leading blank included. ":" alone gives two empty strings, and a text without the
    // character is refused.
    EXPECT_EQ(std::make_pair(std::string("a"), std::string(" b:c")), importer.parseKeyValue("a: b:c", ':'));
    EXPECT_EQ(std::make_pair(std::string(""), std::string("")), importer.parseKeyValue(":", ':'));
    expectOvError([&] { importer.parseKeyValue("a b", ':'); },
                  "[syntax error] expected pair in the form <key:value>, but found <a b>");
    // Booleans must be exactly "true" or "false"; the value is not trimmed first.
    EXPECT_TRUE(importer.parseBoolean("true"));
    EXPECT_FALSE(importer.parseBoolean("false"));
    expectOvError([&] { importer.parseBoolean(" true"); },
                  "[syntax error] expected boolean <true|false>, but found < true>");
    // The two limits may be separated by any run of blanks. The maximum is converted before the
    // minimum, so "x y" reports y.
    EXPECT_EQ(std::make_pair(-inf, 2.5), importer.parseRange("-inf    2.5"));
    expectOvError([&] { importer.parseRange("x y"); }, "[conversion error] from <y> to scalar");
    expectOvError([&] { importer.parseRange("x 1"); }, "[conversion error] from <x> to scalar");

    Engine engine;
    // parseTerm trims the text, allows runs of blanks between words, filters the name as the
    // writer does, and takes a fourth Triangle number as the height.
    std::unique_ptr<Term> term(importer.parseTerm("  my-term   Triangle  0 1  2 0.5 ", &engine));
    EXPECT_EQ("myterm", term->getName());
    EXPECT_EQ("Triangle", term->className());
    EXPECT_EQ(0.5, term->getHeight());
    expectOvError([&] { importer.parseTerm("", &engine); },
                  "[syntax error] expected a term in format <name class parameters>, but found <>");
}

// Texts cut anywhere, or with bytes changed, are either read or refused with ov::Exception.
void expectReadOrRefused(const std::string& text) {
    try {
        std::unique_ptr<Engine> engine = read(text);
        // Whatever was read can be written.
        EXPECT_FALSE(engine->toString().empty());
    } catch (const ov::Exception&) {
    } catch (const std::exception& ex) {
        ADD_FAILURE() << "not an ov::Exception: " << ex.what() << "\nin text:\n" << text;
    }
}

TEST(OvlImporterTest, TruncatedAndCorruptedTextsAreReadOrRefused) {
    SettingsGuard settings;
    setLogging(false);
    // A fixed seed makes the corrupted texts the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(20240611u);
    for (const char* fixture : kFixtures) {
        SCOPED_TRACE(fixture);
        const std::string text = readFile(fixturePath(fixture));
        ASSERT_FALSE(text.empty());
        // Every prefix is read, from the empty text to the whole file.
        for (std::size_t length = 0; length <= text.size(); ++length) {
            expectReadOrRefused(text.substr(0, length));
        }
        // Any byte, or one of the characters that the language gives a meaning to.
        const std::string meaningful = "0123456789 .-+e:#\n\tinfa()";
        // text.size() - 1 needs a non-empty text, which the assertion above guarantees.
        std::uniform_int_distribution<std::size_t> position(0, text.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_int_distribution<std::size_t> character(0, meaningful.size() - 1);
        std::uniform_int_distribution<int> flips(1, 4);
        // Each round changes one to four positions of a fresh copy, possibly the same position
        // twice. Even rounds write any byte, and odd rounds write one of the meaningful
        // characters.
        for (int round = 0; round < 2000; ++round) {
            std::string corrupted = text;
            for (int i = flips(random); i > 0; --i) {
                corrupted[position(random)] =
                    round % 2 == 0 ? static_cast<char>(byte(random)) : meaningful.at(character(random));
            }
            expectReadOrRefused(corrupted);
        }
    }
}

TEST(OvlImporterTest, HostileValuesAreReadOrRefused) {
    SettingsGuard settings;
    setLogging(false);
    // Nesting 5000 deep in a formula, in rule parentheses and in hedges; reading must still end in
    // an engine or an ov::Exception.
    const std::string deepFormula = std::string(5000, '(') + "x" + std::string(5000, ')');
    std::string deepRule = "if ";
    for (int i = 0; i < 5000; ++i) {
        deepRule += "( ";
    }
    deepRule += "x is low";
    for (int i = 0; i < 5000; ++i) {
        deepRule += " )";
    }
    deepRule += " then y is low";
    std::string hedgedRule = "if x is";
    for (int i = 0; i < 5000; ++i) {
        hedgedRule += " very";
    }
    hedgedRule += " low then y is low";
    // Extreme activation parameters: huge, nan and infinite counts, 2147483648 being one past the
    // largest 32-bit int, and a nan threshold, followed by the two deep rules.
    const std::string values[] = {
        "  activation: First 1e99 0\n", "  activation: Last -1e99 0\n",       "  activation: Highest nan\n",
        "  activation: Lowest inf\n",   "  activation: Highest 2147483648\n", "  activation: Threshold >= nan\n",
        "  rule: " + deepRule + "\n",   "  rule: " + hedgedRule + "\n",
    };
    // The deep formula is a term of the output and is read on its own, without rules.
    const std::string head =
        "InputVariable: x\n  range: 0 1\n  term: low Ramp 1 0\n"
        "OutputVariable: y\n  range: 0 1\n  term: low Ramp 1 0\n"
        "  term: f Function " +
        deepFormula + "\n";
    expectReadOrRefused(head);
    // Each value is appended as a line of the rule block r, after the inputs, the outputs and an
    // extreme Centroid resolution.
    const std::string engine =
        "InputVariable: x\n  range: 0 1\n  term: low Ramp 1 0\n"
        "OutputVariable: y\n  range: 0 1\n  term: low Ramp 1 0\n"
        "  defuzzifier: Centroid 1e308\nRuleBlock: r\n";
    for (const std::string& value : values) {
        SCOPED_TRACE(value.substr(0, 60));
        expectReadOrRefused(engine + value);
    }
}

}  // namespace
}  // namespace test
}  // namespace ov
