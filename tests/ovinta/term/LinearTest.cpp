/*
 * Tests the Linear term, whose membership the cases show to be a weighted sum of the engine's
 * input values plus the last coefficient as a constant, whatever the argument and the height.
 * Before each test the fixture builds an engine with inputs valued 1 and 2 and one output. The
 * tests then check the text form through parameters and configure, cloning, the engine reference
 * and setters, the variadic create, complexity counts, the default factory, and that membership
 * allocates nothing.
 */
#include "ov/term/Linear.h"

#include "ov/Engine.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include "AllocationCounter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ov::test {
namespace {

// An engine with inputs valued 1 and 2 and one output.
class LinearTest : public ::testing::Test {
protected:
    // The raw pointers are kept after the engine receives the variables, so tests can change the
    // input values that membership reads.
    void SetUp() override {
        first = new InputVariable("first");
        second = new InputVariable("second");
        first->setValue(1.0);
        second->setValue(2.0);
        engine.addInputVariable(first);
        engine.addInputVariable(second);
        engine.addOutputVariable(new OutputVariable("out"));
    }

    Engine engine;
    InputVariable* first = null;
    InputVariable* second = null;
};

// Traced with inputs 1 and 2: {3, 4} gives 3·1 + 4·2 = 11, {3, 4, 5, 6} gives 3 + 8 + 6 = 17
// because the last coefficient is the constant, and no coefficients give 0.
TEST_F(LinearTest, WeighsTheInputsAndAddsTheLastCoefficientAsConstant) {
    const struct {
        std::vector<scalar> coefficients;
        scalar expected;
    } cases[] = {
        {{3, 4, 5}, 16},     // 3 + 8 + 5
        {{3, 4}, 11},        // no constant
        {{3}, 3},            // the second input has no coefficient
        {{3, 4, 5, 6}, 17},  // the 5 is never used
        {{}, 0},
    };
    for (const auto& row : cases) {
        const Linear linear("z", row.coefficients, &engine);
        // The same expectation at NaN and at 100 shows the argument is ignored; parameters() is
        // streamed so a failure names its row.
        EXPECT_DOUBLE_EQ(row.expected, linear.membership(nan)) << linear.parameters();
        EXPECT_DOUBLE_EQ(row.expected, linear.membership(100.0)) << linear.parameters();
    }
}

// With height 0.5 the result is still 1·1 + 1·10 = 11, not halved; a NaN input then makes the
// whole sum NaN.
TEST_F(LinearTest, FollowsTheInputValuesAndIgnoresHeight) {
    Linear linear("z", {1, 1}, &engine);
    linear.setHeight(0.5);
    second->setValue(10.0);
    EXPECT_DOUBLE_EQ(11.0, linear.membership(0.0));
    first->setValue(nan);
    EXPECT_TRUE(std::isnan(linear.membership(0.0)));
}

// With no inputs in the engine, a single coefficient is the constant alone.
TEST(LinearWithoutInputsTest, SingleCoefficientIsTheResult) {
    Engine engine;
    const Linear linear("z", {5}, &engine);
    EXPECT_DOUBLE_EQ(5.0, linear.membership(0.0));
}

// The missing engine is reported before any coefficient is read, so even an empty Linear throws;
// the check also fixes the place that raised the error.
TEST(LinearWithoutEngineTest, MembershipThrowsEvenWithoutCoefficients) {
    for (const Linear& linear : {Linear("z"), Linear("z", {1, 2})}) {
        expectOvErrorAt([&] { linear.membership(0.0); }, "[linear error] term <z> is missing a reference to the engine",
                        "src/term/Linear::ov::Linear::membership");
    }
}

// The text writes each coefficient with three decimals and, unlike the other kinds, leaves out the
// height 0.5; configure splits on blanks, keeps the height, and an empty text empties the
// coefficients.
TEST(LinearTextTest, ParametersAndConfigure) {
    SettingsGuard settings;
    Linear linear("z", {1, 2.5, -3});
    linear.setHeight(0.5);
    EXPECT_EQ("1.000 2.500 -3.000", linear.parameters());
    EXPECT_EQ("", Linear("z").parameters());
    EXPECT_EQ("term: z Linear 1.000 2.500 -3.000", linear.toString());

    linear.configure("  4  5 ");
    EXPECT_EQ((std::vector<scalar>{4, 5}), linear.coefficients());
    EXPECT_EQ(0.5, linear.getHeight());

    linear.configure("");
    EXPECT_TRUE(linear.coefficients().empty());

    // The failed text leaves the coefficients empty rather than {1, 2}, so the old coefficients
    // are dropped before the new text is parsed.
    linear.configure("1 2");
    expectOvError([&] { linear.configure("1 x 3"); }, "[conversion error] from <x> to scalar");
    EXPECT_TRUE(linear.coefficients().empty());
    EXPECT_EQ(0.5, linear.getHeight());
}

// The copy shares the engine pointer, so its membership reads the same inputs: 3·1 + 4·2 + 5 = 16.
TEST_F(LinearTest, CopiesReferToTheSameEngine) {
    const Linear linear("z", {3, 4, 5}, &engine);
    std::unique_ptr<Linear> copy(linear.clone());
    EXPECT_EQ(&engine, copy->getEngine());
    EXPECT_EQ("z", copy->getName());
    EXPECT_EQ(linear.coefficients(), copy->coefficients());
    EXPECT_DOUBLE_EQ(16.0, copy->membership(0.0));
}

// updateReference and set both replace the engine, set also replaces the coefficients, and
// coefficients() returns a vector that can be changed in place.
TEST_F(LinearTest, ReferenceAndSetters) {
    Linear linear("z");
    linear.updateReference(&engine);
    EXPECT_EQ(&engine, linear.getEngine());
    linear.set({1, 1, 1}, null);
    EXPECT_EQ(null, linear.getEngine());
    EXPECT_EQ(3u, linear.coefficients().size());
    linear.setEngine(&engine);
    // {1, 1, 1, 7} with two inputs gives 1·1 + 1·2 + 7 = 10; the third coefficient is skipped.
    linear.coefficients().push_back(7);
    EXPECT_DOUBLE_EQ(10.0, linear.membership(0.0));
    // {2} is the only coefficient and weighs the first input: 2·1 = 2.
    linear.setCoefficients({2});
    EXPECT_DOUBLE_EQ(2.0, linear.membership(0.0));
}

TEST_F(LinearTest, CreateTakesAnyNumbers) {
    // The int, float and double arguments all become scalars in the coefficient vector.
    std::unique_ptr<Linear> linear(Linear::create("z", &engine, 3, 4.0f, 5.0));
    EXPECT_EQ("z", linear->getName());
    EXPECT_EQ(&engine, linear->getEngine());
    EXPECT_EQ((std::vector<scalar>{3, 4, 5}), linear->coefficients());
    EXPECT_DOUBLE_EQ(16.0, linear->membership(0.0));

    std::unique_ptr<Linear> empty(Linear::create("e", &engine));
    EXPECT_TRUE(empty->coefficients().empty());
    // NaN and the infinities are stored as given.
    std::unique_ptr<Linear> special(Linear::create("s", &engine, ov::nan, ov::inf, -ov::inf));
    EXPECT_TRUE(std::isnan(special->coefficients()[0]));
}

TEST_F(LinearTest, Complexity) {
    // Without an engine only two comparisons are counted; the engine's variables add to the count,
    // as the next line checks.
    EXPECT_TRUE(Linear("z").complexity().equals(Complexity().comparison(2)));
    // Two inputs and one output.
    EXPECT_TRUE(Linear("z", {1}, &engine).complexity().equals(Complexity().comparison(5).arithmetic(3)));
}

TEST(LinearDefaultsTest, ConstructorGivesAnEmptyTerm) {
    // The factory returns a Term pointer, and the dynamic_cast checks that it is really a Linear.
    std::unique_ptr<Term> term(Linear::constructor());
    auto* linear = dynamic_cast<Linear*>(term.get());
    ASSERT_NE(nullptr, linear);
    EXPECT_EQ("Linear", linear->className());
    EXPECT_EQ("", linear->getName());
    EXPECT_EQ(1.0, linear->getHeight());
    EXPECT_TRUE(linear->coefficients().empty());
    EXPECT_EQ(null, linear->getEngine());
}

// Membership ignores its argument, so each of the ten calls gives 16 and the sum is 160; the
// counter counts only while it is in scope.
TEST_F(LinearTest, MembershipAllocatesNothing) {
    const Linear linear("z", {3, 4, 5}, &engine);
    scalar sum = 0.0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 10; ++i) sum += linear.membership(i);
        EXPECT_EQ(0, counter.count());
    }
    EXPECT_DOUBLE_EQ(160.0, sum);
}

}  // namespace
}  // namespace ov::test
