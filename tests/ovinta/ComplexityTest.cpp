/*
 * Checks the three-counter Complexity type, whose counters are comparison, arithmetic and
 * function. The tests build values through setters or chained adders, combine them counter by
 * counter with methods and operators, compare them within a tolerance, and print and list them
 * arithmetic first. They also check that the compute overloads dispatch through the virtual table.
 * The make and expectCounters helpers build and check one triple. Tests that change library
 * settings hold a SettingsGuard while they do.
 */
#include "ov/Complexity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace ov {
namespace {

// Sets each counter with its setter, so the expected values never pass through the adders being
// tested.
Complexity make(scalar comparison, scalar arithmetic, scalar function) {
    Complexity result;
    result.setComparison(comparison);
    result.setArithmetic(arithmetic);
    result.setFunction(function);
    return result;
}

void expectCounters(const Complexity& c, scalar comparison, scalar arithmetic, scalar function) {
    // NaN never equals itself under ==, so a pair of NaNs counts as a match here; that lets cases
    // such as 0/0 expect nan.
    const auto same = [](scalar a, scalar b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(c.getComparison(), comparison)) << c.getComparison() << " vs " << comparison;
    EXPECT_TRUE(same(c.getArithmetic(), arithmetic)) << c.getArithmetic() << " vs " << arithmetic;
    EXPECT_TRUE(same(c.getFunction(), function)) << c.getFunction() << " vs " << function;
}

TEST(Complexity, StartsAtTheGivenValueAndChainsItsAdders) {
    expectCounters(Complexity(), 0, 0, 0);
    // The one-argument constructor starts all three counters at the same value.
    expectCounters(Complexity(2), 2, 2, 2);
    Complexity c;
    // Each adder returns the object, so the calls chain; comparison is added twice, giving 1 + 1 =
    // 2.
    c.comparison(1).arithmetic(2).function(3).comparison(1);
    expectCounters(c, 2, 2, 3);
    // sum adds the three counters: 2 + 2 + 2 = 6.
    EXPECT_EQ(Complexity(2).sum(), 6.0);
    // norm is the Euclidean length: sqrt(4 + 4 + 4) = sqrt(12), and for (1, 2, 3) it is sqrt(1 + 4
    // + 9) = sqrt(14).
    EXPECT_DOUBLE_EQ(Complexity(2).norm(), std::sqrt(12.0));
    EXPECT_DOUBLE_EQ(make(1, 2, 3).norm(), std::sqrt(14.0));
}

TEST(Complexity, WritesItsTextArithmeticFirst) {
    // Restores the decimals setting changed below.
    test::SettingsGuard guard;
    EXPECT_EQ(Complexity().toString(), "C[a=0.000, c=0.000, f=0.000]");
    // make takes comparison, arithmetic, function in that order, but the text puts a first, then
    // c, then f.
    EXPECT_EQ(make(2, 3, 1).toString(), "C[a=3.000, c=2.000, f=1.000]");
    ov::setDecimals(1);
    // With one decimal, 0.25 is written as 0.2; NaN and infinity are written as nan and inf.
    EXPECT_EQ(make(nan, 0.25, inf).toString(), "C[a=0.2, c=nan, f=inf]");
}

TEST(Complexity, ListsItsMeasuresArithmeticFirst) {
    const std::vector<std::pair<std::string, scalar>> expected{
        {"arithmetic", 2.0}, {"comparison", 1.0}, {"function", 3.0}};
    // measures pairs each name with its counter, in the same arithmetic-first order as toString.
    EXPECT_EQ(make(1, 2, 3).measures(), expected);
}

TEST(Complexity, CalculatesCounterByCounter) {
    // A scalar operand applies to every counter, while a Complexity operand pairs the counters,
    // e.g. function 3 + 2 = 5.
    expectCounters(make(1, 2, 3).plus(1), 2, 3, 4);
    expectCounters(make(1, 2, 3).plus(make(1, 1, 2)), 2, 3, 5);
    expectCounters(make(1, 2, 3).minus(1), 0, 1, 2);
    // Results may go negative: comparison 1 - 3 = -2.
    expectCounters(make(1, 2, 3).minus(make(3, 2, 1)), -2, 0, 2);
    expectCounters(make(1, 2, 3).multiply(2), 2, 4, 6);
    expectCounters(make(1, 2, 3).multiply(make(0, 2, 3)), 0, 4, 9);
    expectCounters(make(1, 2, 3).divide(2), 0.5, 1, 1.5);
    expectCounters(make(1, 2, 3).divide(make(1, 4, 3)), 1, 0.5, 1);
    // Division by zero follows IEEE rules: 1/0 = inf, 0/0 = nan, -3/0 = -inf.
    expectCounters(make(1, 0, -3).divide(0), inf, nan, -inf);
}

TEST(Complexity, AddsWithOperators) {
    const Complexity a = make(1, 2, 3);
    const Complexity b = make(10, 20, 30);
    // + returns a new value and leaves a unchanged; += accumulates, so after two additions
    // comparison is 1 + 10 + 10 = 21.
    expectCounters(a + b, 11, 22, 33);
    expectCounters(a, 1, 2, 3);
    Complexity c = a;
    c += b;
    c += b;
    expectCounters(c, 21, 42, 63);
}

// One row of the ordering table: two values, a tolerance, and the expected result of each of the
// five relations.
struct OrderCase {
    Complexity a;
    Complexity b;
    scalar macheps;
    bool equals, less, lessOrEqual, greater, greaterOrEqual;
};

// Lets gtest name a failing row by its values.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.a.toString() << " vs " << c.b.toString() << " within " << c.macheps;
}

class ComplexityOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ComplexityOrder, HoldsOnlyWhenAllThreeCountersAgree) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(c.a.equals(c.b, c.macheps), c.equals);
    EXPECT_EQ(c.a.lessThan(c.b, c.macheps), c.less);
    EXPECT_EQ(c.a.lessThanOrEqualsTo(c.b, c.macheps), c.lessOrEqual);
    EXPECT_EQ(c.a.greaterThan(c.b, c.macheps), c.greater);
    EXPECT_EQ(c.a.greaterThanOrEqualsTo(c.b, c.macheps), c.greaterOrEqual);
}

// A relation holds only when it holds for every counter pair. In row one, comparison is smaller
// but arithmetic is larger, so nothing holds. In row two, only comparison differs, so <= holds but
// < does not. Differences of 1e-7 fall within 1e-6, so they count as equal. Two NaNs count as
// equal, while NaN against 1 satisfies no relation.
INSTANTIATE_TEST_SUITE_P(Cases, ComplexityOrder,
                         ::testing::Values(
                             //       a (c, a, f), b (c, a, f), tolerance, ==, <, <=, >, >=
                             OrderCase{make(1, 1, 1), make(2, 0, 1), 1e-6, false, false, false, false, false},
                             OrderCase{make(1, 1, 1), make(2, 1, 1), 1e-6, false, false, true, false, false},
                             OrderCase{make(2, 1, 1), make(1, 1, 1), 1e-6, false, false, false, false, true},
                             OrderCase{make(1, 1, 1), make(2, 2, 2), 1e-6, false, true, true, false, false},
                             OrderCase{make(3, 3, 3), make(2, 2, 2), 1e-6, false, false, false, true, true},
                             OrderCase{make(1, 1, 1), make(1 + 1e-7, 1, 1 - 1e-7), 1e-6, true, false, true, false,
                                       true},
                             OrderCase{make(1, 1, 1), make(1 + 1e-7, 1, 1), 0.0, false, false, true, false, false},
                             OrderCase{make(nan, 1, 1), make(nan, 1, 1), 0.0, true, false, true, false, true},
                             OrderCase{make(nan, 1, 1), make(1, 1, 1), 1e-6, false, false, false, false, false}));

TEST(Complexity, ComparesWithTheToleranceSetting) {
    test::SettingsGuard guard;
    EXPECT_FALSE(make(1, 1, 1).equals(make(1.01, 1, 1)));
    ov::setMacheps(0.1);
    EXPECT_TRUE(make(1, 1, 1).equals(make(1.01, 1, 1)));
}

TEST(Complexity, CopiesByValue) {
    Complexity a = make(1, 2, 3);
    Complexity b(a);
    b.comparison(5);
    a = b;
    b.arithmetic(5);
    // a received comparison 6 when b was assigned to it; b's later arithmetic change (2 + 5 = 7)
    // does not reach a.
    expectCounters(a, 6, 2, 3);
    expectCounters(b, 6, 7, 3);
}

// A complexity of its own kind that prices every part at one function call.
class FlatComplexity : public Complexity {
public:
    using Complexity::compute;
    // The using declaration keeps the base class's other compute overloads visible next to these
    // overrides.
    Complexity compute(const Engine*) const override { return Complexity().function(1); }
    Complexity compute(const std::vector<RuleBlock*>&) const override { return Complexity().function(1); }
    Complexity compute(const OutputVariable*) const override { return Complexity().function(1); }
};

TEST(Complexity, ComputesThroughTheVirtualTable) {
    const FlatComplexity flat;
    const Complexity& base = flat;
    // A call through the base reference reaches the override, so each call gives function 1 even
    // when the pointer is null.
    expectCounters(base.compute(static_cast<const Engine*>(nullptr)), 0, 0, 1);
    expectCounters(base.compute(std::vector<RuleBlock*>{}), 0, 0, 1);
    expectCounters(base.compute(static_cast<const OutputVariable*>(nullptr)), 0, 0, 1);
}

}  // namespace
}  // namespace ov
