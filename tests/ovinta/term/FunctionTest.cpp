/*
 * Checks the formula term: Function turns infix text into postfix, builds a tree of Node objects
 * whose elements come from the FunctionFactory, and evaluates that tree against a map of variable
 * values. load parses the formula and runs one trial evaluation; membership fills the map from the
 * engine's input variables, then its output variables, then x, and evaluates the tree. Tests that
 * alter the global factory manager put the built-in language back with LanguageRestorer. The depth
 * tests keep parsing, walking and destroying trees within 1000 levels, and the last test counts
 * heap allocations during membership.
 */
#include "ov/term/Function.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/FunctionFactory.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include "AllocationCounter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace ov::test {
namespace {

// Puts the built-in language back into the factory manager, whatever a test did to it.
struct LanguageRestorer {
    LanguageRestorer() = default;
    LanguageRestorer(const LanguageRestorer&) = delete;
    LanguageRestorer& operator=(const LanguageRestorer&) = delete;
    // The destructor installs a fresh factory whatever the test left, whether a null factory or
    // one with an added element.
    ~LanguageRestorer() { FactoryManager::instance()->setFunction(new FunctionFactory); }
};

// Places reported by errors from parse, toPostfix and Node::evaluate, matched by expectOvErrorAt.
const std::string kParse = "src/term/Function::ov::Function::parse";
const std::string kPostfix = "src/term/Function::ov::Function::toPostfix";
const std::string kNodeEvaluate = "src/term/Function::ov::Function::Node::evaluate";

std::string repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// A formula whose tree is `levels` nodes deep: levels - 1 nested sines around x.
std::string nestedSines(int levels) { return repeat("sin(", levels - 1) + "x" + repeat(")", levels - 1); }

// An engine with inputs a = 1 and b = 2 and an output c = 3.
class FunctionEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        a = new InputVariable("a");
        b = new InputVariable("b");
        c = new OutputVariable("c");
        a->setValue(1.0);
        b->setValue(2.0);
        c->setValue(3.0);
        // The fixture keeps the raw pointers after handing the variables to the engine, so tests
        // can rename them or change their values.
        engine.addInputVariable(a);
        engine.addInputVariable(b);
        engine.addOutputVariable(c);
    }

    Engine engine;
    InputVariable* a = null;
    InputVariable* b = null;
    OutputVariable* c = null;
};

TEST(FunctionTest, ConvertsInfixToPostfix) {
    // ^ groups to the right, so "a ^ b ^ c" is a ^ (b ^ c), while "-" groups to the left; a
    // function name without parentheses, as in "sin x + 1", takes the whole expression after it.
    // Words are never split, so "aandb" stays one operand, and tabs and newlines count as spaces.
    const struct {
        const char* infix;
        const char* postfix;
    } cases[] = {
        {"a - b - c", "a b - c -"},
        {"a ^ b ^ c", "a b c ^ ^"},
        {"~x + 1", "x ~ 1 +"},
        {"max(a, b) * 2", "a b max 2 *"},
        {"(a + b) * c", "a b + c *"},
        {"sin x + 1", "x 1 + sin"},
        {"speed is high and (power is low or power is medium)", "speed is high power is low power is medium or and"},
        {"a is x or b is y and c is z", "a is x b is y c is z and or"},
        {"(a is x or b is y) and c is z", "a is x b is y or c is z and"},
        {"2+3*4", "2 3 4 * +"},
        {"a\tand\nb", "a b and"},
        {"aandb", "aandb"},
        {"", ""},
        {"   ", ""},
    };
    const Function function;
    // toPostfix works on the text passed in, not on the term's own formula.
    for (const auto& row : cases) EXPECT_EQ(row.postfix, function.toPostfix(row.infix)) << row.infix;
}

TEST(FunctionTest, PostfixIgnoresTheTermsOwnFormulaAndEngine) {
    Engine engine;
    const Function function("f", "sin(x)", &engine);
    EXPECT_EQ("a b +", function.toPostfix("a + b"));
}

