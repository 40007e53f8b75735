// Parts of the rule model left null through the public setters and the lists they hand out: every later
// operation either works or throws ov::Exception, on the planned evaluation path and the general one alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineSamples.h"
#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/hedge/Hedge.h"
#include "ov/imex/CppExporter.h"
#include "ov/imex/FclExporter.h"
#include "ov/imex/FisExporter.h"
#include "ov/imex/JavaExporter.h"
#include "ov/imex/OvlExporter.h"
#include "ov/rule/Antecedent.h"
#include "ov/rule/Consequent.h"
#include "ov/rule/Operator.h"
#include "ov/rule/Proposition.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

namespace ov {
namespace test {
namespace {

// The first block is made of plain rules, which the evaluation plans take whole; the second has hedges,
// which the planned path leaves to its walk of the rules. At a 0.25 and b 0.5 every rule fires: 0.5 and
// 0.5, then 1.0 and 0.5.
const char* const kEngine =
    "Engine: parts\n"
    "InputVariable: a\n  range: 0 1\n  term: low Triangle -1 0 1\n  term: high Triangle 0 1 2\n"
    "InputVariable: b\n  range: 0 1\n  term: low Triangle -1 0 1\n"
    "OutputVariable: y\n  range: 0 1\n  aggregation: Maximum\n  defuzzifier: Centroid 100\n  default: nan\n"
    "  term: small Triangle 0 0.25 0.5\n  term: big Triangle 0.5 0.75 1\n"
    "RuleBlock: plain\n  conjunction: Minimum\n  disjunction: Maximum\n  implication: Minimum\n"
    "  activation: General\n"
    "  rule: if a is low and b is low then y is big\n"
    "  rule: if a is high or b is low then y is small\n"
    "RuleBlock: hedged\n  conjunction: Minimum\n  disjunction: Maximum\n  implication: Minimum\n"
    "  activation: General\n"
    "  rule: if a is any then y is small\n"
    "  rule: if b is low then y is very big\n";

std::unique_ptr<Engine> partsEngine() {
    std::unique_ptr<Engine> engine = engineOf(kEngine);
    engine->setInputValue("a", 0.25);
    engine->setInputValue("b", 0.5);
    return engine;
}

RuleBlock* plainBlockOf(Engine& engine) { return engine.getRuleBlock(0); }
// Rules 0 and 1 are those of the plain block, 2 and 3 those of the other.
Rule* ruleOf(Engine& engine, std::size_t index) { return engine.getRuleBlock(index / 2)->getRule(index % 2); }
Operator* rootOf(Engine& engine, std::size_t rule) {
    return static_cast<Operator*>(ruleOf(engine, rule)->getAntecedent()->getExpression());
}
Proposition* leftPremiseOf(Engine& engine) { return static_cast<Proposition*>(rootOf(engine, 0)->getLeft()); }
Proposition* anyPremiseOf(Engine& engine) {
    return static_cast<Proposition*>(ruleOf(engine, 2)->getAntecedent()->getExpression());
}
Proposition* conclusionOf(Engine& engine, std::size_t rule) {
    return ruleOf(engine, rule)->getConsequent()->conclusions().front();
}
// Every rule of every block, null entries left out.
std::vector<Rule*> rulesOf(Engine& engine) {
    std::vector<Rule*> result;
    for (RuleBlock* block : engine.ruleBlocks()) {
        for (Rule* rule : block->rules()) {
            if (rule) result.push_back(rule);
        }
    }
    return result;
}

// What an operation ended with: "ok", or the message of the ov::Exception it threw. Anything else thrown
// fails the test.
template <typename F>
std::string outcomeOf(F&& operation) {
    try {
        operation();
        return "ok";
    } catch (const Exception& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an ov::Exception: " << e.what();
        return "";
    }
}

std::string bitsOf(scalar x) {
    std::uint64_t word;
    std::memcpy(&word, &x, sizeof word);
    return std::to_string(word);
}

// The outcome of one evaluation and what it left: the output and the rules' degrees and flags.
std::vector<std::string> evaluated(Engine& engine, bool general) {
    std::vector<std::string> state{outcomeOf([&] { general ? engine.processGeneral() : engine.process(); })};
    const OutputVariable* y = engine.getOutputVariable("y");
    state.push_back(bitsOf(y->getValue()) + " " + y->fuzzyOutput()->toString());
    for (const Rule* rule : rulesOf(engine)) {
        state.push_back(bitsOf(rule->getActivationDegree()) + (rule->isTriggered() ? " fired" : " idle"));
    }
    return state;
}

using Change = std::function<void()>;

struct Row {
    const char* what;
    // Runs before the first evaluation, so that references it takes were handed out when the plan was built;
    // the change it returns is made after that evaluation.
    Change (*take)(Engine&);
    // The words of the evaluation's error; empty when the evaluation works.
    const char* evaluation;
};

const Row rows[] = {
    {"a premise's term set to null",
     [](Engine& e) -> Change {
         Proposition* premise = leftPremiseOf(e);
         return [=] { premise->setTerm(nullptr); };
     },
     "[syntax error] the following rule requires a term in proposition <a>:\na is low and b is low "},
    {"an antecedent set to a proposition with a variable only",
     [](Engine& e) -> Change {
         return [&e] {
             auto* premise = new Proposition;
             premise->setVariable(e.getInputVariable(0));
             ruleOf(e, 0)->getAntecedent()->setExpression(premise);
         };
     },
     "[syntax error] the following rule requires a term in proposition <a>:\na is low and b is low "},
    {"the hedges of an any premise cleared through the list",
     [](Engine& e) -> Change {
         return [&hedges = anyPremiseOf(e)->hedges()] {
             for (Hedge* hedge : hedges) delete hedge;
             hedges.clear();
         };
     },
     "[syntax error] the following rule requires a term in proposition <a>:\na is any "},
    {"the hedge any replaced by null",
     [](Engine& e) -> Change {
         return [&hedges = anyPremiseOf(e)->hedges()] {
             delete hedges[0];
             hedges[0] = nullptr;
         };
     },
     "[syntax error] the following rule has a null hedge in proposition <a is ? >:\na is any "},
    {"a null hedge pushed on a premise",
     [](Engine& e) -> Change { return [&hedges = leftPremiseOf(e)->hedges()] { hedges.push_back(nullptr); }; },
     "[syntax error] the following rule has a null hedge in proposition <a is ? low>:\na is low and b is low "},
    {"a premise's variable set to null",
     [](Engine& e) -> Change {
         Proposition* premise = leftPremiseOf(e);
         return [=] { premise->setVariable(nullptr); };
     },
     "[syntax error] the following rule requires a variable in proposition <? is low>:\na is low and b is low "},
    {"an operator's left operand released",
     [](Engine& e) -> Change {
         Operator* root = rootOf(e, 0);
         return [=] { delete root->releaseLeft(); };
     },
     "[syntax error] left and right operands must exist"},
    {"an operator's right operand set to null",
     [](Engine& e) -> Change {
         Operator* root = rootOf(e, 1);
         return [=] { root->setRight(nullptr); };
     },
     "[syntax error] left and right operands must exist"},
    {"an antecedent's expression set to null",
     [](Engine& e) -> Change {
         Antecedent* antecedent = ruleOf(e, 0)->getAntecedent();
         return [=] { antecedent->setExpression(nullptr); };
     },
     ""},
    {"a rule's antecedent set to null",
     [](Engine& e) -> Change {
         Rule* rule = ruleOf(e, 0);
         return [=] { rule->setAntecedent(nullptr); };
     },
     ""},
    {"a rule's consequent set to null",
     [](Engine& e) -> Change {
         Rule* rule = ruleOf(e, 0);
         return [=] { rule->setConsequent(nullptr); };
     },
     ""},
    {"a null conclusion pushed on the list",
     [](Engine& e) -> Change {
         return [&conclusions = ruleOf(e, 0)->getConsequent()->conclusions()] { conclusions.push_back(nullptr); };
     },
     "[syntax error] the following rule has a null conclusion:\ny is big "},
    {"a conclusion's variable set to null",
     [](Engine& e) -> Change {
         Proposition* conclusion = conclusionOf(e, 0);
         return [=] { conclusion->setVariable(nullptr); };
     },
     "[syntax error] the following rule requires an output variable in conclusion <? is big>:\ny is big "},
    {"a conclusion set on an input variable",
     [](Engine& e) -> Change {
         Proposition* conclusion = conclusionOf(e, 0);
         InputVariable* a = e.getInputVariable("a");
         return [=] { conclusion->setVariable(a); };
     },
     "[syntax error] the following rule requires an output variable in conclusion <a is big>:\ny is big "},
    {"a null hedge pushed on a conclusion",
     [](Engine& e) -> Change { return [&hedges = conclusionOf(e, 0)->hedges()] { hedges.push_back(nullptr); }; },
     "[syntax error] the following rule has a null hedge in conclusion <y is ? big>:\ny is big "},
    {"a null hedge pushed on a hedged conclusion",
     [](Engine& e) -> Change { return [&hedges = conclusionOf(e, 3)->hedges()] { hedges.push_back(nullptr); }; },
     "[syntax error] the following rule has a null hedge in conclusion <y is very ? big>:\ny is very big "},
    // The activated term without a term fails as its own membership does, when the output is defuzzified.
    {"a conclusion's term set to null",
     [](Engine& e) -> Change {
         Proposition* conclusion = conclusionOf(e, 0);
         return [=] { conclusion->setTerm(nullptr); };
     },
     "[activation error] no term available to activate"},
    {"a null rule added", [](Engine& e) -> Change { return [&e] { plainBlockOf(e)->addRule(nullptr); }; }, ""},
    {"a null rule inserted first",
     [](Engine& e) -> Change { return [&e] { plainBlockOf(e)->insertRule(nullptr, 0); }; }, ""},
    {"a null rule put in the list",
     [](Engine& e) -> Change {
         return [&rules = plainBlockOf(e)->rules()] {
             delete rules[1];
             rules[1] = nullptr;
         };
     },
     ""},
    {"the conjunction set to null",
     [](Engine& e) -> Change { return [&e] { plainBlockOf(e)->setConjunction(nullptr); }; },
     "[conjunction error] the following rule requires a conjunction operator:\na is low and b is low "},
    {"the disjunction set to null",
     [](Engine& e) -> Change { return [&e] { plainBlockOf(e)->setDisjunction(nullptr); }; },
     "[disjunction error] the following rule requires a disjunction operator:\na is high or b is low "},
    {"the activation method set to null",
     [](Engine& e) -> Change { return [&e] { plainBlockOf(e)->setActivation(nullptr); }; }, ""},
};

struct Operation {
    const char* what;
    void (*run)(Engine&);
    // Whether it may throw for a missing part, as evaluation does; the others always work.
    bool mayThrow;
};

const Operation operations[] = {
    {"reloadRules",
     [](Engine& e) {
         for (RuleBlock* block : e.ruleBlocks()) block->reloadRules(&e);
     },
     false},
    {"unloadRules",
     [](Engine& e) {
         for (RuleBlock* block : e.ruleBlocks()) block->unloadRules();
     },
     false},
    // Into new parts where a part is null: every rule then holds what its text says.
    {"load of each rule",
     [](Engine& e) {
         for (Rule* rule : rulesOf(e)) {
             rule->load(&e);
             EXPECT_TRUE(rule->isLoaded()) << rule->getText();
         }
     },
     false},
    {"unload of each rule",
     [](Engine& e) {
         for (Rule* rule : rulesOf(e)) rule->unload();
     },
     false},
    {"copies",
     [](Engine& e) {
         // The copy loads its rules from their texts; its evaluation fails only for a missing norm.
         Engine copy(e);
         outcomeOf([&] { copy.process(); });
         for (const RuleBlock* block : e.ruleBlocks()) std::unique_ptr<RuleBlock>(block->clone());
         for (const Rule* rule : rulesOf(e)) std::unique_ptr<Rule>(rule->clone());
     },
     false},
    {"toString of the engine, blocks, rules and consequents",
     [](Engine& e) {
         e.toString();
         for (const RuleBlock* block : e.ruleBlocks()) block->toString();
         for (const Rule* rule : rulesOf(e)) {
             rule->toString();
             if (const Consequent* consequent = rule->getConsequent()) consequent->toString();
         }
     },
     false},
    // The text forms of an antecedent throw for one that is not loaded or has an operator without operands.
    {"text forms of the antecedents",
     [](Engine& e) {
         for (const Rule* rule : rulesOf(e)) {
             if (const Antecedent* antecedent = rule->getAntecedent()) {
                 outcomeOf([&] { antecedent->toInfix(); });
                 outcomeOf([&] { antecedent->toPrefix(); });
                 outcomeOf([&] { antecedent->toPostfix(); });
             }
         }
     },
     false},
    {"OVL writer", [](Engine& e) { OvlExporter("  ", "\n").toString(&e); }, false},
    {"FIS writer",
     [](Engine& e) {
         FisExporter writer;
         writer.toString(&e);
         for (const Rule* rule : rulesOf(e)) writer.exportRule(rule, &e);
     },
     false},
    {"FCL writer", [](Engine& e) { FclExporter().toString(&e); }, false},
    {"C++ and Java writers",
     [](Engine& e) {
         CppExporter().toString(&e);
         JavaExporter().toString(&e);
     },
     false},
    {"readiness", [](Engine& e) { e.isReady(); }, false},
    {"complexity", [](Engine& e) { e.complexity(); }, true},
};

TEST(MissingPartsTest, EvaluationWorksOrThrowsTheSameErrorOnBothPaths) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<Engine> fast = partsEngine();
        const std::unique_ptr<Engine> general = partsEngine();
        const Change changeFast = row.take(*fast);
        const Change changeGeneral = row.take(*general);
        // Evaluated once whole, so that the planned path has its plan when the part goes missing.
        ASSERT_EQ(evaluated(*general, true), evaluated(*fast, false));
        changeFast();
        changeGeneral();
        const std::vector<std::string> expected = evaluated(*general, true);
        const std::vector<std::string> obtained = evaluated(*fast, false);
        EXPECT_EQ(expected, obtained);
        // The words before the first place: an error of defuzzification carries two.
        const std::string outcome = obtained.front();
        EXPECT_EQ(*row.evaluation ? row.evaluation : "ok", outcome.substr(0, outcome.find("\n{at "))) << outcome;
        // And again, with whatever the failed run left behind.
        EXPECT_EQ(evaluated(*general, true), evaluated(*fast, false));
    }
}

TEST(MissingPartsTest, EveryOtherOperationWorksOrThrowsAnOvException) {
    for (const Row& row : rows) {
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(row.what) + ", " + operation.what);
            const std::unique_ptr<Engine> engine = partsEngine();
            const Change change = row.take(*engine);
            engine->process();
            change();
            const std::string outcome = outcomeOf([&] { operation.run(*engine); });
            if (!operation.mayThrow) {
                EXPECT_EQ("ok", outcome);
            }
            // Whatever the operation left, evaluation still works or reports.
            outcomeOf([&] { engine->process(); });
            outcomeOf([&] { engine->processGeneral(); });
        }
    }
}

