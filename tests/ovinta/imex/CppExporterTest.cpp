// Tests of the C++ writer: the whole text with each flag, the expressions of the parts, the variable
// names it declares, and the escaping of quoted texts.
#include "ov/imex/CppExporter.h"

#include "SourceCodeSamples.h"
#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/activation/First.h"
#include "ov/activation/General.h"
#include "ov/activation/Highest.h"
#include "ov/activation/Proportional.h"
#include "ov/activation/Threshold.h"
#include "ov/defuzzifier/Bisector.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedSum.h"
#include "ov/hedge/Any.h"
#include "ov/hedge/Extremely.h"
#include "ov/hedge/Hedge.h"
#include "ov/hedge/Not.h"
#include "ov/hedge/Seldom.h"
#include "ov/hedge/Somewhat.h"
#include "ov/hedge/Very.h"
#include "ov/norm/s/AlgebraicSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Binary.h"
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
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::declaredVariable;
using test::declaredVariables;
using test::namedParts;

// A hedge the writer has no class for: its name is written as the class.
class CustomHedge final : public Hedge {
public:
    // Only the name reaches the written text, and it is qualified like any class ("new
    // ov::custom"). The identity function and the empty complexity only fill the interface.
    std::string name() const override { return "custom"; }
    Complexity complexity() const override { return Complexity(); }
    scalar hedge(scalar x) const override { return x; }
    CustomHedge* clone() const override { return new CustomHedge(*this); }
};

// Expected text for CppExporter(false, true). It has a using directive and unqualified classes.
// Variables take the part names with spaces dropped, so "room temperature" is declared as
// roomtemperature. The unnamed rule block takes the generic ruleBlock. Numbers have three
// decimals, and infinity, NaN and a missing part print as ov::inf, ov::nan and ov::null in both
// forms.
const char* const sampleWithDefaultFlags =
    "//Code automatically generated with ovinta 6.0.\n"
    "\n"
    "using namespace ov;\n"
    "\n"
    "Engine* engine = new Engine;\n"
    "engine->setName(\"heater\");\n"
    "engine->setDescription(\"\");\n"
    "\n"
    "InputVariable* roomtemperature = new InputVariable;\n"
    "roomtemperature->setName(\"room temperature\");\n"
    "roomtemperature->setDescription(\"\");\n"
    "roomtemperature->setEnabled(true);\n"
    "roomtemperature->setRange(0.000, 40.000);\n"
    "roomtemperature->setLockValueInRange(true);\n"
    "roomtemperature->addTerm(new Triangle(\"cold\", 0.000, 0.500, 1.000));\n"
    "roomtemperature->addTerm(Discrete::create(\"steps\", 4, 0.000, 0.000, 1.000, 1.000));\n"
    "engine->addInputVariable(roomtemperature);\n"
    "\n"
    "OutputVariable* power = new OutputVariable;\n"
    "power->setName(\"power\");\n"
    "power->setDescription(\"\");\n"
    "power->setEnabled(true);\n"
    "power->setRange(0.000, ov::inf);\n"
    "power->setLockValueInRange(false);\n"
    "power->setAggregation(new Maximum);\n"
    "power->setDefuzzifier(new Centroid(100));\n"
    "power->setDefaultValue(ov::nan);\n"
    "power->setLockPreviousValue(false);\n"
    "power->addTerm(new Ramp(\"high\", 0.000, 1.000, 0.500));\n"
    "engine->addOutputVariable(power);\n"
    "\n"
    "OutputVariable* fan = new OutputVariable;\n"
    "fan->setName(\"fan\");\n"
    "fan->setDescription(\"speed\");\n"
    "fan->setEnabled(false);\n"
    "fan->setRange(-ov::inf, ov::inf);\n"
    "fan->setLockValueInRange(false);\n"
    "fan->setAggregation(ov::null);\n"
    "fan->setDefuzzifier(new WeightedAverage(\"TakagiSugeno\"));\n"
    "fan->setDefaultValue(0.000);\n"
    "fan->setLockPreviousValue(true);\n"
    "fan->addTerm(new Constant(\"off\", 0.000));\n"
    "fan->addTerm(Linear::create(\"slow\", engine, 1.000, 2.000));\n"
    "fan->addTerm(Function::create(\"fast\", \"1 + 2\", engine));\n"
    "engine->addOutputVariable(fan);\n"
    "\n"
    "RuleBlock* ruleBlock = new RuleBlock;\n"
    "ruleBlock->setName(\"\");\n"
    "ruleBlock->setDescription(\"\");\n"
    "ruleBlock->setEnabled(true);\n"
    "ruleBlock->setConjunction(ov::null);\n"
    "ruleBlock->setDisjunction(new Maximum);\n"
    "ruleBlock->setImplication(ov::null);\n"
    "ruleBlock->setActivation(new General);\n"
    "ruleBlock->addRule(Rule::parse(\"if room temperature is cold then power is high\", engine));\n"
    "engine->addRuleBlock(ruleBlock);\n"
    "\n";