TEST(FunctionTest, SpacesSymbolsButNotWords) {
    const Function function;
    // Each symbol gets a space on both sides, so doubled spaces can appear; words such as "and"
    // are left alone.
    EXPECT_EQ(" ( a + b )  *  c", function.space("(a+b)* c"));
    EXPECT_EQ("a and b or c", function.space("a and b or c"));
    // The minus inside an exponent is spaced too, which is what splits "1e-3" later.
    EXPECT_EQ("1e - 3", function.space("1e-3"));
}

TEST(FunctionTest, EvaluatesFormulas) {
    const scalar pi = std::acos(-1.0);
    // "2 ^ 3 ^ 2" is 2 ^ 9 = 512; "~2 ^ 2" is 4, so negation binds tighter than the power; "and"
    // and "or" give 1 only when both or either operand equals 1 within tolerance, so "1 and 0.5"
    // is 0; max and min skip a NaN operand; round takes halves away from zero; gt sees 1.0000001
    // and 1 as equal.
    const struct {
        const char* formula;
        scalar x;
        scalar expected;
    } cases[] = {
        {"2 + 3 * 4", 0, 14},
        {"(2 + 3) * 4", 0, 20},
        {"2 ^ 3 ^ 2", 0, 512},
        {"10 - 4 - 3", 0, 3},
        {"8 / 4 / 2", 0, 1},
        {"~2 ^ 2", 0, 4},
        {"x", 0.7, 0.7},
        {"1 and 1", 0, 1},
        {"1 and 0.5", 0, 0},
        {"1.0000001 and 1", 0, 1},
        {"0 or 1", 0, 1},
        {"0 or 0.5", 0, 0},
        {"!0.5", 0, 1},
        {"!1", 0, 0},
        {"max(1, 2)", 0, 2},
        {"min(1, 2)", 0, 1},
        {"max(nan, 1)", 0, 1},
        {"min(1, nan)", 0, 1},
        {"pow(2, 3)", 0, 8},
        {"atan2(1, 0)", 0, pi / 2},
        {"fmod(7, 3)", 0, 1},
        {"7 % 3", 0, 1},
        {"gt(1.0000001, 1)", 0, 0},
        {"gt(2, 1)", 0, 1},
        {"ge(1, 1.0000001)", 0, 1},
        {"eq(1, 1.0000001)", 0, 1},
        {"neq(1, 2)", 0, 1},
        {"le(2, 1)", 0, 0},
        {"lt(1, 2)", 0, 1},
        {"round(2.5)", 0, 3},
        {"round(~2.5)", 0, -3},
        {"sin x + 1", 0, std::sin(1.0)},
        {"sqrt(16) + abs(~3) + fabs(~1)", 0, 8},
        {"log(exp(2)) + log10(1000)", 0, 5},
        {"floor(2.7) + ceil(2.2)", 0, 5},
        {"2 * x - 1", 3, 5},
        {"inf", 0, inf},
        {"1 / 0", 0, inf},
    };
    for (const auto& row : cases) {
        // A fresh term per row keeps one row's map and tree from reaching the next.
        Function function("f");
        function.load(row.formula);
        const scalar value = function.membership(row.x);
        // Infinities are compared exactly, since EXPECT_NEAR cannot measure a distance to them.
        if (std::isinf(row.expected)) {
            EXPECT_EQ(row.expected, value) << row.formula;
        } else {
            EXPECT_NEAR(row.expected, value, 1e-12) << row.formula;
        }
    }
}

TEST(FunctionTest, NumbersPassThroughUnchanged) {
    Function function("f");
    function.load("nan");
    EXPECT_TRUE(std::isnan(function.membership(0.0)));
    function.load("sqrt(~1)");
    EXPECT_TRUE(std::isnan(function.membership(0.0)));
    // Without x in the formula a NaN argument changes nothing.
    function.load("2");
    // The map holds x but no node reads it, so the constant comes back unchanged.
    EXPECT_EQ(2.0, function.membership(nan));
}

