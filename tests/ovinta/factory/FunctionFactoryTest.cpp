/*
 * Tests FunctionFactory, the CloningFactory of Function::Element that defines the formula
 * language. It checks that operators and functions are listed separately in key order. A table
 * then checks each element's description, type, arity, precedence and associativity, and another
 * checks the value each element computes on sample inputs. Clones are separate Element objects
 * that share the same function pointer. The last test edits the shared manager's factory and shows
 * that Function parsing follows the change at once; LanguageRestorer then installs a fresh factory
 * so later tests see the built-in language.
 */
#include "ov/factory/FunctionFactory.h"

#include "ov/factory/FactoryManager.h"
#include "ov/rule/Rule.h"
#include "ov/term/Function.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ov::test {
namespace {

using Element = Function::Element;

// Puts the built-in language back into the factory manager, whatever a test did to it.
struct LanguageRestorer {
    LanguageRestorer() = default;
    LanguageRestorer(const LanguageRestorer&) = delete;
    // Copying is deleted, so no second restorer can run the restore again.
    LanguageRestorer& operator=(const LanguageRestorer&) = delete;
    ~LanguageRestorer() { FactoryManager::instance()->setFunction(new FunctionFactory); }
};

TEST(FunctionFactoryTest, ListsOperatorsAndFunctionsInKeyOrder) {
    const FunctionFactory factory;
    EXPECT_EQ("Function::Element", factory.name());
    // Sorted by byte value: the symbols first, the words next, and "~" last because it sorts after
    // the lowercase letters.
    EXPECT_EQ((std::vector<std::string>{"!", "%", "*", "+", "-", "/", "^", "and", "or", "~"}),
              factory.availableOperators());
    EXPECT_EQ(
        (std::vector<std::string>{"abs",  "acos",  "asin", "atan",  "atan2", "ceil", "cos",  "cosh",  "eq",  "exp",
                                  "fabs", "floor", "fmod", "ge",    "gt",    "le",   "log",  "log10", "lt",  "max",
                                  "min",  "neq",   "pow",  "round", "sin",   "sinh", "sqrt", "tan",   "tanh"}),
        factory.availableFunctions());
    // The 10 operators plus the 29 functions make 39 keys.
    EXPECT_EQ(39u, factory.available().size());
}

TEST(FunctionFactoryTest, SkipsKeysWithoutPrototype) {
    FunctionFactory factory;
    // The null entry counts as a key but appears in neither list, which stays at 10 and 29.
    factory.registerObject("empty", null);
    EXPECT_TRUE(factory.hasObject("empty"));
    EXPECT_EQ(10u, factory.availableOperators().size());
    EXPECT_EQ(29u, factory.availableFunctions().size());
    EXPECT_EQ(null, factory.cloneObject("empty"));
}

TEST(FunctionFactoryTest, LogicalOperatorsAreTheRuleKeywords) {
    const FunctionFactory factory;
    // The words Rule uses for conjunction and disjunction must exist as elements here.
    EXPECT_NE(null, factory.getObject(Rule::andKeyword()));
    EXPECT_NE(null, factory.getObject(Rule::orKeyword()));
}

TEST(FunctionFactoryTest, ElementTable) {
    // Associativity is -1 for left and 1 for right; the unary operators and "^" are
    // right-associative, and functions have precedence 0.
    const int left = -1, right = 1;
    const struct {
        const char* name;
        const char* description;
        Element::Type type;
        int arity;
        int precedence;
        int associativity;
    } cases[] = {
        {"!", "Logical NOT", Element::Operator, 1, 100, right},
        {"~", "Negation", Element::Operator, 1, 100, right},
        {"^", "Power", Element::Operator, 2, 90, right},
        {"*", "Multiplication", Element::Operator, 2, 80, left},
        {"/", "Division", Element::Operator, 2, 80, left},
        {"%", "Modulo", Element::Operator, 2, 80, left},
        {"+", "Addition", Element::Operator, 2, 70, left},
        {"-", "Subtraction", Element::Operator, 2, 70, left},
        {"and", "Logical AND", Element::Operator, 2, 60, left},
        {"or", "Logical OR", Element::Operator, 2, 50, left},
        {"gt", "Greater than (>)", Element::Function, 2, 0, left},
        {"ge", "Greater than or equal to (>=)", Element::Function, 2, 0, left},
        {"eq", "Equal to (==)", Element::Function, 2, 0, left},
        {"neq", "Not equal to (!=)", Element::Function, 2, 0, left},
        {"le", "Less than or equal to (<=)", Element::Function, 2, 0, left},
        {"lt", "Less than (<)", Element::Function, 2, 0, left},
        {"min", "Minimum", Element::Function, 2, 0, left},
        {"max", "Maximum", Element::Function, 2, 0, left},
        {"acos", "Inverse cosine", Element::Function, 1, 0, left},
        {"asin", "Inverse sine", Element::Function, 1, 0, left},
        {"atan", "Inverse tangent", Element::Function, 1, 0, left},
        {"ceil", "Ceiling", Element::Function, 1, 0, left},
        {"cos", "Cosine", Element::Function, 1, 0, left},
        {"cosh", "Hyperbolic cosine", Element::Function, 1, 0, left},
        {"exp", "Exponential", Element::Function, 1, 0, left},
        {"abs", "Absolute", Element::Function, 1, 0, left},
        {"fabs", "Absolute", Element::Function, 1, 0, left},
        {"floor", "Floor", Element::Function, 1, 0, left},
        {"log", "Natural logarithm", Element::Function, 1, 0, left},
        {"log10", "Common logarithm", Element::Function, 1, 0, left},
        {"round", "Round", Element::Function, 1, 0, left},
        {"sin", "Sine", Element::Function, 1, 0, left},
        {"sinh", "Hyperbolic sine", Element::Function, 1, 0, left},
        {"sqrt", "Square root", Element::Function, 1, 0, left},
        {"tan", "Tangent", Element::Function, 1, 0, left},
        {"tanh", "Hyperbolic tangent", Element::Function, 1, 0, left},
        {"pow", "Power", Element::Function, 2, 0, left},
        {"atan2", "Inverse tangent (y,x)", Element::Function, 2, 0, left},
        {"fmod", "Floating-point remainder", Element::Function, 2, 0, left},
    };
    const FunctionFactory factory;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Element* element = factory.getObject(row.name);
        ASSERT_NE(nullptr, element);
        EXPECT_EQ(row.name, element->name);
        EXPECT_EQ(row.description, element->description);
        EXPECT_EQ(row.type, element->type);
        EXPECT_EQ(row.type == Element::Operator, element->isOperator());
        EXPECT_EQ(row.type == Element::Function, element->isFunction());
        EXPECT_EQ(row.arity, element->arity);
        EXPECT_EQ(row.precedence, element->precedence);
        EXPECT_EQ(row.associativity, element->associativity);
        // Exactly one of the two pointers is set, chosen by arity.
        EXPECT_EQ(row.arity == 1, element->unary != null);
        EXPECT_EQ(row.arity == 2, element->binary != null);
    }
}

