// Tests of the engine: its part lists, copies, configuration, readiness, type inference and inference step.
#include "ov/Engine.h"

#include "AllocationCounter.h"
#include "EngineSamples.h"
#include "TestSupport.h"
#include "ov/Operation.h"
#include "ov/activation/General.h"
#include "ov/activation/Highest.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Ramp.h"
#include "ov/term/Sigmoid.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ov {
namespace {

// The three part lists of an engine behave alike; each traits struct binds one of them.
struct InputTraits {
    using Part = InputVariable;
    static constexpr const char* words = "input variable";
    // The source places that errors from lookup and removal by name report, as checked by
    // expectOvErrorAt.
    static constexpr const char* getPlace = "src/Engine::ov::Engine::getInputVariable";
    static constexpr const char* removePlace = "src/Engine::ov::Engine::removeInputVariable";
    // Each traits struct gives one list's operations the same names, so the typed tests run
    // unchanged over inputs, outputs and rule blocks.
    static Part* make(const std::string& name) { return new InputVariable(name); }
    static void add(Engine& e, Part* p) { e.addInputVariable(p); }
    static Part* set(Engine& e, Part* p, std::size_t i) { return e.setInputVariable(p, i); }
    static void insert(Engine& e, Part* p, std::size_t i) { e.insertInputVariable(p, i); }
    static Part* get(const Engine& e, const std::string& n) { return e.getInputVariable(n); }
    static Part* get(const Engine& e, std::size_t i) { return e.getInputVariable(i); }
    static Part* remove(Engine& e, const std::string& n) { return e.removeInputVariable(n); }
    static Part* remove(Engine& e, std::size_t i) { return e.removeInputVariable(i); }
    static bool has(const Engine& e, const std::string& n) { return e.hasInputVariable(n); }
    static std::size_t count(const Engine& e) { return e.numberOfInputVariables(); }
    // Returns the engine's own vector by reference, so tests can push a null straight into it.
    static std::vector<Part*>& list(Engine& e) { return e.inputVariables(); }
    static void setList(Engine& e, const std::vector<Part*>& l) { e.setInputVariables(l); }
};

// The output variable list, bound the same way as InputTraits.
struct OutputTraits {
    using Part = OutputVariable;
    static constexpr const char* words = "output variable";
    static constexpr const char* getPlace = "src/Engine::ov::Engine::getOutputVariable";
    static constexpr const char* removePlace = "src/Engine::ov::Engine::removeOutputVariable";
    static Part* make(const std::string& name) { return new OutputVariable(name); }
    static void add(Engine& e, Part* p) { e.addOutputVariable(p); }
    static Part* set(Engine& e, Part* p, std::size_t i) { return e.setOutputVariable(p, i); }
    static void insert(Engine& e, Part* p, std::size_t i) { e.insertOutputVariable(p, i); }
    static Part* get(const Engine& e, const std::string& n) { return e.getOutputVariable(n); }
    static Part* get(const Engine& e, std::size_t i) { return e.getOutputVariable(i); }
    static Part* remove(Engine& e, const std::string& n) { return e.removeOutputVariable(n); }
    static Part* remove(Engine& e, std::size_t i) { return e.removeOutputVariable(i); }
    static bool has(const Engine& e, const std::string& n) { return e.hasOutputVariable(n); }
    static std::size_t count(const Engine& e) { return e.numberOfOutputVariables(); }
    static std::vector<Part*>& list(Engine& e) { return e.outputVariables(); }
    static void setList(Engine& e, const std::vector<Part*>& l) { e.setOutputVariables(l); }
};

// The rule block list, bound the same way; RuleBlock is also constructed from a name.
struct RuleBlockTraits {
    using Part = RuleBlock;
    static constexpr const char* words = "rule block";
    static constexpr const char* getPlace = "src/Engine::ov::Engine::getRuleBlock";
    static constexpr const char* removePlace = "src/Engine::ov::Engine::removeRuleBlock";
    static Part* make(const std::string& name) { return new RuleBlock(name); }
    static void add(Engine& e, Part* p) { e.addRuleBlock(p); }
    static Part* set(Engine& e, Part* p, std::size_t i) { return e.setRuleBlock(p, i); }
    static void insert(Engine& e, Part* p, std::size_t i) { e.insertRuleBlock(p, i); }
    static Part* get(const Engine& e, const std::string& n) { return e.getRuleBlock(n); }
    static Part* get(const Engine& e, std::size_t i) { return e.getRuleBlock(i); }
    static Part* remove(Engine& e, const std::string& n) { return e.removeRuleBlock(n); }
    static Part* remove(Engine& e, std::size_t i) { return e.removeRuleBlock(i); }
    static bool has(const Engine& e, const std::string& n) { return e.hasRuleBlock(n); }
    static std::size_t count(const Engine& e) { return e.numberOfRuleBlocks(); }
    static std::vector<Part*>& list(Engine& e) { return e.ruleBlocks(); }
    static void setList(Engine& e, const std::vector<Part*>& l) { e.setRuleBlocks(l); }
};

template <typename T>
class EnginePartListTest : public ::testing::Test {};

using PartKinds = ::testing::Types<InputTraits, OutputTraits, RuleBlockTraits>;
// Each typed test runs once for every traits struct in PartKinds.
TYPED_TEST_SUITE(EnginePartListTest, PartKinds);

// Names may repeat and must match exactly, with case and spaces counted; a lookup by name returns
// the first entry with that name.
TYPED_TEST(EnginePartListTest, LookupsTakeTheFirstOfAName) {
    using T = TypeParam;
    using Part = typename T::Part;
    Engine engine("e");
    Part* first = T::make("first");
    Part* duplicate = T::make("same");
    Part* secondDuplicate = T::make("same");
    T::add(engine, first);
    T::add(engine, duplicate);
    T::add(engine, secondDuplicate);

    EXPECT_EQ(3u, T::count(engine));
    // duplicate was added before secondDuplicate, so the name lookup finds duplicate.
    EXPECT_EQ(duplicate, T::get(engine, "same"));
    EXPECT_EQ(secondDuplicate, T::get(engine, std::size_t(2)));
    EXPECT_TRUE(T::has(engine, "same"));
    EXPECT_FALSE(T::has(engine, "Same"));
    EXPECT_FALSE(T::has(engine, " same"));
    test::expectOvErrorAt([&] { T::get(engine, "none"); },
                          std::string("[engine error] ") + T::words + " <none> not found", T::getPlace);

    // Removal by name takes the first "same" and hands it to the caller, who deletes it; the
    // second entry then becomes the one found.
    std::unique_ptr<Part> removed(T::remove(engine, "same"));
    EXPECT_EQ(duplicate, removed.get());
    EXPECT_EQ(secondDuplicate, T::get(engine, "same"));
    test::expectOvErrorAt([&] { T::remove(engine, "none"); },
                          std::string("[engine error] ") + T::words + " <none> not found", T::removePlace);
    EXPECT_EQ(2u, T::count(engine));
}

// get, set and remove accept indexes 0 to count - 1, while insert also accepts count itself.
TYPED_TEST(EnginePartListTest, IndexesBeyondTheCountAreOutOfRange) {
    using T = TypeParam;
    using Part = typename T::Part;
    Engine engine("e");
    T::add(engine, T::make("a"));
    T::add(engine, T::make("b"));

    // The test keeps ownership of spare; the count check after the throws shows that no failing
    // call added it.
    std::unique_ptr<Part> spare(T::make("spare"));
    EXPECT_THROW(T::get(engine, std::size_t(2)), std::out_of_range);
    EXPECT_THROW(T::set(engine, spare.get(), 2), std::out_of_range);
    EXPECT_THROW(T::remove(engine, std::size_t(2)), std::out_of_range);
    EXPECT_THROW(T::insert(engine, spare.get(), 3), std::out_of_range);
    EXPECT_EQ(2u, T::count(engine));

    // Inserting at the count appends; at 0 it goes first.
    Part* last = T::make("last");
    // The list becomes front, a, b, last, so last ends up at index 3.
    T::insert(engine, last, 2);
    Part* front = T::make("front");
    T::insert(engine, front, 0);
    EXPECT_EQ(front, T::get(engine, std::size_t(0)));
    EXPECT_EQ(last, T::get(engine, std::size_t(3)));

    // set and remove hand the old entry back to the caller.
    Part* replacement = T::make("replacement");
    // After front was inserted, index 1 holds "a"; set returns it, and the caller deletes it.
    std::unique_ptr<Part> replaced(T::set(engine, replacement, 1));
    EXPECT_EQ("a", replaced->getName());
    EXPECT_EQ(replacement, T::get(engine, std::size_t(1)));
    std::unique_ptr<Part> removed(T::remove(engine, std::size_t(0)));
    EXPECT_EQ(front, removed.get());
    // The count was 4 after the two inserts; set keeps it at 4, and the removal brings it to 3.
    EXPECT_EQ(3u, T::count(engine));
}

TYPED_TEST(EnginePartListTest, ListAccessAndListSetterDeleteNothing) {
    using T = TypeParam;
    using Part = typename T::Part;
    Engine engine("e");
    Part* a = T::make("a");
    T::add(engine, a);
    // The count includes null entries, and isReady reports each one by its index.
    T::list(engine).push_back(null);
    EXPECT_EQ(2u, T::count(engine));
    std::string status;
    EXPECT_FALSE(engine.isReady(&status));
    EXPECT_NE(std::string::npos,
              status.find(std::string("- Engine <e> has a ov::null ") + T::words + " at index <1>\n"))
        << status;
    // Lookups step over the null entry.
    EXPECT_FALSE(T::has(engine, "b"));
    // Pops the null so the list holds only a again.
    T::list(engine).pop_back();

    // setList replaces the list without deleting a; kept now owns it, and reading its name shows
    // it is still alive.
    std::unique_ptr<Part> kept(a);
    T::setList(engine, {});
    EXPECT_EQ(0u, T::count(engine));
    EXPECT_EQ("a", kept->getName());
}

TEST(EngineTest, ValuesByName) {
    auto engine = test::makeHeater();
    // With the value locked in range, 55 is clamped to the maximum of temperature's range 0 to 40.
    engine->getInputVariable(0)->setLockValueInRange(true);
    engine->setInputValue("temperature", 55.0);
    EXPECT_EQ(40.0, engine->getInputVariable(0)->getValue());
    engine->getOutputVariable(0)->setValue(12.5);
    EXPECT_EQ(12.5, engine->getOutputValue("power"));
    // setInputValue searches only inputs and getOutputValue only outputs, so an existing name of
    // the other kind is reported as not found.
    test::expectOvError([&] { engine->setInputValue("power", 1.0); },
                        "[engine error] input variable <power> not found");
    test::expectOvError([&] { engine->getOutputValue("temperature"); },
                        "[engine error] output variable <temperature> not found");
}

TEST(EngineTest, VariablesListsInputsThenOutputs) {
    Engine engine;
    auto* a = new InputVariable("a");
    auto* b = new InputVariable("b");
    auto* c = new OutputVariable("c");
    engine.addOutputVariable(c);
    engine.addInputVariable(a);
    engine.addInputVariable(b);
    // variables lists every input in list order and then every output, whatever order they were
    // added in.
    EXPECT_EQ((std::vector<Variable*>{a, b, c}), engine.variables());
}

TEST(EngineTest, RestartForgetsEveryValue) {
    auto engine = test::makeHeater();
    InputVariable* temperature = engine->getInputVariable(0);
    OutputVariable* power = engine->getOutputVariable(0);
    temperature->setLockValueInRange(true);
    // 10 is the peak of "cold" (0, 10, 20), so the rule fires and the fuzzy output holds a term
    // before the restart.
    temperature->setValue(10.0);
    engine->process();
    ASSERT_FALSE(power->fuzzyOutput()->isEmpty());
    power->setPreviousValue(3.0);
    power->setDefaultValue(1.0);

    // restart sets the input value, output value and previous value to NaN and empties the fuzzy
    // output, but keeps the default value.
    engine->restart();
    EXPECT_TRUE(std::isnan(temperature->getValue()));
    EXPECT_TRUE(std::isnan(power->getValue()));
    EXPECT_TRUE(std::isnan(power->getPreviousValue()));
    EXPECT_TRUE(power->fuzzyOutput()->isEmpty());
    EXPECT_EQ(1.0, power->getDefaultValue());
}

TEST(EngineTest, ReadinessReportsEveryProblemInOrder) {
    // The prefilled text shows that isReady replaces the status rather than appending to it.
    std::string status = "old text";
    EXPECT_FALSE(Engine("new").isReady(&status));
    EXPECT_EQ(
        "- Engine <new> has no input variables\n"
        "- Engine <new> has no output variables\n"
        "- Engine <new> has no rule blocks\n",
        status);
    // The status pointer is optional.
    EXPECT_FALSE(Engine("new").isReady());

    auto heater = test::makeHeater();
    EXPECT_TRUE(heater->isReady(&status));
    EXPECT_EQ("", status);

    // Output variable problems, and a rule block without rules.
    Engine engine("e");
    engine.addInputVariable(new InputVariable("a"));
    auto* bare = new OutputVariable("bare");
    engine.addOutputVariable(bare);
    auto* unaggregated = new OutputVariable("unaggregated");
    unaggregated->addTerm(new Triangle("t", 0.0, 1.0, 2.0));
    unaggregated->setDefuzzifier(new Centroid(10));
    engine.addOutputVariable(unaggregated);
    auto* weighted = new OutputVariable("weighted");
    weighted->addTerm(new Constant("t", 1.0));
    weighted->setDefuzzifier(new WeightedAverage);
    engine.addOutputVariable(weighted);
    engine.addRuleBlock(new RuleBlock("empty"));
    engine.ruleBlocks().push_back(null);
    EXPECT_FALSE(engine.isReady(&status));
    EXPECT_EQ(
        "- Output variable <bare> has no terms\n"
        "- Output variable <bare> has no defuzzifier\n"
        "- Output variable <unaggregated> has no aggregation operator\n"
        "- Rule block 1 <empty> has no rules\n"
        "- Engine <e> has a ov::null rule block at index <1>\n",
        status);
    // Pops the null block again so the list holds only the real blocks.
    engine.ruleBlocks().pop_back();
}

TEST(EngineTest, ReadinessCountsTheRulesThatNeedEachOperator) {
    auto engine = test::makeHeater();
    RuleBlock* block = engine->getRuleBlock(0);
    block->setImplication(null);
    // Only the antecedent's "and"/"or" count: rules two and three need conjunction and rule three
    // needs disjunction. The consequent's "and ... or" in rule four counts for neither, and "xand"
    // is not a keyword.
    block->addRule(new Rule("if a is x and b is y then c is z"));
    block->addRule(new Rule("if a is x or b is y and b is w then c is z"));
    block->addRule(new Rule("if a is x then c is z and d is w or e"));
    block->addRule(new Rule("if a is xand b is y then c is z"));
    // Five rules occupy indexes 0 to 4, so the null sits at index 5; its line comes before the
    // operator lines.
    block->rules().push_back(null);
    std::string status;
    EXPECT_FALSE(engine->isReady(&status));
    EXPECT_EQ(
        "- Rule block 1 <> has a ov::null rule at index <5>\n"
        "- Rule block 1 <> has no conjunction operator\n"
        "- Rule block 1 <> has 2 rules that require conjunction operator\n"
        "- Rule block 1 <> has no disjunction operator\n"
        "- Rule block 1 <> has 1 rules that require disjunction operator\n"
        "- Rule block 1 <> has no implication operator\n"
        "- Rule block 1 <> has 1 rules that require implication operator\n",
        status);
    // Pops the null rule again before the same block is checked a second time.
    block->rules().pop_back();

    // A weighted output needs no implication.
    engine->getOutputVariable(0)->setDefuzzifier(new WeightedAverage);
    block->setConjunction(new Minimum);
    block->setDisjunction(new Maximum);
    EXPECT_TRUE(engine->isReady(&status)) << status;
}

// An engine with one output variable per given defuzzifier, each holding the given terms.
struct TypeCase {
    // The case label, shown through SCOPED_TRACE.
    const char* what;
    // One output is created per factory; a factory may return null to leave its output without a
    // defuzzifier.
    std::vector<std::function<Defuzzifier*()>> defuzzifiers;
    // Applied to every output of the case.
    std::function<void(OutputVariable*)> addTerms;
    int ruleBlocks;  // -1: none; 0: one without implication; 1: one with the algebraic product
    // The expected type, together with the name and reason text that type() writes.
    Engine::Type expected;
    const char* name;
    const char* reason;
};

TEST(EngineTest, TypeInferenceCoversEveryKind) {
    const auto constants = [](OutputVariable* v) { v->addTerm(new Constant("c", 1.0)); };
    const auto monotonic = [](OutputVariable* v) {
        v->addTerm(new Ramp("r", 0.0, 1.0));
        v->addTerm(new Sigmoid("s", 0.5, 10.0));
    };
    const auto triangles = [](OutputVariable* v) { v->addTerm(new Triangle("t", 0.0, 0.5, 1.0)); };
    const auto noTerms = [](OutputVariable*) {};
    const auto centroid = [] { return static_cast<Defuzzifier*>(new Centroid(100)); };
    const auto automatic = [] {
        return static_cast<Defuzzifier*>(new WeightedAverage(WeightedDefuzzifier::Automatic));
    };
    const auto sugeno = [] { return static_cast<Defuzzifier*>(new WeightedSum(WeightedDefuzzifier::TakagiSugeno)); };
    const auto tsukamoto = [] {
        return static_cast<Defuzzifier*>(new WeightedAverage(WeightedDefuzzifier::Tsukamoto));
    };
    const auto none = [] { return static_cast<Defuzzifier*>(null); };
    const char* integral = "-Output variables have integral defuzzifiers";
    const char* takagiSugeno =
        "- Output variables have weighted defuzzifiers\n- Output variables have constant, linear or function terms";
    const char* monotonicReason =
        "- Output variables have weighted defuzzifiers\n- Output variables only have monotonic terms";
    const char* inverse =
        "- Output variables have weighted defuzzifiers\n"
        "- Output variables do not only have constant, linear or function terms\n"
        "- Output variables do not only have monotonic terms";
    const char* missing = "- One or more output variables do not have a defuzzifier";

    // Without outputs the type is Unknown. If all outputs are integral it is Mamdani, or Larsen
    // when every block implies with the product. If all are weighted, constant, linear or function
    // terms (or no terms) give Takagi-Sugeno, and only monotonic terms give Tsukamoto. Anything
    // else gives Inverse Tsukamoto, whatever type the defuzzifier itself was set to. Mixed kinds
    // give Hybrid, and any missing defuzzifier gives Unknown.
    const TypeCase cases[] = {
        {"no outputs", {}, noTerms, -1, Engine::Unknown, "Unknown", "- Engine has no output variables"},
        {"integral, no blocks", {centroid}, triangles, -1, Engine::Mamdani, "Mamdani", integral},
        {"integral, product",
         {centroid, centroid},
         triangles,
         1,
         Engine::Larsen,
         "Larsen",
         "- Output variables have integral defuzzifiers\n- Implication in rule blocks is the algebraic product T-Norm"},
        {"integral, no implication", {centroid}, triangles, 0, Engine::Mamdani, "Mamdani", integral},
        {"weighted, constants", {automatic, sugeno}, constants, 0, Engine::TakagiSugeno, "Takagi-Sugeno", takagiSugeno},
        {"weighted, no terms", {automatic}, noTerms, -1, Engine::TakagiSugeno, "Takagi-Sugeno", takagiSugeno},
        {"weighted, monotonic", {automatic, tsukamoto}, monotonic, -1, Engine::Tsukamoto, "Tsukamoto", monotonicReason},
        {"weighted, triangles", {automatic}, triangles, -1, Engine::InverseTsukamoto, "Inverse Tsukamoto", inverse},
        {"takagi-sugeno type, monotonic",
         {sugeno},
         monotonic,
         -1,
         Engine::InverseTsukamoto,
         "Inverse Tsukamoto",
         inverse},
        {"tsukamoto type, constants",
         {tsukamoto},
         constants,
         -1,
         Engine::InverseTsukamoto,
         "Inverse Tsukamoto",
         inverse},
        {"mixed",
         {centroid, automatic},
         constants,
         -1,
         Engine::Hybrid,
         "Hybrid",
         "- Output variables have different types of defuzzifiers"},
        {"one missing", {centroid, none}, triangles, -1, Engine::Unknown, "Unknown", missing},
        {"all missing", {none}, constants, -1, Engine::Unknown, "Unknown", missing},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh engine; every output is named "out", which inference does not
        // look up.
        Engine engine;
        for (const auto& make : c.defuzzifiers) {
            auto* output = new OutputVariable("out", 0.0, 1.0);
            output->setDefuzzifier(make());
            c.addTerms(output);
            engine.addOutputVariable(output);
        }
        if (c.ruleBlocks >= 0) {
            auto* block = new RuleBlock;
            if (c.ruleBlocks == 1) {
                block->setImplication(new AlgebraicProduct);
            }
            engine.addRuleBlock(block);
        }
        // Both strings start out nonempty, to show that type() overwrites them.
        std::string name = "old";
        std::string reason = "old";
        EXPECT_EQ(c.expected, engine.type(&name, &reason));
        EXPECT_EQ(c.name, name);
        EXPECT_EQ(c.reason, reason);
        // Without pointers, type() returns the same type.
        EXPECT_EQ(c.expected, engine.type());
    }
    // Pins the enumeration's numbering: Mamdani is first and Unknown is 6.
    EXPECT_EQ(0, Engine::Mamdani);
    EXPECT_EQ(6, Engine::Unknown);
}

TEST(EngineTest, LarsenNeedsTheProductInEveryBlock) {
    auto engine = test::makeHeater();
    engine->getRuleBlock(0)->setImplication(new AlgebraicProduct);
    // One block with the product, feeding a Centroid output, makes the engine Larsen.
    EXPECT_EQ(Engine::Larsen, engine->type());
    engine->addRuleBlock(new RuleBlock("second"));
    // A block without the product implication turns the engine back to Mamdani.
    EXPECT_EQ(Engine::Mamdani, engine->type());
}

// The heater with a Takagi-Sugeno output whose linear and function terms read the temperature.
std::unique_ptr<Engine> makeHeaterWithEngineBoundTerms() {
    // The Linear coefficients 2 and 1 give 2 * temperature + 1, and the formula gives temperature
    // * 3; both read the engine's input.
    auto engine = test::makeHeater();
    engine->setDescription("warms a room");
    auto* estimate = new OutputVariable("estimate", 0.0, 100.0);
    estimate->setDefuzzifier(new WeightedAverage);
    estimate->addTerm(new Linear("linear", {2.0, 1.0}, engine.get()));
    estimate->addTerm(Function::create("formula", "temperature * 3", engine.get()));
    engine->addOutputVariable(estimate);
    // Runs once every part is in place.
    engine->updateReferences();
    return engine;
}

TEST(EngineTest, CopiesCloneEveryPartAndBindTermsToTheCopy) {
    auto source = makeHeaterWithEngineBoundTerms();
    source->setInputValue("temperature", 10.0);
    // Processing fills the source's fuzzy output, so the copies can be checked for not sharing it.
    source->process();
    ASSERT_FALSE(source->getOutputVariable(0)->fuzzyOutput()->isEmpty());

    Engine constructed(*source);
    std::unique_ptr<Engine> cloned(source->clone());
    Engine assigned("other");
    // The old parts of assigned must give way to the source's parts, as the counts checked below
    // show.
    assigned.addInputVariable(new InputVariable("old"));
    assigned.addRuleBlock(new RuleBlock("old"));
    assigned = *source;

    for (Engine* copy : {&constructed, cloned.get(), &assigned}) {
        EXPECT_EQ(source->toString(), copy->toString());
        EXPECT_EQ("heater", copy->getName());
        EXPECT_EQ("warms a room", copy->getDescription());
        ASSERT_EQ(1u, copy->numberOfInputVariables());
        ASSERT_EQ(2u, copy->numberOfOutputVariables());
        ASSERT_EQ(1u, copy->numberOfRuleBlocks());
        // Each copy owns distinct variables, blocks and operators rather than the source's
        // pointers.
        EXPECT_NE(source->getInputVariable(0), copy->getInputVariable(0));
        EXPECT_NE(source->getOutputVariable(0), copy->getOutputVariable(0));
        EXPECT_NE(source->getRuleBlock(0), copy->getRuleBlock(0));
        EXPECT_NE(source->getRuleBlock(0)->getImplication(), copy->getRuleBlock(0)->getImplication());
        // No activated term of the copy points into the source.
        EXPECT_TRUE(copy->getOutputVariable(0)->fuzzyOutput()->isEmpty());
        // The copy's rules are loaded and ready to fire.
        EXPECT_TRUE(copy->getRuleBlock(0)->getRule(0)->isLoaded());

        OutputVariable* estimate = copy->getOutputVariable(1);
        const auto* linear = dynamic_cast<const Linear*>(estimate->getTerm(0));
        const auto* function = dynamic_cast<const Function*>(estimate->getTerm(1));
        ASSERT_NE(null, linear);
        ASSERT_NE(null, function);
        EXPECT_EQ(copy, linear->getEngine());
        EXPECT_EQ(copy, function->getEngine());

        // The terms read the copy's input, not the source's.
        copy->setInputValue("temperature", 20.0);
        // At temperature 20: 2 * 20 + 1 = 41 and 20 * 3 = 60; neither value depends on the
        // argument.
        EXPECT_EQ(41.0, linear->membership(0.0));
        EXPECT_EQ(60.0, function->membership(0.0));
        copy->process();
        // Processing a copy leaves the source's power at 75, the centroid of high (50, 75, 100),
        // from its temperature of 10.
        EXPECT_NEAR(75.0, source->getOutputValue("power"), 1e-9);
    }
    // The source still holds 10 after every copy was set to 20.
    EXPECT_EQ(10.0, source->getInputVariable(0)->getValue());
}

TEST(EngineTest, CopyKeepsRulesThatDoNotLoadUnloaded) {
    auto source = test::makeHeater();
    source->getRuleBlock(0)->addRule(new Rule("if temperature is cold then missing is high"));
    Engine copy(*source);
    ASSERT_EQ(2u, copy.getRuleBlock(0)->numberOfRules());
    EXPECT_TRUE(copy.getRuleBlock(0)->getRule(0)->isLoaded());
    // A rule that names an unknown variable is kept in the copy but stays unloaded.
    EXPECT_FALSE(copy.getRuleBlock(0)->getRule(1)->isLoaded());
}

TEST(EngineTest, CopyKeepsANullRuleAndLoadsTheOthers) {
    auto source = test::makeHeater();
    source->getRuleBlock(0)->rules().push_back(null);
    Engine copy(*source);
    ASSERT_EQ(2u, copy.getRuleBlock(0)->numberOfRules());
    EXPECT_TRUE(copy.getRuleBlock(0)->getRule(0)->isLoaded());
    // The null rule stays at its index in the copy, and the rules beside it are loaded.
    EXPECT_EQ(null, copy.getRuleBlock(0)->getRule(1));
    copy.getRuleBlock(0)->unloadRules();
    // unloadRules passes over the null entry.
    EXPECT_FALSE(copy.getRuleBlock(0)->getRule(0)->isLoaded());
    // Pops the null from the source's rule list.
    source->getRuleBlock(0)->rules().pop_back();
}

TEST(EngineTest, SelfAssignmentChangesNothing) {
    auto engine = makeHeaterWithEngineBoundTerms();
    const std::string text = engine->toString();
    InputVariable* input = engine->getInputVariable(0);
    RuleBlock* block = engine->getRuleBlock(0);
    Engine& self = *engine;
    *engine = self;
    EXPECT_EQ(text, engine->toString());
    // Self-assignment keeps the same parts at the same addresses, and their rules stay loaded.
    EXPECT_EQ(input, engine->getInputVariable(0));
    EXPECT_EQ(block, engine->getRuleBlock(0));
    EXPECT_TRUE(block->getRule(0)->isLoaded());
}

TEST(EngineTest, ConfigureGivesEveryPartItsOwnClone) {
    auto engine = test::makeHeater();
    // The extra block and output check that each part gets its own clone; processing first leaves
    // a term in the fuzzy output.
    engine->addRuleBlock(new RuleBlock("second"));
    engine->addOutputVariable(new OutputVariable("other", 0.0, 1.0));
    engine->setInputValue("temperature", 10.0);
    engine->process();

    // Arguments: conjunction, disjunction, implication, aggregation, defuzzifier, activation; a
    // null activation falls back to General.
    engine->configure(new Minimum, new Maximum, new AlgebraicProduct, new Maximum, new Centroid(50), null);
    // Activated terms would point at the deleted implication.
    EXPECT_TRUE(engine->getOutputVariable(0)->fuzzyOutput()->isEmpty());
    for (RuleBlock* block : engine->ruleBlocks()) {
        ASSERT_NE(null, block->getConjunction());
        EXPECT_EQ("Minimum", block->getConjunction()->className());
        EXPECT_EQ("Maximum", block->getDisjunction()->className());
        EXPECT_EQ("AlgebraicProduct", block->getImplication()->className());
        EXPECT_NE(null, dynamic_cast<General*>(block->getActivation()));
    }
    // Each block gets its own object, not a shared one.
    EXPECT_NE(engine->getRuleBlock(0)->getConjunction(), engine->getRuleBlock(1)->getConjunction());
    for (OutputVariable* output : engine->outputVariables()) {
        ASSERT_NE(null, output->getDefuzzifier());
        EXPECT_EQ("Centroid", output->getDefuzzifier()->className());
        // The Centroid resolution of 50 is carried into each clone.
        EXPECT_EQ(50, dynamic_cast<IntegralDefuzzifier*>(output->getDefuzzifier())->getResolution());
        EXPECT_EQ("Maximum", output->getAggregation()->className());
    }
    EXPECT_NE(engine->getOutputVariable(0)->getDefuzzifier(), engine->getOutputVariable(1)->getDefuzzifier());

    // Null removes an operator everywhere, except the activation method, which falls back to General.
    engine->configure(null, null, null, null, null, new Highest(2));
    EXPECT_EQ(null, engine->getRuleBlock(1)->getConjunction());
    EXPECT_EQ(null, engine->getRuleBlock(1)->getImplication());
    EXPECT_EQ("Highest", engine->getRuleBlock(1)->getActivation()->className());
    // Highest keeps its parameter 2.
    EXPECT_EQ("2", engine->getRuleBlock(1)->getActivation()->parameters());
    EXPECT_EQ(null, engine->getOutputVariable(0)->getDefuzzifier());
    EXPECT_EQ(null, engine->getOutputVariable(0)->getAggregation());
}

TEST(EngineTest, ConfigureGivenTheSameObjectTwiceDeletesItOnce) {
    auto engine = test::makeHeater();
    TNorm* both = new Minimum;
    SNorm* twice = new Maximum;
    // The same object may fill two slots; each slot gets a working operator of that class.
    engine->configure(both, twice, both, twice, null, null);
    EXPECT_EQ("Minimum", engine->getRuleBlock(0)->getConjunction()->className());
    EXPECT_EQ("Minimum", engine->getRuleBlock(0)->getImplication()->className());
    EXPECT_EQ("Maximum", engine->getRuleBlock(0)->getDisjunction()->className());
    EXPECT_EQ("Maximum", engine->getOutputVariable(0)->getAggregation()->className());
}

TEST(EngineTest, ConfigureByNames) {
    auto engine = test::makeHeater();
    // Names resolve through the factories.
    engine->configure("AlgebraicProduct", "Maximum", "Minimum", "Maximum", "MeanOfMaximum", "General");
    EXPECT_EQ("AlgebraicProduct", engine->getRuleBlock(0)->getConjunction()->className());
    EXPECT_EQ("MeanOfMaximum", engine->getOutputVariable(0)->getDefuzzifier()->className());

    // An empty name leaves no operator, except for activation, where it means General.
    engine->configure("", "", "Minimum", "Maximum", "Centroid", "");
    EXPECT_EQ(null, engine->getRuleBlock(0)->getConjunction());
    EXPECT_EQ(null, engine->getRuleBlock(0)->getDisjunction());
    EXPECT_EQ("General", engine->getRuleBlock(0)->getActivation()->className());

    // An unknown name throws before anything changes.
    const std::string before = engine->toString();
    struct Case {
        const char* names[6];
        const char* error;
    };
    // Names are case-sensitive ("minimum" is unknown). "Minimum" is not an SNorm name, and the
    // error names the factory that failed.
    const Case cases[] = {
        {{"minimum", "", "", "", "", ""}, "[factory error] constructor of TNorm <minimum> not registered"},
        {{"", "Minimum", "", "", "", ""}, "[factory error] constructor of SNorm <Minimum> not registered"},
        {{"Minimum", "Maximum", "Minimum", "Maximum", "Centroid", "Nothing"},
         "[factory error] constructor of Activation <Nothing> not registered"},
        {{"Minimum", "Maximum", "Minimum", "Maximum", "Centre", "General"},
         "[factory error] constructor of Defuzzifier <Centre> not registered"},
    };
    for (const Case& c : cases) {
        test::expectOvError(
            [&] { engine->configure(c.names[0], c.names[1], c.names[2], c.names[3], c.names[4], c.names[5]); },
            c.error);
        EXPECT_EQ(before, engine->toString());
    }
}

// The engine's complexity sums its enabled rule blocks only.
TEST(EngineTest, ComplexityCountsEnabledRuleBlocksOnly) {
    auto engine = test::makeHeater();
    const Complexity block = engine->getRuleBlock(0)->complexity();
    EXPECT_TRUE(engine->complexity().equals(block));
    EXPECT_TRUE(Complexity().compute(engine.get()).equals(block));

    engine->getRuleBlock(0)->setEnabled(false);
    EXPECT_TRUE(engine->complexity().equals(Complexity()));
    EXPECT_TRUE(Complexity().compute(engine.get()).equals(Complexity()));
    // The list overload counts every block, the disabled one included.
    EXPECT_TRUE(Complexity().compute(engine->ruleBlocks()).equals(block));
    EXPECT_FALSE(Complexity().compute(engine->ruleBlocks()).equals(Complexity()));
}

TEST(EngineTest, ComplexityOfVariableLists) {
    auto engine = test::makeHeater();
    const Complexity input = engine->getInputVariable(0)->complexity();
    const Complexity output = engine->getOutputVariable(0)->complexity();
    EXPECT_TRUE(Complexity().compute(engine->inputVariables()).equals(input));
    EXPECT_TRUE(Complexity().compute(engine->getInputVariable(0)).equals(input));
    EXPECT_TRUE(Complexity().compute(engine->getOutputVariable(0)).equals(output));
    EXPECT_TRUE(Complexity().compute(engine->outputVariables()).equals(output));
    // With true, the output list gives only the complexity of defuzzification.
    EXPECT_TRUE(Complexity()
                    .compute(engine->outputVariables(), true)
                    .equals(engine->getOutputVariable(0)->complexityOfDefuzzification()));
    // A list of all variables sums input and output complexity, and once the input is disabled it
    // drops out.
    EXPECT_TRUE(Complexity().compute(engine->variables()).equals(input + output));
    engine->getInputVariable(0)->setEnabled(false);
    EXPECT_TRUE(Complexity().compute(engine->variables()).equals(output));
}

TEST(EngineTest, ProcessWritesItsTraceWhileDebugging) {
    // Restores the debugging setting switched on below.
    test::SettingsGuard guard;
    auto engine = test::makeHeater();
    engine->addOutputVariable(new OutputVariable("idle", 0.0, 1.0));
    engine->getOutputVariable(1)->setEnabled(false);
    engine->setInputValue("temperature", 10.0);
    setDebugging(true);
    // Captures standard output while process runs.
    test::CoutCapture capture;
    engine->process();
    setDebugging(false);

    std::vector<std::string> lines;
    std::istringstream in(capture.text());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 2u);
    // Each of the engine's own trace lines starts with this place prefix; lines without it are
    // left out of the messages checked below.
    const std::string prefix = "src/Engine::ov::Engine::process[";
    EXPECT_EQ(0u, lines.front().find(prefix)) << lines.front();
    // The trace opens with 15 "=" signs and closes with 14.
    EXPECT_EQ("]:===============", lines.front().substr(lines.front().find(']')));
    EXPECT_EQ(0u, lines.back().find(prefix)) << lines.back();
    EXPECT_EQ("]:==============", lines.back().substr(lines.back().find(']')));

