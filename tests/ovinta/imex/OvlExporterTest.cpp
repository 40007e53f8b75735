// Tests of the OVL writer: the whole engine text and the form of every model object.
#include "ov/imex/OvlExporter.h"

#include "EngineSamples.h"
#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/activation/General.h"
#include "ov/activation/Threshold.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Constant.h"
#include "ov/term/Linear.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace {

// One exporter shared by the tests below, indenting with two blanks and ending lines with a
// newline. The fixture and the expected strings use this layout, and several tests also compare
// its output with the objects' own toString, so those are expected to give the same layout.
const OvlExporter ovl("  ", "\n");

// A defuzzifier of neither family, written by its class name alone.
class PlainDefuzzifier final : public Defuzzifier {
public:
    std::string className() const override { return "Plain"; }
    PlainDefuzzifier* clone() const override { return new PlainDefuzzifier(*this); }
    // Only className matters to these tests; complexity and defuzzify are overridden so the class
    // can be instantiated, and no check relies on their results.
    Complexity complexity(const Term*) const override { return Complexity(); }
    scalar defuzzify(const Term*, scalar, scalar) const override { return 0.0; }
};

// The fixture must equal, character for character, both the exporter's text and Engine::toString.
// Its last character is the 'h' that ends the last rule ("...then power is high"), so the writer
// puts no separator after the final line and the fixture file has no trailing newline.
TEST(OvlExporterTest, TheHeaterReadsExactlyAsTheFixture) {
    const auto heater = test::makeHeater();
    const std::string expected = test::readFixture("heater.ovl");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, ovl.toString(heater.get()));
    EXPECT_EQ(expected, heater->toString());
    EXPECT_EQ('h', expected.back());
}

// With an empty indent and "; " as separator, the same heater collapses into one line that shows
// every line of the text in order. The unnamed rule block is written as "RuleBlock: " with nothing
// after it, the default value as nan, and null conjunction and disjunction as none.
TEST(OvlExporterTest, OneLineFormWithAnotherSeparatorAndNoIndent) {
    const auto heater = test::makeHeater();
    EXPECT_EQ(
        "Engine: heater; InputVariable: temperature; enabled: true; range: 0.000 40.000; lock-range: false; "
        "term: cold Triangle 0.000 10.000 20.000; OutputVariable: power; enabled: true; "
        "range: 0.000 100.000; lock-range: false; aggregation: Maximum; defuzzifier: Centroid 100; "
        "default: nan; lock-previous: false; term: high Triangle 50.000 75.000 100.000; RuleBlock: ; "
        "enabled: true; conjunction: none; disjunction: none; implication: Minimum; activation: General; "
        "rule: if temperature is cold then power is high",
        OvlExporter("", "; ").toString(heater.get()));
}

// The number of decimals is a library-wide setting read at write time. With one decimal, the range
// 0 to 40 is written as "0.0 40.0" instead of the "0.000 40.000" seen elsewhere; the guard is held
// for the whole test while the setting is changed.
TEST(OvlExporterTest, NumbersFollowTheLibrarySettings) {
    test::SettingsGuard guard;
    setDecimals(1);
    const auto heater = test::makeHeater();
    EXPECT_NE(std::string::npos, heater->toString().find("\n  range: 0.0 40.0\n"));
}

// An engine with no variables or blocks is written as its header alone. Engine names and
// descriptions are written unfiltered, blanks included, unlike variable names; the description
// line follows the header with no indent.
TEST(OvlExporterTest, AnEmptyEngineIsOneLine) {
    EXPECT_EQ("Engine: plain", ovl.toString(std::make_unique<Engine>("plain").get()));
    EXPECT_EQ("Engine: ", ovl.toString(std::make_unique<Engine>().get()));
    Engine described("  blank  name ");
    described.setDescription(" ");
    EXPECT_EQ("Engine:   blank  name \ndescription:  ", ovl.toString(&described));
}