TEST(FunctionTest, ParseErrorsNameTheirCause) {
    // "-" is only binary, so a leading minus lacks an operand, and negation is written "~"; an
    // unknown word like foo is taken as a variable, leaving two adjacent operands; a comma outside
    // a function's parentheses counts as mismatched.
    const struct {
        const char* formula;
        const char* message;
        const std::string& place;
    } cases[] = {
        {"", "[function error] formula is empty", kParse},
        {"-x", "[function error] operator <-> has arity <2>, but found <1> element", kParse},
        {"round(-2.5)", "[function error] operator <-> has arity <2>, but found <1> element", kParse},
        {"+", "[function error] operator <+> has arity <2>, but found <0> elements", kParse},
        {"sin()", "[function error] function <sin> has arity <1>, but found <0> elements", kParse},
        {"a b", "[function error] ill-formed formula <a b>", kParse},
        {"foo(x)", "[function error] ill-formed formula <foo(x)>", kParse},
        {"max(a", "[parsing error] mismatching parentheses in: max(a", kPostfix},
        {"sin(x))", "[parsing error] mismatching parentheses in: sin(x))", kPostfix},
        {"a, b", "[parsing error] mismatching parentheses in: a, b", kPostfix},
    };
    const Function function;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.formula);
        // parse hands back a tree the caller owns, so it is deleted in case nothing is thrown.
        expectOvErrorAt([&] { delete function.parse(row.formula); }, row.message, row.place);
    }
}

TEST(FunctionTest, ElementOfNoTypeIsAnUnexpectedToken) {
    const LanguageRestorer restorer;
    FunctionFactory* factory = FactoryManager::instance()->function();
    // Type value 7 matches none of the element types the tokenizer handles.
    auto* odd = new Function::Element(
        "odd", "Neither", static_cast<Function::Element::Type>(7), +[](scalar a) { return a; });
    // Registering into the shared factory is why the restorer is declared first.
    factory->registerObject("odd", odd);
    // The word is recognised as an element, but its type fits no branch of the tokenizer, so it is
    // reported as unexpected.
    expectOvErrorAt([] { Function().toPostfix("odd 1"); }, "[parsing error] unexpected error with token <odd>",
                    kPostfix);
}

TEST(FunctionTest, WithoutAFunctionFactoryEveryWordIsAnOperand) {
    const LanguageRestorer restorer;
    FactoryManager::instance()->setFunction(nullptr);
    const Function function;
    // With no factory no word is a function, so "max" becomes an operand and the comma only
    // separates operands.
    EXPECT_EQ("max a b + 1", function.toPostfix("max(a, b) + 1"));
    std::unique_ptr<Function::Node> tree(function.parse("(2)"));
    EXPECT_DOUBLE_EQ(2.0, tree->evaluate());
}

TEST(FunctionTest, SignedExponentIsSplitBySpacing) {
    Function function("f");
    // "1e-3" is spaced into "1e - 3", so "1e" is read as a variable name and the trial evaluation
    // inside load fails on it.
    expectOvErrorAt([&] { function.load("1e-3"); }, "[function error] unknown variable <1e>", kNodeEvaluate);
    // The tree stays in place despite the failed trial; the number 3 prints with three decimals.
    EXPECT_EQ("1e 3.000 -", function.root()->toPostfix());
}

TEST(FunctionTest, FailedParseKeepsThePreviousTree) {
    Function function("f");
    function.load("x + 1");
    const Function::Node* before = function.root();
    expectOvError([&] { function.load("max(x"); }, "[parsing error] mismatching parentheses in: max(x");
    // The formula text is replaced before parsing, but the old tree survives the parse failure and
    // still computes 2 + 1.
    EXPECT_EQ("max(x", function.getFormula());
    EXPECT_EQ(before, function.root());
    EXPECT_DOUBLE_EQ(3.0, function.membership(2.0));

    Function never("g");
    expectOvError([&] { never.load(""); }, "[function error] formula is empty");
    // An empty formula is refused, and a term never loaded stays unloaded.
    EXPECT_FALSE(never.isLoaded());
}

