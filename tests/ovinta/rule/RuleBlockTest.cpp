/*
 * Checks a rule block against the engine of RuleFixture: its defaults, how loading gathers every
 * failing rule into one error, reloading and unloading, deep copies by clone, copy construction
 * and assignment, who owns rules and operators, activation falling back to General, the text form
 * and the complexity count. Rules are loaded before activation or complexity is taken. loadError
 * runs each failing text through a lone Rule, so the expected block message is built from the very
 * words that Rule::load throws.
 */
#include "ov/rule/RuleBlock.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "RuleFixture.h"
#include "TestSupport.h"
#include "ov/activation/First.h"
#include "ov/activation/General.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/term/Aggregated.h"

namespace ov {
namespace test {
namespace {

using RuleBlockTest = RuleFixture;

// The message a rule's own load gives for the text.
std::string loadError(const std::string& text, const Engine* engine) {
    // A fresh Rule loaded with the same text gives the same message the block collects for it; an
    // empty string comes back when the text loads.
    try {
        Rule(text).load(engine);
    } catch (const std::exception& ex) {
        return ex.what();
    }
    return "";
}

TEST_F(RuleBlockTest, ANewBlockIsEnabledAndEmpty) {
    RuleBlock block("rules");
    EXPECT_TRUE(block.isEnabled());
    EXPECT_EQ("rules", block.getName());
    EXPECT_EQ("", block.getDescription());
    EXPECT_EQ(0u, block.numberOfRules());
    EXPECT_EQ(nullptr, block.getConjunction());
    EXPECT_EQ(nullptr, block.getDisjunction());
    EXPECT_EQ(nullptr, block.getImplication());
    EXPECT_EQ(nullptr, block.getActivation());
    // An empty block with no operators loads against the engine without throwing.
    block.loadRules(&engine);
}

TEST_F(RuleBlockTest, LoadingReportsEveryFailureInOneError) {
    RuleBlock block;
    block.addRule(new Rule("if a is low then y is big"));
    block.addRule(new Rule("if c is low then y is big"));
    block.addRule(new Rule("if a is low then w is big"));
    // Only the second and third rules fail: c is no variable of the fixture and w is no output.
    // The message lists their errors in block order, each ending in a newline, under one header.
    // The first rule stays loaded, and no rule is dropped from the block.
    const std::string words = "[ruleblock error] the following rules could not be loaded:\n" +
                              loadError("if c is low then y is big", &engine) + "\n" +
                              loadError("if a is low then w is big", &engine) + "\n";
    // The third argument is the place the error is expected to carry, here the block's loadRules.
    expectOvErrorAt([&] { block.loadRules(&engine); }, words, "src/rule/RuleBlock::ov::RuleBlock::loadRules");
    EXPECT_TRUE(block.getRule(0)->isLoaded());
    EXPECT_FALSE(block.getRule(1)->isLoaded());
    EXPECT_FALSE(block.getRule(2)->isLoaded());
    EXPECT_EQ(3u, block.numberOfRules());
}

TEST_F(RuleBlockTest, AChangedTextIsReloadedAndReported) {
    RuleBlock block;
    block.addRule(new Rule("if a is low then y is big"));
    block.loadRules(&engine);
    ASSERT_TRUE(block.getRule(0)->isLoaded());
    // After the text changes, reloadRules parses it again, so the truncated rule fails and is left
    // unloaded; a corrected text then loads through loadRules.
    block.getRule(0)->setText("if a is low then");
    expectOvError([&] { block.reloadRules(&engine); }, "[ruleblock error] the following rules could not be loaded:\n" +
                                                           loadError("if a is low then", &engine) + "\n");
    EXPECT_FALSE(block.getRule(0)->isLoaded());
    block.getRule(0)->setText("if a is low then y is small");
    block.loadRules(&engine);
    EXPECT_TRUE(block.getRule(0)->isLoaded());
    // unloadRules drops only the loaded state; the rule and its text stay in the block.
    block.unloadRules();
    EXPECT_FALSE(block.getRule(0)->isLoaded());
}

TEST_F(RuleBlockTest, CopiesHoldTheirOwnOperatorsAndUnloadedRules) {
    RuleBlock block("rules");
    block.setDescription("two rules");
    block.setEnabled(false);
    block.setConjunction(new Minimum);
    block.setDisjunction(new Maximum);
    block.setImplication(new Minimum);
    block.setActivation(new First(2, 0.5));
    block.addRule(new Rule("if a is low then y is big"));
    block.addRule(new Rule("if b is low then y is small with 0.5"));
    block.loadRules(&engine);

    // Every copy must keep the name, description, enabled flag, texts and weights. It must also
    // hold its own unloaded Rule objects and its own operators of the same class and parameters,
    // so that changing or deleting one block cannot reach the other.
    const auto checkCopy = [&](const RuleBlock& copy) {
        EXPECT_EQ("rules", copy.getName());
        EXPECT_EQ("two rules", copy.getDescription());
        EXPECT_FALSE(copy.isEnabled());
        ASSERT_EQ(2u, copy.numberOfRules());
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_FALSE(copy.getRule(i)->isLoaded());
            EXPECT_NE(block.getRule(i), copy.getRule(i));
            EXPECT_EQ(block.getRule(i)->getText(), copy.getRule(i)->getText());
        }
        EXPECT_EQ(0.5, copy.getRule(1)->getWeight());
        ASSERT_NE(nullptr, copy.getConjunction());
        EXPECT_NE(block.getConjunction(), copy.getConjunction());
        EXPECT_NE(block.getDisjunction(), copy.getDisjunction());
        EXPECT_NE(block.getImplication(), copy.getImplication());
        ASSERT_NE(nullptr, copy.getActivation());
        EXPECT_NE(block.getActivation(), copy.getActivation());
        EXPECT_EQ("First", copy.getActivation()->className());
        EXPECT_EQ(block.getActivation()->parameters(), copy.getActivation()->parameters());
    };