// Expected text for CppExporter(true, false). There is no using directive, and every class carries
// ov::. Generic names get a number only when the engine holds two or more parts of that kind, so
// the single input is inputVariable while the two outputs are outputVariable1 and outputVariable2.
const char* const sampleQualifiedWithGenericNames =
    "//Code automatically generated with ovinta 6.0.\n"
    "\n"
    "ov::Engine* engine = new ov::Engine;\n"
    "engine->setName(\"heater\");\n"
    "engine->setDescription(\"\");\n"
    "\n"
    "ov::InputVariable* inputVariable = new ov::InputVariable;\n"
    "inputVariable->setName(\"room temperature\");\n"
    "inputVariable->setDescription(\"\");\n"
    "inputVariable->setEnabled(true);\n"
    "inputVariable->setRange(0.000, 40.000);\n"
    "inputVariable->setLockValueInRange(true);\n"
    "inputVariable->addTerm(new ov::Triangle(\"cold\", 0.000, 0.500, 1.000));\n"
    "inputVariable->addTerm(ov::Discrete::create(\"steps\", 4, 0.000, 0.000, 1.000, 1.000));\n"
    "engine->addInputVariable(inputVariable);\n"
    "\n"
    "ov::OutputVariable* outputVariable1 = new ov::OutputVariable;\n"
    "outputVariable1->setName(\"power\");\n"
    "outputVariable1->setDescription(\"\");\n"
    "outputVariable1->setEnabled(true);\n"
    "outputVariable1->setRange(0.000, ov::inf);\n"
    "outputVariable1->setLockValueInRange(false);\n"
    "outputVariable1->setAggregation(new ov::Maximum);\n"
    "outputVariable1->setDefuzzifier(new ov::Centroid(100));\n"
    "outputVariable1->setDefaultValue(ov::nan);\n"
    "outputVariable1->setLockPreviousValue(false);\n"
    "outputVariable1->addTerm(new ov::Ramp(\"high\", 0.000, 1.000, 0.500));\n"
    "engine->addOutputVariable(outputVariable1);\n"
    "\n"
    "ov::OutputVariable* outputVariable2 = new ov::OutputVariable;\n"
    "outputVariable2->setName(\"fan\");\n"
    "outputVariable2->setDescription(\"speed\");\n"
    "outputVariable2->setEnabled(false);\n"
    "outputVariable2->setRange(-ov::inf, ov::inf);\n"
    "outputVariable2->setLockValueInRange(false);\n"
    "outputVariable2->setAggregation(ov::null);\n"
    "outputVariable2->setDefuzzifier(new ov::WeightedAverage(\"TakagiSugeno\"));\n"
    "outputVariable2->setDefaultValue(0.000);\n"
    "outputVariable2->setLockPreviousValue(true);\n"
    "outputVariable2->addTerm(new ov::Constant(\"off\", 0.000));\n"
    "outputVariable2->addTerm(ov::Linear::create(\"slow\", engine, 1.000, 2.000));\n"
    "outputVariable2->addTerm(ov::Function::create(\"fast\", \"1 + 2\", engine));\n"
    "engine->addOutputVariable(outputVariable2);\n"
    "\n"
    "ov::RuleBlock* ruleBlock = new ov::RuleBlock;\n"
    "ruleBlock->setName(\"\");\n"
    "ruleBlock->setDescription(\"\");\n"
    "ruleBlock->setEnabled(true);\n"
    "ruleBlock->setConjunction(ov::null);\n"
    "ruleBlock->setDisjunction(new ov::Maximum);\n"
    "ruleBlock->setImplication(ov::null);\n"
    "ruleBlock->setActivation(new ov::General);\n"
    "ruleBlock->addRule(ov::Rule::parse(\"if room temperature is cold then power is high\", engine));\n"
    "engine->addRuleBlock(ruleBlock);\n"
    "\n";

