/*
 * Checks the behaviour that all seven activation methods share by running each one over a
 * DegreeBlock whose rule degrees come from constant terms. The shared behaviour covers unloaded
 * rules, the degree given to each loaded rule, naming and cloning, the parameter text round trip,
 * complexity estimates, the debug trace, and where an evaluation error stops activation. The
 * methods table lets one loop cover every method. Each iteration builds a fresh block, because the
 * block takes ownership of the method and activation changes rule state.
 */
#include "ov/activation/Activation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ActivationFixture.h"
#include "TestSupport.h"
#include "ov/activation/First.h"
#include "ov/activation/General.h"
#include "ov/activation/Highest.h"
#include "ov/activation/Last.h"
#include "ov/activation/Lowest.h"
#include "ov/activation/Proportional.h"
#include "ov/activation/Threshold.h"
#include "ov/norm/t/Minimum.h"

namespace ov {
namespace test {
namespace {

// Pairs the expected className() text with a factory that returns a new heap instance; whoever
// calls make takes ownership.
struct Method {
    const char* name;
    std::function<Activation*()> make;
};

// Every shared test loops over this table, so a method added here is checked by all of them.
const Method methods[] = {
    {"General", [] { return new General; }},
    {"Threshold", [] { return new Threshold; }},
    {"First", [] { return new First; }},
    {"Last", [] { return new Last; }},
    {"Highest", [] { return new Highest; }},
    {"Lowest", [] { return new Lowest; }},
    {"Proportional", [] { return new Proportional; }},
};

TEST(ActivationTest, EveryMethodDeactivatesUnloadedRulesAndIgnoresThem) {
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        DegreeBlock block({0.6, 0.8});
        // Rule 1 is unloaded and given a stale degree of 0.7, so the test can see activation reset
        // it to 0.0 and leave it out of the fired terms.
        block.rule(1)->unload();
        block.rule(1)->setActivationDegree(0.7);
        const std::vector<std::string> fired = block.activate(method.make());
        EXPECT_EQ(std::vector<std::string>{"o0"}, fired);
        EXPECT_EQ(0.0, block.rule(1)->getActivationDegree());
        EXPECT_FALSE(block.rule(1)->isTriggered());
        EXPECT_TRUE(block.rule(0)->isTriggered());
    }
}

TEST(ActivationTest, EveryMethodGivesEveryLoadedRuleItsDegree) {
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        DegreeBlock block({0.2, 0.0, 0.7});
        block.activate(method.make());
        // Proportional divides by the sum of degrees, 0.2 + 0.0 + 0.7 = 0.9. Rule 0 then expects
        // 0.2/0.9 ≈ 0.222 and rule 2 expects 0.7/0.9 ≈ 0.778; the other methods keep the raw
        // degrees, which is division by 1.
        const scalar sum = std::string(method.name) == "Proportional" ? 0.9 : 1.0;
        EXPECT_DOUBLE_EQ(0.2 / sum, block.rule(0)->getActivationDegree());
        EXPECT_DOUBLE_EQ(0.0, block.rule(1)->getActivationDegree());
        EXPECT_DOUBLE_EQ(0.7 / sum, block.rule(2)->getActivationDegree());
        EXPECT_FALSE(block.rule(1)->isTriggered());
    }
}

TEST(ActivationTest, EveryMethodIsNamedAndClonedWithItsFields) {
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        std::unique_ptr<Activation> activation(method.make());
        EXPECT_EQ(method.name, activation->className());
        std::unique_ptr<Activation> copy(activation->clone());
        EXPECT_NE(activation.get(), copy.get());
        EXPECT_EQ(activation->className(), copy->className());
        // The clone must be a separate object with the same class and the same parameter text.
        EXPECT_EQ(activation->parameters(), copy->parameters());
    }
}

struct ParameterCase {
    std::function<Activation*()> make;
    const char* parameters;
    const char* ovl;
};

TEST(ActivationTest, ParametersReadBackIntoTheSameMethod) {
    // The expected texts print numbers with three decimals, for example 1/3 as "0.333". The guard
    // puts every setting back afterwards.
    SettingsGuard settings;
    const ParameterCase cases[] = {
        {[] { return new General; }, "", "General"},
        {[] { return new Proportional; }, "", "Proportional"},
        {[] { return new Threshold; }, ">= 0.000", "Threshold >= 0.000"},
        {[] { return new Threshold(Threshold::LessThanOrEqualTo, 1.0 / 3.0); }, "<= 0.333", "Threshold <= 0.333"},
        {[] { return new Threshold(Threshold::NotEqualTo, -0.25); }, "!= -0.250", "Threshold != -0.250"},
        {[] { return new First; }, "1 0.000", "First 1 0.000"},
        {[] { return new First(3, 0.125); }, "3 0.125", "First 3 0.125"},
        {[] { return new Last(-2, 0.5); }, "-2 0.500", "Last -2 0.500"},
        {[] { return new Highest; }, "1", "Highest 1"},
        {[] { return new Lowest(4); }, "4", "Lowest 4"},
    };
    for (const ParameterCase& c : cases) {
        std::unique_ptr<Activation> activation(c.make());
        SCOPED_TRACE(activation->className());
        EXPECT_EQ(c.parameters, activation->parameters());
        EXPECT_EQ(c.ovl, activation->toString());
        std::unique_ptr<Activation> restored(activation->clone());
        // Configuring a clone with the printed parameters must give the same text back, so
        // parameters() and configure() stay inverses at the printed precision.
        restored->configure(activation->parameters());
        EXPECT_EQ(c.parameters, restored->parameters());
    }
}