TEST(FunctionTest, ConfigureLoadsAtOnce) {
    Function function("f");
    expectOvError([&] { function.configure(""); }, "[function error] formula is empty");
    function.configure("2 * x");
    EXPECT_TRUE(function.isLoaded());
    EXPECT_EQ("2 * x", function.parameters());
    EXPECT_DOUBLE_EQ(8.0, function.membership(4.0));
}

TEST(FunctionTest, SettingFormulaOrEngineDoesNotReparse) {
    Function function("f");
    function.load("x + 1");
    function.setFormula("x * 10");
    // setFormula stores text only; the old tree for x + 1 answers until load() reparses the stored
    // formula, giving 2 × 10 = 20.
    EXPECT_DOUBLE_EQ(3.0, function.membership(2.0));
    function.load();
    EXPECT_DOUBLE_EQ(20.0, function.membership(2.0));
}

TEST(FunctionTest, NotLoadedTermRefusesToEvaluate) {
    const Function function("f", "x + 1");
    // The constructor stores the formula without parsing it.
    EXPECT_FALSE(function.isLoaded());
    expectOvErrorAt([&] { function.membership(1.0); }, "[function error] function <x + 1> not loaded.",
                    "src/term/Function::ov::Function::membership");
    expectOvErrorAt([&] { function.evaluate(); },
                    "[function error] evaluation failed because the function is not loaded",
                    "src/term/Function::ov::Function::evaluate");
}

TEST(FunctionTest, NodeEvaluationErrors) {
    const Function::Node variable("speed");
    // A variable node needs a map to resolve its name; with none it throws.
    expectOvErrorAt([&] { variable.evaluate(); }, "[function error] expected a map of variables, but none was provided",
                    kNodeEvaluate);
    const std::map<std::string, scalar> values = {{"power", 1.0}};
    expectOvErrorAt([&] { variable.evaluate(&values); }, "[function error] unknown variable <speed>", kNodeEvaluate);

    // A null binary pointer lets the node reach evaluation with nothing to call.
    auto* noCallable = new Function::Element("+", "Addition", Function::Element::Operator,
                                             static_cast<Function::Binary>(null), 70, -1);
    const Function::Node sum(noCallable, new Function::Node(1.0), new Function::Node(2.0));
    expectOvErrorAt([&] { sum.evaluate(); }, "[function error] arity <2> of operator <+> is ov::null", kNodeEvaluate);

    // Of two failing operands, the second (left) one reports.
    Function function;
    std::unique_ptr<Function::Node> tree(function.parse("first + second"));
    // left holds the second operand and is evaluated first, so "second" is reported although
    // neither name is in the map.
    expectOvError([&] { tree->evaluate(&values); }, "[function error] unknown variable <second>");
}

TEST(FunctionTest, HandMadeNodeWithoutOperandFailsCleanly) {
    // cloneObject gives a fresh sine element, and the node has no child to apply it to.
    const Function::Node lonely(FactoryManager::instance()->function()->cloneObject("sin"));
    expectOvErrorAt([&] { lonely.evaluate(); }, "[function error] function <sin> is missing an operand", kNodeEvaluate);
}

TEST(FunctionTest, EvaluateWithoutMapUsesTheTermsOwn) {
    Function function("f");
    function.load("x * 2");
    function.membership(3.0);
    // membership(3) left x = 3 in the term's map, which evaluate() reuses: 3 × 2 = 6.
    EXPECT_DOUBLE_EQ(6.0, function.evaluate());
    const std::map<std::string, scalar> other = {{"x", 5.0}};
    EXPECT_DOUBLE_EQ(10.0, function.evaluate(&other));
    // variables() returns the map itself, so editing it changes the next evaluation.
    function.variables()["x"] = 4.0;
    EXPECT_DOUBLE_EQ(8.0, function.evaluate());
}

