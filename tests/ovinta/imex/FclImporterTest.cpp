/*
 * Tests the FCL importer by reading whole documents into an Engine, and by calling its single
 * steps (block processors, parseRange, parseLocks, parseDefaultValue, parseTerm and the norm and
 * defuzzifier parsers) on one line or one block. Whole documents are checked against engines
 * written in OVL, comparing their toString text, or by reading back variables, terms and rules.
 * The helpers below wrap a few lines in a fixed declaration of input a and output b, so each test
 * writes only the block it studies. Error tests match the exact message and the place that raised
 * it, using expectOvErrorAt and isOvMessage from TestSupport. No state is shared between tests:
 * each builds its own importer and engine.
 */
#include "ov/imex/FclImporter.h"

#include "EngineSamples.h"
#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Term.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ov {
namespace {

using test::expectOvError;
using test::expectOvErrorAt;

// Prefix of the place an error carries when the importer raised it. placeOf appends the operation,
// so "parseRange" becomes "src/imex/FclImporter::ov::FclImporter::parseRange".
constexpr const char* kPlace = "src/imex/FclImporter::ov::FclImporter::";

// Reads FCL text with a fresh importer and takes ownership of the engine it returns, so the engine
// is freed when the pointer leaves scope. Exceptions from fromString pass through untouched, and
// the error tests rely on that.
std::unique_ptr<Engine> read(const std::string& fcl) { return std::unique_ptr<Engine>(FclImporter().fromString(fcl)); }

// One input "a" and one output "b", declared before the blocks that the tests add.
const std::string kDeclarations =
    "VAR_INPUT\n"
    "  a : REAL;\n"
    "END_VAR\n"
    "VAR_OUTPUT\n"
    "  b : REAL;\n"
    "END_VAR\n";

// Puts property lines inside a FUZZIFY block for input a, after the declarations. The text is
// joined as it stands, so each given line must end with its own newline.
std::string fuzzify(const std::string& lines) { return kDeclarations + "FUZZIFY a\n" + lines + "END_FUZZIFY\n"; }
// Same as fuzzify, for a DEFUZZIFY block of output b.
std::string defuzzify(const std::string& lines) { return kDeclarations + "DEFUZZIFY b\n" + lines + "END_DEFUZZIFY\n"; }

// Gives a the term low and b the term high, so a rule such as "if a is low then b is high" can
// load. The given lines become the body of a rule block named rules.
std::string ruleBlock(const std::string& lines) {
    return kDeclarations +
           "FUZZIFY a\n  TERM low := Triangle 0 0.5 1;\nEND_FUZZIFY\n"
           "DEFUZZIFY b\n  TERM high := Triangle 0 0.5 1;\nEND_DEFUZZIFY\n"
           "RULEBLOCK rules\n" +
           lines + "END_RULEBLOCK\n";
}

// The clone is tested by reading through it: a rule that loads shows the copy is a working
// importer, not just one that reports the right name.
TEST(FclImporterTest, NameAndCloneAreThoseOfTheReader) {
    const FclImporter importer;
    EXPECT_EQ(importer.name(), "FclImporter");
    // clone hands back an Importer pointer that the caller owns, hence the unique_ptr.
    const std::unique_ptr<Importer> copy(importer.clone());
    EXPECT_EQ(copy->name(), "FclImporter");
    const std::unique_ptr<Engine> engine(copy->fromString(ruleBlock("RULE 1 : if a is low then b is high\n")));
    EXPECT_TRUE(engine->getRuleBlock(0)->getRule(0)->isLoaded());
}

// The hand-written tipper holds what an engine written in OVL holds, part for part.
TEST(FclImporterTest, ReadsAHandWrittenDocumentIntoTheEngineItDescribes) {
    // The fixture path is built from OV_SOURCE_DIR, so reading does not depend on the directory
    // the tests run from.
    const std::unique_ptr<Engine> engine(
        FclImporter().fromFile(std::string(OV_SOURCE_DIR) + "/tests/fixtures/fcl/tipper.fcl"));
    // The expected engine spells out every range, term, norm, defuzzifier and rule. Comparing
    // toString text then checks every part at once, including the order of variables, terms and
    // rules.
    const std::unique_ptr<Engine> expected(
        OvlImporter("\n").fromString("Engine: tipper\n"
                                     "InputVariable: service\n"
                                     "  range: 0.000 10.000\n"
                                     "  term: poor Trapezoid 0.000 0.000 2.000 5.000\n"
                                     "  term: good Triangle 2.000 5.000 8.000\n"
                                     "  term: excellent Discrete 5.000 0.000 8.000 1.000 10.000 1.000\n"
                                     "InputVariable: food\n"
                                     "  range: 0.000 10.000\n"
                                     "  term: rancid Ramp 5.000 0.000\n"
                                     "  term: delicious Ramp 5.000 10.000\n"
                                     "OutputVariable: tip\n"
                                     "  range: 0.000 30.000\n"
                                     "  aggregation: Maximum\n"
                                     "  defuzzifier: Centroid\n"
                                     "  default: nan\n"
                                     "  term: cheap Triangle 0.000 5.000 10.000\n"
                                     "  term: average Triangle 10.000 15.000 20.000\n"
                                     "  term: generous Triangle 20.000 25.000 30.000\n"
                                     "RuleBlock: tipping\n"
                                     "  conjunction: Minimum\n"
                                     "  disjunction: Maximum\n"
                                     "  implication: Minimum\n"
                                     "  activation: General\n"
                                     "  rule: if service is poor or food is rancid then tip is cheap\n"
                                     "  rule: if service is good then tip is average\n"
                                     "  rule: if service is excellent and food is delicious then tip is generous\n"));
    // Equal text compares structure only, so the loop below checks loading on its own, printing
    // the text of any rule that failed.
    EXPECT_EQ(engine->toString(), expected->toString());
    for (const Rule* rule : engine->getRuleBlock(0)->rules()) EXPECT_TRUE(rule->isLoaded()) << rule->getText();

    // Both engines process the same inputs, service 9 and food 9, so behaviour is compared as well
    // as structure. EXPECT_DOUBLE_EQ allows a difference of a few units in the last place.
    engine->setInputValue("service", 9.0);
    engine->setInputValue("food", 9.0);
    engine->process();
    expected->setInputValue("service", 9.0);
    expected->setInputValue("food", 9.0);
    expected->process();
    EXPECT_DOUBLE_EQ(engine->getOutputValue("tip"), expected->getOutputValue("tip"));
}

// Class names stand beside keywords, and ENABLED and LOCK set what the standard has no words for.
TEST(FclImporterTest, ReadsTheLibrarysExtensionsOfTheLanguage) {
    const std::unique_ptr<Engine> engine(
        FclImporter().fromFile(std::string(OV_SOURCE_DIR) + "/tests/fixtures/fcl/extensions.fcl"));
    // The expected engine shows what the extensions must produce: an input with enabled false and
    // no terms, lock flags on outputs, Constant, Linear and Function terms on fan, a rule weight
    // of 0.75, an UnboundedSum aggregation, and hedges in the last rule.
    const std::unique_ptr<Engine> expected(OvlImporter("\n").fromString(
        "Engine: cooling unit\n"
        "InputVariable: temperature\n"
        "  range: 0 50\n"
        "  term: cool Ramp 30 0\n"
        "  term: warm Triangle 15 25 35 0.9\n"
        "  term: hot Discrete 20 0 50 1\n"
        "InputVariable: humidity\n"
        "  range: 0 100\n"
        "  term: dry ZShape 20 60\n"
        "  term: humid SShape 40 80\n"
        "InputVariable: spare\n"
        "  enabled: false\n"
        "OutputVariable: fan\n"
        "  range: 0 3000\n"
        "  lock-range: true\n"
        "  defuzzifier: WeightedAverage\n"
        "  default: 0\n"
        "  lock-previous: true\n"
        "  term: off Constant 0\n"
        "  term: slow Linear 20 5 100 0\n"
        "  term: fast Function 1500+30*temperature\n"
        "OutputVariable: power\n"
        "  range: 0 500\n"
        "  aggregation: UnboundedSum\n"
        "  defuzzifier: Centroid\n"
        "  default: nan\n"
        "  lock-previous: true\n"
        "  term: low Triangle 0 50 150\n"
        "  term: high Trapezoid 100 250 400 500\n"
        "RuleBlock: fan\n"
        "  conjunction: AlgebraicProduct\n"
        "  disjunction: Maximum\n"
        "  activation: General\n"
        "  rule: if temperature is cool then fan is off\n"
        "  rule: if temperature is warm and humidity is dry then fan is slow\n"
        "  rule: if temperature is hot or humidity is humid then fan is fast with 0.75\n"
        "RuleBlock: power\n"
        "  conjunction: Minimum\n"
        "  disjunction: Maximum\n"
        "  implication: AlgebraicProduct\n"
        "  activation: General\n"
        "  rule: if temperature is cool then power is low\n"
        "  rule: if temperature is very hot or humidity is somewhat humid then power is high\n"));
    EXPECT_EQ(engine->toString(), expected->toString());
    // Both rule blocks are walked; any rule that did not load fails the test with its text.
    for (const RuleBlock* block : engine->ruleBlocks()) {
        for (const Rule* rule : block->rules()) EXPECT_TRUE(rule->isLoaded()) << rule->getText();
    }
}

// One malformed input: a label for the trace, the FCL text, the exact message expected, and where
// that message must be raised.
struct ErrorCase {
    const char* label;
    // The complete FCL text given to read.
    std::string text;
    // The whole message, matched exactly, including doubled spaces and trailing newlines.
    std::string words;
    // The operation after "ov::FclImporter::", or a whole place when it holds "/"; empty for any place.
    std::string place;
};

// Completes a short operation name into a full place, so "parseTerm" gives kPlace followed by
// "parseTerm". A factory place, which contains "/", and an empty place are returned unchanged.
std::string placeOf(const std::string& place) {
    if (place.empty() || place.find('/') != std::string::npos) return place;
    return kPlace + place;
}

// Prefix of places inside the construction factory. A case appends the product type and operation,
// as in "ov::TNorm*>::constructObject", for a class name that no factory has registered.
const std::string kFactory = "ov/factory/ConstructionFactory::ov::ConstructionFactory<";

// Each case is read as a whole document, so it also shows which step catches which fault. Stray
// text at top level fails in fromString, bad declarations in processVar, and headers in
// processFuzzify or processDefuzzify. Property lines fail in the parse step of their key, and
// unknown names in the factory. Implication is a T-norm, so ACT : MAX asks the TNorm factory for
// MAX and fails there.
TEST(FclImporterTest, ReportsMalformedTextWithExactMessages) {
    // Messages quote the lines after reading removed comments, semicolons and indentation, as
    // "block left open" shows. Range and lock messages quote their values rebuilt: "(0, 1)"
    // appears as <0,1>, and "RANGE || RANGE" as "< RANGE | RANGE>", each piece with a blank in
    // front.
    const std::vector<ErrorCase> cases = {
        // Line numbers count every physical line, comment and empty lines included.
        {"unknown block", "// only a comment\n\nstray words\n",
         "[syntax error] unknown block definition <stray>  in line 3: stray words", "fromString"},
        {"stray closing tag", "VAR_INPUT\na : REAL\nEND_VAR\nEND_VAR\n",
         "[syntax error] unknown block definition <END_VAR>  in line 4: END_VAR", "fromString"},
        {"opening tag inside a block", kDeclarations + "FUZZIFY a\nDEFUZZIFY b\n",
         "[syntax error] expected <END_FUZZIFY> before <DEFUZZIFY> in line: DEFUZZIFY b", "fromString"},
        {"block left open", "VAR_INPUT\n  a : REAL;  // first\n",
         "[syntax error] expected <END_VAR> for block:\nVAR_INPUT\na : REAL\n", "fromString"},
        {"end of reading inside a block", kDeclarations + "FUZZIFY a\nRANGE := (0 .. 1)\nEND_FUNCTION_BLOCK\n",
         "[syntax error] expected <END_FUZZIFY> for block:\nFUZZIFY a\nRANGE := (0 .. 1)\n", "fromString"},
        {"declaration without type", "VAR_INPUT\na REAL\nEND_VAR\n",
         "[syntax error] expected property of type (key : value) in line: a REAL", "processVar"},
        {"declaration of three parts", "VAR_OUTPUT\na : b : REAL\nEND_VAR\n",
         "[syntax error] expected property of type (key : value) in line: a : b : REAL", "processVar"},
        {"fuzzify before its declaration", "FUZZIFY a\nEND_FUZZIFY\nVAR_INPUT\na : REAL\nEND_VAR\n",
         "[syntax error] engine does not contain input variable <a> from line: FUZZIFY a", "processFuzzify"},
        {"fuzzify of an output", kDeclarations + "FUZZIFY b\nEND_FUZZIFY\n",
         "[syntax error] engine does not contain input variable <b> from line: FUZZIFY b", "processFuzzify"},
        {"fuzzify without name", kDeclarations + "FUZZIFY\nEND_FUZZIFY\n",
         "[syntax error] expected name of input variable in line: FUZZIFY", "processFuzzify"},
        {"defuzzify without name", kDeclarations + "DEFUZZIFY\nEND_DEFUZZIFY\n",
         "[syntax error] expected an output variable name in line: DEFUZZIFY", "processDefuzzify"},
        {"defuzzify of an input", kDeclarations + "DEFUZZIFY a\nEND_DEFUZZIFY\n",
         "[syntax error] output variable <a> not registered in engine. Line: DEFUZZIFY a", "processDefuzzify"},
        // In DEFUZZIFY the errors of property lines pass undecorated.
        {"unknown defuzzify key", defuzzify("SCALE := 2\n"),
         "[syntax error] unexpected token <SCALE> in line: SCALE := 2", "processDefuzzify"},
        {"defuzzify key glued to its value", defuzzify("RANGE:=(0..1)\n"),
         "[syntax error] unexpected token <RANGE:=(0..1)> in line: RANGE:=(0..1)", "processDefuzzify"},
        {"unregistered defuzzifier", defuzzify("METHOD : Median\n"),
         "[factory error] constructor of Defuzzifier <Median> not registered",
         kFactory + "ov::Defuzzifier*>::constructObject"},
        {"unregistered aggregation", defuzzify("ACCU : SUM\n"),
         "[factory error] constructor of SNorm <SUM> not registered", kFactory + "ov::SNorm*>::constructObject"},
        {"method of three parts", defuzzify("METHOD : COG : 100\n"),
         "[syntax error] expected property of type (key : value) in line: METHOD : COG : 100", "parseDefuzzifier"},
        {"default without assignment", defuzzify("DEFAULT : 0\n"),
         "[syntax error] expected property of type (key := value) in line: DEFAULT : 0", "parseDefaultValue"},
        {"default not a number", defuzzify("DEFAULT := zero | NC\n"),
         "[syntax error] expected numeric value, but found <zero> in line: DEFAULT := zero | NC", "parseDefaultValue"},
        {"default flag other than NC", defuzzify("DEFAULT := 0 | NOCHANGE\n"),
         "[syntax error] expected keyword <NC>, but found <NOCHANGE> in line: DEFAULT := 0 | NOCHANGE",
         "parseDefaultValue"},
        {"lock without colon", defuzzify("LOCK PREVIOUS\n"),
         "[syntax error] expected property of type 'key : value' in line: LOCK PREVIOUS", "parseLocks"},
        {"lock of an unknown flag", defuzzify("LOCK : NOTHING\n"),
         "[syntax error] expected locking flags <PREVIOUS|RANGE>, but found <NOTHING> in line: LOCK : NOTHING",
         "parseLocks"},
        {"lock of one flag twice", defuzzify("LOCK : PREVIOUS | PREVIOUS\n"),
         "[syntax error] expected locking flags <PREVIOUS|RANGE>, but found < PREVIOUS | PREVIOUS> in line: "
         "LOCK : PREVIOUS | PREVIOUS",
         "parseLocks"},
        // Two pieces are shown as read, without the empty pieces between them.
        {"lock of one flag twice with an empty piece", defuzzify("LOCK : RANGE || RANGE\n"),
         "[syntax error] expected locking flags <PREVIOUS|RANGE>, but found < RANGE | RANGE> in line: "
         "LOCK : RANGE || RANGE",
         "parseLocks"},
        {"lock of three flags", defuzzify("LOCK : RANGE | PREVIOUS | RANGE\n"),
         "[syntax error] expected locking flags <PREVIOUS|RANGE>, but found < RANGE | PREVIOUS | RANGE> in line: "
         "LOCK : RANGE | PREVIOUS | RANGE",
         "parseLocks"},
        {"range with a comma", defuzzify("RANGE := (0, 1)\n"),
         "[syntax error] expected property of type 'start .. end', but found <0,1> in line: RANGE := (0, 1)",
         "parseRange"},
        {"range start not a number", defuzzify("RANGE := (low .. 1)\n"),
         "[syntax error] expected numeric value, but found <low> in line: RANGE := (low .. 1)", "parseRange"},
        {"range end not a number", defuzzify("RANGE := (0 .. high)\n"),
         "[syntax error] expected numeric value, but found <high> in line: RANGE := (0 .. high)", "parseRange"},
        {"range without assignment", defuzzify("RANGE : (0 .. 1)\n"),
         "[syntax error] expected property of type (key := value) in line: RANGE : (0 .. 1)", "parseRange"},
        {"enabled neither true nor false", defuzzify("ENABLED : yes\n"),
         "[syntax error] expected boolean <TRUE|FALSE>, but found <ENABLED : yes>", "parseEnabled"},
        {"term without value", defuzzify("TERM high :=\n"),
         "[syntax error] malformed term in line: TERM high :=", "parseTerm"},
        {"rule block key glued to its value", ruleBlock("AND:MIN\n"),
         "[syntax error] keyword <AND:MIN> not recognized in line: AND:MIN", "processRuleBlock"},
        {"rule block key in lower case", ruleBlock("and : MIN\n"),
         "[syntax error] keyword <and> not recognized in line: and : MIN", "processRuleBlock"},
        {"conjunction without colon", ruleBlock("AND MIN\n"),
         "[syntax error] expected property of type (key : value) in line: AND MIN", "parseTNorm"},
        {"disjunction of three parts", ruleBlock("OR : MAX : MIN\n"),
         "[syntax error] expected property of type (key : value) in line: OR : MAX : MIN", "parseSNorm"},
        {"implication of an S-norm keyword", ruleBlock("ACT : MAX\n"),
         "[factory error] constructor of TNorm <MAX> not registered", kFactory + "ov::TNorm*>::constructObject"},
        {"rule block enabled in lower case", ruleBlock("ENABLED : true\n"),
         "[syntax error] expected boolean <TRUE|FALSE>, but found <ENABLED : true>", "parseEnabled"},
    };
    // Every case runs even after one fails; SCOPED_TRACE attaches the label to any failure raised
    // inside the loop body.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The engine read returns is dropped at once; only the exception and its place matter
        // here.
        expectOvErrorAt([&] { read(c.text); }, c.words, placeOf(c.place));
    }
}