    // The messages of the engine's own lines, in order.
    std::vector<std::string> messages;
    for (const std::string& line : lines) {
        if (line.find(prefix) == 0) {
            messages.push_back(line.substr(line.find("]:") + 2));
        }
    }
    // The block line ends after "RULE BLOCK: " because the block has no name. The disabled output
    // gets only its enabled line. The output value prints as 75, while fuzzy degrees print with
    // three decimals.
    const std::vector<std::string> expected = {
        "===============",
        "CURRENT INPUTS:",
        "temperature.input = 10.000",
        "temperature.fuzzy = 1.000/cold",
        "===============",
        "RULE BLOCK: ",
        "===============",
        "CURRENT OUTPUTS:",
        "power.default = nan",
        "power.lockValueInRange = 0",
        "power.lockPreviousValue= 0",
        "power.output = 75",
        "power.fuzzy = 1.000/high",
        "power: Aggregated Maximum[Minimum(1.000,high)]",
        "idle.enabled = false",
        "==============",
    };
    EXPECT_EQ(expected, messages);
}

TEST(EngineTest, DisabledPartsTakeNoPartInTheStep) {
    auto engine = test::makeHeater();
    OutputVariable* power = engine->getOutputVariable(0);
    engine->setInputValue("temperature", 10.0);
    engine->process();
    EXPECT_NEAR(75.0, power->getValue(), 1e-9);

    // A disabled output keeps its value while the rules fire.
    power->setEnabled(false);
    engine->setInputValue("temperature", 15.0);
    engine->process();
    // A disabled output keeps its last value of 75, while the rule still fires at 15 with degree
    // (20 - 15) / 10 = 0.5.
    EXPECT_NEAR(75.0, power->getValue(), 1e-9);
    EXPECT_NEAR(0.5, engine->getRuleBlock(0)->getRule(0)->getActivationDegree(), 1e-12);

    // A disabled rule block adds nothing: the output falls back to its default.
    power->setEnabled(true);
    power->setDefaultValue(-1.0);
    engine->getRuleBlock(0)->setEnabled(false);
    // With the only block disabled, nothing is aggregated, so the output takes its default of -1.
    engine->process();
    EXPECT_TRUE(power->fuzzyOutput()->isEmpty());
    EXPECT_EQ(-1.0, power->getValue());
}

