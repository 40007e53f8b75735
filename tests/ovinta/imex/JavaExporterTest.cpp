// Tests of the Java writer: the whole text, the expressions of the parts, the variable names it declares,
// and the escaping of quoted texts.
#include "ov/imex/JavaExporter.h"

#include "SourceCodeSamples.h"
#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/activation/First.h"
#include "ov/activation/General.h"
#include "ov/activation/Highest.h"
#include "ov/activation/Threshold.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Binary.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::declaredVariables;
using test::namedParts;

// Expected output for test::sourceCodeSample with variable names on. Spaces are dropped from names
// ("room temperature" becomes roomtemperature), numbers carry three decimals, infinities and NaN
// become Double constants, unset norms print null, and a blank line follows each part.
const char* const sampleWithVariableNames =
    "//Code automatically generated with ovinta 6.0.\n"
    "\n"
    "Engine engine = new Engine();\n"
    "engine.setName(\"heater\");\n"
    "engine.setDescription(\"\");\n"
    "\n"
    "InputVariable roomtemperature = new InputVariable();\n"
    "roomtemperature.setName(\"room temperature\");\n"
    "roomtemperature.setDescription(\"\");\n"
    "roomtemperature.setEnabled(true);\n"
    "roomtemperature.setRange(0.000, 40.000);\n"
    "roomtemperature.setLockValueInRange(true);\n"
    "roomtemperature.addTerm(new Triangle(\"cold\", 0.000, 0.500, 1.000));\n"
    "roomtemperature.addTerm(Discrete.create(\"steps\", 0.000, 0.000, 1.000, 1.000));\n"
    "engine.addInputVariable(roomtemperature);\n"
    "\n"
    "OutputVariable power = new OutputVariable();\n"
    "power.setName(\"power\");\n"
    "power.setDescription(\"\");\n"
    "power.setEnabled(true);\n"
    "power.setRange(0.000, Double.POSITIVE_INFINITY);\n"
    "power.setLockValueInRange(false);\n"
    "power.setAggregation(new Maximum());\n"
    "power.setDefuzzifier(new Centroid(100));\n"
    "power.setDefaultValue(Double.NaN);\n"
    "power.setLockPreviousValue(false);\n"
    "power.addTerm(new Ramp(\"high\", 0.000, 1.000, 0.500));\n"
    "engine.addOutputVariable(power);\n"
    "\n"
    "OutputVariable fan = new OutputVariable();\n"
    "fan.setName(\"fan\");\n"
    "fan.setDescription(\"speed\");\n"
    "fan.setEnabled(false);\n"
    "fan.setRange(Double.NEGATIVE_INFINITY, Double.POSITIVE_INFINITY);\n"
    "fan.setLockValueInRange(false);\n"
    "fan.setAggregation(null);\n"
    "fan.setDefuzzifier(new WeightedAverage(\"TakagiSugeno\"));\n"
    "fan.setDefaultValue(0.000);\n"
    "fan.setLockPreviousValue(true);\n"
    "fan.addTerm(new Constant(\"off\", 0.000));\n"
    "fan.addTerm(Linear.create(\"slow\", engine, 1.000, 2.000));\n"
    "fan.addTerm(Function.create(\"fast\", \"1 + 2\", engine));\n"
    "engine.addOutputVariable(fan);\n"
    "\n"
    "RuleBlock ruleBlock = new RuleBlock();\n"
    "ruleBlock.setName(\"\");\n"
    "ruleBlock.setDescription(\"\");\n"
    "ruleBlock.setEnabled(true);\n"
    "ruleBlock.setConjunction(null);\n"
    "ruleBlock.setDisjunction(new Maximum());\n"
    "ruleBlock.setImplication(null);\n"
    "ruleBlock.setActivation(new General());\n"
    "ruleBlock.addRule(Rule.parse(\"if room temperature is cold then power is high\", engine));\n"
    "engine.addRuleBlock(ruleBlock);\n"
    "\n";