// The first flag is usingNamespace, which here means writing ov:: before each class. The second
// flag is usingVariableNames. NameCloneFlagsAndFile checks the same order through the getters.
TEST(CppExporterTest, WholeTextWithEachFlag) {
    const std::unique_ptr<Engine> engine = test::sourceCodeSample();
    // (false, true) is also the flag pair a default-constructed exporter has.
    EXPECT_EQ(CppExporter(false, true).toString(engine.get()), sampleWithDefaultFlags);
    EXPECT_EQ(CppExporter(true, false).toString(engine.get()), sampleQualifiedWithGenericNames);

    // The other two combinations differ from these only in the names or only in the qualification.
    const std::string both = CppExporter(true, true).toString(engine.get());
    // Both flags: qualified classes and filtered names.
    EXPECT_NE(both.find("ov::InputVariable* roomtemperature = new ov::InputVariable;\n"), std::string::npos);
    const std::string neither = CppExporter(false, false).toString(engine.get());
    // Neither flag: the using directive, a blank line, the unqualified engine, then numbered
    // generic names.
    EXPECT_NE(neither.find("using namespace ov;\n\nEngine* engine = new Engine;\n"), std::string::npos);
    EXPECT_NE(neither.find("OutputVariable* outputVariable2 = new OutputVariable;\n"), std::string::npos);
}

TEST(CppExporterTest, AnEmptyEngine) {
    Engine engine;
    // An engine with no parts writes only the header comment and the engine's three statements,
    // each group followed by a blank line. With qualification on there is no using directive.
    EXPECT_EQ(CppExporter(true, true).toString(&engine),
              "//Code automatically generated with ovinta 6.0.\n\nov::Engine* engine = new ov::Engine;\n"
              "engine->setName(\"\");\nengine->setDescription(\"\");\n\n");
}

