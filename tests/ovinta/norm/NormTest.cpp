/*
 * Checks every norm class against a table of expected facts, then against worked compute cases.
 * The first suite runs three tests on each table row: the class name, the family (exactly one of
 * the TNorm or SNorm casts must succeed), the complexity counts, equal results from a clone, and a
 * compute loop that must not allocate. The second suite feeds the named norm two operands and
 * compares the result with its formula, including NaN, infinity and results within tolerance of 0
 * or 1. The last test changes the machine epsilon between calls on the same objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "ov/norm/s/AlgebraicSum.h"
#include "ov/norm/s/BoundedSum.h"
#include "ov/norm/s/DrasticSum.h"
#include "ov/norm/s/EinsteinSum.h"
#include "ov/norm/s/HamacherSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/s/NilpotentMaximum.h"
#include "ov/norm/s/NormalizedSum.h"
#include "ov/norm/s/UnboundedSum.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/BoundedDifference.h"
#include "ov/norm/t/DrasticProduct.h"
#include "ov/norm/t/EinsteinProduct.h"
#include "ov/norm/t/HamacherProduct.h"
#include "ov/norm/t/Minimum.h"
#include "ov/norm/t/NilpotentMinimum.h"

namespace ov {
namespace {

// One row per norm. The name must equal className(). make returns a new norm that the test owns
// through a unique_ptr. isTNorm picks which cast must succeed. The three numbers are the expected
// complexity counts.
struct Kind {
    const char* name;
    Norm* (*make)();
    bool isTNorm;
    scalar comparison, arithmetic, function;
};

// Turns each class's static constructor into a plain function pointer, so every row of the table
// shares one signature.
template <typename T>
Norm* make() {
    return T::constructor();
}

// The names also become the test names through the lambda below, so they must stay unique and
// usable as identifiers.
const Kind kinds[] = {
    {"Minimum", &make<Minimum>, true, 0, 0, 1},
    {"AlgebraicProduct", &make<AlgebraicProduct>, true, 0, 1, 0},
    {"BoundedDifference", &make<BoundedDifference>, true, 0, 2, 1},
    {"DrasticProduct", &make<DrasticProduct>, true, 1, 0, 2},
    {"EinsteinProduct", &make<EinsteinProduct>, true, 0, 6, 0},
    {"HamacherProduct", &make<HamacherProduct>, true, 0, 5, 0},
    {"NilpotentMinimum", &make<NilpotentMinimum>, true, 1, 1, 1},
    {"Maximum", &make<Maximum>, false, 0, 0, 1},
    {"AlgebraicSum", &make<AlgebraicSum>, false, 0, 3, 0},
    {"BoundedSum", &make<BoundedSum>, false, 0, 1, 1},
    {"DrasticSum", &make<DrasticSum>, false, 1, 0, 2},
    {"EinsteinSum", &make<EinsteinSum>, false, 0, 4, 0},
    {"HamacherSum", &make<HamacherSum>, false, 0, 7, 0},
    {"NilpotentMaximum", &make<NilpotentMaximum>, false, 1, 1, 1},
    {"NormalizedSum", &make<NormalizedSum>, false, 0, 3, 1},
    {"UnboundedSum", &make<UnboundedSum>, false, 0, 1, 0},
};

// A linear search of the table. An unknown name throws, so a misspelt ComputeCase fails instead of
// checking nothing.
const Kind& kindNamed(const std::string& name) {
    for (const Kind& kind : kinds) {
        if (name == kind.name) return kind;
    }
    throw std::logic_error("no norm " + name);
}

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

// Two NaNs count as equal, so cases that expect NaN can pass. Otherwise the values must differ by
// at most 1e-12, which absorbs rounding such as 0.5 * 0.4 not being exactly 0.2. A single NaN
// fails, because any comparison with NaN is false.
bool same(scalar a, scalar b) { return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) <= 1e-12; }

class NormKind : public ::testing::TestWithParam<Kind> {};

TEST_P(NormKind, KnowsItsNameFamilyAndCost) {
    const Kind& kind = GetParam();
    const std::unique_ptr<Norm> norm(kind.make());
    EXPECT_EQ(norm->className(), kind.name);
    EXPECT_EQ(dynamic_cast<TNorm*>(norm.get()) != nullptr, kind.isTNorm);
    EXPECT_EQ(dynamic_cast<SNorm*>(norm.get()) != nullptr, !kind.isTNorm);
    const Complexity cost = norm->complexity();
    EXPECT_EQ(cost.getComparison(), kind.comparison);
    EXPECT_EQ(cost.getArithmetic(), kind.arithmetic);
    EXPECT_EQ(cost.getFunction(), kind.function);
}

// The clone must be a separate object of the same dynamic type. It must match the original on all
// 36 operand pairs, including NaN.
TEST_P(NormKind, ClonesIntoTheSameKind) {
    const std::unique_ptr<Norm> norm(GetParam().make());
    const std::unique_ptr<Norm> clone(norm->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), norm.get());
    EXPECT_EQ(clone->className(), norm->className());
    EXPECT_EQ(typeid(*clone), typeid(*norm));
    const scalar operands[] = {0.0, 0.3, 0.5, 0.7, 1.0, nan};
    for (scalar a : operands) {
        for (scalar b : operands) EXPECT_TRUE(same(clone->compute(a, b), norm->compute(a, b))) << a << ", " << b;
    }
}

// The counter is made only after the norm is built, so the count covers just the compute loop.
TEST_P(NormKind, ComputesWithoutAllocating) {
    const std::unique_ptr<Norm> norm(GetParam().make());
    scalar total = 0.0;
    test::AllocationCounter counter;
    // a rises from 0 to 1 while b falls from 1 to about 0.333. Summing the results keeps the calls
    // from being dropped, and the isinf check then uses the sum.
    for (int i = 0; i <= 100; ++i) total += norm->compute(i / 100.0, 1.0 - i / 150.0);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_FALSE(std::isinf(total));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NormKind, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

struct ComputeCase {
    const char* kind;
    scalar a, b, expected;
};

void PrintTo(const ComputeCase& c, std::ostream* os) { *os << c.kind << "(" << c.a << ", " << c.b << ")"; }

class NormCompute : public ::testing::TestWithParam<ComputeCase> {};

TEST_P(NormCompute, FollowsTheFormulaOfItsKind) {
    const ComputeCase& c = GetParam();
    const std::unique_ptr<Norm> norm(kindNamed(c.kind).make());
    const scalar result = norm->compute(c.a, c.b);
    EXPECT_TRUE(same(result, c.expected))
        << c.kind << "(" << c.a << ", " << c.b << ") = " << result << ", not " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormCompute,
    ::testing::Values(
        // A NaN operand gives way to the other one in the minimum and the maximum.
        ComputeCase{"Minimum", 0.2, 0.7, 0.2}, ComputeCase{"Minimum", nan, 0.3, 0.3},
        ComputeCase{"Minimum", 0.3, nan, 0.3}, ComputeCase{"Minimum", nan, nan, nan},
        ComputeCase{"Minimum", -1.0, 2.0, -1.0}, ComputeCase{"Maximum", 0.2, 0.7, 0.7},
        ComputeCase{"Maximum", 0.3, nan, 0.3}, ComputeCase{"Maximum", nan, 0.3, 0.3},
        ComputeCase{"Maximum", nan, nan, nan}, ComputeCase{"Maximum", 1.5, -1.0, 1.5},
        ComputeCase{"AlgebraicProduct", 0.5, 0.4, 0.2}, ComputeCase{"AlgebraicProduct", 2.0, 3.0, 6.0},
        ComputeCase{"AlgebraicProduct", nan, 1.0, nan}, ComputeCase{"BoundedDifference", 0.3, 0.4, 0.0},
        ComputeCase{"BoundedDifference", 0.7, 0.6, 0.3}, ComputeCase{"BoundedDifference", nan, 0.2, 0.0},
        ComputeCase{"DrasticProduct", 0.9999995, 0.4, 0.4}, ComputeCase{"DrasticProduct", 0.99, 0.4, 0.0},
        ComputeCase{"DrasticProduct", 0.3, 1.0, 0.3}, ComputeCase{"DrasticProduct", nan, nan, 0.0},
        ComputeCase{"DrasticProduct", nan, 1.0, 1.0}, ComputeCase{"EinsteinProduct", 1.0, 1.0, 1.0},
        ComputeCase{"EinsteinProduct", 0.5, 0.5, 0.2}, ComputeCase{"EinsteinProduct", nan, 0.5, nan},
        ComputeCase{"HamacherProduct", 0.0, 0.0, 0.0}, ComputeCase{"HamacherProduct", 5e-7, 4e-7, 0.0},
        ComputeCase{"HamacherProduct", 0.5, 0.5, 1.0 / 3.0}, ComputeCase{"HamacherProduct", nan, 0.5, nan},
        ComputeCase{"NilpotentMinimum", 0.5, 0.5, 0.0}, ComputeCase{"NilpotentMinimum", 0.6, 0.5, 0.5},
        ComputeCase{"NilpotentMinimum", 0.3, 0.4, 0.0}, ComputeCase{"NilpotentMinimum", 0.5000004, 0.5, 0.0},
        ComputeCase{"NilpotentMinimum", nan, 0.5, 0.0}, ComputeCase{"AlgebraicSum", 0.5, 0.5, 0.75},
        ComputeCase{"AlgebraicSum", nan, 0.0, nan}, ComputeCase{"BoundedSum", 0.7, 0.6, 1.0},
        ComputeCase{"BoundedSum", 0.2, 0.3, 0.5}, ComputeCase{"BoundedSum", nan, 0.2, 1.0},
        ComputeCase{"DrasticSum", 0.0000005, 0.7, 0.7}, ComputeCase{"DrasticSum", 0.01, 0.7, 1.0},
        ComputeCase{"DrasticSum", 0.4, 0.0, 0.4}, ComputeCase{"DrasticSum", nan, nan, 1.0},
        ComputeCase{"EinsteinSum", 1.0, 1.0, 1.0}, ComputeCase{"EinsteinSum", 0.5, 0.5, 0.8},
        ComputeCase{"EinsteinSum", -1.0, 1.0, nan}, ComputeCase{"HamacherSum", 1.0, 1.0, 1.0},
        ComputeCase{"HamacherSum", 0.5, 0.5, 2.0 / 3.0}, ComputeCase{"HamacherSum", 0.9999996, 1.0, 1.0},
        ComputeCase{"NilpotentMaximum", 0.5, 0.5, 1.0}, ComputeCase{"NilpotentMaximum", 0.3, 0.4, 0.4},
        ComputeCase{"NilpotentMaximum", 0.6, 0.5, 1.0}, ComputeCase{"NilpotentMaximum", 0.4999996, 0.5, 1.0},
        ComputeCase{"NilpotentMaximum", nan, 0.2, 1.0}, ComputeCase{"NormalizedSum", 0.2, 0.3, 0.5},
        ComputeCase{"NormalizedSum", 0.7, 0.6, 1.0}, ComputeCase{"NormalizedSum", 0.5, 0.5, 1.0},
        ComputeCase{"NormalizedSum", nan, 0.2, nan}, ComputeCase{"NormalizedSum", inf, 0.0, nan},
        ComputeCase{"UnboundedSum", 0.7, 0.6, 1.3}, ComputeCase{"UnboundedSum", nan, 1.0, nan}));

// The same three objects give different results once the epsilon changes, so each call reads the
// setting when it runs and nothing is fixed at construction.
TEST(NormTolerance, FollowsTheSettingAtTheMomentOfTheCall) {
    test::SettingsGuard guard;
    const NilpotentMinimum nilpotentMinimum;
    const DrasticProduct drasticProduct;
    const NilpotentMaximum nilpotentMaximum;
    // 0.55 + 0.5 = 1.05 is greater than 1, so the minimum 0.5 is kept.
    EXPECT_EQ(nilpotentMinimum.compute(0.55, 0.5), 0.5);
    // 0.95 is not taken as 1, so the drastic product gives 0.
    EXPECT_EQ(drasticProduct.compute(0.95, 0.4), 0.0);
    // 0.45 + 0.5 = 0.95 is below 1, so the maximum 0.5 is kept.
    EXPECT_EQ(nilpotentMaximum.compute(0.45, 0.5), 0.5);
    // With epsilon 0.1, 1.05 and 0.95 both count as 1, and 0.95 counts as 1 as well. So each
    // result below flips to the other branch.
    ov::setMacheps(0.1);
    EXPECT_EQ(nilpotentMinimum.compute(0.55, 0.5), 0.0);
    EXPECT_EQ(drasticProduct.compute(0.95, 0.4), 0.4);
    EXPECT_EQ(nilpotentMaximum.compute(0.45, 0.5), 1.0);
}

}  // namespace
}  // namespace ov
