/*
 * Checks the activated and aggregated fuzzy output terms through their public behaviour. An
 * Activated pairs a borrowed term with a degree and an implication t-norm, and its membership is
 * that norm applied to the term's membership and the degree. An Aggregated holds a list of
 * activated terms, owns its aggregation s-norm and folds that norm over their memberships. The
 * FuzzyOutput fixture supplies two triangles covering [0, 0.5] and [0.5, 1] and a Minimum
 * implication, all borrowed by address, so they must outlive every Activated and Aggregated built
 * on them.
 */
#include "ov/term/Aggregated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/Minimum.h"
#include "ov/term/Activated.h"
#include "ov/term/Constant.h"
#include "ov/term/Triangle.h"

namespace ov {
namespace {

using test::CoutCapture;
using test::expectOvErrorAt;
using test::SettingsGuard;

// Records the operands of every compute, so that the order of the operands can be checked.
class RecordingSNorm final : public SNorm {
public:
    // Both pointers are borrowed from the test; the deleted flag is optional, so only a test that
    // watches ownership needs to supply one.
    explicit RecordingSNorm(std::vector<std::pair<scalar, scalar>>* calls, bool* deleted = nullptr)
        : _calls(calls), _deleted(deleted) {}
    // Raising the flag lets a test see whether the owning Aggregated has deleted this norm.
    ~RecordingSNorm() override {
        if (_deleted != nullptr) *_deleted = true;
    }
    std::string className() const override { return "Recording"; }
    Complexity complexity() const override { return Complexity(); }
    scalar compute(scalar a, scalar b) const override {
        _calls->emplace_back(a, b);
        // The sum makes the result depend on both operands, so each recorded call can be matched
        // against the degree that comes back.
        return a + b;
    }
    // The clone appends to the same call list but gets no deleted flag, so only the original
    // reports its destruction.
    RecordingSNorm* clone() const override { return new RecordingSNorm(_calls); }

private:
    std::vector<std::pair<scalar, scalar>>* _calls;
    bool* _deleted;
};

// Answers its first operand: shows which operand the activated term passes first.
class FirstOperand final : public TNorm {
public:
    std::string className() const override { return "FirstOperand"; }
    Complexity complexity() const override { return Complexity(); }
    // Ignoring the second operand makes the result equal to whatever Activated passes first.
    scalar compute(scalar a, scalar) const override { return a; }
    FirstOperand* clone() const override { return new FirstOperand; }
};

class FuzzyOutput : public ::testing::Test {
protected:
    // low peaks at 1 for x = 0.25 and falls to 0 at 0 and 0.5; high does the same around 0.75, so
    // the two meet only at 0.5, where both are 0.
    Triangle low{"low", 0, 0.25, 0.5};
    Triangle high{"high", 0.5, 0.75, 1};
    Minimum minimum;
};

TEST_F(FuzzyOutput, ActivatedTakesTheTermsNameAndKeepsIt) {
    // The height of 1 reported below is the term's default, not the degree 0.5.
    const Activated activated(&low, 0.5, &minimum);
    EXPECT_EQ(activated.getName(), "low");
    EXPECT_EQ(activated.getHeight(), 1.0);
    EXPECT_EQ(activated.className(), "Activated");
    EXPECT_EQ(activated.getTerm(), &low);
    EXPECT_EQ(activated.getDegree(), 0.5);
    EXPECT_EQ(activated.getImplication(), &minimum);
    EXPECT_EQ(Activated().getName(), "");

    // Renaming the term or pointing at another keeps the name; the text reads the term's current name.
    low.setName("lower");
    // The copy is taken after the rename yet reports "low", so the name is fixed when the first
    // Activated was built and is carried into copies.
    Activated copy(activated);
    EXPECT_EQ(activated.getName(), "low");
    EXPECT_EQ(activated.toString(), "Minimum(0.500,lower)");
    copy.setTerm(&high);
    EXPECT_EQ(copy.getName(), "low");
    EXPECT_EQ(copy.toString(), "Minimum(0.500,high)");

    // Several renames, one to no name at all: still the name it was made under.
    low.setName("lowest");
    low.setName("");
    EXPECT_EQ(activated.getName(), "low");
    EXPECT_EQ(copy.getName(), "low");
    // An Activated built now takes the term's current, empty name.
    EXPECT_EQ(Activated(&low, 0.5, &minimum).getName(), "");
    // A name of its own replaces it, in this copy only.
    copy.setName("own");
    EXPECT_EQ(copy.getName(), "own");
    EXPECT_EQ(activated.getName(), "low");

    // So does another term assigned over the term, by copy or by move.
    const Activated ofHigh(&high, 0.5, &minimum);
    const Triangle other("other", 0.0, 0.5, 1.0);
    // Both the copy assignment and the move assignment rename high, yet ofHigh keeps the name it
    // was built under.
    high = other;
    high = Triangle("moved", 0.0, 0.5, 1.0);
    EXPECT_EQ(high.getName(), "moved");
    EXPECT_EQ(other.getName(), "other");
    EXPECT_EQ(ofHigh.getName(), "high");
}

// Every rename keeps the text before it for the activated terms made under it; a term renamed a million
// times must still be destroyed without releasing those texts one inside the other.
TEST_F(FuzzyOutput, ATermRenamedVeryOftenKeepsTheFirstNameAndIsDestroyed) {
    auto term = std::make_unique<Triangle>("first", 0.0, 0.5, 1.0);
    const Activated activated(term.get(), 0.5, &minimum);
    // Alternating two names makes every call a real change; the last pass has i = 999999, which is
    // odd, hence "odd".
    for (int i = 0; i < 1000000; ++i) term->setName(i % 2 == 0 ? "even" : "odd");
    EXPECT_EQ(term->getName(), "odd");
    EXPECT_EQ(activated.getName(), "first");
    // Destroying the term is the point of the test: it must finish without exhausting the stack.
    term.reset();
}

TEST_F(FuzzyOutput, ActivatedWritesItsImplicationOrAProduct) {
    SettingsGuard settings;
    Activated activated(&low, 0.5, &minimum);
    EXPECT_EQ(activated.toString(), "Minimum(0.500,low)");
    activated.setImplication(nullptr);
    // Without an implication the text falls back to a product of the degree and the term's name.
    EXPECT_EQ(activated.toString(), "(0.500*low)");
    // The decimals setting is global and also formats the degree here, so 0.500 becomes 0.5.
    setDecimals(1);
    EXPECT_EQ(activated.toString(), "(0.5*low)");
}

TEST_F(FuzzyOutput, ActivatedMembershipIsTheImplicationOfTheTermAndTheDegree) {
    const Activated activated(&low, 0.5, &minimum);
    // At 0.25 low is 1 and min(1, 0.5) = 0.5; at 0.0625 low is 0.0625 / 0.25 = 0.25, below the
    // degree, so 0.25 passes through; at 2.0 low is 0.
    EXPECT_EQ(activated.membership(0.25), 0.5);
    EXPECT_EQ(activated.membership(0.0625), 0.25);
    EXPECT_EQ(activated.membership(2.0), 0.0);
    const AlgebraicProduct product;
    // With the algebraic product the peak gives 1 × 0.5 = 0.5 as well.
    EXPECT_EQ(Activated(&low, 0.5, &product).membership(0.25), 0.5);
    // The term's membership is the first operand, the degree the second.
    const FirstOperand first;
    // At 0.125 low is 0.125 / 0.25 = 0.5, which FirstOperand returns unchanged.
    EXPECT_EQ(Activated(&low, 0.5, &first).membership(0.125), 0.5);
}

TEST_F(FuzzyOutput, ActivatedMembershipNeedsATermAndAnImplication) {
    // A NaN argument returns NaN before the term or implication is checked, so neither missing
    // part raises an error.
    EXPECT_TRUE(std::isnan(Activated().membership(nan)));
    EXPECT_TRUE(std::isnan(Activated(&low, 0.5, nullptr).membership(nan)));
    expectOvErrorAt([] { Activated(nullptr, 0.5, nullptr).membership(0.2); },
                    "[activation error] no term available to activate",
                    "src/term/Activated::ov::Activated::membership");
    const Activated noImplication(&low, 0.5, nullptr);
    try {
        noImplication.membership(0.2);
        ADD_FAILURE() << "nothing thrown";
    } catch (const Exception& e) {
        // rfind from position 0 only matches at the start, so this checks the message prefix and
        // ignores the term text that follows it.
        EXPECT_EQ(std::string(e.what()).rfind("[implication error] implication operator needed to activate ", 0), 0u)
            << e.what();
    }
}

TEST_F(FuzzyOutput, ActivatedComplexityAddsImplicationAndTerm) {
    const Complexity full = Activated(&low, 0.5, &minimum).complexity();
    // Activated's own three comparisons plus the triangle's six; the four arithmetic operations
    // are the triangle's and the one function call is Minimum.
    EXPECT_EQ(full.getComparison(), 3 + 6);
    EXPECT_EQ(full.getArithmetic(), 4);
    EXPECT_EQ(full.getFunction(), 1);
    // With neither term nor implication only Activated's own three comparisons remain.
    const Complexity bare = Activated().complexity();
    EXPECT_EQ(bare.getComparison(), 3);
    EXPECT_EQ(bare.getArithmetic(), 0);
    EXPECT_EQ(bare.getFunction(), 0);
    // The clone still points at the same term and implication objects.
    const std::unique_ptr<Activated> copy(Activated(&low, 0.5, &minimum).clone());
    EXPECT_EQ(copy->getTerm(), &low);
    EXPECT_EQ(copy->getImplication(), &minimum);
}

TEST_F(FuzzyOutput, StartsEmptyWithItsRangeAndOwnsItsAggregation) {
    Aggregated power("power", -1, 2, new Maximum);
    EXPECT_EQ(power.className(), "Aggregated");
    EXPECT_EQ(power.getName(), "power");
    EXPECT_EQ(power.getHeight(), 1.0);
    EXPECT_EQ(power.getMinimum(), -1.0);
    EXPECT_EQ(power.getMaximum(), 2.0);
    // range is maximum minus minimum: 2 - (-1) = 3.
    EXPECT_EQ(power.range(), 3.0);
    EXPECT_TRUE(power.isEmpty());
    EXPECT_EQ(power.numberOfTerms(), 0u);
    power.setRange(0, 10);
    EXPECT_EQ(power.range(), 10.0);
    EXPECT_EQ(power.getAggregation()->className(), "Maximum");

    std::vector<std::pair<scalar, scalar>> calls;
    bool deleted = false;
    // Ownership passes to power; the flag turns true only when power deletes this norm.
    power.setAggregation(new RecordingSNorm(&calls, &deleted));
    SNorm* held = power.getAggregation();
    // Setting the norm already held changes nothing; replacing it deletes it.
    power.setAggregation(held);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(power.getAggregation(), held);
    // Setting null deletes the held norm and leaves the variable with no aggregation.
    power.setAggregation(nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(power.getAggregation(), nullptr);
}

TEST_F(FuzzyOutput, MembershipFoldsTheAggregationOverTheActivatedTerms) {
    Aggregated power("power", 0, 1, new Maximum);
    // An empty Aggregated gives 0 for a real x but still passes NaN through.
    EXPECT_EQ(power.membership(0.25), 0.0);
    EXPECT_TRUE(std::isnan(power.membership(nan)));
    // Both overloads of addTerm are used: one builds the Activated from its parts, the other
    // copies a ready one.
    power.addTerm(&low, 0.5, &minimum);
    power.addTerm(Activated(&high, 0.25, &minimum));
    // At 0.25 low gives min(1, 0.5) = 0.5 and high gives 0, so max(0.5, 0) = 0.5; at 0.75 only
    // high is active, min(1, 0.25) = 0.25; at 0.5 both triangles are 0.
    EXPECT_EQ(power.membership(0.25), 0.5);
    EXPECT_EQ(power.membership(0.75), 0.25);
    EXPECT_EQ(power.membership(0.5), 0.0);
    EXPECT_TRUE(std::isnan(power.membership(nan)));

    // The running result is the first operand, starting at 0.
    std::vector<std::pair<scalar, scalar>> calls;
    power.setAggregation(new RecordingSNorm(&calls));
    EXPECT_EQ(power.membership(0.25), 0.5);
    // The fold starts from 0, so the first call is (0, 0.5); its result 0.5 becomes the first
    // operand of the second call, whose second operand is high's 0 at x = 0.25.
    const std::vector<std::pair<scalar, scalar>> expected = {{0.0, 0.5}, {0.5, 0.0}};
    EXPECT_EQ(calls, expected);
}

TEST_F(FuzzyOutput, MembershipWithoutAggregationIsZeroOnlyWhileEmpty) {
    Aggregated power("power", 0, 1);
    // With no terms the missing aggregation is never needed.
    EXPECT_EQ(power.membership(0.25), 0.0);
    EXPECT_TRUE(std::isnan(power.membership(nan)));
    power.addTerm(&low, 0.5, &minimum);
    expectOvErrorAt([&] { power.membership(0.25); },
                    "[aggregation error] aggregation operator needed to aggregate variable <power>",
                    "src/term/Aggregated::ov::Aggregated::membership");
    // NaN still returns before the missing aggregation is noticed.
    EXPECT_TRUE(std::isnan(power.membership(nan)));
    // An activated term's error passes through unchanged.
    power.setAggregation(new Maximum);
    // The null term comes after the valid one, so the fold reaches it and its error propagates.
    power.addTerm(nullptr, 0.5, &minimum);
    expectOvErrorAt([&] { power.membership(0.25); }, "[activation error] no term available to activate",
                    "src/term/Activated::ov::Activated::membership");
}

TEST_F(FuzzyOutput, ActivationDegreeCombinesTheDegreesOfOneTermObject) {
    Aggregated power("power", 0, 1, new Maximum);
    power.addTerm(&low, 0.2, &minimum);
    power.addTerm(&high, 0.9, &minimum);
    power.addTerm(&low, 0.4, &minimum);
    // With Maximum the two entries for low combine as max(0.2, 0.4) = 0.4; high has a single entry
    // of 0.9.
    EXPECT_EQ(power.activationDegree(&low), 0.4);
    EXPECT_EQ(power.activationDegree(&high), 0.9);
    // Another term of the same name is another term.
    const Triangle lowTwin("low", 0, 0.25, 0.5);
    // Lookup compares term addresses, not names, so a twin with the same name and shape matches no
    // entry.
    EXPECT_EQ(power.activationDegree(&lowTwin), 0.0);
    power.setAggregation(nullptr);
    // Without an aggregation the degrees are summed: 0.2 + 0.4, which in floating point is only
    // near 0.6.
    EXPECT_NEAR(power.activationDegree(&low), 0.6, 1e-15);
    // A null term matches nothing and yields 0.
    EXPECT_EQ(power.activationDegree(nullptr), 0.0);
}

TEST_F(FuzzyOutput, HighestActivatedTermIsTheFirstOfTheGreatestDegree) {
    Aggregated power("power", 0, 1, new Maximum);
    EXPECT_EQ(power.highestActivatedTerm(), nullptr);
    power.addTerm(&low, 0.5, &minimum);
    power.addTerm(&high, 0.7, &minimum);
    // 0.7000001 counts as equal to 0.7 under the comparison tolerance, so it does not displace the
    // earlier entry at index 1.
    power.addTerm(&low, 0.7000001, &minimum);
    EXPECT_EQ(power.highestActivatedTerm(), &power.terms()[1]);
    // 0.8 is clearly greater and wins at index 3.
    power.addTerm(&low, 0.8, &minimum);
    EXPECT_EQ(power.highestActivatedTerm(), &power.terms()[3]);

    Aggregated undefined("power", 0, 1, new Maximum);
    // NaN degrees are never chosen, and neither is negative infinity, so no entry counts as
    // highest.
    undefined.addTerm(&low, nan, &minimum);
    undefined.addTerm(&high, nan, &minimum);
    EXPECT_EQ(undefined.highestActivatedTerm(), nullptr);
    undefined.addTerm(&high, -inf, &minimum);
    EXPECT_EQ(undefined.highestActivatedTerm(), nullptr);
}

TEST_F(FuzzyOutput, WritesItsActivatedTerms) {
    Aggregated power("power", 0, 1, new Maximum);
    // The aggregation's class name sits between "Aggregated" and the bracketed list; with no terms
    // the list is empty.
    EXPECT_EQ(power.toString(), "power: Aggregated Maximum[]");
    power.addTerm(&low, 0.5, &minimum);
    power.addTerm(&high, 0.25, &minimum);
    EXPECT_EQ(power.toString(), "power: Aggregated Maximum[Minimum(0.500,low),Minimum(0.250,high)]");

    Aggregated none("power", 0, 1);
    EXPECT_EQ(none.toString(), "power: Aggregated []");
    none.addTerm(&low, 0.5, nullptr);
    none.addTerm(&high, 0.25, nullptr);
    // Without an aggregation no class name is written and the terms are joined with "+" instead of
    // commas.
    EXPECT_EQ(none.toString(), "power: Aggregated [(0.500*low)+(0.250*high)]");
}

TEST_F(FuzzyOutput, ListAccessAndRemovalCheckTheIndex) {
    Aggregated power("power", 0, 1, new Maximum);
    power.addTerm(&low, 0.1, &minimum);
    power.addTerm(&high, 0.2, &minimum);
    power.addTerm(&low, 0.3, &minimum);
    EXPECT_EQ(power.getTerm(1).getDegree(), 0.2);
    // Both overloads of getTerm, and removeTerm, check the index and throw std::out_of_range; a
    // failed removal leaves the list unchanged.
    EXPECT_THROW(power.getTerm(3), std::out_of_range);
    EXPECT_THROW(static_cast<const Aggregated&>(power).getTerm(3), std::out_of_range);
    EXPECT_THROW(power.removeTerm(3), std::out_of_range);
    EXPECT_EQ(power.numberOfTerms(), 3u);

    // Removal shifts later entries down, so 0.3 moves to index 1.
    power.removeTerm(1);
    ASSERT_EQ(power.numberOfTerms(), 2u);
    EXPECT_EQ(power.getTerm(0).getDegree(), 0.1);
    EXPECT_EQ(power.getTerm(1).getDegree(), 0.3);

    power.setTerms({Activated(&high, 0.9, &minimum)});
    ASSERT_EQ(power.numberOfTerms(), 1u);
    EXPECT_EQ(power.getTerm(0).getTerm(), &high);
    // terms() returns the list itself, so changes made through it show in numberOfTerms.
    power.terms().emplace_back(&low, 0.4, &minimum);
    EXPECT_EQ(power.numberOfTerms(), 2u);
}

TEST_F(FuzzyOutput, ClearKeepsRangeAggregationAndStorage) {
    Aggregated power("power", 0, 1, new Maximum);
    for (int i = 0; i < 10; ++i) power.addTerm(&low, 0.1 * i, &minimum);
    const std::size_t capacity = power.terms().capacity();
    SNorm* aggregation = power.getAggregation();
    power.clear();
    EXPECT_TRUE(power.isEmpty());
    // clear empties the list without releasing its storage, and keeps the owned aggregation and
    // the range.
    EXPECT_EQ(power.terms().capacity(), capacity);
    EXPECT_EQ(power.getAggregation(), aggregation);
    EXPECT_EQ(power.getMinimum(), 0.0);
    EXPECT_EQ(power.getMaximum(), 1.0);
}

TEST_F(FuzzyOutput, CopiesCloneTheAggregation) {
    Aggregated power("power", 0, 1, new Maximum);
    power.setHeight(0.5);
    power.addTerm(&low, 0.5, &minimum);
    const std::unique_ptr<Aggregated> copy(power.clone());
    EXPECT_EQ(copy->getName(), "power");
    EXPECT_EQ(copy->getHeight(), 0.5);
    EXPECT_EQ(copy->range(), 1.0);
    ASSERT_EQ(copy->numberOfTerms(), 1u);
    EXPECT_EQ(copy->getTerm(0).getTerm(), &low);
    ASSERT_NE(copy->getAggregation(), nullptr);
    // clone gives the copy its own Maximum rather than sharing power's.
    EXPECT_NE(copy->getAggregation(), power.getAggregation());
    EXPECT_EQ(copy->getAggregation()->className(), "Maximum");

    Aggregated assigned("other", 5, 6);
    assigned = power;
    EXPECT_EQ(assigned.getName(), "power");
    EXPECT_EQ(assigned.numberOfTerms(), 1u);
    EXPECT_NE(assigned.getAggregation(), power.getAggregation());
    // Assigning from a variable without aggregation leaves none, rather than keeping the old norm.
    assigned = Aggregated("empty", 0, 1);
    EXPECT_EQ(assigned.getAggregation(), nullptr);
    const Aggregated& self = assigned;
    // Self-assignment must leave the object intact; the unchanged name "empty" shows nothing was
    // lost.
    assigned = self;
    EXPECT_EQ(assigned.getName(), "empty");
}

TEST_F(FuzzyOutput, ComplexityCountsTheAggregationPerActivatedTerm) {
    Aggregated power("power", 0, 1, new Maximum);
    power.addTerm(&low, 0.5, &minimum);
    power.addTerm(&high, 0.25, &minimum);
    // 3 comparisons; Maximum (f 1) twice; each activated term: 3 comparisons, Minimum (f 1), Triangle (c 6, a 4).
    const Complexity membership = power.complexity();
    EXPECT_EQ(membership.getComparison(), 3 + 2 * (3 + 6));
    EXPECT_EQ(membership.getArithmetic(), 2 * 4);
    EXPECT_EQ(membership.getFunction(), 2 + 2);
    // complexity() and complexityOfMembership() give the same figure.
    EXPECT_TRUE(power.complexityOfMembership().equals(membership));

    const Complexity degree = power.complexityOfActivationDegree();
    // The activation degree costs four comparisons and one Maximum call per term, two here.
    EXPECT_EQ(degree.getComparison(), 4);
    EXPECT_EQ(degree.getArithmetic(), 0);
    EXPECT_EQ(degree.getFunction(), 2);
    power.setAggregation(nullptr);
    const Complexity sum = power.complexityOfActivationDegree();
    EXPECT_EQ(sum.getComparison(), 4);
    // Without aggregation the two Maximum calls become two additions, matching the sum seen in
    // activationDegree.
    EXPECT_EQ(sum.getArithmetic(), 2);
    EXPECT_EQ(sum.getFunction(), 0);
    // The membership count loses both Maximum calls and keeps only the two Minimum ones.
    EXPECT_EQ(power.complexity().getFunction(), 2);
}

TEST_F(FuzzyOutput, AddTermTracesWhileDebugging) {
    SettingsGuard settings;
    Aggregated power("power", 0, 1, new Maximum);
    {
        CoutCapture capture;
        power.addTerm(&low, 0.5, &minimum);
        // With debugging off addTerm prints nothing.
        EXPECT_EQ(capture.text(), "");
    }
    setDebugging(true);
    CoutCapture capture;
    power.addTerm(&high, 0.25, &minimum);
    power.addTerm(Activated(&low, 0.75, nullptr));
    const std::string text = capture.text();
    const std::string place = "src/term/Aggregated::ov::Aggregated::addTerm[";
    const std::size_t first = text.find(place);
    // Each trace line holds the source place, a bracketed part and "]:Aggregating " plus the
    // term's text; the first one starts the captured output.
    ASSERT_EQ(first, 0u) << text;
    EXPECT_NE(text.find("]:Aggregating Minimum(0.250,high)\n"), std::string::npos) << text;
    // A second place marker shows the second addTerm was traced as well, including the Activated
    // added without an implication.
    EXPECT_NE(text.find(place, first + 1), std::string::npos) << text;
    EXPECT_NE(text.find("]:Aggregating (0.750*low)\n"), std::string::npos) << text;
}

TEST_F(FuzzyOutput, ConfigureChangesNothing) {
    Aggregated power("power", 0, 1, new Maximum);
    power.addTerm(&low, 0.5, &minimum);
    // configure accepts the text but changes neither range nor terms; Activated's configure
    // likewise leaves the degree alone.
    power.configure("Minimum 3 4");
    EXPECT_EQ(power.getMinimum(), 0.0);
    EXPECT_EQ(power.numberOfTerms(), 1u);
    Activated activated(&low, 0.5, &minimum);
    activated.configure("0.7");
    EXPECT_EQ(activated.getDegree(), 0.5);
}

}  // namespace
}  // namespace ov