TEST(FunctionTest, TextFormsOfTheTree) {
    // Every walk visits the right child, which holds the first operand, before the left; infix
    // places the element between them, or after a lone operand, as in "x ~".
    const struct {
        const char* formula;
        const char* prefix;
        const char* infix;
        const char* postfix;
    } cases[] = {
        {"a - b", "- a b", "a - b", "a b -"},
        {"~x", "~ x", "x ~", "x ~"},
        {"max(a, 2) * b", "* max a 2.000 b", "a max 2.000 * b", "a 2.000 max b *"},
        {"sin(x)", "sin x", "x sin", "x sin"},
    };
    const Function function;
    for (const auto& row : cases) {
        std::unique_ptr<Function::Node> tree(function.parse(row.formula));
        EXPECT_EQ(row.prefix, tree->toPrefix()) << row.formula;
        EXPECT_EQ(row.infix, tree->toInfix()) << row.formula;
        EXPECT_EQ(row.postfix, tree->toPostfix()) << row.formula;
    }
    std::unique_ptr<Function::Node> tree(function.parse("a - b"));
    EXPECT_EQ("-", tree->toString());
    // The left child holds the second operand b, the right child the first operand a.
    EXPECT_EQ("b", tree->left->toString());
    EXPECT_EQ("a", tree->right->toString());
    // Given a node, toPrefix prints only that subtree.
    EXPECT_EQ("a", tree->toPrefix(tree->right.get()));
    EXPECT_EQ("3.500", Function::Node(3.5).toString());
    EXPECT_EQ("nan", Function::Node(nan).toPostfix());
}

TEST(FunctionTest, CountsElementsByType) {
    const Function function;
    std::unique_ptr<Function::Node> tree(function.parse("sin(x) + 2 * max(y, 1)"));
    // sin, +, * and max are elements; the leaves x, 2, y and 1 are not counted.
    EXPECT_EQ(4u, tree->countElements());
    EXPECT_EQ(2u, tree->count(Function::Element::Operator));
    EXPECT_EQ(2u, tree->count(Function::Element::Function));
    // "2 * max(y, 1)" is the left child, the second operand of "+".
    EXPECT_EQ(2u, tree->countElements(tree->left.get()));
}

TEST(FunctionTest, ElementText) {
    FunctionFactory* factory = FactoryManager::instance()->function();
    const std::string plus = factory->getObject("+")->toString();
    // The pointer value changes from run to run, so only the start and the closing parenthesis are
    // checked.
    EXPECT_EQ(0u,
              plus.find("Operator (name=+, description=Addition, precedence=70, arity=2, associativity=-1, pointer="))
        << plus;
    EXPECT_EQ(')', plus.back());
    const std::string sine = factory->getObject("sin")->toString();
    EXPECT_EQ(0u, sine.find("Function (name=sin, description=Sine, arity=1, associativity=-1, pointer=")) << sine;

    Function::Element odd(*factory->getObject("sin"));
    // A sine element claiming three operands has no matching callable, so its pointer prints as
    // "error".
    odd.arity = 3;
    EXPECT_EQ("Function (name=sin, description=Sine, arity=3, associativity=-1, pointer=error)", odd.toString());
    // An element of unknown type prints nothing at all.
    odd.type = static_cast<Function::Element::Type>(7);
    EXPECT_EQ("", odd.toString());
}

