/*
 * Tests WeightedAverage and WeightedSum through a two-entry table that builds each one either from
 * a Type or from a type name. The fixture's fuzzy output activates constants 10 and 20 at degrees
 * 0.5 and 0.25, with Minimum implication and Maximum aggregation. TwoFacedTerm answers a fixed
 * membership but gives the midpoint of its range as its Tsukamoto value, so a result shows which
 * value was used and over which range. The tests cover type names, parsing with its warning, type
 * inference, the Automatic rule, empty and zero-weight outputs, errors and complexity.
 */
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/defuzzifier/WeightedSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Triangle.h"

#include "ProbeTerm.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace ov::test {
namespace {

using Type = WeightedDefuzzifier::Type;

// A term whose Takagi-Sugeno value (its membership) and Tsukamoto value differ, so the sums show
// which of the two a defuzzifier asked for and over which range.
class TwoFacedTerm final : public Term {
public:
    explicit TwoFacedTerm(scalar value) : Term("twoFaced"), _value(value) {}
    std::string className() const override { return "TwoFacedTerm"; }
    std::string parameters() const override { return ""; }
    void configure(const std::string&) override {}
    Complexity complexity() const override { return Complexity(); }
    scalar membership(scalar) const override { return _value; }
    // The midpoint of the range it is given, whatever the degree.
    scalar tsukamoto(scalar, scalar minimum, scalar maximum) const override { return (minimum + maximum) / 2; }
    TwoFacedTerm* clone() const override { return new TwoFacedTerm(*this); }

private:
    scalar _value;
};

// Plain function pointers let the table be a constant array of lambdas without captures.
struct WeightedKind {
    const char* className;
    WeightedDefuzzifier* (*fromType)(Type type);
    WeightedDefuzzifier* (*fromName)(const std::string& name);
};

const WeightedKind weightedKinds[] = {
    {"WeightedAverage", [](Type t) -> WeightedDefuzzifier* { return new WeightedAverage(t); },
     [](const std::string& n) -> WeightedDefuzzifier* { return new WeightedAverage(n); }},
    {"WeightedSum", [](Type t) -> WeightedDefuzzifier* { return new WeightedSum(t); },
     [](const std::string& n) -> WeightedDefuzzifier* { return new WeightedSum(n); }},
};

class WeightedDefuzzifierTest : public ::testing::Test {
protected:
    // The fuzzy output of a Takagi-Sugeno engine: constants 10 (degree 0.5) and 20 (degree 0.25).
    WeightedDefuzzifierTest()
        : fuzzyOutput("power", 0.0, 100.0, new Maximum), ten("ten", 10.0), twenty("twenty", 20.0) {
        fuzzyOutput.addTerm(&ten, 0.5, &implication);
        fuzzyOutput.addTerm(&twenty, 0.25, &implication);
    }