// Each row renders one part through both exporters and compares the result with its bare and
// qualified columns. Numbers, infinities, NaN and null pointers read the same in both columns
// because they always carry ov::. A value like -0.0001 rounds to 0.000 and loses its minus sign.
TEST(CppExporterTest, ExpressionsOfTheParts) {
    const Engine engine;
    std::vector<std::unique_ptr<Term>> terms;
    // toString takes terms by raw pointer. keep moves each new term into the vector, so every term
    // is freed at the end of the test, even though each lambda runs twice and makes two terms.
    const auto keep = [&terms](Term* term) {
        terms.emplace_back(term);
        return term;
    };
    // The casts pick the toString overload for each part's base type, so the derived object is
    // written through that base's path.
    const struct {
        std::function<std::string(const CppExporter&)> expression;
        const char* bare;
        const char* qualified;
    } cases[] = {
        {[](const CppExporter& e) { return e.toString(nan); }, "ov::nan", "ov::nan"},
        {[](const CppExporter& e) { return e.toString(inf); }, "ov::inf", "ov::inf"},
        {[](const CppExporter& e) { return e.toString(-inf); }, "-ov::inf", "-ov::inf"},
        {[](const CppExporter& e) { return e.toString(0.25); }, "0.250", "0.250"},
        {[](const CppExporter& e) { return e.toString(-0.0001); }, "0.000", "0.000"},
        {[](const CppExporter& e) { return e.toString(static_cast<const Norm*>(nullptr)); }, "ov::null", "ov::null"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Norm&>(Minimum())); }, "new Minimum",
         "new ov::Minimum"},
        {[](const CppExporter& e) { return e.toString(static_cast<const Defuzzifier*>(nullptr)); }, "ov::null",
         "ov::null"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Defuzzifier&>(Centroid(100))); },
         "new Centroid(100)", "new ov::Centroid(100)"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Defuzzifier&>(Bisector(7))); },
         "new Bisector(7)", "new ov::Bisector(7)"},
        {[](const CppExporter& e) {
             // WeightedAverage and WeightedSum write their type as a quoted string, while Centroid
             // and Bisector write an integer.
             return e.toString(&static_cast<const Defuzzifier&>(WeightedAverage("TakagiSugeno")));
         },
         "new WeightedAverage(\"TakagiSugeno\")", "new ov::WeightedAverage(\"TakagiSugeno\")"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Defuzzifier&>(WeightedSum("Tsukamoto"))); },
         "new WeightedSum(\"Tsukamoto\")", "new ov::WeightedSum(\"Tsukamoto\")"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Defuzzifier&>(test::PlainDefuzzifier())); },
         "new Plain", "new ov::Plain"},
        {[](const CppExporter& e) { return e.toString(static_cast<const Activation*>(nullptr)); }, "ov::null",
         "ov::null"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Activation&>(General())); }, "new General",
         "new ov::General"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Activation&>(Proportional())); },
         "new Proportional", "new ov::Proportional"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Activation&>(Highest(2))); }, "new Highest(2)",
         "new ov::Highest(2)"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Activation&>(First(2, 0.05))); },
         "new First(2, 0.050)", "new ov::First(2, 0.050)"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Activation&>(Threshold(">=", 0.1))); },
         "new Threshold(\">=\", 0.100)", "new ov::Threshold(\">=\", 0.100)"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Activation&>(Threshold("<", nan))); },
         "new Threshold(\"<\", ov::nan)", "new ov::Threshold(\"<\", ov::nan)"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Hedge&>(Any())); }, "new Any", "new ov::Any"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Hedge&>(Extremely())); }, "new Extremely",
         "new ov::Extremely"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Hedge&>(Not())); }, "new Not", "new ov::Not"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Hedge&>(Seldom())); }, "new Seldom",
         "new ov::Seldom"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Hedge&>(Somewhat())); }, "new Somewhat",
         "new ov::Somewhat"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Hedge&>(Very())); }, "new Very",
         "new ov::Very"},
        {[](const CppExporter& e) { return e.toString(&static_cast<const Hedge&>(CustomHedge())); }, "new custom",
         "new ov::custom"},
        {[](const CppExporter& e) { return e.toString(static_cast<const Term*>(nullptr)); }, "ov::null", "ov::null"},
        {[&](const CppExporter& e) { return e.toString(keep(new Triangle("tri", 0, 0.5, 1))); },
         "new Triangle(\"tri\", 0.000, 0.500, 1.000)", "new ov::Triangle(\"tri\", 0.000, 0.500, 1.000)"},
        {[&](const CppExporter& e) { return e.toString(keep(new Triangle("tri", 0, 0.5, 1, 0.25))); },
         "new Triangle(\"tri\", 0.000, 0.500, 1.000, 0.250)", "new ov::Triangle(\"tri\", 0.000, 0.500, 1.000, 0.250)"},
        {[&](const CppExporter& e) { return e.toString(keep(new Binary("bin", -inf, inf))); },
         "new Binary(\"bin\", -ov::inf, ov::inf)", "new ov::Binary(\"bin\", -ov::inf, ov::inf)"},
        {[&](const CppExporter& e) { return e.toString(keep(new Constant("k", nan))); }, "new Constant(\"k\", ov::nan)",
         "new ov::Constant(\"k\", ov::nan)"},
        {[&](const CppExporter& e) {
             // A discrete term is written through create. The count is the number of values that
             // follow, two per point. Here 4 covers the points (0, 1) and (1, 0), and an empty
             // Discrete writes a count of 0.
             return e.toString(keep(new Discrete("d", {{0, 1}, {1, 0}})));
         },
         "Discrete::create(\"d\", 4, 0.000, 1.000, 1.000, 0.000)",
         "ov::Discrete::create(\"d\", 4, 0.000, 1.000, 1.000, 0.000)"},
        // A height other than 1 is the odd last value, which create reads back as the height.
        {[&](const CppExporter& e) {
             // Two points give four values and the height makes a fifth, so the count is 5. The
             // infinite x prints as ov::inf.
             return e.toString(keep(new Discrete("d", {{0, 1}, {inf, 0}}, 0.75)));
         },
         "Discrete::create(\"d\", 5, 0.000, 1.000, ov::inf, 0.000, 0.750)",
         "ov::Discrete::create(\"d\", 5, 0.000, 1.000, ov::inf, 0.000, 0.750)"},
        {[&](const CppExporter& e) { return e.toString(keep(new Discrete("d"))); }, "Discrete::create(\"d\", 0)",
         "ov::Discrete::create(\"d\", 0)"},
        {[&](const CppExporter& e) { return e.toString(keep(new Function("f", "x + 1"))); },
         "Function::create(\"f\", \"x + 1\", engine)", "ov::Function::create(\"f\", \"x + 1\", engine)"},
        {[&](const CppExporter& e) {
             // Linear::create takes the engine before its values, one per coefficient, with -inf
             // written as -ov::inf. Function::create takes the engine last, after the formula. A
             // Linear with no coefficients writes only its name and engine.
             return e.toString(keep(new Linear("l", {1, 2, -inf}, &engine)));
         },
         "Linear::create(\"l\", engine, 1.000, 2.000, -ov::inf)",
         "ov::Linear::create(\"l\", engine, 1.000, 2.000, -ov::inf)"},
        {[&](const CppExporter& e) { return e.toString(keep(new Linear("l"))); }, "Linear::create(\"l\", engine)",
         "ov::Linear::create(\"l\", engine)"},
    };
    // bare writes classes without ov::, qualified writes them with it.
    const CppExporter bare(false, true);
    const CppExporter qualified(true, true);
    for (const auto& c : cases) {
        EXPECT_EQ(c.expression(bare), c.bare);
        EXPECT_EQ(c.expression(qualified), c.qualified);
    }
}