TEST(FunctionFactoryTest, ElementValues) {
    const scalar pi = std::acos(-1.0);
    // 1.0000001 counts as equal to 1, so "gt" gives 0 and "eq" gives 1. "!" gives 0 for that input
    // and 1 for 0.5, and "and" or "or" with 0.9 gives 0. Two nans are equal, min and max ignore a
    // nan argument, round moves halves away from zero, and fmod keeps the sign of the dividend.
    const struct {
        const char* name;
        scalar a;
        scalar b;
        scalar expected;
    } cases[] = {
        {"!", 1.0000001, 0, 0},   {"!", 0.5, 0, 1},       {"~", 2, 0, -2},         {"^", 2, 10, 1024},
        {"*", 3, 4, 12},          {"/", 1, 4, 0.25},      {"/", 1, 0, inf},        {"%", 7, 3, 1},
        {"+", 1, 2, 3},           {"-", 1, 2, -1},        {"and", 1, 1, 1},        {"and", 1, 0.9, 0},
        {"or", 0, 1, 1},          {"or", 0, 0.9, 0},      {"gt", 2, 1, 1},         {"gt", 1.0000001, 1, 0},
        {"ge", 1, 1.0000001, 1},  {"ge", 0, 1, 0},        {"eq", 1, 1.0000001, 1}, {"eq", nan, nan, 1},
        {"neq", 1, 1.0000001, 0}, {"neq", 1, 2, 1},       {"le", 1.0000001, 1, 1}, {"le", 2, 1, 0},
        {"lt", 1, 1.0000001, 0},  {"lt", 1, 2, 1},        {"min", 1, 2, 1},        {"min", nan, 2, 2},
        {"min", 1, nan, 1},       {"max", 1, 2, 2},       {"max", nan, 2, 2},      {"max", 1, nan, 1},
        {"acos", 1, 0, 0},        {"asin", 0, 0, 0},      {"atan", 0, 0, 0},       {"ceil", 1.2, 0, 2},
        {"cos", 0, 0, 1},         {"cosh", 0, 0, 1},      {"exp", 0, 0, 1},        {"abs", -3, 0, 3},
        {"fabs", -3, 0, 3},       {"floor", 1.8, 0, 1},   {"log", 1, 0, 0},        {"log10", 100, 0, 2},
        {"round", 2.5, 0, 3},     {"round", -2.5, 0, -3}, {"round", 2.4, 0, 2},    {"round", 0, 0, 0},
        {"sin", 0, 0, 0},         {"sinh", 0, 0, 0},      {"sqrt", 9, 0, 3},       {"tan", 0, 0, 0},
        {"tanh", 0, 0, 0},        {"pow", 2, 3, 8},       {"atan2", 1, 0, pi / 2}, {"fmod", -7, 3, -1},
    };
    const FunctionFactory factory;
    for (const auto& row : cases) {
        const Element* element = factory.getObject(row.name);
        ASSERT_NE(nullptr, element) << row.name;
        // Arity picks which pointer to call; b is ignored for unary elements.
        const scalar value = element->arity == 1 ? element->unary(row.a) : element->binary(row.a, row.b);
        EXPECT_DOUBLE_EQ(row.expected, value) << row.name << "(" << row.a << ", " << row.b << ")";
    }
    // These cases stay outside the table because EXPECT_DOUBLE_EQ never matches nan.
    EXPECT_TRUE(std::isnan(factory.getObject("max")->binary(nan, nan)));
    EXPECT_TRUE(std::isnan(factory.getObject("log")->unary(-1.0)));
}