// Loading gives a rule whose part was set to null new empty parts, as a new rule has, and loads them.
TEST(MissingPartsTest, LoadingARuleGivesItNewPartsForTheNullOnes) {
    const std::unique_ptr<Engine> engine = partsEngine();
    Rule* rule = ruleOf(*engine, 0);
    rule->setAntecedent(nullptr);
    rule->setConsequent(nullptr);
    EXPECT_FALSE(rule->isLoaded());
    plainBlockOf(*engine)->reloadRules(engine.get());
    ASSERT_TRUE(rule->isLoaded());
    EXPECT_EQ("a is low and b is low ", rule->getAntecedent()->getText());
    EXPECT_EQ("y is big", rule->getConsequent()->toString());

    // A failed load leaves the new parts empty, as it leaves the old ones.
    rule->setConsequent(nullptr);
    expectOvError([&] { rule->load("if a is low then", engine.get()); }, "[syntax error] consequent is empty");
    ASSERT_NE(nullptr, rule->getAntecedent());
    ASSERT_NE(nullptr, rule->getConsequent());
    EXPECT_FALSE(rule->getAntecedent()->isLoaded());
    EXPECT_FALSE(rule->getConsequent()->isLoaded());
}

// Null entries of the rule list write no line; parts that are null write what unloaded parts write.
TEST(MissingPartsTest, WritersLeaveOutNullRulesAndWriteNullPartsAsEmpty) {
    const std::unique_ptr<Engine> engine = partsEngine();
    RuleBlock* block = plainBlockOf(*engine);
    const std::string ovl = block->toString();
    const std::string fcl = FclExporter().toString(block);
    block->insertRule(nullptr, 1);
    block->addRule(nullptr);
    EXPECT_EQ(ovl, block->toString());
    EXPECT_EQ(fcl, FclExporter().toString(block));
    const std::string cpp = CppExporter().toString(block, engine.get());
    std::size_t added = 0;
    for (std::size_t at = cpp.find("addRule("); at != std::string::npos; at = cpp.find("addRule(", at + 1)) ++added;
    EXPECT_EQ(2u, added) << cpp;

    Rule* rule = ruleOf(*engine, 0);
    const FisExporter fis;
    rule->unload();
    const std::string unloaded = fis.exportRule(rule, engine.get());
    rule->setAntecedent(nullptr);
    rule->setConsequent(nullptr);
    EXPECT_EQ(unloaded, fis.exportRule(rule, engine.get()));

    // A null proposition or hedge is no proposition or hedge that FIS can write: not mentioned, or ".?".
    rule->load(engine.get());
    const std::vector<Proposition*> propositions{nullptr, leftPremiseOf(*engine)};
    leftPremiseOf(*engine)->hedges().push_back(nullptr);
    const std::vector<Variable*> inputs{engine->getInputVariable("a"), engine->getInputVariable("b")};
    EXPECT_EQ("1.? 0.000 ", fis.translate(propositions, inputs));
}

}  // namespace
}  // namespace test
}  // namespace ov