// Inside FUZZIFY every error of a property line, whoever raised it, is followed by the line it came from.
TEST(FclImporterTest, FuzzifyErrorsNameTheLineAfterThePlace) {
    // Each text is a single line with no newline, so it serves both as the block body and,
    // unchanged, inside the expected "At line: <...>" suffix. The raising step differs from case
    // to case: processFuzzify, a parse step, the factory or the number conversion.
    const std::vector<ErrorCase> cases = {
        {"unknown key", "SCALE := 2", "[syntax error] unexpected token <SCALE> in line: SCALE := 2", "processFuzzify"},
        {"key glued to its value", "RANGE:=(0..1)",
         "[syntax error] unexpected token <RANGE:=(0..1)> in line: RANGE:=(0..1)", "processFuzzify"},
        {"range of one end", "RANGE := (0 ..)",
         "[syntax error] expected property of type 'start .. end', but found <0..> in line: RANGE := (0 ..)",
         "parseRange"},
        {"enabled of three parts", "ENABLED : TRUE : FALSE",
         "[syntax error] expected property of type (key : value) in line: ENABLED : TRUE : FALSE", "parseEnabled"},
        {"term name alone", "TERM low", "[syntax error] malformed term in line: TERM low", "parseTerm"},
        {"term without value", "TERM low :=", "[syntax error] malformed term in line: TERM low :=", "parseTerm"},
        {"unregistered term class", "TERM low := Blob 1 2", "[factory error] constructor of Term <Blob> not registered",
         kFactory + "ov::Term*>::constructObject"},
        {"term parameter not a number", "TERM low := Triangle 0 half 1", "[conversion error] from <half> to scalar",
         ""},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            // The newline is added only here, because the suffix must quote the line without it.
            read(fuzzify(c.text + "\n"));
            // Reached only when reading succeeded. An exception of any other type escapes the
            // catch and fails the test through gtest.
            ADD_FAILURE() << "nothing thrown";
        } catch (const Exception& e) {
            const std::string message = e.what();
            // The suffix ends with a newline, so it must be the very end of the message.
            const std::string suffix = "At line: <" + c.text + ">\n";
            // Guards the unsigned subtraction below: with a message shorter than the suffix, the
            // start index would wrap around and substr would throw.
            ASSERT_GE(message.size(), suffix.size()) << message;
            EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix) << message;
            // What comes before the suffix must still be one whole ov message, with the expected
            // words and place.
            EXPECT_TRUE(
                test::isOvMessage(message.substr(0, message.size() - suffix.size()), c.words, placeOf(c.place)));
        }
    }
}