// In these cases blanks, '!', '#', '%' and '-' are dropped from variable and term names, while
// letters, digits, '_' and '.' stay: "in put!" becomes "input" and "a_b.c-9" becomes "a_b.c9". A
// name that is empty to begin with, or empty after filtering, is written as "unnamed". Rule block
// names are not filtered, as the last check shows.
TEST(OvlExporterTest, VariableNamesAreFilteredAndNeverEmpty) {
    struct Case {
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {"in put!", "input"}, {"   ", "unnamed"}, {"", "unnamed"}, {"#%", "unnamed"}, {"a_b.c-9", "a_b.c9"}};
    for (const Case& c : cases) {
        InputVariable input(c.name, 0.0, 1.0);
        OutputVariable output(c.name, 0.0, 1.0);
        Variable plain(c.name, 0.0, 1.0);
        Constant term(c.name, 1.0);
        // Only the header line is compared; each text is cut at its first newline, so the term
        // lines below it do not matter.
        EXPECT_EQ(std::string("InputVariable: ") + c.written,
                  ovl.toString(&input).substr(0, ovl.toString(&input).find('\n')));
        EXPECT_EQ(std::string("OutputVariable: ") + c.written,
                  output.toString().substr(0, output.toString().find('\n')));
        EXPECT_EQ(std::string("Variable: ") + c.written, plain.toString().substr(0, plain.toString().find('\n')));
        EXPECT_EQ(std::string("term: ") + c.written + " Constant 1.000", ovl.toString(&term));
    }
    RuleBlock block(" rules #1 ");
    EXPECT_EQ(0u, ovl.toString(&block).find("RuleBlock:  rules #1 \n"));
}

// An output variable with every flag changed, an unbounded range and no aggregation or
// defuzzifier. Infinite limits are written as -inf and inf, and null operators as none. The Linear
// term has no coefficients, so its line ends with the blank after the class name.
TEST(OvlExporterTest, BlocksOfEachKind) {
    OutputVariable output("out", -inf, inf);
    output.setDescription("what comes out");
    output.setEnabled(false);
    output.setLockValueInRange(true);
    output.setLockPreviousValue(true);
    output.setDefaultValue(0.5);
    output.addTerm(new Linear("z"));
    EXPECT_EQ(
        "OutputVariable: out\n"
        "  description: what comes out\n"
        "  enabled: false\n"
        "  range: -inf inf\n"
        "  lock-range: true\n"
        "  aggregation: none\n"
        "  defuzzifier: none\n"
        "  default: 0.500\n"
        "  lock-previous: true\n"
        "  term: z Linear ",
        ovl.toString(&output));
    // The plain form of the same variable has none of the output lines.
    EXPECT_EQ(
        "Variable: out\n"
        "  description: what comes out\n"
        "  enabled: false\n"
        "  range: -inf inf\n"
        "  lock-range: true\n"
        "  term: z Linear ",
        ovl.toString(static_cast<const Variable*>(&output)));

    RuleBlock block("rules");
    block.setDescription("all of them");
    block.setEnabled(false);
    block.setConjunction(new Minimum);
    block.setDisjunction(new Maximum);
    // Rules are written from their stored text. The comment stays, and text that is not a rule is
    // written as well, because the block is never loaded against an engine.
    block.addRule(new Rule("if a is b then c is d # kept as written"));
    block.addRule(new Rule("not even a rule"));
    EXPECT_EQ(
        "RuleBlock: rules\n"
        "  description: all of them\n"
        "  enabled: false\n"
        "  conjunction: Minimum\n"
        "  disjunction: Maximum\n"
        "  implication: none\n"
        "  activation: none\n"
        "  rule: if a is b then c is d # kept as written\n"
        "  rule: not even a rule",
        ovl.toString(&block));
    // RuleBlock::toString gives the same text as the exporter.
    EXPECT_EQ(block.toString(), ovl.toString(&block));
    // A single rule is written as its own line, without the block's indent.
    EXPECT_EQ("rule: not even a rule", ovl.toString(block.getRule(1)));
}

TEST(OvlExporterTest, OperatorForms) {
    // The casts pick each overload. A null norm, activation or defuzzifier is written as none.
    EXPECT_EQ("none", ovl.toString(static_cast<const Norm*>(null)));
    EXPECT_EQ("none", ovl.toString(static_cast<const Activation*>(null)));
    EXPECT_EQ("none", ovl.toString(static_cast<const Defuzzifier*>(null)));

    const Minimum minimum;
    EXPECT_EQ("Minimum", ovl.toString(&minimum));
    const General general;
    EXPECT_EQ("General", ovl.toString(&general));
    const Threshold threshold(Threshold::GreaterThan, 0.5);
    // Threshold writes its comparison as a symbol and its value with the library's three decimals.
    EXPECT_EQ("Threshold > 0.500", ovl.toString(&threshold));

    // Integral defuzzifiers add their resolution and weighted ones their type, which for a
    // default-built WeightedAverage is Automatic. A defuzzifier of neither family gives its class
    // name alone.
    const Centroid centroid(200);
    EXPECT_EQ("Centroid 200", ovl.toString(&centroid));
    const WeightedAverage sugeno(WeightedDefuzzifier::TakagiSugeno);
    EXPECT_EQ("WeightedAverage TakagiSugeno", ovl.toString(&sugeno));
    const WeightedAverage automatic;
    EXPECT_EQ("WeightedAverage Automatic", ovl.toString(&automatic));
    const PlainDefuzzifier plain;
    EXPECT_EQ("Plain", ovl.toString(&plain));

    const Triangle triangle("t", 0.0, 0.5, 1.0, 0.5);
    // The fourth constructor argument shows as a fourth number after the three vertices.
    EXPECT_EQ("term: t Triangle 0.000 0.500 1.000 0.500", ovl.toString(&triangle));
    EXPECT_EQ(triangle.toString(), ovl.toString(&triangle));
}