TEST_F(FunctionEngineTest, BindsInputsThenOutputsThenX) {
    Function function("f", "", &engine);
    function.load("a + 10 * b + 100 * c + 1000 * x");
    // a + 10b + 100c + 1000x = 1 + 20 + 300 + 4000 = 4321.
    EXPECT_DOUBLE_EQ(4321.0, function.membership(4.0));
    EXPECT_EQ((std::map<std::string, scalar>{{"a", 1.0}, {"b", 2.0}, {"c", 3.0}, {"x", 4.0}}), function.variables());

    // An output named like an input wins; x always means the argument.
    c->setName("a");
    auto* x = new InputVariable("x");
    x->setValue(99.0);
    engine.addInputVariable(x);
    function.load("a + x");
    EXPECT_DOUBLE_EQ(3.5, function.membership(0.5));
}

TEST_F(FunctionEngineTest, UnknownVariableLoadsButFailsItsTrial) {
    Function function("f", "", &engine);
    // Parsing succeeds, so the term stays loaded even though the trial evaluation throws.
    expectOvErrorAt([&] { function.load("a + speed"); }, "[function error] unknown variable <speed>", kNodeEvaluate);
    EXPECT_TRUE(function.isLoaded());
    auto* speed = new InputVariable("speed");
    speed->setValue(5.0);
    engine.addInputVariable(speed);
    // membership reads the engine again and finds the new variable: 1 + 5 = 6.
    EXPECT_DOUBLE_EQ(6.0, function.membership(0.0));
}

TEST_F(FunctionEngineTest, RemovedVariableKeepsItsLastValueUntilUnload) {
    Function function("f", "", &engine);
    function.load("b * 2");
    delete engine.removeInputVariable("b");
    b = null;
    // The map still holds b = 2 from the last binding, so 2 × 2 = 4.
    EXPECT_DOUBLE_EQ(4.0, function.membership(0.0));
    // unload drops both the tree and the map.
    function.unload();
    EXPECT_FALSE(function.isLoaded());
    EXPECT_TRUE(function.variables().empty());
}

TEST_F(FunctionEngineTest, VariableNamedLikeAFunctionIsTakenForTheFunction) {
    auto* max = new InputVariable("max");
    max->setValue(7.0);
    engine.addInputVariable(max);
    Function function("f", "", &engine);
    // "max" is taken for the function before the variable, leaving "+" with one operand.
    expectOvErrorAt([&] { function.load("max + 1"); },
                    "[function error] operator <+> has arity <2>, but found <1> element", kParse);
    // A name that merely contains a function's name is a variable of its own.
    auto* sinx = new InputVariable("sinx");
    sinx->setValue(0.5);
    engine.addInputVariable(sinx);
    // The tokenizer keeps "sinx" whole, so it reads the input variable: 0.5 × 2 = 1.
    function.load("sinx * 2");
    EXPECT_DOUBLE_EQ(1.0, function.membership(0.0));
}

TEST_F(FunctionEngineTest, UpdateReferenceLoadsAndDropsFailures) {
    Function function("f", "a * b");
    // updateReference sets the engine and loads the stored formula: a × b = 1 × 2 = 2.
    function.updateReference(&engine);
    EXPECT_EQ(&engine, function.getEngine());
    EXPECT_TRUE(function.isLoaded());
    EXPECT_DOUBLE_EQ(2.0, function.membership(0.0));

    Function broken("g", "max(a");
    // A parse failure is absorbed: the engine is still set and the term stays unloaded.
    EXPECT_NO_THROW(broken.updateReference(&engine));
    EXPECT_EQ(&engine, broken.getEngine());
    EXPECT_FALSE(broken.isLoaded());
}