TEST(JavaExporterTest, WholeText) {
    const std::unique_ptr<Engine> engine = test::sourceCodeSample();
    EXPECT_EQ(JavaExporter(true).toString(engine.get()), sampleWithVariableNames);

    // With names off, each part is named after its kind. A kind with one member stays unnumbered
    // (inputVariable, ruleBlock), and a kind with several members is numbered from 1
    // (outputVariable1, outputVariable2).
    const std::string generic = JavaExporter(false).toString(engine.get());
    // rfind with a start of 0 can only match at position 0, so this tests that the text begins
    // with the header and the engine's declaration.
    EXPECT_EQ(generic.rfind("//Code automatically generated with ovinta 6.0.\n\nEngine engine = new Engine();\n", 0),
              0u);
    for (const char* line : {"InputVariable inputVariable = new InputVariable();\n",
                             "OutputVariable outputVariable1 = new OutputVariable();\n",
                             "outputVariable2.addTerm(Linear.create(\"slow\", engine, 1.000, 2.000));\n",
                             "RuleBlock ruleBlock = new RuleBlock();\n"}) {
        // Streaming the line names the one that is missing when the check fails.
        EXPECT_NE(generic.find(line), std::string::npos) << line;
    }
}

TEST(JavaExporterTest, ExpressionsOfTheParts) {
    const Engine engine;
    std::vector<std::unique_ptr<Term>> terms;
    // Each term built inside the array initializer is handed to the vector, which deletes it at
    // the end of the test. The same pointer is returned for toString.
    const auto keep = [&terms](Term* term) {
        terms.emplace_back(term);
        return term;
    };
    const JavaExporter e;
    // Every actual string is computed while the array is built, before any comparison runs.
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {e.toString(nan), "Double.NaN"},
        {e.toString(inf), "Double.POSITIVE_INFINITY"},
        {e.toString(-inf), "Double.NEGATIVE_INFINITY"},
        {e.toString(0.25), "0.250"},
        {e.toString(static_cast<const Norm*>(nullptr)), "null"},
        {e.toString(&static_cast<const Norm&>(Minimum())), "new Minimum()"},
        {e.toString(static_cast<const Defuzzifier*>(nullptr)), "null"},
        {e.toString(&static_cast<const Defuzzifier&>(Centroid(100))), "new Centroid(100)"},
        {e.toString(&static_cast<const Defuzzifier&>(WeightedSum("Tsukamoto"))), "new WeightedSum(\"Tsukamoto\")"},
        {e.toString(&static_cast<const Defuzzifier&>(test::PlainDefuzzifier())), "new Plain()"},
        {e.toString(static_cast<const Activation*>(nullptr)), "null"},
        {e.toString(&static_cast<const Activation&>(General())), "new General()"},
        {e.toString(&static_cast<const Activation&>(Highest(2))), "new Highest(2)"},
        {e.toString(&static_cast<const Activation&>(First(2, inf))), "new First(2, Double.POSITIVE_INFINITY)"},
        {e.toString(&static_cast<const Activation&>(Threshold(">=", 0.1))), "new Threshold(\">=\", 0.100)"},
        {e.toString(&static_cast<const Activation&>(Threshold("!=", nan))), "new Threshold(\"!=\", Double.NaN)"},
        {e.toString(static_cast<const Term*>(nullptr)), "null"},
        {e.toString(keep(new Triangle("tri", 0, 0.5, 1, 0.25))), "new Triangle(\"tri\", 0.000, 0.500, 1.000, 0.250)"},
        {e.toString(keep(new Binary("bin", 5, -inf))), "new Binary(\"bin\", 5.000, Double.NEGATIVE_INFINITY)"},
        // Two points give four values and no count; a height other than 1 is the odd last value.
        {e.toString(keep(new Discrete("d", {{0, 1}, {1, 0}}))), "Discrete.create(\"d\", 0.000, 1.000, 1.000, 0.000)"},
        {e.toString(keep(new Discrete("d", {{nan, 1}}, 0.5))), "Discrete.create(\"d\", Double.NaN, 1.000, 0.500)"},
        {e.toString(keep(new Discrete("d"))), "Discrete.create(\"d\")"},
        {e.toString(keep(new Function("f", "x + 1"))), "Function.create(\"f\", \"x + 1\", engine)"},
        {e.toString(keep(new Linear("l", {1, nan}, &engine))), "Linear.create(\"l\", engine, 1.000, Double.NaN)"},
        {e.toString(keep(new Linear("l"))), "Linear.create(\"l\", engine)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(JavaExporterTest, VariableNames) {
    // Expected names are listed in declaration order: inputs, then outputs, then rule blocks. An
    // empty rule-block name falls back to the generic name numbered among the blocks ("", "main"
    // gives ruleBlock1, main).
    const struct {
        std::vector<std::string> inputs, outputs, ruleBlocks;
        bool usingVariableNames;
        std::vector<std::string> expected;
    } cases[] = {
        {{"a"}, {"b", "c"}, {"d"}, false, {"inputVariable", "outputVariable1", "outputVariable2", "ruleBlock"}},
        {{}, {}, {"x", "y"}, false, {"ruleBlock1", "ruleBlock2"}},
        {{"room temperature"}, {"power"}, {"", "main"}, true, {"roomtemperature", "power", "ruleBlock1", "main"}},
        // Java's keywords and literals, the engine's own variable, and a class that the part's own range puts
        // before a dot; classes that no statement from the part on puts before a dot stay.
        {{"int", "null", "_", "engine", "Double", "Rule"},
         {"Function", "Linear", "Discrete"},
         {"2nd.try"},
         true,
         {"int_", "null_", "__", "engine_", "Double_", "Rule", "Function", "Linear", "Discrete", "_2nd_try"}},
        // Words that are keywords only in other places of a Java program.
        {{},
         {"var", "yield", "record", "sealed", "permits"},
         {},
         true,
         {"var", "yield", "record", "sealed", "permits"}},
        // Class names after "new" or in declarations cannot be hidden by a variable.
        {{"Triangle", "Engine"}, {"ov"}, {}, true, {"Triangle", "Engine", "ov"}},
        {{"x", "x"}, {"x"}, {"x"}, true, {"x", "x_2", "x_3", "x_4"}},
    };
    for (const auto& c : cases) {
        // The engine is rebuilt for each case, so names from one case never clash with those of
        // another.
        const std::unique_ptr<Engine> engine = namedParts(c.inputs, c.outputs, c.ruleBlocks);
        EXPECT_EQ(declaredVariables(JavaExporter(c.usingVariableNames), *engine), c.expected);
    }
}

TEST(JavaExporterTest, OnlyAVariableThatWouldHideAClassBeforeALaterDotIsRenamed) {
    Engine engine;
    auto* discrete = new InputVariable("Discrete", 0, 1);
    discrete->addTerm(new Discrete("d", {{0, 1}}));
    discrete->addTerm(new Function("f", "1"));
    engine.addInputVariable(discrete);
    engine.addInputVariable(new InputVariable("Double", 0, 1));
    engine.addInputVariable(new InputVariable("Function", 0, 1));
    auto* linear = new OutputVariable("Linear", 0, inf);
    // A default of 0 writes 0.000 rather than Double.NaN, so here only the infinite range puts
    // Double before a dot.
    linear->setDefaultValue(0);
    linear->addTerm(new Linear("l", {1, 2, 3}));
    engine.addOutputVariable(linear);
    auto* rule = new OutputVariable("Rule", 0, 1);
    rule->setDefaultValue(0);
    engine.addOutputVariable(rule);
    auto* ruleBlock = new RuleBlock("Triangle");
    ruleBlock->setActivation(new Threshold(">", 0.5));
    ruleBlock->addRule(new Rule("if Double is x then Rule is y"));
    engine.addRuleBlock(ruleBlock);
    engine.addRuleBlock(new RuleBlock("Double"));

    // Discrete is followed by its own Discrete.create, so it becomes Discrete_. Double_ comes from
    // the later Double.POSITIVE_INFINITY in the range of Linear, Linear_ from its Linear.create,
    // and Rule_ from the block's Rule.parse. Function's only Function.create comes before its
    // declaration, so it stays. Triangle has no later Triangle. The last block's Double does not
    // clash, because the input is already Double_.
    EXPECT_EQ(declaredVariables(JavaExporter(true), engine),
              (std::vector<std::string>{"Discrete_", "Double_", "Function", "Linear_", "Rule_", "Triangle", "Double"}));
}

TEST(JavaExporterTest, EscapingOfQuotedTexts) {
    // Double quotes and backslashes are escaped so that a name cannot end the Java literal early.
    // Single quotes, percent signs and question marks pass through unchanged.
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain name, with 'single' quotes: 100% fine??", "plain name, with 'single' quotes: 100% fine??"},
        {"x\"); system(\"id\"); //", "x\\\"); system(\\\"id\\\"); //"},
        {"C:\\Users\\x", "C:\\\\Users\\\\x"},
        // javac reads \u escapes before the literal: the doubled backslash keeps the text a text.
        {"\\u0022", "\\\\u0022"},
        {"\\\\u0022", "\\\\\\\\u0022"},
        {"\\uuuu000a", "\\\\uuuu000a"},
        {"line\nfeed\rreturn\ttab\b\f", "line\\nfeed\\rreturn\\ttab\\b\\f"},
        // No named escape in Java; never a \u escape, which would be a raw character again.
        {"\a\v\x01"
         "7\x7f",
         "\\007\\013\\0017\\177"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        // javac refuses a byte outside a valid UTF-8 sequence; its octal escape is the Latin-1 character.
        {"caf\xe9 \xf0\x9f\x98\x80 \xff", "caf\\351 \xf0\x9f\x98\x80 \\377"},
        {"", ""},
    };
    // Streaming the input names the failing case.
    for (const auto& c : cases) EXPECT_EQ(JavaExporter::escape(c.text), c.escaped) << c.text;
}

TEST(JavaExporterTest, EveryQuotedTextIsEscaped) {
    // Every setter's text goes through escaping: names, descriptions, term names, the formula of a
    // Function and the rule text. The declared variable names come out without the escaped
    // characters (input, rules).
    Engine engine("x\"); System.exit(1); //");
    engine.setDescription("C:\\Users\\x \\u0022");
    auto* input = new InputVariable("in\"put");
    input->setDescription("\\u000a");
    input->addTerm(new Triangle("lo\\w", 0, 0.5, 1));
    engine.addInputVariable(input);
    auto* output = new OutputVariable("out");
    output->setDefuzzifier(new WeightedAverage("Automatic"));
    output->addTerm(new Function("f\\", "\"x\""));
    output->addTerm(new Discrete("d\n", {{0, 1}}));
    engine.addOutputVariable(output);
    auto* ruleBlock = new RuleBlock("rules\t");
    ruleBlock->addRule(new Rule("if in\"put is lo\\w then out is f\\ # \\u0022); //"));
    engine.addRuleBlock(ruleBlock);

    const std::string text = JavaExporter().toString(&engine);
    for (const char* line : {
             "engine.setName(\"x\\\"); System.exit(1); //\");\n",
             "engine.setDescription(\"C:\\\\Users\\\\x \\\\u0022\");\n",
             "input.setName(\"in\\\"put\");\n",
             "input.setDescription(\"\\\\u000a\");\n",
             "input.addTerm(new Triangle(\"lo\\\\w\", 0.000, 0.500, 1.000));\n",
             "out.setDefuzzifier(new WeightedAverage(\"Automatic\"));\n",
             "out.addTerm(Function.create(\"f\\\\\", \"\\\"x\\\"\", engine));\n",
             "out.addTerm(Discrete.create(\"d\\n\", 0.000, 1.000));\n",
             "rules.setName(\"rules\\t\");\n",
             "rules.addRule(Rule.parse(\"if in\\\"put is lo\\\\w then out is f\\\\ # \\\\u0022); //\", engine));\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
}

TEST(JavaExporterTest, NameCloneAndFlag) {
    JavaExporter exporter(false);
    EXPECT_EQ(exporter.name(), "JavaExporter");
    EXPECT_FALSE(exporter.isUsingVariableNames());
    // The clone copies the flag but shares nothing afterwards: changing the original leaves the
    // copy false. A default-constructed exporter uses variable names.
    const std::unique_ptr<JavaExporter> copy(exporter.clone());
    EXPECT_FALSE(copy->isUsingVariableNames());
    exporter.setUsingVariableNames(true);
    EXPECT_TRUE(exporter.isUsingVariableNames());
    EXPECT_FALSE(copy->isUsingVariableNames());
    EXPECT_TRUE(JavaExporter().isUsingVariableNames());
}

}  // namespace
}  // namespace ov