// Regression: a formula naming a variable that a later VAR block declares made the text unreadable.
TEST(FclImporterTest, FormulasMayNameVariablesDeclaredLater) {
    // Each formula names an output declared only by a later VAR_OUTPUT block: b in f, which is
    // inside FUZZIFY, and c in g, which is inside DEFUZZIFY. Both must still be loaded once the
    // whole text has been read.
    const std::unique_ptr<Engine> engine = read(
        "VAR_INPUT\n  a : REAL;\nEND_VAR\n"
        "FUZZIFY a\n  TERM f := Function 0.5 * b + x;\nEND_FUZZIFY\n"
        "VAR_OUTPUT\n  b : REAL;\nEND_VAR\n"
        "DEFUZZIFY b\n  TERM g := Function 0.5 * c + x;\nEND_DEFUZZIFY\n"
        "VAR_OUTPUT\n  c : REAL;\nEND_VAR\n");
    // dynamic_cast yields null if the term is of another kind; the ASSERTs below stop the test
    // before either pointer is used.
    const auto* f = dynamic_cast<const Function*>(engine->getInputVariable("a")->getTerm("f"));
    const auto* g = dynamic_cast<const Function*>(engine->getOutputVariable("b")->getTerm("g"));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(f->isLoaded());
    EXPECT_TRUE(g->isLoaded());
    // Worked values, with x as the argument of membership: with b = 0.4, f(0.1) = 0.5 * 0.4 + 0.1
    // = 0.3, and with c = 0.2, g(0.1) = 0.5 * 0.2 + 0.1 = 0.2.
    engine->getOutputVariable("b")->setValue(0.4);
    engine->getOutputVariable("c")->setValue(0.2);
    EXPECT_DOUBLE_EQ(f->membership(0.1), 0.3);
    EXPECT_DOUBLE_EQ(g->membership(0.1), 0.2);

    // A name that no block declares still fails the reading; inside FUZZIFY the error names its line.
    const struct {
        // Each failure names d, which no block declares. The suffix is filled in only for FUZZIFY,
        // where the error gains its line.
        const char* label;
        std::string text;
        std::string suffix;
    } failures[] = {
        {"FUZZIFY",
         "VAR_INPUT\n  a : REAL;\nEND_VAR\nFUZZIFY a\n  TERM f := Function 0.5 * d + x;\nEND_FUZZIFY\n"
         "VAR_OUTPUT\n  b : REAL;\nEND_VAR\n",
         "At line: <TERM f := Function 0.5 * d + x>\n"},
        {"DEFUZZIFY", kDeclarations + "DEFUZZIFY b\n  TERM g := Function 0.5 * d + x;\nEND_DEFUZZIFY\n", ""},
    };
    // An empty suffix, as for DEFUZZIFY, makes both substr calls cover the whole message, so the
    // same checks serve both cases.
    for (const auto& c : failures) {
        SCOPED_TRACE(c.label);
        try {
            read(c.text);
            ADD_FAILURE() << "nothing thrown";
        } catch (const Exception& e) {
            const std::string message = e.what();
            ASSERT_GE(message.size(), c.suffix.size()) << message;
            EXPECT_EQ(message.substr(message.size() - c.suffix.size()), c.suffix) << message;
            // The place lies inside Function's node evaluation, not in the importer, so the
            // unknown name is reported by the function, with the importer adding at most the line.
            EXPECT_TRUE(test::isOvMessage(message.substr(0, message.size() - c.suffix.size()),
                                          "[function error] unknown variable <d>",
                                          "src/term/Function::ov::Function::Node::evaluate"));
        }
    }
}

