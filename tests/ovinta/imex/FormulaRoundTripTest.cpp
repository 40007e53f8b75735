// An engine built in code whose formula terms name a variable declared after them, or their own
// variable, goes through every engine language that can hold it and comes back whole.

#include "EngineSamples.h"
#include "ov/Engine.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/imex/FclExporter.h"
#include "ov/imex/FclImporter.h"
#include "ov/imex/FisExporter.h"
#include "ov/imex/FisImporter.h"
#include "ov/imex/OvdExporter.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Function.h"
#include "ov/term/Ramp.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace ov {
namespace {

// The first input's formula names the second input; a formula of the second input names its own variable.
std::unique_ptr<Engine> makeLaterVariables() {
    auto engine = std::make_unique<Engine>("later variables");
    auto* a = new InputVariable("a", 0.0, 1.0);
    a->addTerm(new Ramp("low", 0.5, 0.0));
    // This formula names b, which is only added to the engine below, so resolving it needs the
    // whole engine and not just the variables declared so far.
    a->addTerm(new Function("nudged", "0.9*x+0.1*b"));
    engine->addInputVariable(a);
    auto* b = new InputVariable("b", 0.0, 1.0);
    b->addTerm(new Ramp("high", 0.5, 1.0));
    // This formula names b, the variable that owns the term, as well as x.
    b->addTerm(new Function("echo", "0.5*x+0.5*b*b"));
    engine->addInputVariable(b);

    auto* y = new OutputVariable("y", 0.0, 1.0);
    y->setAggregation(new Maximum);
    y->setDefuzzifier(new Centroid(100));
    y->addTerm(new Triangle("small", 0.0, 0.25, 0.5));
    y->addTerm(new Triangle("large", 0.5, 0.75, 1.0));
    engine->addOutputVariable(y);

    auto* ruleBlock = new RuleBlock;
    ruleBlock->setConjunction(new Minimum);
    ruleBlock->setDisjunction(new Maximum);
    ruleBlock->setImplication(new Minimum);
    ruleBlock->setActivation(new General);
    ruleBlock->addRule(new Rule("if a is nudged and b is high then y is large"));
    ruleBlock->addRule(new Rule("if a is low or b is echo then y is small"));
    engine->addRuleBlock(ruleBlock);
    // Runs after every variable and the rule block are added, so b already exists when the formula
    // of a is resolved; the rules are loaded only after that.
    engine->updateReferences();
    ruleBlock->loadRules(engine.get());
    return engine;
}

// Pairs a language name with a writer and a reader; the captureless lambdas in the table convert
// to these plain function pointers.
struct Language {
    const char* name;
    std::string (*write)(const Engine*);
    Engine* (*read)(const std::string&);
};

// Each reader returns a raw Engine pointer that the caller owns, which the test takes into a
// unique_ptr.
const Language kLanguages[] = {
    {"OVL", [](const Engine* e) { return OvlExporter("  ", "\n").toString(e); },
     [](const std::string& text) { return OvlImporter("\n").fromString(text); }},
    {"FCL", [](const Engine* e) { return FclExporter("  ").toString(e); },
     [](const std::string& text) { return FclImporter().fromString(text); }},
    {"FIS", [](const Engine* e) { return FisExporter().toString(e); },
     [](const std::string& text) { return FisImporter().fromString(text); }},
};

// Lets gtest print a parameter by its language name instead of its raw bytes in failure messages.
void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

// The outputs over a grid of 21 values of each input.
std::string datasetOf(Engine* engine) { return OvdExporter(" ").toString(engine, 441, OvdExporter::AllVariables); }

TEST(FormulaRoundTripTest, TheFixtureIsTheEngineBuiltInCode) {
    // Checks that the builder matches the stored OVL fixture, so the fixture and the engine built
    // in code cannot drift apart.
    EXPECT_EQ(makeLaterVariables()->toString(), test::readFixture("later_variables.ovl"));
}

class FormulasNamingLaterVariables : public ::testing::TestWithParam<Language> {};

// Writes the engine, reads that text back, writes the result again and compares, then checks the
// formulas are bound and the engine evaluates the same.
TEST_P(FormulasNamingLaterVariables, WriteReadWriteIsIdenticalAndEvaluatesAlike) {
    const Language& language = GetParam();
    const std::unique_ptr<Engine> original = makeLaterVariables();
    const std::string written = language.write(original.get());
    const std::unique_ptr<Engine> reread(language.read(written));
    // A second write equal to the first shows the text is stable through one read.
    EXPECT_EQ(language.write(reread.get()), written);
    // The language holds all there is of this engine.
    EXPECT_EQ(reread->toString(), original->toString());
    // A formula naming a later variable could be read while unloaded or left attached to no
    // engine, so every Function term of the reread engine is checked.
    for (const Variable* variable : reread->variables()) {
        for (const Term* term : variable->terms()) {
            if (const auto* function = dynamic_cast<const Function*>(term)) {
                EXPECT_TRUE(function->isLoaded()) << function->getName();
                EXPECT_EQ(function->getEngine(), reread.get()) << function->getName();
            }
        }
    }
    for (const RuleBlock* block : reread->ruleBlocks()) {
        for (const Rule* rule : block->rules()) EXPECT_TRUE(rule->isLoaded()) << rule->getText();
    }
    // The reread engine and the original must give the same outputs on all 441 points of the grid,
    // 21 values of a times 21 of b.
    EXPECT_EQ(datasetOf(reread.get()), datasetOf(original.get()));
    // The formulas read the value of b: 0.9 * 0.5 + 0.1 * 0.5, and 0.5 * 0.5 + 0.5 * 0.5 * 0.5.
    reread->setInputValue("b", 0.5);
    EXPECT_DOUBLE_EQ(reread->getInputVariable("a")->getTerm("nudged")->membership(0.5), 0.5);
    EXPECT_DOUBLE_EQ(reread->getInputVariable("b")->getTerm("echo")->membership(0.5), 0.375);
}

// The name generator turns each parameter into its language name, giving tests such as
// Languages/FormulasNamingLaterVariables.WriteReadWriteIsIdenticalAndEvaluatesAlike/OVL.
INSTANTIATE_TEST_SUITE_P(Languages, FormulasNamingLaterVariables, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

}  // namespace
}  // namespace ov