TEST_F(FunctionEngineTest, CreateMakesALoadedTerm) {
    std::unique_ptr<Function> function(Function::create("f", "a + b + c", &engine));
    EXPECT_EQ("f", function->getName());
    EXPECT_EQ("a + b + c", function->getFormula());
    EXPECT_TRUE(function->isLoaded());
    EXPECT_DOUBLE_EQ(6.0, function->membership(0.0));

    // A formula naming a variable not added yet still makes its term, and works once the variable exists.
    std::unique_ptr<Function> early(Function::create("g", "later * 2", &engine));
    // The term is loaded although "later" was unknown at creation; create does not report the
    // failed trial.
    EXPECT_TRUE(early->isLoaded());
    auto* later = new InputVariable("later");
    later->setValue(4.0);
    engine.addInputVariable(later);
    EXPECT_DOUBLE_EQ(8.0, early->membership(0.0));

    // An unparsable "(" still yields a term, unloaded, with its formula kept.
    std::unique_ptr<Function> broken(Function::create("h", "(", &engine));
    EXPECT_FALSE(broken->isLoaded());
    EXPECT_EQ("(", broken->getFormula());
}

TEST_F(FunctionEngineTest, CopiesAreIndependent) {
    Function function("f", "", &engine);
    function.load("a + x");
    function.membership(1.0);
    // The copy gets its own tree of the same shape, an equal map and the same engine pointer.
    std::unique_ptr<Function> copy(function.clone());
    EXPECT_EQ(&engine, copy->getEngine());
    EXPECT_EQ(function.variables(), copy->variables());
    EXPECT_NE(function.root(), copy->root());
    EXPECT_EQ(function.root()->toPostfix(), copy->root()->toPostfix());
    // Unloading the copy leaves the original's tree untouched.
    copy->unload();
    EXPECT_TRUE(function.isLoaded());
    EXPECT_DOUBLE_EQ(3.0, function.membership(2.0));

    Function assigned;
    assigned = function;
    EXPECT_DOUBLE_EQ(3.0, assigned.membership(2.0));
    // Self-assignment must keep the tree loaded.
    assigned = assigned;
    EXPECT_TRUE(assigned.isLoaded());
}

TEST_F(FunctionEngineTest, Complexity) {
    Function unloaded("f");
    // An unloaded term costs four comparisons only.
    EXPECT_TRUE(unloaded.complexity().equals(Complexity().comparison(4)));

    Function function("f", "", &engine);
    function.load("sin(a) + 1");  // two elements; the map holds a, b, c and x
    // n = 3 engine variables a, b, c; m = 4 map entries a, b, c, x; k = 2 elements sin and +; so 4
    // + 3 × 2 = 10 comparisons and functions 3 ln 7 + ln 7 + 2 ln 2.
    const scalar n = 3, m = 4, k = 2;
    Complexity expected;
    expected.comparison(4 + 3 * k).function(n * std::log(n + m) + std::log(n + m) + k * std::log(k));
    EXPECT_TRUE(function.complexity().equals(expected)) << function.complexity().toString();

    // No elements, or nothing to bind, cost no logarithms, which would be NaN there.
    Engine empty;
    Function constant("g", "2", &empty);
    // "2" has no elements and the empty engine nothing to bind, both before and after load.
    EXPECT_TRUE(constant.complexity().equals(Complexity().comparison(4)));
    constant.load();
    EXPECT_TRUE(constant.complexity().equals(Complexity().comparison(4)));
}

TEST(FunctionTest, DefaultsAndIdentity) {
    // constructor returns a new default term as a Term pointer; the cast checks its dynamic type.
    std::unique_ptr<Term> term(Function::constructor());
    auto* function = dynamic_cast<Function*>(term.get());
    ASSERT_NE(nullptr, function);
    EXPECT_EQ("Function", function->className());
    EXPECT_EQ("", function->getName());
    EXPECT_EQ("", function->getFormula());
    EXPECT_EQ(null, function->getEngine());
    EXPECT_EQ(1.0, function->getHeight());
    EXPECT_FALSE(function->isLoaded());

    // The OVL line carries the formula as it was given, loaded or not.
    EXPECT_EQ("term: speedup Function 2*x + ~1", Function("speed up", "2*x + ~1").toString());
}