TEST(EngineTest, ProcessAllocatesNothingAfterTheFirstStep) {
    auto engine = test::makeHeater();
    engine->setInputValue("temperature", 12.0);
    engine->process();
    // The counter counts allocations from the time it is created, so only the second step is
    // measured.
    test::AllocationCounter counter;
    engine->setInputValue("temperature", 8.0);
    engine->process();
    EXPECT_EQ(0, counter.count());
}

TEST(EngineTest, ProcessLetsDefuzzificationErrorsThrough) {
    auto engine = test::makeHeater();
    engine->getOutputVariable(0)->setDefuzzifier(null);
    engine->getOutputVariable(0)->setDefaultValue(5.0);
    engine->setInputValue("temperature", 10.0);
    // A missing defuzzifier makes process throw, and the output then reads its default of 5.
    EXPECT_THROW(engine->process(), Exception);
    EXPECT_EQ(5.0, engine->getOutputValue("power"));
}

TEST(EngineTest, ToStringIsTheOvlText) {
    auto engine = test::makeHeater();
    // toString gives the OVL text, which matches the stored fixture byte for byte.
    EXPECT_EQ(test::readFixture("heater.ovl"), engine->toString());
    engine->setDescription("  ");
    // The description is written as given, even when it is only spaces, on the line after the
    // engine name.
    EXPECT_EQ(0u, engine->toString().find("Engine: heater\ndescription:   \nInputVariable: temperature\n"));
}

}  // namespace
}  // namespace ov
