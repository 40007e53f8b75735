// End-to-end inference: engines built in code, evaluated by Engine::process.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Linear.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

namespace ov {
namespace test {
namespace {

// The heater: one input, one output, one rule "if temperature is cold then power is high".
std::unique_ptr<Engine> makeHeater() {
    // Every part is made with new and handed to the engine or one of its members, and the test
    // deletes none of them itself.
    std::unique_ptr<Engine> engine(new Engine("heater"));
    // Input range 0 to 40; cold is 0 at 0, 1 at 10 and 0 again from 20, so temperatures of 20 and
    // above fire nothing.
    auto* temperature = new InputVariable("temperature", 0.0, 40.0);
    temperature->addTerm(new Triangle("cold", 0.0, 10.0, 20.0));
    engine->addInputVariable(temperature);
    auto* power = new OutputVariable("power", 0.0, 100.0);
    power->setAggregation(new Maximum);
    // The 100 is the number of points at which the centroid samples the output range.
    power->setDefuzzifier(new Centroid(100));
    // With a NaN default, an evaluation in which no rule fires leaves power at NaN.
    power->setDefaultValue(nan);
    power->addTerm(new Triangle("high", 50.0, 75.0, 100.0));
    engine->addOutputVariable(power);
    auto* block = new RuleBlock;
    block->setImplication(new Minimum);
    block->setActivation(new General);
    block->addRule(new Rule("if temperature is cold then power is high"));
    // loadRules parses each rule's text against the engine's variables, so it runs after both
    // variables are added; a rule whose text changes must be loaded again.
    block->loadRules(engine.get());
    engine->addRuleBlock(block);
    return engine;
}

// Reads a whole fixture from the source tree into a string; a file that cannot be opened yields an
// empty string, and the comparison that uses it fails.
std::string readFixture(const std::string& name) {
    std::ifstream file(std::string(OV_SOURCE_DIR) + "/tests/fixtures/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(InferenceTest, TheHeaterBuiltInCodeIsTheHeaterOfTheFixture) {
    SettingsGuard settings;
    // The engine written back as text must match the fixture character for character, so a change
    // to makeHeater needs the same change in heater.ovl.
    EXPECT_EQ(readFixture("heater.ovl"), makeHeater()->toString());
}

TEST(InferenceTest, TheHeaterFiresItsRuleWithTheMembershipOfCold) {
    struct Case {
        scalar temperature;
        scalar cold;  // (20 - t) / 10 on the falling side of the triangle 0, 10, 20
    };
    // Example: 12 gives (20 - 12) / 10 = 0.8, and 5 lies on the rising side, giving 5 / 10 = 0.5.
    const Case cases[] = {{15.0, 0.5}, {12.0, 0.8}, {10.0, 1.0}, {5.0, 0.5}, {19.0, 0.1}};
    std::unique_ptr<Engine> heater = makeHeater();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.temperature);
        heater->setInputValue("temperature", c.temperature);
        heater->process();
        // With a single premise, the rule's activation degree is the membership of cold itself.
        const Rule* rule = heater->getRuleBlock(0)->getRule(0);
        EXPECT_TRUE(rule->isTriggered());
        EXPECT_DOUBLE_EQ(c.cold, rule->getActivationDegree());
        // Maximum aggregation of a single firing rule leaves one term in the fuzzy output, with
        // the activation degree as its degree.
        const Aggregated* fuzzy = heater->getOutputVariable("power")->fuzzyOutput();
        ASSERT_EQ(1u, fuzzy->numberOfTerms());
        EXPECT_DOUBLE_EQ(c.cold, fuzzy->getTerm(0).getDegree());
        // The triangle 50, 75, 100 clipped at any height is symmetric about 75, and so are the
        // centroid's sample points 0.5, 1.5, ..., 99.5: the centroid is 75.
        EXPECT_NEAR(75.0, heater->getOutputValue("power"), 1e-9);
    }
}

TEST(InferenceTest, WhenNothingFiresTheOutputTakesItsDefaultValue) {
    std::unique_ptr<Engine> heater = makeHeater();
    // 30 lies past the triangle's end at 20, so cold is 0, the rule is not triggered, the fuzzy
    // output stays empty and the output takes its default.
    heater->setInputValue("temperature", 30.0);
    heater->process();
    EXPECT_FALSE(heater->getRuleBlock(0)->getRule(0)->isTriggered());
    EXPECT_TRUE(heater->getOutputVariable("power")->fuzzyOutput()->isEmpty());
    EXPECT_TRUE(std::isnan(heater->getOutputValue("power")));

    // A changed default applies on the next process, without rebuilding the engine.
    heater->getOutputVariable("power")->setDefaultValue(42.0);
    heater->process();
    EXPECT_EQ(42.0, heater->getOutputValue("power"));
}

TEST(InferenceTest, AnAndRuleWithoutConjunctionFailsTheInference) {
    std::unique_ptr<Engine> heater = makeHeater();
    // dry falls from 1 at 0 to 0 at 50, so a humidity of 25 gives 0.5.
    auto* humidity = new InputVariable("humidity", 0.0, 100.0);
    humidity->addTerm(new Triangle("dry", -50.0, 0.0, 50.0));
    heater->addInputVariable(humidity);
    RuleBlock* block = heater->getRuleBlock(0);
    // setText alone does not parse the new text; loadRules is run again so the rule uses the new
    // antecedent.
    block->getRule(0)->setText("if temperature is cold and humidity is dry then power is high");
    block->loadRules(heater.get());
    heater->setInputValue("temperature", 15.0);
    heater->setInputValue("humidity", 25.0);
    // Two premises joined by "and" with no conjunction norm make process throw from the
    // antecedent, and the message quotes the antecedent text.
    expectOvErrorAt([&] { heater->process(); },
                    "[conjunction error] the following rule requires a conjunction operator:\n"
                    "temperature is cold and humidity is dry ",
                    "src/rule/Antecedent::ov::Antecedent::activationDegree");

    // With Minimum as conjunction, min(cold 0.5, dry 0.5) = 0.5, and high is clipped at the same
    // height as before.
    block->setConjunction(new Minimum);
    heater->process();
    EXPECT_DOUBLE_EQ(0.5, block->getRule(0)->getActivationDegree());
    EXPECT_NEAR(75.0, heater->getOutputValue("power"), 1e-9);
}

TEST(InferenceTest, ADisabledBlockAddsNothing) {
    std::unique_ptr<Engine> heater = makeHeater();
    OutputVariable* power = heater->getOutputVariable("power");
    // low, with corners 0, 25 and 50, mirrors high, with corners 50, 75 and 100, about 50.
    power->addTerm(new Triangle("low", 0.0, 25.0, 50.0));
    auto* extra = new RuleBlock("extra");
    extra->setImplication(new Minimum);
    extra->addRule(new Rule("if temperature is cold then power is low"));
    extra->loadRules(heater.get());
    // Disabled before it is added, the block's rule stays untriggered through process and adds no
    // term to power.
    extra->setEnabled(false);
    heater->addRuleBlock(extra);

    heater->setInputValue("temperature", 15.0);
    heater->process();
    ASSERT_EQ(1u, power->fuzzyOutput()->numberOfTerms());
    EXPECT_FALSE(extra->getRule(0)->isTriggered());
    EXPECT_NEAR(75.0, power->getValue(), 1e-9);

    // Enabled, its rule clips low to the same height, and the two symmetric shapes balance at 50.
    extra->setEnabled(true);
    heater->process();
    // Both shapes are clipped at 0.5 and are the same, one centred on 25 and one on 75, so the
    // centroid falls midway at 50.
    EXPECT_EQ(2u, power->fuzzyOutput()->numberOfTerms());
    EXPECT_NEAR(50.0, power->getValue(), 1e-9);
}

TEST(InferenceTest, ALaterBlockReadsTheDegreeThatEarlierFiringsGaveAnOutputTerm) {
    std::unique_ptr<Engine> heater = makeHeater();
    auto* fan = new OutputVariable("fan", 0.0, 1.0);
    fan->setAggregation(new Maximum);
    fan->setDefuzzifier(new Centroid(100));
    // fast has high's shape scaled to the range 0 to 1.
    fan->addTerm(new Triangle("fast", 0.5, 0.75, 1.0));
    heater->addOutputVariable(fan);
    auto* follower = new RuleBlock("follower");
    follower->setImplication(new Minimum);
    // The premise reads an output term; the expected 0.25 is high's degree of 0.5 squared under
    // very.
    follower->addRule(new Rule("if power is very high then fan is fast"));
    follower->loadRules(heater.get());
    heater->addRuleBlock(follower);

    heater->setInputValue("temperature", 15.0);
    heater->process();
    EXPECT_DOUBLE_EQ(0.25, follower->getRule(0)->getActivationDegree());
    ASSERT_EQ(1u, fan->fuzzyOutput()->numberOfTerms());
    EXPECT_DOUBLE_EQ(0.25, fan->fuzzyOutput()->getTerm(0).getDegree());

    // Read before the heater's block has fired, the degree is 0 and nothing follows.
    heater->ruleBlocks() = {heater->ruleBlocks()[1], heater->ruleBlocks()[0]};
    heater->process();
    // The 0 shows that the 0.5 that high reached in the previous process is not carried into this
    // one.
    EXPECT_EQ(0.0, follower->getRule(0)->getActivationDegree());
    EXPECT_TRUE(fan->fuzzyOutput()->isEmpty());
}

TEST(InferenceTest, TakagiSugenoGivesTheWeightedMeanOfTheConclusions) {
    // No aggregation or implication is set for this engine; WeightedAverage combines the values of
    // the conclusions weighted by the degrees of their rules.
    Engine engine("tip");
    auto* service = new InputVariable("service", 0.0, 1.0);
    service->addTerm(new Triangle("poor", -1.0, 0.0, 1.0));
    service->addTerm(new Triangle("good", 0.0, 1.0, 2.0));
    engine.addInputVariable(service);
    auto* tip = new OutputVariable("tip", 0.0, 100.0);
    tip->setDefuzzifier(new WeightedAverage);
    tip->addTerm(new Constant("cheap", 10.0));
    // Linear takes the engine so it can read the input values its coefficients multiply; with one
    // input, 40 multiplies service and 10 is added.
    tip->addTerm(new Linear("generous", {40.0, 10.0}, &engine));
    engine.addOutputVariable(tip);
    auto* block = new RuleBlock;
    block->addRule(new Rule("if service is poor then tip is cheap"));
    // "with 0.5" weights the rule, halving its degree before the average.
    block->addRule(new Rule("if service is good then tip is generous with 0.5"));
    block->loadRules(&engine);
    engine.addRuleBlock(block);

    struct Case {
        scalar service;
        scalar tip;
    };
    // poor = 1 - s, good = s weighted by 0.5, generous = 40 s + 10:
    // tip = ((1 - s) 10 + 0.5 s (40 s + 10)) / ((1 - s) + 0.5 s).
    const Case cases[] = {
        {0.25, (0.75 * 10.0 + 0.125 * 20.0) / 0.875},
        {0.5, (0.5 * 10.0 + 0.25 * 30.0) / 0.75},
        {1.0, 50.0},
        {0.0, 10.0},
    };
    // At s = 1, poor is 0 and only generous counts: 0.5 * 50 / 0.5 = 50; at s = 0 only cheap
    // counts, giving 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        engine.setInputValue("service", c.service);
        engine.process();
        EXPECT_NEAR(c.tip, engine.getOutputValue("tip"), 1e-12);
    }
}

// Two inputs of three triangles, one output of three terms, nine rules "if service is s and food is f".
std::unique_ptr<Engine> makeTipper(bool takagiSugeno) {
    // Builds the same nine rules for either kind, so the allocation test can run both through one
    // body.
    std::unique_ptr<Engine> engine(new Engine(takagiSugeno ? "sugeno" : "mamdani"));
    const char* levels[] = {"poor", "good", "excellent"};
    for (const char* name : {"service", "food"}) {
        auto* input = new InputVariable(name, 0.0, 10.0);
        // Triangles centred on 0, 5 and 10, each 5 wide on either side, so any value from 0 to 10
        // has at most two nonzero terms, and their degrees sum to 1.
        for (int i = 0; i < 3; ++i) input->addTerm(new Triangle(levels[i], 5.0 * i - 5.0, 5.0 * i, 5.0 * i + 5.0));
        engine->addInputVariable(input);
    }
    const char* tips[] = {"cheap", "average", "generous"};
    auto* tip = new OutputVariable("tip", 0.0, 30.0);
    for (int i = 0; i < 3; ++i) {
        if (takagiSugeno) {
            // The constants 5, 15 and 25 match the peaks of the Mamdani triangles, which span 0 to
            // 10, 10 to 20 and 20 to 30.
            tip->addTerm(new Constant(tips[i], 5.0 + 10.0 * i));
        } else {
            tip->addTerm(new Triangle(tips[i], 10.0 * i, 10.0 * i + 5.0, 10.0 * i + 10.0));
        }
    }
    if (takagiSugeno) {
        tip->setDefuzzifier(new WeightedAverage);
    } else {
        tip->setAggregation(new Maximum);
        tip->setDefuzzifier(new Centroid(100));
    }
    engine->addOutputVariable(tip);
    auto* block = new RuleBlock;
    block->setConjunction(new Minimum);
    block->setDisjunction(new Maximum);
    // Implication is set only for the Mamdani engine; the Takagi-Sugeno block goes without one, as
    // in the tip test above.
    if (!takagiSugeno) block->setImplication(new Minimum);
    block->setActivation(new General);
    for (int s = 0; s < 3; ++s) {
        for (int f = 0; f < 3; ++f) {
            // The tip level comes from the sum of the two levels: 0 or 1 gives cheap, 2 average, 3
            // or 4 generous; good service with poor food sums to 1, giving cheap.
            const int level = s + f <= 1 ? 0 : (s + f <= 2 ? 1 : 2);
            block->addRule(new Rule(std::string("if service is ") + levels[s] + " and food is " + levels[f] +
                                    " then tip is " + tips[level]));
        }
    }
    block->loadRules(engine.get());
    engine->addRuleBlock(block);
    return engine;
}

TEST(InferenceTest, AfterTheFirstEvaluationProcessAllocatesNothing) {
    for (bool takagiSugeno : {false, true}) {
        SCOPED_TRACE(takagiSugeno ? "Takagi-Sugeno" : "Mamdani");
        std::unique_ptr<Engine> engine = makeTipper(takagiSugeno);
        InputVariable* service = engine->getInputVariable(0);
        InputVariable* food = engine->getInputVariable(1);
        // The first evaluation fires all nine rules, so the fuzzy output reaches its largest size.
        service->setValue(5.0);
        food->setValue(5.0);
        engine->process();
        // A second evaluation, with two half-degree terms on each input, also runs before counting
        // begins, so only the evaluations after it are measured.
        service->setValue(2.5);
        food->setValue(7.5);
        engine->process();

        // The loop sweeps service up from 0 to 10 and food down from 10 to 0 in steps of 0.5, over
        // 21 evaluations.
        AllocationCounter counter;
        scalar sum = 0.0;
        for (int i = 0; i <= 20; ++i) {
            service->setValue(0.5 * i);
            food->setValue(10.0 - 0.5 * i);
            engine->process();
            // The sum becomes NaN or infinite if any output was, which the check after the loop
            // rules out.
            sum += engine->getOutputVariable(0)->getValue();
        }
        // Zero allocations over all 21 evaluations, for the Mamdani and for the Takagi-Sugeno
        // engine alike.
        EXPECT_EQ(0, counter.count());
        EXPECT_TRUE(std::isfinite(sum));
    }
}

}  // namespace
}  // namespace test
}  // namespace ov