TEST(OvlExporterTest, ListForms) {
    const auto heater = test::makeHeater();
    // Each list form returns an empty string for an empty list.
    EXPECT_EQ("", ovl.toString(std::vector<InputVariable*>{}));
    EXPECT_EQ("", ovl.toString(std::vector<OutputVariable*>{}));
    EXPECT_EQ("", ovl.toString(std::vector<RuleBlock*>{}));
    EXPECT_EQ("", ovl.toString(std::vector<Variable*>{}));

    // A one-item list gives exactly that item's text, so the list writer adds nothing around its
    // items.
    EXPECT_EQ(ovl.toString(heater->getInputVariable(0)), ovl.toString(heater->inputVariables()));
    EXPECT_EQ(ovl.toString(heater->getOutputVariable(0)), ovl.toString(heater->outputVariables()));
    EXPECT_EQ(ovl.toString(heater->getRuleBlock(0)), ovl.toString(heater->ruleBlocks()));

    // The list of variables writes the plain block for every kind.
    const std::string variables = ovl.toString(heater->variables());
    // Items are joined with the separator, and nothing follows the last one.
    EXPECT_EQ(ovl.toString(static_cast<const Variable*>(heater->getInputVariable(0))) + "\n" +
                  ovl.toString(static_cast<const Variable*>(heater->getOutputVariable(0))),
              variables);
    EXPECT_EQ(0u, variables.find("Variable: temperature\n"));

    // A pointer given twice is written twice, since the list writer does not skip duplicates. Each
    // item's text matches InputVariable::toString.
    std::vector<InputVariable*> two = {heater->getInputVariable(0), heater->getInputVariable(0)};
    EXPECT_EQ(heater->getInputVariable(0)->toString() + "\n" + heater->getInputVariable(0)->toString(),
              ovl.toString(two));
}

// An override of one object form shows inside every compound text.
class ShortTermExporter final : public OvlExporter {
public:
    // The layout is the same as the shared exporter's, so the engine text differs from it only in
    // the term lines. The using-declaration keeps the other toString overloads visible beside the
    // override.
    ShortTermExporter() : OvlExporter("  ", "\n") {}
    using OvlExporter::toString;
    std::string toString(const Term* term) const override { return "term: " + term->getName(); }
};

// The engine writer must reach terms through the virtual toString(const Term*). If it did not, the
// base class's term lines, with their class and parameters, would appear instead of the short
// "term: cold".
TEST(OvlExporterTest, CompoundFormsCallTheOthersThroughTheVirtualTable) {
    const auto heater = test::makeHeater();
    const std::string text = ShortTermExporter().toString(heater.get());
    EXPECT_NE(std::string::npos, text.find("\n  term: cold\n"));
    EXPECT_NE(std::string::npos, text.find("\n  term: high\n"));
}

TEST(OvlExporterTest, NameCloneAndSettings) {
    // A tab indent and a CRLF separator show that the settings come from the constructor and are
    // carried over by clone.
    OvlExporter exporter("\t", "\r\n");
    EXPECT_EQ("OvlExporter", exporter.name());
    EXPECT_EQ("\t", exporter.getIndent());
    EXPECT_EQ("\r\n", exporter.getSeparator());

    std::unique_ptr<OvlExporter> copy(exporter.clone());
    EXPECT_EQ("OvlExporter", copy->name());
    EXPECT_EQ("\t", copy->getIndent());
    EXPECT_EQ("\r\n", copy->getSeparator());
    // Changing the copy leaves the original's settings untouched, so clone gives an independent
    // exporter.
    copy->setIndent("    ");
    copy->setSeparator("|");
    EXPECT_EQ("\t", exporter.getIndent());
    EXPECT_EQ("\r\n", exporter.getSeparator());

    // Cloned through the base pointer, the copy still writes engines the way the OvlExporter does.
    std::unique_ptr<Exporter> asBase(exporter.clone());
    const auto heater = test::makeHeater();
    EXPECT_EQ(exporter.toString(heater.get()), asBase->toString(heater.get()));
    // The separator ends each line, the header's included, and the indent opens each key line
    // inside a block.
    EXPECT_EQ(0u,
              exporter.toString(heater.get()).find("Engine: heater\r\nInputVariable: temperature\r\n\tenabled: true"));
}

}  // namespace
}  // namespace ov