// A bare RULE line has no text after the keyword. The cut of the rule text throws
// std::out_of_range, a standard exception and not an ov Exception, so EXPECT_THROW names that
// type.
TEST(FclImporterTest, ABareRuleLineFailsTheReading) {
    EXPECT_THROW(read(ruleBlock("RULE\n")), std::out_of_range);
    // One character after the keyword is enough text to cut.
    const std::unique_ptr<Engine> engine = read(ruleBlock("RULE x\n"));
    // Text after "RULE " is stored as the rule's text even when it is no rule, so "x" becomes the
    // first rule of the block.
    EXPECT_EQ(engine->getRuleBlock(0)->getRule(0)->getText(), "x");
}

// Percent, // and # each start a comment, at the start of a line or after code. Semicolons are
// removed wherever they stand, and blank lines are dropped. The line "%skipped : REAL" therefore
// declares nothing.
TEST(FclImporterTest, CommentsSemicolonsAndBlankLinesVanishBeforeReading) {
    const std::unique_ptr<Engine> engine = read(
        "% a first line of percent\n"
        "\n"
        "   // a comment line\n"
        "# another comment line\n"
        "VAR_INPUT // comment after a tag\n"
        "  a : REAL; # and after a declaration\n"
        "  %skipped : REAL\n"
        "END_VAR;\n"
        "VAR_OUTPUT\n  b : REAL\nEND_VAR\n"
        "FUZZIFY a\n"
        "  TERM low := Triangle 0 0.5 1;;  // semicolons anywhere\n"
        "  TERM high := Triangle 0.5 1 1 # without semicolon\n"
        "END_FUZZIFY\n");
    // Only a is an input, because the percent line was emptied and dropped before processVar saw
    // it.
    ASSERT_EQ(engine->numberOfInputVariables(), 1u);
    const InputVariable* a = engine->getInputVariable(0);
    ASSERT_EQ(a->numberOfTerms(), 2u);
    // Terms print in OVL form with three decimals, so the doubled semicolon and both trailing
    // comments left no trace in the parameters.
    EXPECT_EQ(a->getTerm(0)->toString(), "term: low Triangle 0.000 0.500 1.000");
    EXPECT_EQ(a->getTerm(1)->toString(), "term: high Triangle 0.500 1.000 1.000");
}

// A FUNCTION_BLOCK line names the engine with the text after the keyword: the comment is removed,
// runs of blanks and tabs shrink to one space, and the ends are trimmed. So "   two \t  words  "
// gives "two words".
TEST(FclImporterTest, FunctionBlockLinesNameTheEngineWhereverTheyStand) {
    // With nothing after the keyword the name is empty, not an error.
    EXPECT_EQ(read("FUNCTION_BLOCK\n")->getName(), "");
    EXPECT_EQ(read("FUNCTION_BLOCK   two \t  words  // and a comment\n")->getName(), "two words");
    // Inside an open block too, and without joining the block.
    const std::unique_ptr<Engine> inside = read("VAR_INPUT\nFUNCTION_BLOCK late name\na : REAL\nEND_VAR\n");
    EXPECT_EQ(inside->getName(), "late name");
    EXPECT_EQ(inside->numberOfInputVariables(), 1u);
    // The name is not filtered.
    EXPECT_EQ(read("FUNCTION_BLOCK my-engine!\n")->getName(), "my-engine!");
}