TEST(ActivationTest, ComplexityOfAnEmptyBlockIsNanForTheCountingMethods) {
    RuleBlock empty;
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        std::unique_ptr<Activation> activation(method.make());
        const Complexity complexity = activation->complexity(&empty);
        const std::string name = method.name;
        // Only the four methods that select a count of rules report NaN costs for a block without
        // rules; General, Threshold and Proportional give a zero Complexity.
        const bool counts = name == "First" || name == "Last" || name == "Highest" || name == "Lowest";
        if (counts) {
            EXPECT_TRUE(std::isnan(complexity.getComparison()));
            EXPECT_TRUE(std::isnan(complexity.getFunction()));
        } else {
            EXPECT_TRUE(complexity.equals(Complexity(), 0.0));
        }
    }
}

TEST(ActivationTest, ComplexityFollowsTheCostOfEachMethod) {
    DegreeBlock block({0.2, 0.7, 0.5});
    block.block->setImplication(new Minimum);
    const TNorm* implication = block.block->getImplication();
    Complexity activation;
    Complexity firing;
    Complexity whole;
    for (const Rule* rule : block.block->rules()) {
        activation += rule->complexityOfActivation(nullptr, nullptr);
        firing += rule->complexityOfFiring(implication);
        whole += rule->complexity(nullptr, nullptr, implication);
    }
    // n is the number of rules in the block, and N is the count passed to First, Last, Highest and
    // Lowest in the cases below.
    const scalar n = 3.0;
    const scalar N = 2.0;
    // Scales the summed firing cost of all n rules down to one rule and then up to the N rules
    // that may fire, that is firing / 3 * 2.
    const Complexity averageFiring = Complexity(firing).divide(n).multiply(N);
    // Highest's expected cost adds a function cost of n·ln n ≈ 3.296, then 2N comparisons and N
    // arithmetic steps, then the firing of N rules, and finally a further 2N·ln n ≈ 4.394 of
    // function cost.
    const Complexity highest = activation + Complexity().function(n * std::log(n)) +
                               Complexity().comparison(2.0 * N).arithmetic(N) + averageFiring +
                               Complexity().function(2.0 * N * std::log(n));

    struct Case {
        Activation* method;
        Complexity expected;
    };
    // Lowest expects 2n more comparisons than Highest. First and Last expect 4n comparisons, the
    // activation of every rule, averaged firing of N rules and N arithmetic steps. The loop's
    // unique_ptr frees each method.
    const Case cases[] = {
        {new General, Complexity().comparison(n) + whole},
        {new Threshold, Complexity().comparison(2.0 * n) + whole},
        {new First(2), Complexity().comparison(4.0 * n) + activation + averageFiring + Complexity().arithmetic(N)},
        {new Last(2), Complexity().comparison(4.0 * n) + activation + averageFiring + Complexity().arithmetic(N)},
        {new Highest(2), highest},
        {new Lowest(2), highest + Complexity().comparison(2.0 * n)},
        {new Proportional, Complexity().comparison(n).arithmetic(n) + activation + Complexity().arithmetic(n) + firing},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Activation> method(c.method);
        SCOPED_TRACE(method->className());
        const Complexity actual = method->complexity(block.block);
        // The 1e-9 tolerance absorbs rounding from the logarithms and from the division in
        // averageFiring.
        EXPECT_TRUE(c.expected.equals(actual, 1e-9)) << c.expected.toString() << " != " << actual.toString();
    }
}

TEST(ActivationTest, ActivationWritesATraceWhileDebugging) {
    SettingsGuard settings;
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        DegreeBlock block({0.5});
        std::unique_ptr<Activation> activation(method.make());
        // Only the text from "]:" onwards is matched, because what precedes it on the trace line
        // is not fixed by this test.
        const std::string expected = "]:Activation: " + activation->className() + " " + activation->parameters() + "\n";
        // Debugging is on only around activate, and the capture is created after the flag is set,
        // so it records just this trace. The guard restores the flag at the end of the test.
        setDebugging(true);
        CoutCapture out;
        // release hands ownership to the block; the unique_ptr was only kept long enough to read
        // className and parameters.
        block.block->setActivation(activation.release());
        block.block->activate();
        setDebugging(false);
        EXPECT_NE(std::string::npos, out.text().find(expected)) << out.text();
    }
}

TEST(ActivationTest, AnEvaluationErrorStopsTheActivationWhereItHappened) {
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        DegreeBlock block({0.6, 0.8, 0.4});
        // Rule 1 is rewritten to use "and" and reloaded. The block has no conjunction operator, so
        // evaluating that rule throws.
        block.rule(1)->setText("if in is d1 and in is d0 then out is o1");
        block.block->loadRules(&block.engine);
        // Rules 0 and 2 are given a marker degree of 0.9. A rule that activation reached before
        // the error gets its term degree back (0.6 or 0.4); a rule it did not reach keeps 0.9.
        block.rule(0)->setActivationDegree(0.9);
        block.rule(2)->setActivationDegree(0.9);
        block.block->setActivation(method.make());
        expectOvError(
            [&] { block.block->activate(); },
            "[conjunction error] the following rule requires a conjunction operator:\nin is d1 and in is d0 ");
        EXPECT_EQ(0.0, block.rule(1)->getActivationDegree());
        // Rules before the failing one were handled, the rules after it are as they were.
        const bool backwards = std::string(method.name) == "Last";
        EXPECT_DOUBLE_EQ(backwards ? 0.9 : 0.6, block.rule(0)->getActivationDegree());
        EXPECT_DOUBLE_EQ(backwards ? 0.4 : 0.9, block.rule(2)->getActivationDegree());
    }
}

}  // namespace
}  // namespace test
}  // namespace ov