    // Declared before fuzzyOutput, so it is built before and destroyed after the output that
    // points to it. The constants come after fuzzyOutput, which is why their addTerm calls run in
    // the constructor body, once they exist.
    Minimum implication;
    Aggregated fuzzyOutput;
    Constant ten;
    Constant twenty;
};

TEST_F(WeightedDefuzzifierTest, TypesAndTheirNames) {
    const struct {
        Type type;
        const char* name;
    } names[] = {{WeightedDefuzzifier::Automatic, "Automatic"},
                 {WeightedDefuzzifier::TakagiSugeno, "TakagiSugeno"},
                 {WeightedDefuzzifier::Tsukamoto, "Tsukamoto"}};
    // The enumerator values are fixed at 0, 1 and 2, and any value outside them maps to an empty
    // name.
    EXPECT_EQ(0, WeightedDefuzzifier::Automatic);
    EXPECT_EQ(1, WeightedDefuzzifier::TakagiSugeno);
    EXPECT_EQ(2, WeightedDefuzzifier::Tsukamoto);
    EXPECT_EQ("", WeightedDefuzzifier::typeName(static_cast<Type>(3)));
    for (const WeightedKind& kind : weightedKinds) {
        SCOPED_TRACE(kind.className);
        for (const auto& entry : names) {
            EXPECT_EQ(entry.name, WeightedDefuzzifier::typeName(entry.type));
            const std::unique_ptr<WeightedDefuzzifier> byType(kind.fromType(entry.type));
            const std::unique_ptr<WeightedDefuzzifier> byName(kind.fromName(entry.name));
            EXPECT_EQ(kind.className, byType->className());
            EXPECT_EQ(entry.type, byType->getType());
            EXPECT_EQ(entry.name, byType->getTypeName());
            EXPECT_EQ(entry.type, byName->getType());
            const std::unique_ptr<WeightedDefuzzifier> copy(byType->clone());
            EXPECT_NE(byType.get(), copy.get());
            EXPECT_EQ(kind.className, copy->className());
            EXPECT_EQ(entry.type, copy->getType());
        }
        const std::unique_ptr<WeightedDefuzzifier> defuzzifier(kind.fromType(WeightedDefuzzifier::Automatic));
        // The type can be changed after construction.
        defuzzifier->setType(WeightedDefuzzifier::Tsukamoto);
        EXPECT_EQ(WeightedDefuzzifier::Tsukamoto, defuzzifier->getType());
    }
    const std::unique_ptr<Defuzzifier> average(WeightedAverage::constructor());
    const std::unique_ptr<Defuzzifier> sum(WeightedSum::constructor());
    EXPECT_EQ(WeightedDefuzzifier::Automatic, dynamic_cast<WeightedDefuzzifier&>(*average).getType());
    EXPECT_EQ(WeightedDefuzzifier::Automatic, dynamic_cast<WeightedDefuzzifier&>(*sum).getType());
    EXPECT_EQ(WeightedDefuzzifier::Automatic, WeightedAverage().getType());
    // Generated C++ builds both kinds from a quoted type name.
    EXPECT_EQ(WeightedDefuzzifier::TakagiSugeno, WeightedSum("TakagiSugeno").getType());
    EXPECT_EQ(WeightedDefuzzifier::Tsukamoto, WeightedAverage("Tsukamoto").getType());
}

// Names must match exactly, so wrong case, an empty name or extra spaces all fall back to
// Automatic. With logging on, exactly one line goes to standard output, starting with the source
// prefix and ending with the quoted name; the text between those is not checked. With logging off,
// nothing is printed.
TEST_F(WeightedDefuzzifierTest, UnknownTypeNameBecomesAutomaticWithAWarning) {
    SettingsGuard guard;
    for (const WeightedKind& kind : weightedKinds) {
        SCOPED_TRACE(kind.className);
        for (const char* name : {"tsukamoto", "", " Tsukamoto", "TakagiSugeno "}) {
            setLogging(true);
            std::string warning;
            {
                CoutCapture capture;
                const std::unique_ptr<WeightedDefuzzifier> defuzzifier(kind.fromName(name));
                EXPECT_EQ(WeightedDefuzzifier::Automatic, defuzzifier->getType());
                warning = capture.text();
            }
            const std::string prefix = "src/defuzzifier/WeightedDefuzzifier (";
            const std::string suffix = std::string("):[warning] incorrect type <") + name +
                                       "> of WeightedDefuzzifier has been defaulted to <Automatic>\n";
            EXPECT_EQ(0u, warning.find(prefix)) << warning;
            ASSERT_GE(warning.size(), prefix.size() + suffix.size()) << warning;
            EXPECT_EQ(suffix, warning.substr(warning.size() - suffix.size())) << warning;
            EXPECT_EQ(1, std::count(warning.begin(), warning.end(), '\n'));

            setLogging(false);
            CoutCapture quiet;
            const std::unique_ptr<WeightedDefuzzifier> defuzzifier(kind.fromName(name));
            EXPECT_EQ(WeightedDefuzzifier::Automatic, defuzzifier->getType());
            EXPECT_EQ("", quiet.text());
        }
    }
}

// Constant, Linear and Function terms infer TakagiSugeno, while a Triangle, a user class, an
// Aggregated or null infer Tsukamoto. Being a Tsukamoto defuzzifier does not change the answer.
TEST_F(WeightedDefuzzifierTest, InferTypeTellsTakagiSugenoTermsByTheirClass) {
    const WeightedAverage defuzzifier(WeightedDefuzzifier::Tsukamoto);
    const Triangle triangle("low", 0.0, 0.5, 1.0);
    const TwoFacedTerm other(1.0);
    EXPECT_EQ(WeightedDefuzzifier::TakagiSugeno, defuzzifier.inferType(&ten));
    EXPECT_EQ(WeightedDefuzzifier::Tsukamoto, defuzzifier.inferType(&triangle));
    EXPECT_EQ(WeightedDefuzzifier::Tsukamoto, defuzzifier.inferType(&other));
    EXPECT_EQ(WeightedDefuzzifier::Tsukamoto, defuzzifier.inferType(&fuzzyOutput));
    EXPECT_EQ(WeightedDefuzzifier::Tsukamoto, defuzzifier.inferType(nullptr));
    const Linear linear;
    const Function function;
    EXPECT_EQ(WeightedDefuzzifier::TakagiSugeno, WeightedSum().inferType(&linear));
    EXPECT_EQ(WeightedDefuzzifier::TakagiSugeno, WeightedSum().inferType(&function));
}

TEST_F(WeightedDefuzzifierTest, TakagiSugenoConstants) {
    for (Type type : {WeightedDefuzzifier::Automatic, WeightedDefuzzifier::TakagiSugeno}) {
        // The average gives (5 + 5) / 0.75, about 13.33, and the sum drops the division, giving
        // 0.5 * 10 + 0.25 * 20 = 10.
        EXPECT_DOUBLE_EQ((0.5 * 10 + 0.25 * 20) / 0.75, WeightedAverage(type).defuzzify(&fuzzyOutput, 0.0, 1.0));
        EXPECT_DOUBLE_EQ(10.0, WeightedSum(type).defuzzify(&fuzzyOutput, 0.0, 1.0));
    }
}

TEST_F(WeightedDefuzzifierTest, AutomaticFollowsTheFirstActivatedTermAndUsesTheFuzzyOutputsRange) {
    // Takagi-Sugeno value 40, Tsukamoto value the middle of the fuzzy output's range [0, 100]: 50.
    const TwoFacedTerm twoFaced(40.0);
    struct Case {
        const char* what;
        bool constantFirst;
        Type type;
        scalar twoFacedValue;
    };
    // Automatic follows the first activated term: a constant first means Takagi-Sugeno, and the
    // two-faced term then gives 40; otherwise it means Tsukamoto, giving 50. An explicit type
    // overrides that choice.
    const Case cases[] = {
        {"constant first, automatic", true, WeightedDefuzzifier::Automatic, 40.0},
        {"other first, automatic", false, WeightedDefuzzifier::Automatic, 50.0},
        {"constant first, Tsukamoto", true, WeightedDefuzzifier::Tsukamoto, 50.0},
        {"other first, TakagiSugeno", false, WeightedDefuzzifier::TakagiSugeno, 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Aggregated mixed("power", 0.0, 100.0, new Maximum);
        // The constant answers 10 either way: its Tsukamoto value is its membership.
        if (c.constantFirst) mixed.addTerm(&ten, 0.5, &implication);
        mixed.addTerm(&twoFaced, 0.25, &implication);
        if (!c.constantFirst) mixed.addTerm(&ten, 0.5, &implication);
        // The arguments' range is not the one the Tsukamoto values are taken over.
        EXPECT_DOUBLE_EQ((0.5 * 10 + 0.25 * c.twoFacedValue) / 0.75,
                         WeightedAverage(c.type).defuzzify(&mixed, -7.0, 3.0));
        // For the first case the sum is 0.5 * 10 + 0.25 * 40 = 15.
        EXPECT_DOUBLE_EQ(0.5 * 10 + 0.25 * c.twoFacedValue, WeightedSum(c.type).defuzzify(&mixed, -7.0, 3.0));
    }
}

// With no activated terms both give NaN. With every degree at 0 the average gives NaN, while the
// sum is 0.
TEST_F(WeightedDefuzzifierTest, EmptyAndZeroWeights) {
    Aggregated empty("power", 0.0, 1.0);
    Aggregated zero("power", 0.0, 1.0, new Maximum);
    zero.addTerm(&ten, 0.0, &implication);
    zero.addTerm(&twenty, 0.0, &implication);
    for (const WeightedKind& kind : weightedKinds) {
        const std::unique_ptr<WeightedDefuzzifier> defuzzifier(kind.fromType(WeightedDefuzzifier::Automatic));
        EXPECT_TRUE(std::isnan(defuzzifier->defuzzify(&empty, 0.0, 1.0))) << kind.className;
    }
    EXPECT_TRUE(std::isnan(WeightedAverage().defuzzify(&zero, 0.0, 1.0)));
    EXPECT_EQ(0.0, WeightedSum().defuzzify(&zero, 0.0, 1.0));
}

TEST_F(WeightedDefuzzifierTest, RequiresAFuzzyOutputWithTermsToWeigh) {
    Aggregated termless("power", 0.0, 1.0, new Maximum);
    // An activated entry with a null term, which defuzzify must reject by throwing rather than
    // read through.
    termless.addTerm(nullptr, 0.5, &implication);
    for (const WeightedKind& kind : weightedKinds) {
        SCOPED_TRACE(kind.className);
        for (Type type :
             {WeightedDefuzzifier::Automatic, WeightedDefuzzifier::TakagiSugeno, WeightedDefuzzifier::Tsukamoto}) {
            const std::unique_ptr<WeightedDefuzzifier> defuzzifier(kind.fromType(type));
            // Null input must throw a defuzzification error reported at the concrete class's
            // defuzzify, and a non-Aggregated term such as a Constant must throw too.
            const std::string place =
                std::string("src/defuzzifier/") + kind.className + "::ov::" + kind.className + "::defuzzify";
            expectOvErrorAt([&] { defuzzifier->defuzzify(nullptr, 0.0, 1.0); },
                            "[defuzzification error]expected an Aggregated term instead of<null>", place);
            EXPECT_THROW(defuzzifier->defuzzify(&ten, 0.0, 1.0), Exception);
            // An activated term without a term fails as its own membership would, instead of crashing.
            expectOvError([&] { defuzzifier->defuzzify(&termless, 0.0, 1.0); },
                          "[activation error] no term available to activate");
        }
    }
}

TEST_F(WeightedDefuzzifierTest, Complexity) {
    // The fixture has two activated terms, which matches the factor 2 below.
    const Complexity membership = fuzzyOutput.complexityOfMembership();
    const struct {
        const char* className;
        Complexity complexity;
        scalar arithmetic;
    } rows[] = {{"WeightedAverage", WeightedAverage().complexity(&fuzzyOutput), 3},
                {"WeightedSum", WeightedSum().complexity(&fuzzyOutput), 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.className);
        // The cost is a fixed part plus twice the membership cost and the per-term arithmetic, 3
        // for the average and 2 for the sum. For example, arithmetic is 2 * (membership arithmetic
        // + 3) for WeightedAverage.
        EXPECT_DOUBLE_EQ(4 + 2 * membership.getComparison(), row.complexity.getComparison());
        EXPECT_DOUBLE_EQ(2 * (membership.getArithmetic() + row.arithmetic), row.complexity.getArithmetic());
        EXPECT_DOUBLE_EQ(1 + 2 * membership.getFunction(), row.complexity.getFunction());
    }
    // Any other term costs the fixed part only.
    for (const WeightedKind& kind : weightedKinds) {
        const std::unique_ptr<WeightedDefuzzifier> defuzzifier(kind.fromType(WeightedDefuzzifier::Automatic));
        const Complexity c = defuzzifier->complexity(&ten);
        EXPECT_DOUBLE_EQ(4, c.getComparison()) << kind.className;
        EXPECT_DOUBLE_EQ(0, c.getArithmetic()) << kind.className;
        EXPECT_DOUBLE_EQ(1, c.getFunction()) << kind.className;
    }
}

}  // namespace
}  // namespace ov::test
