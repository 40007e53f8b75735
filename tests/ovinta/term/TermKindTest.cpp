/*
 * Checks each term kind against hand-computed values and against contracts shared by the kinds.
 * Membership rows build terms once and share them through shared_ptr, and expectMembership
 * compares each result by NaN, by tolerance, or exactly with the sign of zero. The kindCases table
 * lists, for each kind, its factory, its getter and setter pairs in parameter order and its
 * expected complexity counts, and the parameter and complexity tests loop over it. The instances
 * from everyKind() drive the NaN, clone and monotonic checks. Other tests cover vertex completion,
 * defaults, the Constant's text rules, Tsukamoto inversion and the direction classes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TermKinds.h"
#include "TestSupport.h"
#include "ov/Operation.h"

namespace ov {
namespace {

using test::expectOvError;
using test::expectOvErrorAt;
using test::SettingsGuard;

// Sets the height before wrapping, so a row can carry a term whose height is not 1; the shared_ptr
// takes ownership of the raw pointer.
std::shared_ptr<const Term> withHeight(Term* term, scalar height) {
    term->setHeight(height);
    return std::shared_ptr<const Term>(term);
}

// Wraps a new term so that several rows can share it.
std::shared_ptr<const Term> plain(Term* term) { return std::shared_ptr<const Term>(term); }

struct MembershipCase {
    // Shown in the failure trace together with x.
    const char* label;
    std::shared_ptr<const Term> term;
    scalar x;
    scalar expected;         // NaN: the result must be NaN
    scalar tolerance = 0.0;  // 0: exact, and an expected zero must carry the same sign
};

void expectMembership(const MembershipCase& c) {
    // Tags each failure with its row's label and x, since many rows share one term.
    SCOPED_TRACE(std::string(c.label) + " at x = " + Operation::str(c.x, 9));
    const scalar actual = c.term->membership(c.x);
    // NaN never equals itself, so it is checked with isnan.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
    } else if (c.tolerance > 0.0) {
        EXPECT_NEAR(actual, c.expected, c.tolerance);
    } else {
        // An exact comparison treats -0.0 and 0.0 as equal, which is why the sign is checked
        // below.
        EXPECT_EQ(actual, c.expected);
        // An empty result is the height times 0.0, so its sign follows the height's.
        if (c.expected == 0.0) {
            EXPECT_EQ(std::signbit(actual), std::signbit(c.expected)) << actual;
        }
    }
}

TEST(TermKindMembership, FollowsEachShape) {
    // Tolerance for rows whose expected value goes through a division or a transcendental
    // function.
    const scalar e = 1e-12;
    // At 0.25 the rising side gives (0.25 − 0) / (0.5 − 0) = 0.5; height 0.5 halves that to 0.25,
    // and height -1 past vertexC gives -1 · 0.0 = -0.0.
    const auto triangle = plain(new Triangle("", 0, 0.5, 1));
    // With vertexA at -inf the left side stays full; at 0.25 the falling side gives (1 − 0.25) /
    // (1 − 0) = 0.75.
    const auto leftShoulder = plain(new Triangle("", -inf, 0, 1));
    const auto rightShoulder = plain(new Triangle("", 0, 0.5, inf));
    // Equal vertexA and vertexB put the peak at 0, where the result is 1.0, while just left of it
    // the result is 0.
    const auto flatLeft = plain(new Triangle("", 0, 0, 1));
    // Rising 0.1 / 0.2 = 0.5 and falling (1 − 0.9) / 0.2 = 0.5; just before vertexA the rising
    // formula gives −0.0000005 / 0.2 = −0.0000025, while just past vertexD the rows expect exactly
    // 0.
    const auto trapezoid = plain(new Trapezoid("", 0, 0.2, 0.8, 1));
    const auto openTrapezoid = plain(new Trapezoid("", 0, 1, 2, inf));
    // All four vertices at 0 still give 1.0 at 0.
    const auto pointTrapezoid = plain(new Trapezoid("", 0, 0, 0, 0));
    // Points just outside the ends, −0.0000001 and 1.0000009, count as inside while 1.1 does not;
    // with height inf, an outside point gives inf · 0 = NaN.
    const auto rectangle = plain(new Rectangle("", 0, 1));
    // Full from the start onward in the direction's sign, −0.0000005 included; a direction of 0 or
    // NaN leaves it empty everywhere, as the rows show.
    const auto rising = plain(new Binary("", 0, inf));
    const auto falling = plain(new Binary("", 0, -inf));
    const auto noDirection = plain(new Binary("", 0, 0));
    const auto nanDirection = plain(new Binary("", 0, nan));
    // At 0.25 the rising ramp gives 0.25 and the falling one 1 − 0.25 = 0.75; equal ends give 0.
    const auto ramp = plain(new Ramp("", 0, 1));
    const auto fallingRamp = plain(new Ramp("", 1, 0));
    const auto flatRamp = plain(new Ramp("", 1, 1));
    // The rows fit 0.5 / (1.5 − x) below the end: 1/3 at 0, 0.5 at 0.5, 2/3 at 0.75, and 1 from
    // the end onward.
    const auto concave = plain(new Concave("", 0.5, 1));
    // Mirrored, the rows fit 0.5 / x above the end: 2/3 at 0.75, 0.5 at 1, 0.25 at 2, and 1 at 0.
    const auto fallingConcave = plain(new Concave("", 1, 0.5));
    const auto constant = plain(new Constant("", 5));
    // 1 / (1 + |x / 1|²) gives 0.5 at 1 and 0.2 at 2.
    const auto bell = plain(new Bell("", 0, 1, 1));
    // Slope 2 doubles the power to 4, so at 0.5 the result is 1 / (1 + 1/16) = 16/17.
    const auto steepBell = plain(new Bell("", 0, 1, 2));
    // Width 0 makes |x / 0| infinite at 1, giving 0, and makes it 0 / 0 at the center, giving NaN.
    const auto thinBell = plain(new Bell("", 0, 0, 1));
    // Width 2 spans −1 to 1; at 0.5, 0.5 · (1 + cos(π · 0.5)) = 0.5, and at 1, 0.5 · (1 + cos π) =
    // 0.
    const auto cosine = plain(new Cosine("", 0, 2));
    // Width 0 gives NaN at the center and 0 away from it.
    const auto thinCosine = plain(new Cosine("", 0, 0));
    // exp(−x² / 2) gives exp(−0.5) at 1 and exp(−2) at 2.
    const auto gaussian = plain(new Gaussian("", 0, 1));
    // Deviation 0 makes the exponent 0 / 0, so NaN, at the mean, and −inf, so 0, at 1.
    const auto thinGaussian = plain(new Gaussian("", 0, 0));
    // Between the two means the product is 1; left of 0 only the first Gaussian applies and right
    // of 1 only the second, each giving exp(−0.5) one unit out.
    const auto product = plain(new GaussianProduct("", 0, 1, 1, 1));
    // With crossed means there is no plateau: at 0.5 each side gives exp(−0.125), and their
    // product is exp(−0.25) ≈ 0.7788007831.
    const auto crossedProduct = plain(new GaussianProduct("", 1, 1, 0, 1));
    // The rising side gives 2 · 0.25² = 0.125 at 0.25, it is full from 1 to 2, and it falls to 0.5
    // halfway down, at 2.5.
    const auto pi = plain(new PiShape("", 0, 1, 2, 3));
    // 1 / (1 + exp(−10x)) gives 0.5 at 0 and 1 / (1 + e^−1) ≈ 0.7310585786 at 0.1.
    const auto sigmoid = plain(new Sigmoid("", 0, 10));
    // At 0.5, 1 / (1 + e^−5) − 1 / (1 + e^5) ≈ 0.9933071491 − 0.0066928509 = 0.9866142982.
    const auto difference = plain(new SigmoidDifference("", 0, 10, 10, 1));
    // At 0.5 both factors are 1 / (1 + e^−5) ≈ 0.9933071491, and their product is ≈ 0.9866590924.
    const auto sigmoidProduct = plain(new SigmoidProduct("", 0, 10, -10, 1));
    // The curve gives 2 · 0.25² = 0.125 at 0.25 and 1 − 2 · 0.25² = 0.875 at 0.75.
    const auto sShape = plain(new SShape("", 0, 1));
    const auto stepS = plain(new SShape("", 0, 0));
    // The mirror image gives 1 − 0.125 = 0.875 at 0.25 and 0.125 at 0.75.
    const auto zShape = plain(new ZShape("", 0, 1));
    // exp(−|10 · 0.1 / 1|) = e^−1 at both +0.1 and −0.1.
    const auto spike = plain(new Spike("", 0, 1));
    // Width 0 gives 0 / 0, so NaN, at the center and exp(−inf) = 0 elsewhere.
    const auto thinSpike = plain(new Spike("", 0, 0));

    // Each row holds a label, a shared term, x, the expected value and an optional tolerance. In
    // the last rows, SShape 0 1e162 at 1.5 squares 1.5e-162 to about 2.25e-324, which is under
    // half the smallest subnormal (about 4.9e-324), so the square becomes 0 and doubling keeps it
    // 0; computing 3e-162 · 1.5e-162 = 4.5e-324 instead would round up to that subnormal.
    const MembershipCase cases[] = {
        {"Triangle 0 .5 1", triangle, 0.25, 0.5},
        {"Triangle 0 .5 1", triangle, 0.5, 1.0},
        {"Triangle 0 .5 1", triangle, 0.0, 0.0},
        {"Triangle 0 .5 1", triangle, 1.0, 0.0},
        {"Triangle 0 .5 1", triangle, 1.5, 0.0},
        {"Triangle 0 .5 1", triangle, nan, nan},
        // Within macheps outside vertexA the formula runs unclamped.
        {"Triangle 0 .5 1", triangle, -0.0000005, -0.000001, e},
        {"Triangle height .5", withHeight(new Triangle("", 0, 0.5, 1), 0.5), 0.25, 0.25},
        {"Triangle height NaN", withHeight(new Triangle("", 0, 0.5, 1), nan), 2.0, nan},
        {"Triangle height -1", withHeight(new Triangle("", 0, 0.5, 1), -1), 2.0, -0.0},
        {"Triangle -inf 0 1", leftShoulder, -1000, 1.0},
        {"Triangle -inf 0 1", leftShoulder, 0.25, 0.75},
        {"Triangle 0 .5 inf", rightShoulder, 10, 1.0},
        {"Triangle 0 0 1", flatLeft, 0.0, 1.0},
        {"Triangle 0 0 1", flatLeft, -0.1, 0.0},
        {"Triangle 0 0 1", flatLeft, 0.25, 0.75},
        {"Trapezoid 0 .2 .8 1", trapezoid, 0.1, 0.5, e},
        {"Trapezoid 0 .2 .8 1", trapezoid, 0.9, 0.5, e},
        {"Trapezoid 0 .2 .8 1", trapezoid, 0.2, 1.0},
        {"Trapezoid 0 .2 .8 1", trapezoid, 0.5, 1.0},
        {"Trapezoid 0 .2 .8 1", trapezoid, 0.8, 1.0},
        {"Trapezoid 0 .2 .8 1", trapezoid, 1.0000005, 0.0},
        {"Trapezoid 0 .2 .8 1", trapezoid, -0.0000005, -0.0000025, e},
        {"Trapezoid 0 .2 .8 1", trapezoid, 2.0, 0.0},
        {"Trapezoid 0 .2 .8 1", trapezoid, nan, nan},
        {"Trapezoid height -1", withHeight(new Trapezoid("", 0, 0.2, 0.8, 1), -1), 1.0000005, -0.0},
        {"Trapezoid 0 1 2 inf", openTrapezoid, 5, 1.0},
        {"Trapezoid 0 0 0 0", pointTrapezoid, 0.0, 1.0},
        {"Rectangle 0 1", rectangle, -0.0000001, 1.0},
        {"Rectangle 0 1", rectangle, 1.0000009, 1.0},
        {"Rectangle 0 1", rectangle, 1.1, 0.0},
        {"Rectangle 0 1", rectangle, -1, 0.0},
        {"Rectangle 0 1", rectangle, nan, nan},
        {"Rectangle height inf", withHeight(new Rectangle("", 0, 1), inf), 2.0, nan},
        {"Binary 0 inf", rising, -1, 0.0},
        {"Binary 0 inf", rising, -0.0000005, 1.0},
        {"Binary 0 inf", rising, 1, 1.0},
        {"Binary 0 -inf", falling, 1, 0.0},
        {"Binary 0 -inf", falling, 0.0000005, 1.0},
        {"Binary 0 -inf", falling, -5, 1.0},
        {"Binary 0 0", noDirection, 0, 0.0},
        {"Binary 0 0", noDirection, 1, 0.0},
        {"Binary 0 nan", nanDirection, 1, 0.0},
        {"Binary 0 inf", rising, nan, nan},
        {"Ramp 0 1", ramp, 0.25, 0.25},
        {"Ramp 0 1", ramp, 0.0, 0.0},
        {"Ramp 0 1", ramp, 1.0, 1.0},
        {"Ramp 0 1", ramp, 2.0, 1.0},
        {"Ramp 0 1", ramp, nan, nan},
        {"Ramp 1 0", fallingRamp, 0.25, 0.75},
        {"Ramp 1 0", fallingRamp, 1.0, 0.0},
        {"Ramp 1 0", fallingRamp, 0.0, 1.0},
        {"Ramp 1 1", flatRamp, 1.0, 0.0},
        {"Ramp 1 1", flatRamp, 2.0, 0.0},
        {"Ramp height -1", withHeight(new Ramp("", 0, 1), -1), 0.0, -0.0},
        {"Concave .5 1", concave, 0.0, 1.0 / 3.0, e},
        {"Concave .5 1", concave, 0.5, 0.5},
        {"Concave .5 1", concave, 0.75, 2.0 / 3.0, e},
        {"Concave .5 1", concave, 1.0, 1.0},
        {"Concave .5 1", concave, 3.0, 1.0},
        {"Concave .5 1", concave, nan, nan},
        {"Concave 1 .5", fallingConcave, 0.75, 2.0 / 3.0, e},
        {"Concave 1 .5", fallingConcave, 1.0, 0.5},
        {"Concave 1 .5", fallingConcave, 2.0, 0.25},
        {"Concave 1 .5", fallingConcave, 0.0, 1.0},
        // The constant ignores its argument and its height.
        {"Constant 5", constant, nan, 5.0},
        {"Constant 5", constant, -100, 5.0},
        {"Constant height .5", withHeight(new Constant("", 5), 0.5), 1.0, 5.0},
        {"Bell 0 1 1", bell, 0.0, 1.0},
        {"Bell 0 1 1", bell, 1.0, 0.5},
        {"Bell 0 1 1", bell, 2.0, 0.2, e},
        {"Bell 0 1 1", bell, nan, nan},
        {"Bell 0 1 2", steepBell, 0.5, 16.0 / 17.0, e},
        {"Bell of width 0", thinBell, 1.0, 0.0},
        {"Bell of width 0", thinBell, 0.0, nan},
        {"Cosine 0 2", cosine, 0.0, 1.0, e},
        {"Cosine 0 2", cosine, -0.5, 0.5, e},
        {"Cosine 0 2", cosine, 0.5, 0.5, e},
        {"Cosine 0 2", cosine, 1.0, 0.0, e},
        {"Cosine 0 2", cosine, 1.1, 0.0},
        {"Cosine 0 2", cosine, 1.0000005, 0.0, e},
        {"Cosine 0 2", cosine, nan, nan},
        {"Cosine height -1", withHeight(new Cosine("", 0, 2), -1), 1.1, -0.0},
        {"Cosine of width 0", thinCosine, 0.0, nan},
        {"Cosine of width 0", thinCosine, 1.0, 0.0},
        {"Gaussian 0 1", gaussian, 0.0, 1.0},
        {"Gaussian 0 1", gaussian, 1.0, std::exp(-0.5), e},
        {"Gaussian 0 1", gaussian, 2.0, std::exp(-2.0), e},
        {"Gaussian 0 1", gaussian, nan, nan},
        {"Gaussian of deviation 0", thinGaussian, 0.0, nan},
        {"Gaussian of deviation 0", thinGaussian, 1.0, 0.0},
        {"GaussianProduct 0 1 1 1", product, 0.0, 1.0},
        {"GaussianProduct 0 1 1 1", product, 0.5, 1.0},
        {"GaussianProduct 0 1 1 1", product, 1.0, 1.0},
        {"GaussianProduct 0 1 1 1", product, -1.0, std::exp(-0.5), e},
        {"GaussianProduct 0 1 1 1", product, 2.0, std::exp(-0.5), e},
        {"GaussianProduct 0 1 1 1", product, nan, nan},
        {"GaussianProduct 1 1 0 1", crossedProduct, 0.5, 0.778800783071405, e},
        {"PiShape 0 1 2 3", pi, 0.25, 0.125, e},
        {"PiShape 0 1 2 3", pi, 0.5, 0.5, e},
        {"PiShape 0 1 2 3", pi, 1.0, 1.0},
        {"PiShape 0 1 2 3", pi, 1.5, 1.0},
        {"PiShape 0 1 2 3", pi, 2.0, 1.0},
        {"PiShape 0 1 2 3", pi, 2.5, 0.5, e},
        {"PiShape 0 1 2 3", pi, 3.0, 0.0},
        {"PiShape 0 1 2 3", pi, 4.0, 0.0},
        {"PiShape 0 1 2 3", pi, nan, nan},
        {"PiShape height -1", withHeight(new PiShape("", 0, 1, 2, 3), -1), 4.0, -0.0},
        {"Sigmoid 0 10", sigmoid, 0.0, 0.5},
        {"Sigmoid 0 10", sigmoid, 0.1, 0.7310585786300049, e},
        {"Sigmoid 0 10", sigmoid, nan, nan},
        {"SigmoidDifference 0 10 10 1", difference, 0.5, 0.9866142981514304, e},
        {"SigmoidDifference 0 10 10 1", difference, nan, nan},
        {"SigmoidProduct 0 10 -10 1", sigmoidProduct, 0.5, 0.9866590924049252, e},
        {"SigmoidProduct 0 10 -10 1", sigmoidProduct, nan, nan},
        {"SShape 0 1", sShape, -1.0, 0.0},
        {"SShape 0 1", sShape, 0.0, 0.0},
        {"SShape 0 1", sShape, 0.25, 0.125},
        {"SShape 0 1", sShape, 0.5, 0.5},
        {"SShape 0 1", sShape, 0.75, 0.875},
        {"SShape 0 1", sShape, 1.0, 1.0},
        {"SShape 0 1", sShape, 2.0, 1.0},
        {"SShape 0 1", sShape, nan, nan},
        {"SShape height -1", withHeight(new SShape("", 0, 1), -1), -1.0, -0.0},
        // Equal ends: a step, empty up to and at them.
        {"SShape 0 0", stepS, -1.0, 0.0},
        {"SShape 0 0", stepS, 0.0, 0.0},
        {"SShape 0 0", stepS, 1.0, 1.0},
        {"ZShape 0 1", zShape, -1.0, 1.0},
        {"ZShape 0 1", zShape, 0.0, 1.0},
        {"ZShape 0 1", zShape, 0.25, 0.875},
        {"ZShape 0 1", zShape, 0.5, 0.5},
        {"ZShape 0 1", zShape, 0.75, 0.125},
        {"ZShape 0 1", zShape, 1.0, 0.0},
        {"ZShape 0 1", zShape, 2.0, 0.0},
        {"ZShape 0 1", zShape, nan, nan},
        {"ZShape height -1", withHeight(new ZShape("", 0, 1), -1), 2.0, -0.0},
        {"Spike 0 1", spike, 0.0, 1.0},
        {"Spike 0 1", spike, 0.1, std::exp(-1.0), e},
        {"Spike 0 1", spike, -0.1, std::exp(-1.0), e},
        {"Spike 0 1", spike, nan, nan},
        {"Spike of width 0", thinSpike, 0.0, nan},
        {"Spike of width 0", thinSpike, 1.0, 0.0},
        // The quadratic pieces square first and double after: a square that underflows to zero stays
        // zero, where doubling first would round it up to the smallest subnormal.
        {"SShape 0 1e162", plain(new SShape("", 0, 1e162)), 1.5, 0.0},
        {"ZShape -1e162 0", plain(new ZShape("", -1e162, 0)), -1.5, 0.0},
        {"PiShape 0 1e162 2e162 3e162", plain(new PiShape("", 0, 1e162, 2e162, 3e162)), 1.5, 0.0},
        {"PiShape -3e162 -2e162 -1e162 0", plain(new PiShape("", -3e162, -2e162, -1e162, 0)), -1.5, 0.0},
    };
    for (const MembershipCase& c : cases) expectMembership(c);
}

// Constant is expected to return the 5 it holds in everyKind(), since it ignores its argument;
// every other kind must turn a NaN argument into NaN.
TEST(TermKindMembership, IsNaNAtNaNForEveryKindButTheConstant) {
    for (const auto& term : test::everyKind()) {
        SCOPED_TRACE(term->className());
        if (term->className() == "Constant") {
            EXPECT_EQ(term->membership(nan), 5.0);
        } else {
            EXPECT_TRUE(std::isnan(term->membership(nan)));
        }
    }
}

// 1.05 lies farther outside [0, 1] than the default tolerance allows but within 0.1, so the result
// flips after setMacheps: the tolerance is read at each call, not fixed when the term is built.
TEST(TermKindMembership, ReadsTheCurrentMacheps) {
    SettingsGuard settings;
    const Rectangle rectangle("", 0, 1);
    EXPECT_EQ(rectangle.membership(1.05), 0.0);
    setMacheps(0.1);
    EXPECT_EQ(rectangle.membership(1.05), 1.0);
}

// Given two vertices, the triangle puts vertexB midway at 0.5, and the trapezoid puts vertexB and
// vertexC at one fifth and four fifths of the span, 0.2 and 0.8; those two are compared with a
// tolerance because they are not exact in binary.
TEST(TermKindConstruction, CompletesTrianglesAndTrapezoidsFromTwoVertices) {
    const Triangle triangle("t", 0, 1);
    EXPECT_EQ(triangle.getName(), "t");
    EXPECT_EQ(triangle.getVertexA(), 0.0);
    EXPECT_EQ(triangle.getVertexB(), 0.5);
    EXPECT_EQ(triangle.getVertexC(), 1.0);

    const Trapezoid trapezoid("t", 0, 1);
    EXPECT_EQ(trapezoid.getVertexA(), 0.0);
    EXPECT_NEAR(trapezoid.getVertexB(), 0.2, 1e-15);
    EXPECT_NEAR(trapezoid.getVertexC(), 0.8, 1e-15);
    EXPECT_EQ(trapezoid.getVertexD(), 1.0);

    // Only a missing last vertex (both last two for the trapezoid) triggers the completion.
    const Triangle nanFirst("", nan, 0.5, 1);
    EXPECT_TRUE(std::isnan(nanFirst.getVertexA()));
    EXPECT_EQ(nanFirst.getVertexB(), 0.5);
    const Trapezoid threeVertices("", 0, 1, 2);
    EXPECT_EQ(threeVertices.getVertexB(), 1.0);
    EXPECT_EQ(threeVertices.getVertexC(), 2.0);
    EXPECT_TRUE(std::isnan(threeVertices.getVertexD()));

    // Setters never complete.
    Triangle set("", 0, 0.5, 1);
    set.setVertexC(nan);
    EXPECT_EQ(set.getVertexB(), 0.5);
    EXPECT_TRUE(std::isnan(set.getVertexC()));
}

// Discrete has no fixed parameters, so its text is empty.
TEST(TermKindConstruction, DefaultsToNoNameNaNParametersAndHeightOne) {
    const std::unique_ptr<Term> made(Triangle::constructor());
    EXPECT_EQ(made->getName(), "");
    EXPECT_EQ(made->getHeight(), 1.0);
    EXPECT_EQ(made->parameters(), "nan nan nan");
    EXPECT_EQ(std::unique_ptr<Term>(Constant::constructor())->parameters(), "nan");
    EXPECT_EQ(std::unique_ptr<Term>(Discrete::constructor())->parameters(), "");
    EXPECT_EQ(std::unique_ptr<Term>(GaussianProduct::constructor())->parameters(), "nan nan nan nan");
    // Parameters are stored as given, never validated or sorted.
    const Triangle reversed("", 1, inf, -inf, 0.5);
    // The fourth constructor argument is the height, so 0.500 is written last as the height, not
    // as a vertex.
    EXPECT_EQ(reversed.parameters(), "1.000 inf -inf 0.500");
}

TEST(TermKindClone, CopiesNameHeightAndParameters) {
    // Each term from everyKind() is named "term", as the test expects; the height is changed
    // before cloning so that copying it is checked.
    for (const auto& term : test::everyKind()) {
        SCOPED_TRACE(term->className());
        term->setHeight(0.75);
        const std::unique_ptr<Term> copy(term->clone());
        EXPECT_NE(copy.get(), term.get());
        EXPECT_EQ(copy->className(), term->className());
        EXPECT_EQ(copy->getName(), "term");
        EXPECT_EQ(copy->getHeight(), 0.75);
        EXPECT_EQ(copy->parameters(), term->parameters());
        // Equal membership at 0.3 shows that the values were copied, not just their text.
        EXPECT_EQ(copy->membership(0.3), term->membership(0.3));
        // The copy is independent: renaming one leaves the other.
        copy->setName("other");
        EXPECT_EQ(term->getName(), "term");
    }
}

// The name is longer than a short-string buffer, and renaming the original must leave the copy's
// name as it was.
TEST(TermName, RenamingAfterACopyLeavesTheCopy) {
    Triangle original("a rather long name for a term", 0, 0.5, 1);
    const Triangle copy(original);
    original.setName("renamed");
    EXPECT_EQ(copy.getName(), "a rather long name for a term");
    EXPECT_EQ(original.getName(), "renamed");
    original.setName("");
    EXPECT_EQ(original.getName(), "");
}

// Accessors of every kind, in parameter order, by member pointers.
struct Accessor {
    // Reads one parameter from any Term; the cast inside fails if the term is not the kind the
    // accessor was made for.
    std::function<scalar(const Term&)> get;
    std::function<void(Term&, scalar)> set;
};

// The dynamic_cast to a reference throws std::bad_cast on a term of another kind, so a table row
// with the wrong factory fails the test instead of reading the wrong type.
template <class Kind>
Accessor accessor(scalar (Kind::*get)() const, void (Kind::*set)(scalar)) {
    return {[get](const Term& term) { return (dynamic_cast<const Kind&>(term).*get)(); },
            [set](Term& term, scalar value) { (dynamic_cast<Kind&>(term).*set)(value); }};
}

struct KindCase {
    const char* className;
    Term* (*constructor)();
    std::vector<Accessor> accessors;
    // The comparison, arithmetic and function counts that complexity() must report.
    scalar comparison, arithmetic, function;
};

// Every parametric kind except Constant and Discrete; each row's accessors must follow the order
// that configure reads and parameters writes.
std::vector<KindCase> kindCases() {
    return {
        {"Triangle",
         &Triangle::constructor,
         {accessor(&Triangle::getVertexA, &Triangle::setVertexA),
          accessor(&Triangle::getVertexB, &Triangle::setVertexB),
          accessor(&Triangle::getVertexC, &Triangle::setVertexC)},
         6,
         4,
         0},
        {"Trapezoid",
         &Trapezoid::constructor,
         {accessor(&Trapezoid::getVertexA, &Trapezoid::setVertexA),
          accessor(&Trapezoid::getVertexB, &Trapezoid::setVertexB),
          accessor(&Trapezoid::getVertexC, &Trapezoid::setVertexC),
          accessor(&Trapezoid::getVertexD, &Trapezoid::setVertexD)},
         7,
         4,
         1},
        {"Rectangle",
         &Rectangle::constructor,
         {accessor(&Rectangle::getStart, &Rectangle::setStart), accessor(&Rectangle::getEnd, &Rectangle::setEnd)},
         3,
         1,
         0},
        {"Binary",
         &Binary::constructor,
         {accessor(&Binary::getStart, &Binary::setStart), accessor(&Binary::getDirection, &Binary::setDirection)},
         5,
         1,
         0},
        {"Ramp",
         &Ramp::constructor,
         {accessor(&Ramp::getStart, &Ramp::setStart), accessor(&Ramp::getEnd, &Ramp::setEnd)},
         5,
         4,
         0},
        {"Concave",
         &Concave::constructor,
         {accessor(&Concave::getInflection, &Concave::setInflection), accessor(&Concave::getEnd, &Concave::setEnd)},
         4,
         6,
         0},
        {"Bell",
         &Bell::constructor,
         {accessor(&Bell::getCenter, &Bell::setCenter), accessor(&Bell::getWidth, &Bell::setWidth),
          accessor(&Bell::getSlope, &Bell::setSlope)},
         1,
         6,
         2},
        {"Cosine",
         &Cosine::constructor,
         {accessor(&Cosine::getCenter, &Cosine::setCenter), accessor(&Cosine::getWidth, &Cosine::setWidth)},
         3,
         12,
         2},
        {"Gaussian",
         &Gaussian::constructor,
         {accessor(&Gaussian::getMean, &Gaussian::setMean),
          accessor(&Gaussian::getStandardDeviation, &Gaussian::setStandardDeviation)},
         1,
         7,
         1},
        {"GaussianProduct",
         &GaussianProduct::constructor,
         {accessor(&GaussianProduct::getMeanA, &GaussianProduct::setMeanA),
          accessor(&GaussianProduct::getStandardDeviationA, &GaussianProduct::setStandardDeviationA),
          accessor(&GaussianProduct::getMeanB, &GaussianProduct::setMeanB),
          accessor(&GaussianProduct::getStandardDeviationB, &GaussianProduct::setStandardDeviationB)},
         3,
         20,
         2},
        {"PiShape",
         &PiShape::constructor,
         {accessor(&PiShape::getBottomLeft, &PiShape::setBottomLeft),
          accessor(&PiShape::getTopLeft, &PiShape::setTopLeft), accessor(&PiShape::getTopRight, &PiShape::setTopRight),
          accessor(&PiShape::getBottomRight, &PiShape::setBottomRight)},
         7,
         11,
         2},
        {"Sigmoid",
         &Sigmoid::constructor,
         {accessor(&Sigmoid::getInflection, &Sigmoid::setInflection), accessor(&Sigmoid::getSlope, &Sigmoid::setSlope)},
         1,
         5,
         1},
        {"SigmoidDifference",
         &SigmoidDifference::constructor,
         {accessor(&SigmoidDifference::getLeft, &SigmoidDifference::setLeft),
          accessor(&SigmoidDifference::getRising, &SigmoidDifference::setRising),
          accessor(&SigmoidDifference::getFalling, &SigmoidDifference::setFalling),
          accessor(&SigmoidDifference::getRight, &SigmoidDifference::setRight)},
         1,
         10,
         3},
        {"SigmoidProduct",
         &SigmoidProduct::constructor,
         {accessor(&SigmoidProduct::getLeft, &SigmoidProduct::setLeft),
          accessor(&SigmoidProduct::getRising, &SigmoidProduct::setRising),
          accessor(&SigmoidProduct::getFalling, &SigmoidProduct::setFalling),
          accessor(&SigmoidProduct::getRight, &SigmoidProduct::setRight)},
         1,
         10,
         2},
        {"SShape",
         &SShape::constructor,
         {accessor(&SShape::getStart, &SShape::setStart), accessor(&SShape::getEnd, &SShape::setEnd)},
         4,
         8,
         1},
        {"Spike",
         &Spike::constructor,
         {accessor(&Spike::getCenter, &Spike::setCenter), accessor(&Spike::getWidth, &Spike::setWidth)},
         1,
         4,
         2},
        {"ZShape",
         &ZShape::constructor,
         {accessor(&ZShape::getStart, &ZShape::setStart), accessor(&ZShape::getEnd, &ZShape::setEnd)},
         4,
         7,
         1},
    };
}

// "1 2 ... count" and its number text "1.000 2.000 ...".
std::string numbers(std::size_t count, const char* format) {
    std::string result;
    // Counting from 1 keeps every value nonzero and different from its index; a count of 0 gives
    // an empty text.
    for (std::size_t i = 1; i <= count; ++i) {
        if (i > 1) result += " ";
        result += std::to_string(i) + format;
    }
    return result;
}

// Configuring "1 2 … n" must put value i + 1 in accessor i and print back as "1.000 2.000 …"; the
// setters are then checked in the same order with negated values.
TEST(TermKindParameters, AccessorsConfigureAndTextFollowOneOrder) {
    for (const KindCase& kind : kindCases()) {
        SCOPED_TRACE(kind.className);
        const std::size_t n = kind.accessors.size();
        const std::unique_ptr<Term> term(kind.constructor());
        EXPECT_EQ(term->className(), kind.className);

        term->configure(numbers(n, ""));
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(kind.accessors[i].get(*term), scalar(i + 1)) << i;
        EXPECT_EQ(term->parameters(), numbers(n, ".000"));

        for (std::size_t i = 0; i < n; ++i) kind.accessors[i].set(*term, -scalar(i + 1));
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(kind.accessors[i].get(*term), -scalar(i + 1)) << i;
    }
}

TEST(TermKindParameters, ConfigureFollowsTheParameterContract) {
    for (const KindCase& kind : kindCases()) {
        SCOPED_TRACE(kind.className);
        const std::size_t n = kind.accessors.size();
        const std::string name = kind.className;
        const std::unique_ptr<Term> term(kind.constructor());
        term->configure(numbers(n, ""));
        term->setHeight(0.5);
        const std::string before = term->parameters();

        // An empty text leaves both the parameters and the height alone.
        term->configure("");
        EXPECT_EQ(term->parameters(), before);

        // Too few values (and a text of blanks, which is not empty) change nothing.
        const std::string words =
            "[configuration error] term <" + name + "> requires <" + std::to_string(n) + "> parameters";
        const std::string place = "src/term/" + name + "::ov::" + name + "::configure";
        // n − 1 values, for example "1 2" for Triangle's three, are rejected with the kind's name
        // and count, and nothing is assigned, as the unchanged parameters show.
        expectOvErrorAt([&] { term->configure(numbers(n - 1, "")); }, words, place);
        expectOvErrorAt([&] { term->configure("   "); }, words, place);
        EXPECT_EQ(term->parameters(), before);

        // A value that is not a number throws after the values before it were assigned.
        std::string text = "7";
        // For n = 4 the text is "7 x 0 0": the 7 is stored, the x fails, and the second parameter
        // keeps its earlier 2.
        for (std::size_t i = 1; i < n; ++i) text += i == 1 ? " x" : " 0";
        expectOvError([&] { term->configure(text); }, "[conversion error] from <x> to scalar");
        EXPECT_EQ(kind.accessors[0].get(*term), 7.0);
        EXPECT_EQ(kind.accessors[1].get(*term), 2.0);
        // The failed text never reached a height, so 0.5 stays.
        EXPECT_EQ(term->getHeight(), 0.5);

        // N values keep the height, N+1 set it, N+2 ignore the last; extra blanks are dropped.
        term->configure("  " + numbers(n, "") + "  ");
        EXPECT_EQ(term->getHeight(), 0.5);
        // The height 0.5 is not 1, so parameters appends it.
        EXPECT_EQ(term->parameters(), numbers(n, ".000") + " 0.500");
        term->configure(numbers(n, "") + " 0.25");
        EXPECT_EQ(term->getHeight(), 0.25);
        term->configure(numbers(n, "") + " 1 42");
        EXPECT_EQ(term->getHeight(), 1.0);
        // A height of 1 is left out of the text, and the 42 appears nowhere.
        EXPECT_EQ(term->parameters(), numbers(n, ".000"));
    }
}

TEST(TermKindParameters, WriteTheHeightOnlyWhenItIsNotOne) {
    SettingsGuard settings;
    // The fourth argument is the height; 1.0000001 is close enough to 1 to be left out, NaN is
    // written, and setDecimals changes the digits of every number.
    Triangle triangle("", 0, 0.5, 1, 0.5);
    EXPECT_EQ(triangle.parameters(), "0.000 0.500 1.000 0.500");
    triangle.setHeight(1.0000001);
    EXPECT_EQ(triangle.parameters(), "0.000 0.500 1.000");
    triangle.setHeight(nan);
    EXPECT_EQ(triangle.parameters(), "0.000 0.500 1.000 nan");
    setDecimals(1);
    triangle.setHeight(1);
    EXPECT_EQ(triangle.parameters(), "0.0 0.5 1.0");
}

TEST(TermKindParameters, ConstantReadsOneNumberAndNeverTheHeight) {
    // The Constant reads its whole text as one number: a height, a trailing blank or only blanks
    // make the conversion fail on the full text and leave the value 7; an empty text changes
    // nothing, and the height is never read or written.
    Constant constant("", 5);
    constant.setHeight(0.5);
    EXPECT_EQ(constant.parameters(), "5.000");
    constant.configure("7");
    EXPECT_EQ(constant.getValue(), 7.0);
    EXPECT_EQ(constant.getHeight(), 0.5);
    constant.configure("");
    EXPECT_EQ(constant.getValue(), 7.0);
    const char* bad[] = {"7 0.5", "7 ", "   ", "seven"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        expectOvError([&] { constant.configure(text); },
                      std::string("[conversion error] from <") + text + "> to scalar");
        EXPECT_EQ(constant.getValue(), 7.0);
    }
    // "-inf" converts to negative infinity.
    constant.configure("-inf");
    EXPECT_EQ(constant.getValue(), -inf);
}

// The counts come from the table; the Constant counts nothing at all.
TEST(TermKindComplexity, CountsFixedOperations) {
    for (const KindCase& kind : kindCases()) {
        SCOPED_TRACE(kind.className);
        const std::unique_ptr<Term> term(kind.constructor());
        const Complexity complexity = term->complexity();
        EXPECT_EQ(complexity.getComparison(), kind.comparison);
        EXPECT_EQ(complexity.getArithmetic(), kind.arithmetic);
        EXPECT_EQ(complexity.getFunction(), kind.function);
    }
    EXPECT_EQ(Constant().complexity().sum(), 0.0);
}

// One inversion row: the degree to invert and the x expected back.
struct TsukamotoCase {
    const char* label;
    std::shared_ptr<const Term> term;
    scalar degree;
    scalar expected;
};

// tsukamoto(degree, −100, 100) inverts membership: Ramp 0 10 at 0.25 gives 0 + 0.25 · 10 = 2.5 and
// at 2.0 gives 20, beyond the ramp; Concave .5 1 solves 0.5 / (1.5 − x) = 0.25 to x = −0.5;
// Sigmoid 0 10 at 0.9 gives ln(0.9 / 0.1) / 10 ≈ 0.2197; the Sigmoid's degrees 1 and 0 go to the
// range ends, swapped for a negative slope.
TEST(TermKindTsukamoto, InvertsTheMonotonicShapes) {
    const scalar minimum = -100, maximum = 100;
    const auto ramp = plain(new Ramp("", 0, 10));
    const auto concave = plain(new Concave("", 0.5, 1));
    const auto sigmoid = plain(new Sigmoid("", 0, 10));
    // SShape 0 1 solves 2x² = 0.125 to 0.25 and 1 − 2(1 − x)² = 0.8 to 1 − √0.1; ZShape mirrors
    // this, with 0.875 giving 0.25 and 0.1 giving 1 − √0.05.
    const auto sShape = plain(new SShape("", 0, 1));
    const auto zShape = plain(new ZShape("", 0, 1));
    const TsukamotoCase cases[] = {
        {"Ramp 0 10", ramp, 0.25, 2.5},
        {"Ramp 0 10 (no clamping)", ramp, 2.0, 20.0},
        {"Ramp height .5 (height unused)", withHeight(new Ramp("", 0, 10), 0.5), 0.25, 2.5},
        {"Concave .5 1", concave, 0.25, -0.5},
        {"Concave .5 1", concave, 0.5, 0.5},
        {"Concave .5 1", concave, 1.0, 1.0},
        {"Concave 1 .5", plain(new Concave("", 1, 0.5)), 0.25, 2.0},
        {"Concave .5 1 at 0", concave, 0.0, -inf},
        {"Sigmoid 0 10", sigmoid, 0.5, 0.0},
        {"Sigmoid 0 10", sigmoid, 0.9, 0.21972245773362192},
        {"Sigmoid 0 10", sigmoid, 1.0, maximum},
        {"Sigmoid 0 10", sigmoid, 0.0, minimum},
        {"Sigmoid 0 -10", plain(new Sigmoid("", 0, -10)), 1.0, minimum},
        {"Sigmoid 0 -10", plain(new Sigmoid("", 0, -10)), 0.0, maximum},
        {"Sigmoid 0 0", plain(new Sigmoid("", 0, 0)), 1.0, maximum},
        {"Sigmoid 0 0", plain(new Sigmoid("", 0, 0)), 0.0, minimum},
        {"Sigmoid 0 10", sigmoid, nan, nan},
        {"SShape 0 1", sShape, 0.125, 0.25},
        {"SShape 0 1", sShape, 0.8, 1.0 - std::sqrt(0.1)},
        {"SShape 0 1", sShape, 0.0, 0.0},
        {"SShape 0 1", sShape, 1.0, 1.0},
        {"ZShape 0 1", zShape, 0.875, 0.25},
        {"ZShape 0 1", zShape, 0.1, 1.0 - std::sqrt(0.05)},
        // The other kinds answer their membership of the degree.
        {"Triangle 0 .5 1", plain(new Triangle("", 0, 0.5, 1)), 0.25, 0.5},
        {"Constant 5", plain(new Constant("", 5)), 0.25, 5.0},
        {"Discrete", plain(new Discrete("", {{0, 0}, {1, 1}})), 0.25, 0.25},
    };
    for (const TsukamotoCase& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " of " + Operation::str(c.degree));
        const scalar actual = c.term->tsukamoto(c.degree, minimum, maximum);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(actual)) << actual;
        } else if (std::isinf(c.expected)) {
            EXPECT_EQ(actual, c.expected);
        } else {
            EXPECT_NEAR(actual, c.expected, 1e-9);
        }
    }
}

// Exactly the five kinds that have an inversion in the test above claim to be monotonic.
TEST(TermKindTsukamoto, OnlyTheMonotonicKindsSayTheyAre) {
    for (const auto& term : test::everyKind()) {
        const std::string name = term->className();
        const bool monotonic =
            name == "Ramp" || name == "Concave" || name == "Sigmoid" || name == "SShape" || name == "ZShape";
        EXPECT_EQ(term->isMonotonic(), monotonic) << name;
    }
}

TEST(TermKindDirection, TellsWhichSideIsFull) {
    // The enum values are fixed at 0, 1 and 2.
    EXPECT_EQ(Binary::Positive, 0);
    EXPECT_EQ(Binary::Zero, 1);
    EXPECT_EQ(Binary::Negative, 2);
    struct Case {
        const char* label;
        Binary::Direction actual;
        Binary::Direction expected;
    };
    // Binary calls a direction of 0.0000005 Positive, but a Ramp whose ends differ by that much
    // and a Sigmoid of that slope give Zero; an infinite Ramp end, an infinite slope and any NaN
    // also give Zero.
    const Case cases[] = {
        {"Binary 0 inf", Binary("", 0, inf).directionType(), Binary::Positive},
        {"Binary 0 -inf", Binary("", 0, -inf).directionType(), Binary::Negative},
        {"Binary 0 0", Binary("", 0, 0).directionType(), Binary::Zero},
        {"Binary 0 nan", Binary("", 0, nan).directionType(), Binary::Zero},
        {"Binary 0 0.0000005", Binary("", 0, 0.0000005).directionType(), Binary::Positive},
        {"Ramp 0 1", Ramp("", 0, 1).directionType(), Binary::Positive},
        {"Ramp 1 0", Ramp("", 1, 0).directionType(), Binary::Negative},
        {"Ramp 1 1", Ramp("", 1, 1).directionType(), Binary::Zero},
        {"Ramp 0 0.0000005", Ramp("", 0, 0.0000005).directionType(), Binary::Zero},
        {"Ramp -inf 0", Ramp("", -inf, 0).directionType(), Binary::Zero},
        {"Ramp 0 nan", Ramp("", 0, nan).directionType(), Binary::Zero},
        {"Sigmoid slope 10", Sigmoid("", 0, 10).directionType(), Binary::Positive},
        {"Sigmoid slope -10", Sigmoid("", 0, -10).directionType(), Binary::Negative},
        {"Sigmoid slope 0", Sigmoid("", 0, 0).directionType(), Binary::Zero},
        {"Sigmoid slope 0.0000005", Sigmoid("", 0, 0.0000005).directionType(), Binary::Zero},
        {"Sigmoid slope inf", Sigmoid("", 0, inf).directionType(), Binary::Zero},
        {"Sigmoid slope nan", Sigmoid("", 0, nan).directionType(), Binary::Zero},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.label;
}

}  // namespace
}  // namespace ov