TEST(FclImporterTest, ReadingStopsAtTheEndOfTheFunctionBlock) {
    // Text after END_FUNCTION_BLOCK is not read: "broken line" and a FUZZIFY without a name would
    // each throw otherwise.
    const std::unique_ptr<Engine> engine = read(kDeclarations + "END_FUNCTION_BLOCK\nbroken line\nFUZZIFY\n");
    EXPECT_EQ(engine->numberOfInputVariables(), 1u);
    // Neither the opening nor the closing line of the function block is needed.
    EXPECT_EQ(read(kDeclarations)->numberOfOutputVariables(), 1u);
    // Empty text gives an engine without variables rather than an error.
    EXPECT_EQ(read("")->numberOfInputVariables(), 0u);
}

TEST(FclImporterTest, DeclarationsAddVariablesInTheirOrderWithFilteredNames) {
    // Duplicate names add separate variables, both called x. Names drop blanks and punctuation, so
    // "my var-1" becomes "myvar1". The type after the colon is not checked: "y:INT" is accepted,
    // with or without blanks around the colon.
    const std::unique_ptr<Engine> engine =
        read("VAR_INPUT\n  x : REAL\n  x : REAL\n  my var-1 : REAL\nEND_VAR\nVAR_OUTPUT\n  y:INT\nEND_VAR\n");
    ASSERT_EQ(engine->numberOfInputVariables(), 3u);
    EXPECT_EQ(engine->getInputVariable(0)->getName(), "x");
    EXPECT_EQ(engine->getInputVariable(1)->getName(), "x");
    EXPECT_EQ(engine->getInputVariable(2)->getName(), "myvar1");
    ASSERT_EQ(engine->numberOfOutputVariables(), 1u);
    const OutputVariable* y = engine->getOutputVariable(0);
    EXPECT_EQ(y->getName(), "y");
    // A declared output starts with an infinite range, no defuzzifier and no aggregation; only a
    // DEFUZZIFY block sets them.
    EXPECT_EQ(y->getMinimum(), -inf);
    EXPECT_EQ(y->getMaximum(), inf);
    EXPECT_EQ(y->getDefuzzifier(), nullptr);
    EXPECT_EQ(y->fuzzyOutput()->getAggregation(), nullptr);
}

TEST(FclImporterTest, VariableHeadersRunTheirWordsTogether) {
    // "FUZZIFY my var" joins its words and finds myvar. "out.put" is matched to its declaration in
    // the same way, so each range reaches the single variable of its kind.
    const std::unique_ptr<Engine> engine = read(
        "VAR_INPUT\n  myvar : REAL\nEND_VAR\nVAR_OUTPUT\n  out.put : REAL\nEND_VAR\n"
        "FUZZIFY my var\n  RANGE := (1 .. 2)\nEND_FUZZIFY\n"
        "DEFUZZIFY out.put\n  RANGE := (3 .. 4)\nEND_DEFUZZIFY\n");
    // Maximum 2 shows the FUZZIFY range reached myvar, and maximum 4 shows the DEFUZZIFY range
    // reached the output.
    EXPECT_EQ(engine->getInputVariable(0)->getMaximum(), 2.0);
    EXPECT_EQ(engine->getOutputVariable(0)->getMaximum(), 4.0);
}

TEST(FclImporterTest, ReadsEveryPropertyOfFuzzifyAndDefuzzify) {
    // Properties may appear in any order. "RANGE := 0..10" needs no parentheses or blanks, the
    // fourth Triangle number is the term's height, COG names Centroid, and ASUM names
    // AlgebraicSum.
    const std::unique_ptr<Engine> engine = read(kDeclarations +
                                                "FUZZIFY a\n"
                                                "  RANGE := (-1 .. 1)\n"
                                                "  ENABLED : FALSE\n"
                                                "  TERM t := Triangle -1 0 1\n"
                                                "END_FUZZIFY\n"
                                                "DEFUZZIFY b\n"
                                                "  RANGE := 0..10\n"
                                                "  TERM t := Triangle 0 5 10 0.5\n"
                                                "  METHOD : COG\n"
                                                "  ACCU : ASUM\n"
                                                "  DEFAULT := 2.5\n"
                                                "  LOCK : RANGE\n"
                                                "  ENABLED : FALSE\n"
                                                "END_DEFUZZIFY\n");
    const InputVariable* a = engine->getInputVariable(0);
    EXPECT_EQ(a->getMinimum(), -1.0);
    EXPECT_EQ(a->getMaximum(), 1.0);
    EXPECT_FALSE(a->isEnabled());
    const OutputVariable* b = engine->getOutputVariable(0);
    EXPECT_EQ(b->getMinimum(), 0.0);
    EXPECT_EQ(b->getMaximum(), 10.0);
    // The fuzzy output follows the variable's range.
    EXPECT_EQ(b->fuzzyOutput()->getMinimum(), 0.0);
    EXPECT_EQ(b->fuzzyOutput()->getMaximum(), 10.0);
    // The 0.5 is the fourth Triangle parameter, read as the term's height.
    EXPECT_EQ(b->getTerm(0)->getHeight(), 0.5);
    ASSERT_NE(b->getDefuzzifier(), nullptr);
    EXPECT_EQ(b->getDefuzzifier()->className(), "Centroid");
    ASSERT_NE(b->fuzzyOutput()->getAggregation(), nullptr);
    EXPECT_EQ(b->fuzzyOutput()->getAggregation()->className(), "AlgebraicSum");
    EXPECT_EQ(b->getDefaultValue(), 2.5);
    // LOCK : RANGE names only the range flag, so lock-previous is off even though nothing else set
    // it.
    EXPECT_FALSE(b->isLockPreviousValue());
    EXPECT_TRUE(b->isLockValueInRange());
    EXPECT_FALSE(b->isEnabled());
}