// Deeply nested formulas are refused by the parser, and everything that walks a tree stays bounded.
TEST(FunctionDepthTest, ParserAcceptsAThousandLevelsAndNoMore) {
    Function function("f");
    // nestedSines(1000) has 999 sines, exactly the 1000-level limit; sine applied to 0 again and
    // again stays 0.
    function.load(nestedSines(1000));
    EXPECT_NEAR(0.0, function.membership(0.0), 1e-12);
    std::unique_ptr<Function> copy(function.clone());
    // clone and toInfix both walk all 1000 levels without refusing.
    EXPECT_EQ(1000u - 1u, copy->root()->countElements());
    EXPECT_FALSE(copy->root()->toInfix().empty());

    const std::string words = "[syntax error] formula is nested deeper than <1000> levels";
    expectOvErrorAt([&] { function.load(nestedSines(1001)); }, words, kParse);
    // A formula 100000 levels deep is refused by the same check rather than by running out of
    // stack.
    expectOvErrorAt([&] { function.load(nestedSines(100000)); }, words, kParse);
    // A long flat chain makes a deep tree as well.
    function.load("x" + repeat(" + 1", 999));
    EXPECT_DOUBLE_EQ(1001.0, function.membership(2.0));
    expectOvErrorAt([&] { function.load("x" + repeat(" + 1", 1000)); }, words, kParse);
    // Parentheses alone add no depth.
    function.load(repeat("(", 100000) + "x" + repeat(")", 100000));
    EXPECT_DOUBLE_EQ(2.0, function.membership(2.0));
}

TEST(FunctionDepthTest, HandMadeDeepTreeIsRefusedAndDestroyedWithoutRecursion) {
    FunctionFactory* factory = FactoryManager::instance()->function();
    auto tree = std::make_unique<Function::Node>(1.0);
    for (int i = 0; i < 200000; ++i) {
        // Each step wraps the tree in a negation, giving 200001 levels.
        tree = std::make_unique<Function::Node>(factory->cloneObject("~"), tree.release());
    }
    const std::string words = "[syntax error] formula is nested deeper than <1000> levels";
    expectOvError([&] { tree->evaluate(); }, words);
    expectOvError([&] { delete tree->clone(); }, words);
    expectOvError([&] { tree->toPostfix(); }, words);
    expectOvError([&] { tree->countElements(); }, words);
    // Destroying the tree must not recurse once per level.
    tree.reset();

    // A wide tree goes as well: the second operands hang off the right.
    auto wide = std::make_unique<Function::Node>(1.0);
    for (int i = 0; i < 200000; ++i) {
        // The previous tree becomes the right child, the first operand, so depth grows on the
        // right while each left child is a leaf.
        wide = std::make_unique<Function::Node>(factory->cloneObject("+"), new Function::Node(1.0), wide.release());
    }
    wide.reset();
}

TEST_F(FunctionEngineTest, MembershipAllocatesNothingAfterTheFirstCall) {
    // Names longer than any in-place text buffer, so that a copied name would show.
    a->setName("throttlePositionSensorReading");
    c->setName("injectionPulseWidthMilliseconds");
    Function function("f", "", &engine);
    function.load("sin(throttlePositionSensorReading) + max(b, x) * 2 ^ 2");
    std::unique_ptr<Function> term(
        Function::create("g", "throttlePositionSensorReading - injectionPulseWidthMilliseconds * x", &engine));
    // The first calls fill both maps; any allocation after that would show in the counter.
    function.membership(0.25);
    term->membership(0.25);
    scalar sum = 0.0;
    {
        AllocationCounter counter;
        // Ten rounds for both terms, with x changing, must reuse the existing map entries and
        // nodes.
        for (int i = 0; i < 10; ++i) sum += function.membership(0.1 * i) + term->membership(0.1 * i);
        EXPECT_EQ(0, counter.count());
    }
    // The sum checks that the counted calls produced real numbers.
    EXPECT_FALSE(std::isnan(sum));
}

}  // namespace
}  // namespace ov::test