TEST(CppExporterTest, NumbersFollowTheLibrarySettings) {
    test::SettingsGuard guard;
    setDecimals(1);
    const Triangle triangle("t", 0, 0.26, 1);
    EXPECT_EQ(CppExporter().toString(&triangle), "new Triangle(\"t\", 0.0, 0.3, 1.0)");
    EXPECT_EQ(CppExporter().toString(0.26), "0.3");
}

// Each row builds an engine from named inputs, outputs and rule blocks and lists the declared
// names in that order. Trace of {"x","x","x_2"}: the first x stays x. The second x would be x_2,
// but a part already has that name, so it becomes x_3. The third part keeps x_2. The rule block
// "fan" then becomes fan_2, and "f.an" becomes f_an. In {"int","int_"}, the keyword int would
// become int_, which the second part holds, so it becomes int__2.
TEST(CppExporterTest, VariableNames) {
    const struct {
        std::vector<std::string> inputs, outputs, ruleBlocks;
        bool usingNamespace, usingVariableNames;
        std::vector<std::string> expected;
    } cases[] = {
        // Generic names, numbered only where the engine holds two or more of the kind.
        {{"a"}, {"b", "c"}, {"d"}, false, false, {"inputVariable", "outputVariable1", "outputVariable2", "ruleBlock"}},
        {{}, {}, {"x", "y"}, false, false, {"ruleBlock1", "ruleBlock2"}},
        // The filtered names; a rule block without a name takes the generic name.
        {{"room temperature"}, {"power"}, {""}, false, true, {"roomtemperature", "power", "ruleBlock"}},
        {{}, {}, {"", "main rules", ""}, false, true, {"ruleBlock1", "mainrules", "ruleBlock3"}},
        {{"+++", " "}, {}, {}, false, true, {"unnamed", "unnamed_2"}},
        // Names that would not compile: keywords, the engine's own variable, leading digits, dots. A name in
        // front of "::" is never taken for a variable, so "ov" stays.
        {{"int", "2nd", "a.b", "engine", "ov"},
         {"new"},
         {"while"},
         false,
         true,
         {"int_", "_2nd", "a_b", "engine_", "ov", "new_", "while_"}},
        {{"concept", "and"}, {}, {}, true, true, {"concept_", "and_"}},
        // A part may not hide a class that its own or a later statement writes without the namespace; the
        // engine's class comes before every part, and rules are parsed through "Rule::".
        {{"Triangle", "Engine"}, {"Rule"}, {"Minimum"}, false, true, {"Triangle_", "Engine", "Rule", "Minimum"}},
        {{"OutputVariable", "InputVariable"},
         {"RuleBlock"},
         {},
         false,
         true,
         {"OutputVariable_", "InputVariable_", "RuleBlock"}},
        {{},
         {"InputVariable"},
         {"OutputVariable", "RuleBlock"},
         false,
         true,
         {"InputVariable", "OutputVariable", "RuleBlock_"}},
        {{"Triangle", "InputVariable"},
         {"RuleBlock"},
         {"RuleBlock"},
         true,
         true,
         {"Triangle", "InputVariable", "RuleBlock", "RuleBlock_2"}},
        // Each name is declared once; a later part that filters to a taken name is numbered, with a number
        // that no part is named after.
        {{"x", "x", "x_2"}, {"fan"}, {"fan", "f.an"}, false, true, {"x", "x_3", "x_2", "fan", "fan_2", "f_an"}},
        {{"int", "int_"}, {}, {}, false, true, {"int__2", "int_"}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<Engine> engine = namedParts(c.inputs, c.outputs, c.ruleBlocks);
        const CppExporter exporter(c.usingNamespace, c.usingVariableNames);
        // In the blank-name row, the generic numbers follow each rule block's position among the
        // rule blocks, giving ruleBlock1 and ruleBlock3. "+++" and " " filter to nothing and
        // become unnamed and unnamed_2. "Rule" never needs a suffix, because C++ looks up a name
        // before "::" only among namespaces and types, so Rule::parse still works. When the
        // namespace is used, classes carry ov::, so a second "RuleBlock" is only a duplicate and
        // takes _2.
        EXPECT_EQ(declaredVariables(exporter, *engine), c.expected);
        // The whole text uses the names of the parts' own statements.
        const std::string text = exporter.toString(engine.get());
        for (const std::string& name : c.expected) {
            // Finding " name = new " in the full text shows that each declaration in the engine's
            // output uses the same name declaredVariables reported.
            EXPECT_NE(text.find(" " + name + " = new "), std::string::npos) << name;
        }
    }
}

// A variable named after a class keeps its name unless its own statements, or a later one, write
// that class unqualified. With usingNamespace true every class carries ov::, so no name changes.
TEST(CppExporterTest, OnlyAVariableThatWouldHideAClassWrittenAfterItIsRenamed) {
    Engine engine;
    // This input's terms write Discrete, Triangle and Function before any variable with those
    // names exists. The variable named Discrete also only writes Discrete::create, which a
    // variable cannot hide.
    auto* discrete = new InputVariable("Discrete");
    discrete->addTerm(new Discrete("d", {{0, 1}}));
    discrete->addTerm(new Triangle("t", 0, 0.5, 1));
    discrete->addTerm(new Function("f", "1"));
    engine.addInputVariable(discrete);
    engine.addInputVariable(new InputVariable("Triangle"));
    engine.addInputVariable(new InputVariable("Function"));
    auto* linear = new OutputVariable("Linear");
    linear->addTerm(new Linear("l", {1, 2, 3, 4}));
    engine.addOutputVariable(linear);
    auto* centroid = new OutputVariable("Centroid");
    centroid->setDefuzzifier(new Centroid(10));
    engine.addOutputVariable(centroid);
    engine.addOutputVariable(new OutputVariable("Maximum"));
    auto* general = new RuleBlock("General");
    general->setDisjunction(new Maximum);
    general->setActivation(new General);
    // Triangle and Centroid appear here only inside the quoted rule text, which does not count as
    // writing the class.
    general->addRule(new Rule("if Triangle is t then Centroid is x"));
    engine.addRuleBlock(general);
    engine.addRuleBlock(new RuleBlock("Rule"));

    // Centroid_ because its own defuzzifier statement writes new Centroid. Maximum_ because the
    // later rule block writes new Maximum. General_ because its own activation writes new General.
    // Linear stays because Linear::create is qualified by "::".
    EXPECT_EQ(declaredVariables(CppExporter(false, true), engine),
              (std::vector<std::string>{"Discrete", "Triangle", "Function", "Linear", "Centroid_", "Maximum_",
                                        "General_", "Rule"}));
    EXPECT_EQ(declaredVariables(CppExporter(true, true), engine),
              (std::vector<std::string>{"Discrete", "Triangle", "Function", "Linear", "Centroid", "Maximum", "General",
                                        "Rule"}));
}

// A part the engine does not hold is numbered as if it were appended after the engine's parts of
// its kind.
TEST(CppExporterTest, APartTheEngineDoesNotHoldComesOnePastTheLast) {
    const std::unique_ptr<Engine> engine = namedParts({"a", "b"}, {"c"}, {"d"});
    const CppExporter generic(false, false);
    const InputVariable input("z");
    const OutputVariable output("z");
    const RuleBlock ruleBlock("z");
    // The engine holds two inputs, inputVariable1 and inputVariable2, so the foreign input is the
    // third.
    EXPECT_EQ(declaredVariable(generic.toString(&input, engine.get())), "inputVariable3");
    // The engine's own output is "outputVariable" too, which the foreign one may not declare again.
    EXPECT_EQ(declaredVariable(generic.toString(&output, engine.get())), "outputVariable_2");
    // With variable names on, "z" is not taken by any engine part and is kept.
    EXPECT_EQ(declaredVariable(CppExporter(false, true).toString(&ruleBlock, engine.get())), "z");
}

TEST(CppExporterTest, EscapingOfQuotedTexts) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain name, with 'single' quotes: 100% fine?", "plain name, with 'single' quotes: 100% fine?"},
        {"x\"); system(\"id\"); //", "x\\\"); system(\\\"id\\\"); //"},
        {"C:\\Users\\x", "C:\\\\Users\\\\x"},
        {"\\u0022 and \\U00000022 stay text", "\\\\u0022 and \\\\U00000022 stay text"},
        {"ends with a backslash\\", "ends with a backslash\\\\"},
        {"line\nfeed\rreturn\ttab", "line\\nfeed\\rreturn\\ttab"},
        {"\a\b\v\f", "\\a\\b\\v\\f"},
        // Three octal digits, so that a digit after the escape stays a digit of the text.
        {"\x01"
         "2\x1f\x7f",
         "\\0012\\037\\177"},
        // A backslash goes only between the two question marks of a trigraph.
        {"what?\?/ really?\?\?", "what?\\?/ really?\?\?"},
        {"?\?= ?\?( ?\?/ ?\?) ?\?' ?\?< ?\?! ?\?> ?\?- ?\?a ?\?\?=",
         "?\\?= ?\\?( ?\\?/ ?\\?) ?\\?' ?\\?< ?\\?! ?\\?> ?\\?- ?\?a ?\?\\?="},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        // UTF-8 stays as it is; a byte outside a valid sequence (a Latin-1 letter, an overlong form, a
        // surrogate, a cut sequence) is written as its three octal digits, which give back the same byte.
        {"caf\xe9 \xf0\x9f\x98\x80 \xc0\xaf \xed\xa0\x80 \xe2\x82",
         "caf\\351 \xf0\x9f\x98\x80 \\300\\257 \\355\\240\\200 \\342\\202"},
        {"", ""},
    };
    // escape is static. The NUL case below passes an explicit length of 3 because a C string would
    // end at the NUL.
    for (const auto& c : cases) EXPECT_EQ(CppExporter::escape(c.text), c.escaped) << c.text;
    // The NUL character is a control character too.
    EXPECT_EQ(CppExporter::escape(std::string("a\0b", 3)), "a\\000b");
}