TEST(FunctionFactoryTest, ClonesArePrivateCopies) {
    const FunctionFactory factory;
    std::unique_ptr<Element> copy(factory.cloneObject("sin"));
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(factory.getObject("sin"), copy.get());
    // The clone is a different object that points to the same function.
    EXPECT_EQ(factory.getObject("sin")->unary, copy->unary);
    expectOvErrorAt([&] { factory.cloneObject("sine"); },
                    "[cloning error] Function::Element object by name <sine> not registered",
                    "ov/factory/CloningFactory::ov::CloningFactory<ov::Function::Element*>::cloneObject");
    EXPECT_EQ(null, factory.getObject("sine"));
}

// The manager's factory is the language of every later conversion and parse.
TEST(FunctionFactoryTest, RegisteringChangesTheLanguage) {
    // The restorer is declared first, so its destructor restores the language after every other
    // step, even when an assertion fails.
    const LanguageRestorer restorer;
    FunctionFactory* factory = FactoryManager::instance()->function();
    ASSERT_NE(nullptr, factory);
    Function function("f");
    factory->registerObject("sq", new Element(
                                      "sq", "Square", Element::Function, +[](scalar a) { return a * a; }));
    // The formula is parsed with the current factory, so it is 3 times 3 plus 1, which is 10,
    // whatever input membership gets.
    function.load("sq(3) + 1");
    EXPECT_DOUBLE_EQ(10.0, function.membership(0.0));

    factory->deregisterObject("sq");
    // With sq removed, sq is treated as a plain operand: it stays in front, and "+" applies to 3
    // and 1.
    EXPECT_EQ("sq 3 1 +", function.toPostfix("sq 3 + 1"));
    expectOvError([&] { function.load("sq(3) + 1"); }, "[function error] ill-formed formula <sq(3) + 1>");

    factory->deregisterObject("max");
    EXPECT_EQ("max a b +", function.toPostfix("max a + b"));
    // With max removed it is an operand; a clone from a fresh factory brings back the function,
    // which then applies after a + b.
    factory->registerObject("max", FunctionFactory().cloneObject("max"));
    EXPECT_EQ("a b + max", function.toPostfix("max a + b"));
}

}  // namespace
}  // namespace ov::test
