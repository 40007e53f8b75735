// Tests of the output variable: its fuzzy output, defuzzification with fallbacks, copies and costs.
#include "ov/variable/OutputVariable.h"

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/term/Activated.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Triangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace ov {
namespace {

// A defuzzifier that returns a fixed value or fails with a chosen kind of error.
class ScriptedDefuzzifier final : public Defuzzifier {
public:
    // Returns gives the fixed value; the other three throw a library Exception, a
    // std::runtime_error or a plain int, so each test can see how defuzzify treats that kind.
    enum Behaviour { Returns, ThrowsOvException, ThrowsStdException, ThrowsInt };

    ScriptedDefuzzifier(Behaviour behaviour, scalar value) : _behaviour(behaviour), _value(value) {}
    std::string className() const override { return "Scripted"; }
    // The copy keeps the behaviour and value, so a copied variable's defuzzifier acts the same
    // way.
    ScriptedDefuzzifier* clone() const override { return new ScriptedDefuzzifier(*this); }
    // The fixed cost of seven functions lets the complexity test recognise this defuzzifier's
    // part.
    Complexity complexity(const Term*) const override { return Complexity().function(7); }
    scalar defuzzify(const Term*, scalar, scalar) const override {
        switch (_behaviour) {
            case ThrowsOvException:
                throw Exception("[test error] scripted", OV_AT("tests/Scripted", "defuzzify"));
            case ThrowsStdException:
                throw std::runtime_error("plain failure");
            case ThrowsInt:
                // An int derives from no exception class, so only a catch-all could handle it.
                throw 42;
            case Returns:
                break;
        }
        return _value;
    }

private:
    Behaviour _behaviour;
    scalar _value;
};

// An output variable over 0..1 with three overlapping triangles, low, medium and high, each
// peaking at 0.25, 0.5 and 0.75.
struct Fixture {
    OutputVariable power{"power", 0.0, 1.0};
    // It is a member, so the address given to addTerm stays valid for as long as power lives.
    Minimum minimum;

    Fixture() {
        power.addTerm(new Triangle("low", 0.0, 0.25, 0.5));
        power.addTerm(new Triangle("medium", 0.25, 0.5, 0.75));
        power.addTerm(new Triangle("high", 0.5, 0.75, 1.0));
    }

    // Adds the term at that index to the fuzzy output with the given degree and the minimum
    // implication, just as a rule would activate it.
    void activate(std::size_t term, scalar degree) {
        power.fuzzyOutput()->addTerm(power.getTerm(term), degree, &minimum);
    }
};

// NaN never equals itself under ==, so expected and actual NaN must be matched by hand.
bool sameValue(scalar a, scalar b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(OutputVariableTest, ConstructionMakesAFuzzyOutputInStep) {
    OutputVariable power("power", -1.0, 2.0);
    ASSERT_NE(null, power.fuzzyOutput());
    EXPECT_EQ("power", power.fuzzyOutput()->getName());
    EXPECT_EQ(-1.0, power.fuzzyOutput()->getMinimum());
    EXPECT_EQ(2.0, power.fuzzyOutput()->getMaximum());
    EXPECT_EQ(null, power.getAggregation());
    EXPECT_EQ(null, power.getDefuzzifier());
    EXPECT_TRUE(std::isnan(power.getPreviousValue()));
    EXPECT_TRUE(std::isnan(power.getDefaultValue()));
    EXPECT_FALSE(power.isLockPreviousValue());

    power.setMinimum(-3.0);
    power.setMaximum(3.0);
    power.setName("heat");
    EXPECT_EQ(-3.0, power.fuzzyOutput()->getMinimum());
    EXPECT_EQ(3.0, power.fuzzyOutput()->getMaximum());
    EXPECT_EQ("heat", power.fuzzyOutput()->getName());

    // The variable and its fuzzy output share one aggregation pointer.
    SNorm* maximum = new Maximum;
    power.setAggregation(maximum);
    EXPECT_EQ(maximum, power.getAggregation());
    EXPECT_EQ(maximum, power.fuzzyOutput()->getAggregation());
}

// Setting the pointer already held must keep it alive; the className call afterwards would use
// freed memory otherwise.
TEST(OutputVariableTest, SettingTheHeldDefuzzifierAgainKeepsIt) {
    OutputVariable power("power", 0.0, 1.0);
    Defuzzifier* centroid = new Centroid(100);
    power.setDefuzzifier(centroid);
    power.setDefuzzifier(centroid);
    EXPECT_EQ(centroid, power.getDefuzzifier());
    EXPECT_EQ("Centroid", power.getDefuzzifier()->className());
    power.setDefuzzifier(null);
    EXPECT_EQ(null, power.getDefuzzifier());
}

// Each case sets a value, then defuzzifies. With no activated term, no defuzzifier or a failure,
// the value falls back to the previous value when locked and finite, else to the default. An error
// is thrown only after that value is set.
TEST(OutputVariableTest, DefuzzifyFallsBackAndReportsAfterSettingTheValue) {
    using B = ScriptedDefuzzifier;
    struct Case {
        const char* what;
        bool activated;      // whether the fuzzy output holds an activated term
        int defuzzifier;     // -1: none, else the behaviour
        scalar defuzzified;  // what a returning defuzzifier gives
        bool lockPrevious;
        scalar valueBefore;  // the value before defuzzify, which may become the previous value
        scalar expected;
        const char* error;  // "" when nothing is thrown
    };
    // Traced: "empty keeps the previous value" has no activated term, lock on and a value of 0.7
    // before, so 0.7 stays. With nan or inf before, it drops to the default 0.5. A returned NaN is
    // kept as it is.
    const Case cases[] = {
        {"empty, no defuzzifier", false, -1, 0.0, false, nan, 0.5, ""},
        {"activated, no defuzzifier", true, -1, 0.0, false, nan, 0.5,
         "[defuzzifier error] defuzzifier needed to defuzzify output variable <power>"},
        {"returned value", true, B::Returns, 0.3, false, 0.7, 0.3, ""},
        {"returned NaN is no fallback", true, B::Returns, nan, true, 0.7, nan, ""},
        {"empty keeps the previous value", false, B::Returns, 0.3, true, 0.7, 0.7, ""},
        {"empty without previous value", false, B::Returns, 0.3, true, nan, 0.5, ""},
        {"infinity is no previous value", false, B::Returns, 0.3, true, inf, 0.5, ""},
        {"empty without lock", false, B::Returns, 0.3, false, 0.7, 0.5, ""},
        {"standard failure", true, B::ThrowsStdException, 0.0, true, 0.7, 0.7, "plain failure"},
        {"standard failure without lock", true, B::ThrowsStdException, 0.0, false, 0.7, 0.5, "plain failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Every case uses 0.5 as the default, so an expected 0.5 shows the default fallback.
        f.power.setDefaultValue(0.5);
        f.power.setLockPreviousValue(c.lockPrevious);
        // This value becomes the previous value once defuzzify runs.
        f.power.setValue(c.valueBefore);
        if (c.defuzzifier >= 0) {
            // Only Returns and ThrowsStdException appear in the table; the other kinds have their
            // own tests below.
            f.power.setDefuzzifier(new B(static_cast<B::Behaviour>(c.defuzzifier), c.defuzzified));
        }
        if (c.activated) {
            f.activate(0, 0.5);
        }
        // An empty error text means no throw. Otherwise even a std::runtime_error must come out as
        // a library error at the variable's defuzzify place.
        if (std::string(c.error).empty()) {
            EXPECT_NO_THROW(f.power.defuzzify());
        } else {
            test::expectOvErrorAt([&] { f.power.defuzzify(); }, c.error,
                                  "src/variable/OutputVariable::ov::OutputVariable::defuzzify");
        }
        EXPECT_TRUE(sameValue(c.expected, f.power.getValue())) << f.power.getValue();
        // defuzzify stores the value it replaces as the previous value, but a non-finite one such
        // as inf or nan leaves NaN.
        if (Operation::isFinite(c.valueBefore)) {
            EXPECT_EQ(c.valueBefore, f.power.getPreviousValue());
        } else {
            EXPECT_TRUE(std::isnan(f.power.getPreviousValue()));
        }
    }
}

// A library Exception from the defuzzifier is thrown on with a second place appended. The message
// keeps the defuzzifier's own text and place first, then the variable's place, and the default
// 0.25 is already set.
TEST(OutputVariableTest, ALibraryErrorOfTheDefuzzifierGainsTheVariablesPlace) {
    Fixture f;
    f.power.setDefaultValue(0.25);
    f.power.setDefuzzifier(new ScriptedDefuzzifier(ScriptedDefuzzifier::ThrowsOvException, 0.0));
    f.activate(1, 0.5);
    try {
        f.power.defuzzify();
        FAIL() << "nothing thrown";
    } catch (const Exception& e) {
        const std::string text = e.what();
        EXPECT_EQ(0u, text.find("[test error] scripted\n{at tests/Scripted::defuzzify() [line:")) << text;
        EXPECT_NE(std::string::npos,
                  text.find("]}\n{at src/variable/OutputVariable::ov::OutputVariable::defuzzify() [line:"))
            << text;
    }
    EXPECT_EQ(0.25, f.power.getValue());
}

// An int is neither library nor standard, so it passes through unchanged and the value 0.8 is not
// replaced by the default.
TEST(OutputVariableTest, AnExceptionOfAnotherKindPassesWithoutSettingTheValue) {
    Fixture f;
    f.power.setDefaultValue(0.25);
    f.power.setValue(0.8);
    f.power.setDefuzzifier(new ScriptedDefuzzifier(ScriptedDefuzzifier::ThrowsInt, 0.0));
    f.activate(1, 0.5);
    EXPECT_THROW(f.power.defuzzify(), int);
    EXPECT_EQ(0.8, f.power.getValue());
}

// A disabled variable makes defuzzify change nothing. The value stays 0.9, the previous value
// stays NaN instead of taking 0.9, and the one activated term stays in place.
TEST(OutputVariableTest, DisabledVariableKeepsEverything) {
    Fixture f;
    f.power.setDefuzzifier(new ScriptedDefuzzifier(ScriptedDefuzzifier::Returns, 0.1));
    f.power.setValue(0.9);
    f.activate(1, 0.5);
    f.power.setEnabled(false);
    f.power.defuzzify();
    EXPECT_EQ(0.9, f.power.getValue());
    EXPECT_TRUE(std::isnan(f.power.getPreviousValue()));
    EXPECT_EQ(1u, f.power.fuzzyOutput()->numberOfTerms());
}

// With the range locked, the returned 3.0 is cut to the maximum 1.0.
TEST(OutputVariableTest, DefuzzifiedValueIsClampedIntoTheRange) {
    Fixture f;
    f.power.setLockValueInRange(true);
    f.power.setDefuzzifier(new ScriptedDefuzzifier(ScriptedDefuzzifier::Returns, 3.0));
    f.activate(1, 0.5);
    f.power.defuzzify();
    EXPECT_EQ(1.0, f.power.getValue());
}

// The medium triangle at full degree is symmetric about 0.5, so the centroid over 100 samples
// lands there within 1e-9.
TEST(OutputVariableTest, CentroidOfTheFuzzyOutput) {
    Fixture f;
    f.power.setAggregation(new Maximum);
    f.power.setDefuzzifier(new Centroid(100));
    f.activate(1, 1.0);
    f.power.defuzzify();
    EXPECT_NEAR(0.5, f.power.getValue(), 1e-9);
}

TEST(OutputVariableTest, SuccessfulDefuzzifyAllocatesNothing) {
    Fixture f;
    f.power.setAggregation(new Maximum);
    f.power.setDefuzzifier(new Centroid(100));
    f.activate(0, 0.4);
    f.activate(2, 0.8);
    // The first call runs before counting begins, so any setup it makes is not counted; the second
    // call must allocate nothing.
    f.power.defuzzify();
    test::AllocationCounter counter;
    f.power.defuzzify();
    EXPECT_EQ(0, counter.count());
}

// clear drops the activated terms, the value and the previous value. The default, the defuzzifier,
// the aggregation and the three terms stay.
TEST(OutputVariableTest, ClearEmptiesTheFuzzyOutputAndTheValues) {
    Fixture f;
    f.power.setAggregation(new Maximum);
    f.power.setDefuzzifier(new Centroid(100));
    f.power.setDefaultValue(0.4);
    f.power.setValue(0.6);
    f.power.setPreviousValue(0.7);
    f.activate(0, 0.4);
    f.power.clear();
    EXPECT_TRUE(f.power.fuzzyOutput()->isEmpty());
    EXPECT_TRUE(std::isnan(f.power.getValue()));
    EXPECT_TRUE(std::isnan(f.power.getPreviousValue()));
    EXPECT_EQ(0.4, f.power.getDefaultValue());
    EXPECT_NE(null, f.power.getDefuzzifier());
    EXPECT_NE(null, f.power.getAggregation());
    EXPECT_EQ(3u, f.power.numberOfTerms());

    // With the previous value gone, a locked variable falls back to its default.
    f.power.setLockPreviousValue(true);
    f.power.defuzzify();
    EXPECT_EQ(0.4, f.power.getValue());
}

TEST(OutputVariableTest, FuzzyOutputValueWritesTheDegreeOfEveryTerm) {
    Fixture f;
    f.activate(1, 0.6);
    f.activate(2, 0.3);
    // Every term of the variable is listed as degree/name joined by " + ", including low, which
    // was never activated and shows 0.000.
    EXPECT_EQ("0.000/low + 0.600/medium + 0.300/high", f.power.fuzzyOutputValue());
    f.activate(2, 0.1);
    // Without aggregation the degrees of one term add up.
    EXPECT_EQ("0.000/low + 0.600/medium + 0.400/high", f.power.fuzzyOutputValue());
}

TEST(OutputVariableTest, CopiesCloneFuzzyOutputAndDefuzzifier) {
    Fixture f;
    f.power.setAggregation(new Maximum);
    f.power.setDefuzzifier(new Centroid(200));
    f.power.setDefaultValue(0.1);
    f.power.setPreviousValue(0.2);
    f.power.setLockPreviousValue(true);
    f.activate(0, 0.5);

    // The copy must write the same text yet hold its own defuzzifier, aggregation and fuzzy
    // output, with the activated term carried over.
    OutputVariable copy(f.power);
    EXPECT_EQ(f.power.toString(), copy.toString());
    EXPECT_NE(f.power.getDefuzzifier(), copy.getDefuzzifier());
    EXPECT_NE(f.power.getAggregation(), copy.getAggregation());
    EXPECT_NE(f.power.fuzzyOutput(), copy.fuzzyOutput());
    EXPECT_EQ(1u, copy.fuzzyOutput()->numberOfTerms());
    EXPECT_EQ(0.2, copy.getPreviousValue());
    EXPECT_EQ(0.1, copy.getDefaultValue());
    EXPECT_TRUE(copy.isLockPreviousValue());

    // A source without defuzzifier gives a copy without one, also over a variable that had one.
    OutputVariable plain("plain", 0.0, 1.0);
    OutputVariable plainCopy(plain);
    EXPECT_EQ(null, plainCopy.getDefuzzifier());
    // Assignment replaces the held defuzzifier with none, and the fuzzy output's name and the
    // terms follow the source.
    copy = plain;
    EXPECT_EQ(null, copy.getDefuzzifier());
    EXPECT_EQ("plain", copy.fuzzyOutput()->getName());
    EXPECT_EQ(0u, copy.numberOfTerms());

    Defuzzifier* held = f.power.getDefuzzifier();
    OutputVariable& self = f.power;
    // Self-assignment through a reference must keep the same defuzzifier object, neither freeing
    // nor replacing it.
    f.power = self;
    EXPECT_EQ(held, f.power.getDefuzzifier());
}

TEST(OutputVariableTest, Complexities) {
    Fixture f;
    // Without a defuzzifier the fuzzy output's own costs count.
    EXPECT_TRUE(f.power.currentComplexity().equals(f.power.fuzzyOutput()->complexity()));

    f.power.setAggregation(new Maximum);
    f.power.setDefuzzifier(new ScriptedDefuzzifier(ScriptedDefuzzifier::Returns, 0.0));
    // Once a defuzzifier is set, the current cost is just its own, whatever the aggregation.
    EXPECT_TRUE(f.power.currentComplexity().equals(Complexity().function(7)));
    EXPECT_TRUE(f.power.complexityOfDefuzzification().equals(Complexity().function(7)));

    f.power.setDefuzzifier(null);
    // Without a defuzzifier, defuzzifying one activated term costs as much as membership of a
    // maximum-aggregated term holding only it.
    const Activated activated(f.power.getTerm(0), nan, &f.minimum);
    Aggregated single("", nan, nan, new Maximum);
    single.addTerm(activated);
    EXPECT_TRUE(f.power.complexityOfDefuzzification(activated).equals(single.complexityOfMembership()));

    // Without an argument, the cost is that of membership over an aggregation holding every term
    // of the variable, with no implication.
    Aggregated all;
    for (const Term* term : f.power.terms()) {
        all.addTerm(term, nan, null);
    }
    EXPECT_TRUE(f.power.complexityOfDefuzzification().equals(all.complexityOfMembership()));

    f.power.setDefuzzifier(new Centroid(10));
    // With a defuzzifier, the cost for one activated term is that defuzzifier's cost over the
    // single-term aggregation.
    EXPECT_TRUE(f.power.complexityOfDefuzzification(activated).equals(Centroid(10).complexity(&single)));
}

// The block lists the variable's settings one per indented line, numbers with three decimals, an
// unset default as nan, then each term in the order it was added.
TEST(OutputVariableTest, ToStringWritesTheOutputBlock) {
    Fixture f;
    f.power.setAggregation(new Maximum);
    f.power.setDefuzzifier(new Centroid(100));
    EXPECT_EQ(
        "OutputVariable: power\n"
        "  enabled: true\n"
        "  range: 0.000 1.000\n"
        "  lock-range: false\n"
        "  aggregation: Maximum\n"
        "  defuzzifier: Centroid 100\n"
        "  default: nan\n"
        "  lock-previous: false\n"
        "  term: low Triangle 0.000 0.250 0.500\n"
        "  term: medium Triangle 0.250 0.500 0.750\n"
        "  term: high Triangle 0.500 0.750 1.000",
        f.power.toString());
}

}  // namespace
}  // namespace ov