// Every quoted field of this engine holds a quote, backslash, tab or newline, and each expected
// line pins the escaped form. A field written without escaping would break its line. The Discrete
// term has one point, so its count is 2.
TEST(CppExporterTest, EveryQuotedTextIsEscaped) {
    Engine engine("x\"); system(\"id\"); //");
    engine.setDescription("C:\\Users\\x");
    auto* input = new InputVariable("in\"put");
    input->setDescription("\\u0022");
    input->addTerm(new Triangle("lo\\w", 0, 0.5, 1));
    input->addTerm(new Discrete("d\"", {{0, 1}}));
    engine.addInputVariable(input);
    auto* output = new OutputVariable("out");
    output->setDescription("tab\t");
    output->addTerm(new Function("f\\", "\"x\""));
    output->addTerm(new Linear("l\"", {1}));
    engine.addOutputVariable(output);
    auto* ruleBlock = new RuleBlock("rules\n");
    ruleBlock->setDescription("\"");
    ruleBlock->setActivation(new Threshold(">=", 0.5));
    // The rule text is written whole inside Rule::parse, including everything after '#', and is
    // escaped like any other quoted text.
    ruleBlock->addRule(new Rule("if in\"put is lo\\w then out is f\\ # \"); system(\"id\"); //"));
    engine.addRuleBlock(ruleBlock);

    // Default flags give unqualified classes and filtered names. The variables for "in\"put" and
    // "rules\n" are declared as input and rules, while their setName calls keep the escaped
    // originals.
    const std::string text = CppExporter().toString(&engine);
    for (const char* line : {
             "engine->setName(\"x\\\"); system(\\\"id\\\"); //\");\n",
             "engine->setDescription(\"C:\\\\Users\\\\x\");\n",
             "input->setName(\"in\\\"put\");\n",
             "input->setDescription(\"\\\\u0022\");\n",
             "input->addTerm(new Triangle(\"lo\\\\w\", 0.000, 0.500, 1.000));\n",
             "input->addTerm(Discrete::create(\"d\\\"\", 2, 0.000, 1.000));\n",
             "out->setDescription(\"tab\\t\");\n",
             "out->addTerm(Function::create(\"f\\\\\", \"\\\"x\\\"\", engine));\n",
             "out->addTerm(Linear::create(\"l\\\"\", engine, 1.000));\n",
             "rules->setName(\"rules\\n\");\n",
             "rules->setDescription(\"\\\"\");\n",
             "rules->setActivation(new Threshold(\">=\", 0.500));\n",
             "rules->addRule(Rule::parse(\"if in\\\"put is lo\\\\w then out is f\\\\ # \\\"); system(\\\"id\\\"); "
             "//\", engine));\n",
         }) {
        // On failure the expected line and the whole text are printed together.
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
}

TEST(CppExporterTest, NameCloneFlagsAndFile) {
    CppExporter exporter(true, false);
    EXPECT_EQ(exporter.name(), "CppExporter");
    EXPECT_TRUE(exporter.isUsingNamespace());
    EXPECT_FALSE(exporter.isUsingVariableNames());
    // qualify adds ov:: only while usingNamespace is true.
    EXPECT_EQ(exporter.qualify("Engine"), "ov::Engine");
    // The clone copies both flags and is independent of the source: the setters called next leave
    // the copy unchanged.
    const std::unique_ptr<CppExporter> copy(exporter.clone());
    EXPECT_TRUE(copy->isUsingNamespace());
    EXPECT_FALSE(copy->isUsingVariableNames());

    exporter.setUsingNamespace(false);
    exporter.setUsingVariableNames(true);
    EXPECT_FALSE(exporter.isUsingNamespace());
    EXPECT_TRUE(exporter.isUsingVariableNames());
    EXPECT_EQ(exporter.qualify("Engine"), "Engine");
    EXPECT_TRUE(copy->isUsingNamespace());
    // A default exporter has usingNamespace false and usingVariableNames true, the pair that
    // produced sampleWithDefaultFlags.
    const CppExporter defaults;
    EXPECT_FALSE(defaults.isUsingNamespace());
    EXPECT_TRUE(defaults.isUsingVariableNames());

    const std::unique_ptr<Engine> engine = test::sourceCodeSample();
    // gtest's TempDir returns a directory ending in a separator, so the file name can be appended
    // directly.
    const std::string path = ::testing::TempDir() + "ovinta_cpp_exporter_test.cpp";
    exporter.toFile(path, engine.get());
    std::ifstream file(path);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // toFile writes the same text as toString with (false, true), plus one trailing newline.
    EXPECT_EQ(written, std::string(sampleWithDefaultFlags) + "\n");
    // The temporary file is removed so repeated runs start without it.
    std::remove(path.c_str());
}

}  // namespace
}  // namespace ov