    std::unique_ptr<RuleBlock> clone(block.clone());
    checkCopy(*clone);
    // Replacing the clone's conjunction leaves the original's Minimum in place, which shows the
    // operators are not shared.
    clone->setConjunction(new AlgebraicProduct);
    EXPECT_EQ("Minimum", block.getConjunction()->className());

    RuleBlock copy(block);
    checkCopy(copy);

    RuleBlock assigned("other");
    assigned.setConjunction(new AlgebraicProduct);
    assigned.addRule(new Rule("if a is high then y is big"));
    // Assigning over a block that already holds a conjunction and a rule must replace both with
    // copies of block's.
    assigned = block;
    checkCopy(assigned);

    RuleBlock& self = assigned;
    // Self-assignment through a reference must leave the block whole, rather than freeing what it
    // is about to copy.
    assigned = self;
    checkCopy(assigned);

    // A block without operators clones with null operators, not with defaults.
    RuleBlock bare;
    std::unique_ptr<RuleBlock> bareClone(bare.clone());
    EXPECT_EQ(nullptr, bareClone->getConjunction());
    EXPECT_EQ(nullptr, bareClone->getActivation());
}

TEST_F(RuleBlockTest, RuleListFollowsTheOwnershipRules) {
    RuleBlock block;
    Rule* first = new Rule("if a is low then y is big");
    Rule* second = new Rule("if a is high then y is small");
    // Inserting at 0 puts first before second. Inserting at index 2, equal to the size, appends.
    // Index 3 is out of range for getRule and removeRule.
    block.addRule(second);
    block.insertRule(first, 0);
    Rule* third = new Rule("if b is low then z is low");
    block.insertRule(third, 2);
    EXPECT_EQ(first, block.getRule(0));
    EXPECT_EQ(second, block.getRule(1));
    EXPECT_EQ(third, block.getRule(2));
    EXPECT_THROW(block.getRule(3), std::out_of_range);
    EXPECT_THROW(block.removeRule(3), std::out_of_range);

    std::unique_ptr<Rule> outside(new Rule("if x is a then y is b"));
    // Inserting at 4 into three rules throws std::out_of_range and adds nothing, so outside stays
    // owned by its unique_ptr.
    EXPECT_THROW(block.insertRule(outside.get(), 4), std::out_of_range);
    EXPECT_EQ(3u, block.numberOfRules());

    // removeRule hands the removed rule back to the caller and shifts the others down by one.
    std::unique_ptr<Rule> removed(block.removeRule(0));
    EXPECT_EQ(first, removed.get());
    EXPECT_EQ(2u, block.numberOfRules());
    EXPECT_EQ(second, block.getRule(0));

    // The rules replaced by setRules stay with the caller.
    std::unique_ptr<Rule> keptSecond(second);
    // setRules replaces the list without deleting the old rules, so second and third are taken
    // into unique_ptrs first; the released rule becomes the block's.
    std::unique_ptr<Rule> keptThird(third);
    block.setRules({outside.release()});
    EXPECT_EQ(1u, block.numberOfRules());
    EXPECT_EQ(1u, block.rules().size());
    EXPECT_THROW(block.getRule(1), std::out_of_range);
}

TEST_F(RuleBlockTest, OperatorSettersDeleteWhatTheyReplaceButNotWhatTheyHold) {
    RuleBlock block;
    block.setConjunction(new Minimum);
    // Passing a setter the pointer it already holds must keep that object alive; the className
    // checks below would otherwise read freed memory.
    block.setConjunction(block.getConjunction());
    block.setDisjunction(new Maximum);
    block.setDisjunction(block.getDisjunction());
    block.setImplication(new Minimum);
    block.setImplication(block.getImplication());
    block.setActivation(new General);
    block.setActivation(block.getActivation());
    EXPECT_EQ("Minimum", block.getConjunction()->className());
    EXPECT_EQ("Maximum", block.getDisjunction()->className());
    EXPECT_EQ("Minimum", block.getImplication()->className());
    EXPECT_EQ("General", block.getActivation()->className());
    block.setConjunction(new AlgebraicProduct);
    // A null disjunction is accepted and simply leaves the block without one.
    block.setDisjunction(nullptr);
    EXPECT_EQ("AlgebraicProduct", block.getConjunction()->className());
    EXPECT_EQ(nullptr, block.getDisjunction());
}

TEST_F(RuleBlockTest, ActivatingWithoutAMethodInstallsGeneral) {
    RuleBlock block;
    block.setImplication(new Minimum);
    block.addRule(new Rule("if a is low then y is big"));
    block.loadRules(&engine);
    // Before activation the text shows no method. activate then installs General and fires the one
    // loaded rule, with a low to 0.75, adding one term to y's fuzzy output.
    EXPECT_NE(std::string::npos, block.toString().find("\n  activation: none\n"));
    block.activate();
    ASSERT_NE(nullptr, block.getActivation());
    EXPECT_EQ("General", block.getActivation()->className());
    EXPECT_NE(std::string::npos, block.toString().find("\n  activation: General\n"));
    EXPECT_TRUE(block.getRule(0)->isTriggered());
    EXPECT_EQ(1u, y->fuzzyOutput()->numberOfTerms());
}

TEST_F(RuleBlockTest, TextIsTheOvlBlock) {
    RuleBlock block("main");
    block.setDescription("the rules");
    block.setConjunction(new Minimum);
    block.setImplication(new AlgebraicProduct);
    block.setActivation(new First(2, 0.25));
    block.addRule(new Rule("if a is low then y is big"));
    block.addRule(new Rule("if a is high then y is small # unloaded"));
    // toString writes the header, the description, the enabled flag, each operator's class name or
    // "none", and the activation with its parameters (2 and 0.25 as "2 0.250"). Then come the rule
    // lines, all joined by newlines with no trailing one. An unloaded rule is printed from its
    // text, comment included.
    EXPECT_EQ(
        "RuleBlock: main\n"
        "  description: the rules\n"
        "  enabled: true\n"
        "  conjunction: Minimum\n"
        "  disjunction: none\n"
        "  implication: AlgebraicProduct\n"
        "  activation: First 2 0.250\n"
        "  rule: if a is low then y is big\n"
        "  rule: if a is high then y is small # unloaded",
        block.toString());
}

TEST_F(RuleBlockTest, ComplexityCountsTheMethodOrElseEveryRule) {
    RuleBlock block;
    block.setConjunction(new Minimum);
    block.setImplication(new Minimum);
    block.addRule(new Rule("if a is low and b is low then y is big"));
    block.addRule(new Rule("if a is high then y is small"));
    block.loadRules(&engine);

    // Without an activation method, the block's complexity is one comparison plus each rule's
    // complexity under the block's own operators.
    Complexity rules;
    for (const Rule* rule : block.rules()) {
        rules += rule->complexity(block.getConjunction(), block.getDisjunction(), block.getImplication());
    }
    EXPECT_TRUE((Complexity().comparison(1.0) + rules).equals(block.complexity()));

    block.setActivation(new First(1, 0.0));
    const Complexity method = block.getActivation()->complexity(&block);
    // Once a method is set, its complexity for the block takes the place of the sum over the
    // rules.
    EXPECT_TRUE((Complexity().comparison(1.0) + method).equals(block.complexity()));
}

TEST_F(RuleBlockTest, AMissingConjunctionFailsOnlyWhenActivated) {
    RuleBlock block;
    block.addRule(new Rule("if a is low and b is low then y is big"));
    block.loadRules(&engine);
    // Loading needs no operators, so a rule with "and" fails only at activation without a
    // conjunction. The message ends with the antecedent's text, which ends in a blank.
    expectOvError([&] { block.activate(); },
                  "[conjunction error] the following rule requires a conjunction operator:\na is low and b is low ");
}

}  // namespace
}  // namespace test
}  // namespace ov
