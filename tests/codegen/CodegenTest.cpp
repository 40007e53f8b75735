// Runs the C++ that the exporter wrote for each test engine (compiled into this program at build time)
// and checks that every flag combination rebuilds the engine it was written from.

#include "AwkwardEngine.h"
#include "GeneratedEngines.h"
#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/imex/OvlImporter.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Function.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Builder = ov::Engine* (*)(bool, bool);

// The two switches that every generated builder takes, passed in this order as its two arguments.
struct Flags {
    bool usingNamespace;
    bool usingVariableNames;
};
// All four combinations, so each generated engine is rebuilt once under every pairing of the
// switches.
const Flags everyFlags[] = {{false, false}, {false, true}, {true, false}, {true, true}};

// Names the combination in each failure's trace: {true, false} reads "usingNamespace on,
// usingVariableNames off".
std::string describe(const Flags& flags) {
    return std::string("usingNamespace ") + (flags.usingNamespace ? "on" : "off") + ", usingVariableNames " +
           (flags.usingVariableNames ? "on" : "off");
}

// Feeds both engines the same inputs, a point inside each finite range, and compares every output.
void expectSameInference(ov::Engine& original, ov::Engine& rebuilt) {
    // Inputs are matched by index, so both engines must list them in the same order. For a range
    // [0, 10] the value is 0 + 0.37 × 10 = 3.7; where the range is not finite, as for [0, inf] or
    // [-inf, inf], it falls back to 0.37.
    for (std::size_t i = 0; i < original.numberOfInputVariables(); ++i) {
        const ov::InputVariable* input = original.getInputVariable(i);
        const ov::scalar range = input->getMaximum() - input->getMinimum();
        const ov::scalar value = std::isfinite(range) ? input->getMinimum() + 0.37 * range : 0.37;
        original.getInputVariable(i)->setValue(value);
        rebuilt.getInputVariable(i)->setValue(value);
    }
    // Each engine is processed only once all of its inputs are set.
    original.process();
    rebuilt.process();
    for (std::size_t i = 0; i < original.numberOfOutputVariables(); ++i) {
        const ov::scalar expected = original.getOutputVariable(i)->getValue();
        const ov::scalar actual = rebuilt.getOutputVariable(i)->getValue();
        // Outputs are also matched by index; the message names the output and both values.
        EXPECT_TRUE(ov::Operation::isEq(expected, actual))
            << original.getOutputVariable(i)->getName() << ": " << expected << " != " << actual;
    }
}

// Pairs each fixture's file name with the builder compiled from its generated code.
TEST(GeneratedCpp, RebuildsEachFixtureEngineWithEveryFlag) {
    const struct {
        const char* fixture;
        Builder build;
    } engines[] = {{"heater", codegen::heater},
                   {"takagi_sugeno", codegen::takagiSugeno},
                   {"all_features", codegen::allFeatures},
                   {"later_variables", codegen::laterVariables}};
    const ov::OvlImporter importer("\n");
    for (const auto& engine : engines) {
        const std::unique_ptr<ov::Engine> original(
            importer.fromFile(std::string(OV_SOURCE_DIR) + "/tests/fixtures/" + engine.fixture + ".ovl"));
        for (const Flags& flags : everyFlags) {
            SCOPED_TRACE(std::string(engine.fixture) + ", " + describe(flags));
            const std::unique_ptr<ov::Engine> rebuilt(engine.build(flags.usingNamespace, flags.usingVariableNames));
            // ASSERT_NE returns from the whole test, not just this pass of the loop, so a null
            // engine also skips the remaining fixtures and flags.
            ASSERT_NE(rebuilt, nullptr);
            EXPECT_EQ(rebuilt->toString(), original->toString());
            for (const ov::RuleBlock* ruleBlock : rebuilt->ruleBlocks()) {
                // Each rule must have loaded in the rebuilt engine; the failure message carries
                // the rule's text.
                for (const ov::Rule* rule : ruleBlock->rules()) EXPECT_TRUE(rule->isLoaded()) << rule->getText();
            }
            expectSameInference(*original, *rebuilt);
        }
    }
}

// Checks names, descriptions, term parameters and rule texts one at a time, so a mismatch points
// at the very text that changed. The whole engine's text is compared last.
TEST(GeneratedCpp, GivesBackEveryEscapedTextAsItWas) {
    const std::unique_ptr<ov::Engine> original = codegen::awkwardEngine();
    for (const Flags& flags : everyFlags) {
        SCOPED_TRACE(describe(flags));
        // The awkward engine is built directly in code, while its rebuilt copy comes from the code
        // generated for it.
        const std::unique_ptr<ov::Engine> rebuilt(codegen::awkward(flags.usingNamespace, flags.usingVariableNames));
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->getName(), original->getName());
        EXPECT_EQ(rebuilt->getDescription(), original->getDescription());
        const std::vector<ov::Variable*> variables = original->variables();
        const std::vector<ov::Variable*> rebuiltVariables = rebuilt->variables();
        // The size checks come before the loops so that every index below stays in range for both
        // engines.
        ASSERT_EQ(rebuiltVariables.size(), variables.size());
        for (std::size_t i = 0; i < variables.size(); ++i) {
            EXPECT_EQ(rebuiltVariables[i]->getName(), variables[i]->getName());
            EXPECT_EQ(rebuiltVariables[i]->getDescription(), variables[i]->getDescription());
            ASSERT_EQ(rebuiltVariables[i]->numberOfTerms(), variables[i]->numberOfTerms());
            for (std::size_t t = 0; t < variables[i]->numberOfTerms(); ++t) {
                EXPECT_EQ(rebuiltVariables[i]->getTerm(t)->getName(), variables[i]->getTerm(t)->getName());
                EXPECT_EQ(rebuiltVariables[i]->getTerm(t)->parameters(), variables[i]->getTerm(t)->parameters());
            }
        }
        // The rule blocks are compared by position, in the same way as the variables above.
        ASSERT_EQ(rebuilt->numberOfRuleBlocks(), original->numberOfRuleBlocks());
        for (std::size_t b = 0; b < original->numberOfRuleBlocks(); ++b) {
            const ov::RuleBlock* expected = original->getRuleBlock(b);
            const ov::RuleBlock* actual = rebuilt->getRuleBlock(b);
            EXPECT_EQ(actual->getName(), expected->getName());
            EXPECT_EQ(actual->getDescription(), expected->getDescription());
            ASSERT_EQ(actual->numberOfRules(), expected->numberOfRules());
            for (std::size_t r = 0; r < expected->numberOfRules(); ++r) {
                EXPECT_EQ(actual->getRule(r)->getText(), expected->getRule(r)->getText());
                // Each rule must also have loaded, not just kept its text.
                EXPECT_TRUE(actual->getRule(r)->isLoaded()) << actual->getRule(r)->getText();
            }
        }
        EXPECT_EQ(rebuilt->toString(), original->toString());
    }
}

}  // namespace