TEST(FclImporterTest, DefaultWithNcTurnsTheLockOnAndWithoutItLeavesTheLock) {
    // A DEFAULT line with "| NC" sets the value and turns lock-previous on; without it the line
    // leaves lock-previous unchanged. So a LOCK : PREVIOUS before "DEFAULT := 0" still holds,
    // while a LOCK : RANGE after "1 | NC" turns it off again.
    struct Case {
        const char* lines;
        // NaN never compares equal, so a nan default is checked with isnan instead of against
        // defaultValue.
        bool nanDefault;
        scalar defaultValue;
        bool lockPrevious;
    };
    // "-inf|NC" shows that the blanks around | are optional and that inf words are accepted as
    // numbers.
    const Case cases[] = {
        {"DEFAULT := nan | NC\n", true, 0.0, true},
        {"DEFAULT := 0\n", false, 0.0, false},
        {"DEFAULT := -inf|NC\n", false, -inf, true},
        {"LOCK : PREVIOUS\nDEFAULT := 0\n", false, 0.0, true},
        {"DEFAULT := 1 | NC\nLOCK : RANGE\n", false, 1.0, false},
        // With more than two pieces the flag counts as absent.
        {"DEFAULT := 3 | NC | NC\n", false, 3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::unique_ptr<Engine> engine = read(defuzzify(c.lines));
        const OutputVariable* b = engine->getOutputVariable(0);
        if (c.nanDefault) {
            EXPECT_TRUE(std::isnan(b->getDefaultValue()));
        } else {
            EXPECT_EQ(b->getDefaultValue(), c.defaultValue);
        }
        EXPECT_EQ(b->isLockPreviousValue(), c.lockPrevious);
    }
}

TEST(FclImporterTest, LockSetsBothFlagsFromTheFlagsItNames) {
    const FclImporter importer;
    using Locks = std::pair<bool, bool>;
    // The pair is (lock-previous, lock-range). Neither the order of the flags nor blanks around
    // the colon and | change the result.
    EXPECT_EQ(importer.parseLocks("LOCK : PREVIOUS"), Locks(true, false));
    EXPECT_EQ(importer.parseLocks("LOCK : RANGE"), Locks(false, true));
    EXPECT_EQ(importer.parseLocks("LOCK : PREVIOUS | RANGE"), Locks(true, true));
    EXPECT_EQ(importer.parseLocks("LOCK : RANGE | PREVIOUS"), Locks(true, true));
    EXPECT_EQ(importer.parseLocks("LOCK:RANGE|PREVIOUS"), Locks(true, true));

    // A LOCK line turns off what it does not name.
    const std::unique_ptr<Engine> engine = read(defuzzify("LOCK : RANGE | PREVIOUS\nLOCK : PREVIOUS\n"));
    EXPECT_TRUE(engine->getOutputVariable(0)->isLockPreviousValue());
    EXPECT_FALSE(engine->getOutputVariable(0)->isLockValueInRange());
}

TEST(FclImporterTest, RangesKeepTheirOrderAndAcceptEveryNumberText) {
    const FclImporter importer;
    using Range = std::pair<scalar, scalar>;
    // parseRange returns (start, end) exactly as written: (1 .. 0) is not swapped, and the engine
    // below then holds minimum 1 and maximum 0.
    EXPECT_EQ(importer.parseRange("RANGE := (1 .. 0)"), Range(1.0, 0.0));
    EXPECT_EQ(importer.parseRange("RANGE := 0..1"), Range(0.0, 1.0));
    // The trailing semicolon is dropped, and the inf words parse on both ends.
    EXPECT_EQ(importer.parseRange("RANGE:=(-inf..inf);"), Range(-inf, inf));
    EXPECT_EQ(importer.parseRange("RANGE := ( -2.5e1 .. 1E2 )"), Range(-25.0, 100.0));
    // Tabs are no blanks: they stay, and the number text accepts them only in front.
    EXPECT_EQ(importer.parseRange("RANGE := (\t0 ..\t1)"), Range(0.0, 1.0));
    // Here the tab follows the number, so the start text is "0\t", which the number conversion
    // refuses.
    expectOvErrorAt([&] { importer.parseRange("RANGE := (0\t.. 1)"); },
                    "[syntax error] expected numeric value, but found <0\t> in line: RANGE := (0\t.. 1)",
                    placeOf("parseRange"));
    const std::unique_ptr<Engine> engine = read(fuzzify("RANGE := (1 .. 0)\n"));
    EXPECT_EQ(engine->getInputVariable(0)->getMinimum(), 1.0);
    EXPECT_EQ(engine->getInputVariable(0)->getMaximum(), 0.0);
}

TEST(FclImporterTest, DefaultValuesAcceptTheWordsOfNonFiniteNumbers) {
    const FclImporter importer;
    // parseDefaultValue returns the value and whether "| NC" was given.
    const std::pair<scalar, bool> nanNc = importer.parseDefaultValue("DEFAULT := nan | NC");
    EXPECT_TRUE(std::isnan(nanNc.first));
    EXPECT_TRUE(nanNc.second);
    EXPECT_EQ(importer.parseDefaultValue("DEFAULT := inf"), std::make_pair(inf, false));
    EXPECT_EQ(importer.parseDefaultValue("DEFAULT:=-1.5|NC"), std::make_pair(-1.5, true));
    // An empty value before "| NC" is not taken as zero or NaN; it is reported as an empty number
    // text.
    expectOvErrorAt([&] { importer.parseDefaultValue("DEFAULT := | NC"); },
                    "[syntax error] expected numeric value, but found <> in line: DEFAULT := | NC",
                    placeOf("parseDefaultValue"));
}

TEST(FclImporterTest, EnabledIsExactlyTrueOrFalse) {
    const FclImporter importer;
    // Only the exact upper-case words pass; blanks around the colon are optional.
    EXPECT_TRUE(importer.parseEnabled("ENABLED : TRUE"));
    EXPECT_FALSE(importer.parseEnabled("ENABLED:FALSE"));
    // A missing colon fails before the value is looked at.
    expectOvErrorAt([&] { importer.parseEnabled("ENABLED TRUE"); },
                    "[syntax error] expected property of type (key : value) in line: ENABLED TRUE",
                    placeOf("parseEnabled"));
}

// Every keyword of the tables gives its class; NONE gives nothing; any other word is a class name.
TEST(FclImporterTest, NormAndDefuzzifierKeywordsNameTheirClasses) {
    const FclImporter importer;
    const std::pair<const char*, const char*> tnorms[] = {
        {"MIN", "Minimum"},
        {"PROD", "AlgebraicProduct"},
        {"BDIF", "BoundedDifference"},
        {"DPROD", "DrasticProduct"},
        {"EPROD", "EinsteinProduct"},
        {"HPROD", "HamacherProduct"},
        {"NMIN", "NilpotentMinimum"},
        {"AlgebraicProduct", "AlgebraicProduct"},
    };
    for (const auto& entry : tnorms) {
        // parseTNorm reads the value whatever the key, which is why AND lines here and an ACT line
        // below both work. Each result is a new object owned by the caller.
        const std::unique_ptr<TNorm> norm(importer.parseTNorm(std::string("AND : ") + entry.first));
        ASSERT_NE(norm, nullptr) << entry.first;
        EXPECT_EQ(norm->className(), entry.second);
    }
    const std::pair<const char*, const char*> snorms[] = {
        {"MAX", "Maximum"},        {"ASUM", "AlgebraicSum"},     {"BSUM", "BoundedSum"},
        {"NSUM", "NormalizedSum"}, {"DSUM", "DrasticSum"},       {"ESUM", "EinsteinSum"},
        {"HSUM", "HamacherSum"},   {"NMAX", "NilpotentMaximum"}, {"UnboundedSum", "UnboundedSum"},
        {"Maximum", "Maximum"},
    };
    for (const auto& entry : snorms) {
        // "ACCU :" has no blank after the colon, so the value is found without one.
        const std::unique_ptr<SNorm> norm(importer.parseSNorm(std::string("ACCU :") + entry.first));
        ASSERT_NE(norm, nullptr) << entry.first;
        EXPECT_EQ(norm->className(), entry.second);
    }
    const std::pair<const char*, const char*> defuzzifiers[] = {
        {"COG", "Centroid"},     {"COA", "Bisector"},         {"LM", "SmallestOfMaximum"}, {"RM", "LargestOfMaximum"},
        {"MM", "MeanOfMaximum"}, {"COGS", "WeightedAverage"}, {"COGSS", "WeightedSum"},    {"Centroid", "Centroid"},
    };
    for (const auto& entry : defuzzifiers) {
        const std::unique_ptr<Defuzzifier> defuzzifier(
            importer.parseDefuzzifier(std::string("METHOD:  ") + entry.first + "  "));
        ASSERT_NE(defuzzifier, nullptr) << entry.first;
        EXPECT_EQ(defuzzifier->className(), entry.second);
    }
    // NONE yields null for all three kinds instead of an error.
    EXPECT_EQ(importer.parseTNorm("ACT : NONE"), nullptr);
    EXPECT_EQ(importer.parseSNorm("OR : NONE"), nullptr);
    EXPECT_EQ(importer.parseDefuzzifier("METHOD : NONE"), nullptr);
    // Keywords are upper case only.
    expectOvError([&] { importer.parseTNorm("AND : min"); },
                  "[factory error] constructor of TNorm <min> not registered");
}

TEST(FclImporterTest, MethodAndAccuReplaceWhatTheOutputHeld) {
    // A later METHOD or ACCU line replaces the earlier one, and NONE sets each back to null.
    const std::unique_ptr<Engine> none = read(defuzzify("METHOD : COG\nMETHOD : NONE\nACCU : MAX\nACCU : NONE\n"));
    EXPECT_EQ(none->getOutputVariable(0)->getDefuzzifier(), nullptr);
    EXPECT_EQ(none->getOutputVariable(0)->fuzzyOutput()->getAggregation(), nullptr);
    const std::unique_ptr<Engine> byClass = read(defuzzify("METHOD : Centroid\n"));
    const Defuzzifier* defuzzifier = byClass->getOutputVariable(0)->getDefuzzifier();
    // A class name goes straight to the factory and gives that class.
    ASSERT_NE(dynamic_cast<const Centroid*>(defuzzifier), nullptr);
    // Straight from the factory: the default resolution, since FCL has no word for another.
    EXPECT_EQ(dynamic_cast<const Centroid*>(defuzzifier)->getResolution(), IntegralDefuzzifier::defaultResolution());
}

TEST(FclImporterTest, RuleBlocksTakeTheirNormsAndAlwaysTheGeneralActivation) {
    // AND, OR and ACT set the conjunction, disjunction and implication, and ENABLED : FALSE
    // disables the block. In both engines of this test the activation is General, even with ACT :
    // NONE or with no property lines at all.
    const std::unique_ptr<Engine> engine =
        read(ruleBlock("AND : PROD\n"
                       "OR : BSUM\n"
                       "ACT : NONE\n"
                       "ENABLED : FALSE\n"
                       "RULE 1 : if a is low then b is high\n"));
    const RuleBlock* block = engine->getRuleBlock(0);
    EXPECT_EQ(block->getName(), "rules");
    EXPECT_EQ(block->getConjunction()->className(), "AlgebraicProduct");
    EXPECT_EQ(block->getDisjunction()->className(), "BoundedSum");
    EXPECT_EQ(block->getImplication(), nullptr);
    EXPECT_FALSE(block->isEnabled());
    ASSERT_NE(dynamic_cast<const General*>(block->getActivation()), nullptr);

    // A header without a name gives an empty name. "first second" gives "second", unlike
    // FUNCTION_BLOCK and FUZZIFY headers, which keep all their words.
    const std::unique_ptr<Engine> bare = read("RULEBLOCK\nEND_RULEBLOCK\nRULEBLOCK first second\nEND_RULEBLOCK\n");
    ASSERT_EQ(bare->numberOfRuleBlocks(), 2u);
    EXPECT_EQ(bare->getRuleBlock(0)->getName(), "");
    EXPECT_EQ(bare->getRuleBlock(1)->getName(), "second");
    // Without an AND line the conjunction stays null.
    EXPECT_EQ(bare->getRuleBlock(0)->getConjunction(), nullptr);
    EXPECT_NE(dynamic_cast<const General*>(bare->getRuleBlock(0)->getActivation()), nullptr);
}

TEST(FclImporterTest, RulesThatDoNotLoadStayInTheirBlockUnloaded) {
    struct Case {
        const char* line;
        const char* text;
        bool loaded;
    };
    // Each rule line adds a rule, whether or not it loads. The text kept is what follows the
    // colon, trimmed; without a colon it is what follows "RULE ".
    const Case cases[] = {
        {"RULE 1 : if a is low then b is high", "if a is low then b is high", true},
        {"RULE 2 : if a is low then b is high with 0.5", "if a is low then b is high with 0.5", true},
        // Without a colon the text starts at the sixth character.
        {"RULE if a is low then b is high", "if a is low then b is high", true},
        // Keywords are matched in lower case only.
        {"RULE 3 : IF a IS low THEN b IS high", "IF a IS low THEN b IS high", false},
        {"RULE 4 : if a is missing then b is high", "if a is missing then b is high", false},
        {"RULE 5 :", "", false},
    };
    // All rule lines go into one block, so rule index i matches case index i.
    std::string lines;
    for (const Case& c : cases) lines += std::string(c.line) + "\n";
    const std::unique_ptr<Engine> engine = read(ruleBlock(lines));
    const RuleBlock* block = engine->getRuleBlock(0);
    ASSERT_EQ(block->numberOfRules(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(block->getRule(i)->getText(), cases[i].text);
        EXPECT_EQ(block->getRule(i)->isLoaded(), cases[i].loaded);
        // Only the second case carries "with 0.5"; every other rule, loaded or not, has weight 1.
        EXPECT_EQ(block->getRule(i)->getWeight(), cases[i].loaded && i == 1 ? 0.5 : 1.0);
    }
}

TEST(FclImporterTest, ARuleBlockBeforeItsVariablesKeepsItsRulesUnloaded) {
    const std::unique_ptr<Engine> engine =
        read("RULEBLOCK early\nRULE 1 : if a is low then b is high\nEND_RULEBLOCK\n" +
             ruleBlock("RULE 1 : if a is low then b is high\n"));
    EXPECT_FALSE(engine->getRuleBlock("early")->getRule(0)->isLoaded());
    EXPECT_TRUE(engine->getRuleBlock("rules")->getRule(0)->isLoaded());
}

TEST(FclImporterTest, TermLinesGiveTheirKindOfTerm) {
    // The engine holds a and b, so Linear and Function terms that name inputs, such as max(a, 2),
    // can load against it.
    const std::unique_ptr<Engine> engine = read(kDeclarations);
    const FclImporter importer;
    struct Case {
        const char* line;
        const char* ovl;
    };
    // The value text chooses the kind of term. Parenthesised pairs give Discrete, and a lone
    // number gives Constant. Anything else is a class name followed by parameters, separated by
    // blanks or given in parentheses with commas. Words before TERM are skipped, text after ";" in
    // a formula is dropped, and names are filtered, so "my-low!" becomes "mylow".
    const Case cases[] = {
        {"TERM low := (0, 1) (1, 0)", "term: low Discrete 0.000 1.000 1.000 0.000"},
        {"TERM low := (0,1)(1,0);", "term: low Discrete 0.000 1.000 1.000 0.000"},
        {"TERM c := 0.5", "term: c Constant 0.500"},
        {"TERM c := -inf", "term: c Constant -inf"},
        {"TERM t := Triangle 0 0.5 1", "term: t Triangle 0.000 0.500 1.000"},
        {"TERM t := Triangle 0 0.5 1 0.25", "term: t Triangle 0.000 0.500 1.000 0.250"},
        {"TERM t := Triangle(0, 0.5, 1)", "term: t Triangle 0.000 0.500 1.000"},
        {"TERM f := Function x + 1", "term: f Function x+1"},
        {"TERM f := Function max(a, 2) * x ; ignored", "term: f Function max(a,2)*x"},
        {"TERM l := Linear 2 1", "term: l Linear 2.000 1.000"},
        {"TERM my-low! := 1", "term: mylow Constant 1.000"},
        {"  words before TERM t:=Triangle 0 1 2", "term: t Triangle 0.000 1.000 2.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // parseTerm hands back a new term that the caller owns.
        const std::unique_ptr<Term> term(importer.parseTerm(c.line, engine.get()));
        EXPECT_EQ(term->toString(), c.ovl);
    }
    // Engine-bound terms read the engine they were given.
    const std::unique_ptr<Term> linear(importer.parseTerm("TERM l := Linear 2 1", engine.get()));
    // Linear keeps the very engine pointer it was given.
    EXPECT_EQ(dynamic_cast<const Linear&>(*linear).getEngine(), engine.get());
    const std::unique_ptr<Term> function(importer.parseTerm("TERM f := Function a + x", engine.get()));
    // "a + x" loads only if a is found in the given engine.
    EXPECT_TRUE(dynamic_cast<const Function&>(*function).isLoaded());
    EXPECT_EQ(dynamic_cast<const Function&>(*function).getEngine(), engine.get());
}

// Each block processor and parser is a virtual step: a subclass that replaces one changes the reading.
TEST(FclImporterTest, ASubclassCanReplaceOneStep) {
    // The override calls the base step and renames its result, so "low" becomes "Tlow" in the
    // engine built by fromString.
    class UpperCaseTerms : public FclImporter {
    public:
        Term* parseTerm(const std::string& line, Engine* engine) const override {
            Term* term = FclImporter::parseTerm(line, engine);
            term->setName("T" + term->getName());
            return term;
        }
    };
    const std::unique_ptr<Engine> engine(UpperCaseTerms().fromString(fuzzify("TERM low := 1\n")));
    EXPECT_EQ(engine->getInputVariable(0)->getTerm(0)->getName(), "Tlow");
}

TEST(FclImporterTest, ProcessorsReadTheirBlockTextsOnTheirOwn) {
    // The processors are called one by one on a single engine, each block text starting with its
    // header line. The rule loads because the earlier calls added a, b, low and high. processBlock
    // given VAR_INPUT reads the declarations as processVar would.
    const FclImporter importer;
    Engine engine;
    importer.processBlock("VAR_INPUT", "VAR_INPUT\na : REAL\n", &engine);
    importer.processVar("VAR_OUTPUT", "VAR_OUTPUT\nb : REAL\n", &engine);
    importer.processFuzzify("FUZZIFY a\nTERM low := 1\n", &engine);
    importer.processDefuzzify("DEFUZZIFY b\nTERM high := 2\n", &engine);
    importer.processRuleBlock("RULEBLOCK r\nRULE 1 : if a is low then b is high\n", &engine);
    EXPECT_TRUE(engine.getRuleBlock("r")->getRule(0)->isLoaded());
    // A block processor given nothing reads an empty first line.
    importer.processRuleBlock("", &engine);
    // The empty text still adds a rule block, the second one.
    EXPECT_EQ(engine.numberOfRuleBlocks(), 2u);
    // Two empty lines give an empty header, so FUZZIFY finds no variable name.
    expectOvErrorAt([&] { importer.processFuzzify("\n\n", &engine); },
                    "[syntax error] expected name of input variable in line: ", placeOf("processFuzzify"));

    // FUNCTION_BLOCK is not a block tag that processBlock accepts; the message quotes the whole
    // block text.
    expectOvErrorAt([&] { importer.processBlock("FUNCTION_BLOCK", "FUNCTION_BLOCK x\n", &engine); },
                    "[syntax error] unexpected tag <FUNCTION_BLOCK> for block:\nFUNCTION_BLOCK x\n",
                    placeOf("processBlock"));
    // The unknown VAR tag is reported against the first declaration line, not against the header.
    expectOvErrorAt([&] { importer.processVar("VAR", "VAR\nc : REAL\n", &engine); },
                    "[syntax error] unexpected tag <VAR> in line: c : REAL", placeOf("processVar"));
}

// A block text given by hand may hold empty lines: each is a line, so an empty first line is the header.
TEST(FclImporterTest, EmptyLinesOfABlockTextAreLinesOfTheirOwn) {
    const FclImporter importer;
    Engine engine;
    importer.processVar("VAR_INPUT", "VAR_INPUT\na : REAL\n", &engine);
    // The empty first line is taken as the header, giving the block an empty name; the rule line
    // after it is still read.
    importer.processRuleBlock("\nRULE 1 : if a is low then b is high\n", &engine);
    ASSERT_EQ(engine.numberOfRuleBlocks(), 1u);
    EXPECT_EQ(engine.getRuleBlock(0)->getName(), "");
    EXPECT_EQ(engine.getRuleBlock(0)->numberOfRules(), 1u);

    // For FUZZIFY the empty header carries no variable name and fails.
    expectOvErrorAt([&] { importer.processFuzzify("\nTERM low := 1\n", &engine); },
                    "[syntax error] expected name of input variable in line: ", placeOf("processFuzzify"));
    // Given by hand, the empty line inside VAR is read as a declaration and fails. A whole
    // document read by fromString has its blank lines removed before this step.
    expectOvErrorAt([&] { importer.processVar("VAR_INPUT", "VAR_INPUT\n\nb : REAL\n", &engine); },
                    "[syntax error] expected property of type (key : value) in line: ", placeOf("processVar"));
}

TEST(FclImporterTest, FromFileOfAMissingFileFails) {
    const std::string path = std::string(OV_SOURCE_DIR) + "/tests/fixtures/fcl/missing.fcl";
    // A file that cannot be opened is reported with its full path in the message.
    expectOvError([&] { FclImporter().fromFile(path); }, "[file error] file <" + path + "> could not be opened");
}

}  // namespace
}  // namespace ov
