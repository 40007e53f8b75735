/*
 * Tests the five integral defuzzifiers through one table of kinds, where each entry holds a class
 * name and a factory that takes a resolution. ProbeTerm records every argument passed to
 * membership, so the tests check both the results and the exact points sampled. The checks cover
 * where samples fall, how results follow from them, non-finite ranges, resolutions of zero or
 * less, NaN samples, tie handling and complexity. They also cover construction, cloning and the
 * process-wide default resolution, and confirm that errors raised by the sampled term propagate.
 * Expected holds one answer per kind and is read by Kind.
 */
#include "ov/defuzzifier/Bisector.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/LargestOfMaximum.h"
#include "ov/defuzzifier/MeanOfMaximum.h"
#include "ov/defuzzifier/SmallestOfMaximum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Triangle.h"

#include "ProbeTerm.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ov::test {
namespace {

// The enumerators double as indexes into kinds, into Expected::of and into the fromFactory array
// below, so their order must match all three.
enum Kind { CentroidKind, BisectorKind, SmallestKind, LargestKind, MeanKind };

struct KindInfo {
    Kind kind;
    const char* className;
    IntegralDefuzzifier* (*make)(int resolution);
};

const KindInfo kinds[] = {
    {CentroidKind, "Centroid", [](int r) -> IntegralDefuzzifier* { return new Centroid(r); }},
    {BisectorKind, "Bisector", [](int r) -> IntegralDefuzzifier* { return new Bisector(r); }},
    {SmallestKind, "SmallestOfMaximum", [](int r) -> IntegralDefuzzifier* { return new SmallestOfMaximum(r); }},
    {LargestKind, "LargestOfMaximum", [](int r) -> IntegralDefuzzifier* { return new LargestOfMaximum(r); }},
    {MeanKind, "MeanOfMaximum", [](int r) -> IntegralDefuzzifier* { return new MeanOfMaximum(r); }},
};

// Takes ownership of the raw pointer the factory returns, so each test frees its defuzzifier.
std::unique_ptr<IntegralDefuzzifier> make(const KindInfo& info, int resolution) {
    return std::unique_ptr<IntegralDefuzzifier>(info.make(resolution));
}

// One expected value per kind, in the order of the table above; NaN means NaN is expected.
struct Expected {
    scalar centroid, bisector, smallest, largest, mean;
    // Copies the fields into a local array in enumerator order and indexes it by kind, so
    // of(LargestKind) returns largest.
    scalar of(Kind kind) const {
        const scalar values[] = {centroid, bisector, smallest, largest, mean};
        return values[kind];
    }
};

// A NaN expectation demands NaN, because NaN never compares equal. Tolerance 0 asks for equality
// within a few units in the last place, and any other tolerance sets an absolute bound.
void expectValue(scalar expected, scalar actual, scalar tolerance, const std::string& context) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << context << " gave " << actual;
    } else if (tolerance == 0.0) {
        EXPECT_DOUBLE_EQ(expected, actual) << context;
    } else {
        EXPECT_NEAR(expected, actual, tolerance) << context;
    }
}

// Restores the process-wide default resolution that a test changes.
class DefaultResolutionGuard {
public:
    // Saves the default on construction and writes it back on destruction, so later tests see the
    // old default even when an assertion ends this test early.
    DefaultResolutionGuard() : _saved(IntegralDefuzzifier::defaultResolution()) {}
    ~DefaultResolutionGuard() { IntegralDefuzzifier::setDefaultResolution(_saved); }

private:
    int _saved;
};

TEST(IntegralDefuzzifierTest, ConstructionCloneAndDefaultResolution) {
    DefaultResolutionGuard guard;
    EXPECT_EQ(100, IntegralDefuzzifier::defaultResolution());
    const std::unique_ptr<Defuzzifier> fromFactory[] = {
        std::unique_ptr<Defuzzifier>(Centroid::constructor()),
        std::unique_ptr<Defuzzifier>(Bisector::constructor()),
        std::unique_ptr<Defuzzifier>(SmallestOfMaximum::constructor()),
        std::unique_ptr<Defuzzifier>(LargestOfMaximum::constructor()),
        std::unique_ptr<Defuzzifier>(MeanOfMaximum::constructor()),
    };
    for (const KindInfo& info : kinds) {
        SCOPED_TRACE(info.className);
        // fromFactory was filled in Kind order, so info.kind selects the factory-built defuzzifier
        // of the same class.
        const auto& defaulted = fromFactory[info.kind];
        EXPECT_EQ(info.className, defaulted->className());
        ASSERT_NE(nullptr, dynamic_cast<IntegralDefuzzifier*>(defaulted.get()));
        EXPECT_EQ(100, dynamic_cast<IntegralDefuzzifier*>(defaulted.get())->getResolution());

        auto defuzzifier = make(info, 37);
        EXPECT_EQ(info.className, defuzzifier->className());
        EXPECT_EQ(37, defuzzifier->getResolution());
        const std::unique_ptr<IntegralDefuzzifier> copy(defuzzifier->clone());
        EXPECT_NE(defuzzifier.get(), copy.get());
        EXPECT_EQ(info.className, copy->className());
        EXPECT_EQ(37, copy->getResolution());
        // Setting the clone's resolution leaves the source at 37, so the clone holds its own copy
        // of the value; a negative value is stored as given.
        copy->setResolution(-4);
        EXPECT_EQ(-4, copy->getResolution());
        EXPECT_EQ(37, defuzzifier->getResolution());
    }

    // A new default reaches defuzzifiers made afterwards only.
    IntegralDefuzzifier::setDefaultResolution(250);
    EXPECT_EQ(250, IntegralDefuzzifier::defaultResolution());
    // fromFactory[0] is the Centroid built under the old default of 100, and it keeps that value
    // after the default changes.
    EXPECT_EQ(100, dynamic_cast<IntegralDefuzzifier*>(fromFactory[0].get())->getResolution());
    EXPECT_EQ(250, Centroid().getResolution());
    const std::unique_ptr<IntegralDefuzzifier> later(dynamic_cast<IntegralDefuzzifier*>(MeanOfMaximum::constructor()));
    EXPECT_EQ(250, later->getResolution());
}

TEST(IntegralDefuzzifierTest, SamplesTheMidpointsOfEqualCellsInOrder) {
    const scalar minimum = -1.3;
    const scalar maximum = 2.9;
    const int resolution = 7;
    // dx = 4.2 / 7 = 0.6, so the expected samples are -1.0, -0.4, 0.2, 0.8, 1.4, 2.0 and 2.6.
    const scalar dx = (maximum - minimum) / resolution;
    for (const KindInfo& info : kinds) {
        // Bisector visits the same cells in a different order, which the next test checks.
        if (info.kind == BisectorKind) continue;
        SCOPED_TRACE(info.className);
        const ProbeTerm term([](std::size_t, scalar x) { return x * x; });
        make(info, resolution)->defuzzify(&term, minimum, maximum);
        ASSERT_EQ(std::size_t(resolution), term.calls());
        // Exact equality holds only if each point is computed with this same expression, (i + 0.5)
        // * dx + minimum.
        for (int i = 0; i < resolution; ++i) EXPECT_EQ((i + 0.5) * dx + minimum, term.points[i]) << "sample " << i;
    }
}

TEST(IntegralDefuzzifierTest, BisectorGrowsBothAreasInwardOneSampleAtATime) {
    // A flat set keeps the areas level, so the samples alternate left, right, left, ...
    const scalar minimum = -1.3;
    const scalar maximum = 2.9;
    const int resolution = 7;
    const scalar dx = (maximum - minimum) / resolution;
    const ProbeTerm flat([](std::size_t, scalar) { return 1.0; });
    Bisector(resolution).defuzzify(&flat, minimum, maximum);
    ASSERT_EQ(std::size_t(resolution), flat.calls());
    for (int call = 0; call < resolution; ++call) {
        // Even calls walk in from the left and odd calls walk in from the right. With dx 0.6,
        // calls 0 to 3 sample -1.0, 2.6, -0.4 and 2.0.
        const int step = call / 2;
        const scalar expected = call % 2 == 0 ? minimum + (step + 0.5) * dx : maximum - (step + 0.5) * dx;
        EXPECT_EQ(expected, flat.points[call]) << "call " << call;
    }

    struct Case {
        const char* what;
        ProbeTerm::Shape shape;
        scalar minimum, maximum;
        int resolution;
        scalar expected, tolerance;
    };
    // For rising, y = x on [0, 1] has area 1/2, and x * x / 2 = 1/4 places the bisector at
    // sqrt(0.5), about 0.7071. With 1000 samples the result must land within 1e-3 of that.
    const Case cases[] = {
        // Equal areas take the left sample first: left 0.5, then right 1.5, weighted by each other's area.
        {"flat", [](std::size_t, scalar) { return 1.0; }, 0.0, 2.0, 2, 1.0, 0.0},
        // Areas 1, 2, 3: left 0.5 (1), right 2.5 (3), left 1.5 (3): (1.5 * 3 + 2.5 * 3) / 6.
        {"steps", [](std::size_t, scalar x) { return x < 1.0   ? 1.0
                                                     : x < 2.0 ? 2.0
                                                               : 3.0; }, 0.0, 3.0, 3, 2.0, 0.0},
        {"rising", [](std::size_t, scalar x) { return x; }, 0.0, 1.0, 1000, std::sqrt(0.5), 1e-3},
        // One left sample and no right one: the right point is still the maximum, and it takes all the weight.
        {"one sample", [](std::size_t, scalar) { return 0.25; }, 0.0, 1.0, 1, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        const ProbeTerm term(c.shape);
        expectValue(c.expected, Bisector(c.resolution).defuzzify(&term, c.minimum, c.maximum), c.tolerance, c.what);
    }
}

TEST(IntegralDefuzzifierTest, CentroidSumsInSampleOrder) {
    // Samples 0.125, 0.375, 0.625, 0.875 of y = x: 1.3125 / 2, exact in binary.
    const ProbeTerm rising([](std::size_t, scalar x) { return x; });
    EXPECT_EQ(0.65625, Centroid(4).defuzzify(&rising, 0.0, 1.0));
    // A NaN sample spreads into the sums instead of being skipped, so the centroid comes out NaN.
    const ProbeTerm withNan = ProbeTerm::scripted({1.0, nan, 1.0});
    EXPECT_TRUE(std::isnan(Centroid(3).defuzzify(&withNan, 0.0, 3.0)));
}

TEST(IntegralDefuzzifierTest, NonFiniteRangeGivesNanWithoutCallingTheTerm) {
    // Every range has an infinite or NaN bound, or both bounds at the largest finite magnitude.
    // Each must give NaN before any sample is taken.
    const scalar big = std::numeric_limits<scalar>::max();
    const struct {
        scalar minimum, maximum;
    } ranges[] = {{0.0, inf}, {-inf, 0.0}, {nan, 1.0}, {0.0, nan}, {-inf, inf}, {big, big}, {-big, -big}};
    for (const KindInfo& info : kinds) {
        for (const auto& range : ranges) {
            const ProbeTerm term([](std::size_t, scalar) { return 1.0; });
            const scalar result = make(info, 100)->defuzzify(&term, range.minimum, range.maximum);
            EXPECT_TRUE(std::isnan(result))
                << info.className << " [" << range.minimum << ", " << range.maximum << "] gave " << result;
            EXPECT_EQ(0u, term.calls()) << info.className;
        }
    }
}

TEST(IntegralDefuzzifierTest, NoSamplesForAResolutionOfZeroOrLess) {
    // Without samples, Centroid and Bisector give NaN, SmallestOfMaximum gives the minimum,
    // LargestOfMaximum gives the maximum, and MeanOfMaximum gives their midpoint, (-2 + 6) / 2 =
    // 2.
    const Expected expected{nan, nan, -2.0, 6.0, 2.0};
    for (int resolution : {0, -5}) {
        for (const KindInfo& info : kinds) {
            const ProbeTerm term([](std::size_t, scalar) { return 1.0; });
            const std::string context = std::string(info.className) + " r=" + std::to_string(resolution);
            expectValue(expected.of(info.kind), make(info, resolution)->defuzzify(&term, -2.0, 6.0), 0.0, context);
            EXPECT_EQ(0u, term.calls()) << context;
        }
    }
}

TEST(IntegralDefuzzifierTest, EmptyFuzzyOutputOverTheUnitRange) {
    // Every sample is 0: the first sample starts the maximum's plateau and every later one extends it.
    const Expected expected{nan, nan, 0.005, 0.995, 0.5};
    // Built without an aggregation operator. With no activated terms it still defuzzifies, unlike
    // the failing case in ErrorsOfTheSampledTermPassThrough.
    Aggregated withoutAggregation("power", 0.0, 1.0);
    Aggregated withAggregation("power", 0.0, 1.0, new Maximum);
    for (const Aggregated* fuzzyOutput : {&withoutAggregation, &withAggregation}) {
        for (const KindInfo& info : kinds) {
            expectValue(expected.of(info.kind), make(info, 100)->defuzzify(fuzzyOutput, 0.0, 1.0), 0.0, info.className);
        }
    }
}

TEST(IntegralDefuzzifierTest, TriangleOverTheUnitRange) {
    // Samples 0.495 and 0.505 share the greatest membership, 0.99.
    const Expected expected{0.5, 0.5, 0.495, 0.505, 0.5};
    const Triangle triangle("triangle", 0.0, 0.5, 1.0);
    Aggregated fuzzyOutput("power", 0.0, 1.0, new Maximum);
    const Minimum implication;
    fuzzyOutput.addTerm(&triangle, 1.0, &implication);
    // The bare triangle and the same triangle activated at degree 1 inside a fuzzy output must
    // give equal results.
    for (const Term* term : {static_cast<const Term*>(&triangle), static_cast<const Term*>(&fuzzyOutput)}) {
        for (const KindInfo& info : kinds) {
            const bool integralOfWholeSet = info.kind == CentroidKind || info.kind == BisectorKind;
            expectValue(expected.of(info.kind), make(info, 100)->defuzzify(term, 0.0, 1.0),
                        integralOfWholeSet ? 1e-12 : 0.0, info.className);
        }
    }
}

TEST(IntegralDefuzzifierTest, OnlyTheFirstOfTwoEqualPlateausCounts) {
    const ProbeTerm plateaus(
        [](std::size_t, scalar x) { return (x >= 0.1 && x <= 0.3) || (x >= 0.6 && x <= 0.8) ? 1.0 : 0.0; });
    // Samples 0.105 to 0.295 and 0.605 to 0.795 all reach 1. MeanOfMaximum averages only the ends
    // of the first run, (0.105 + 0.295) / 2 = 0.2, while LargestOfMaximum still reports the last
    // sample of the second run.
    EXPECT_DOUBLE_EQ(0.2, MeanOfMaximum(100).defuzzify(&plateaus, 0.0, 1.0));
    EXPECT_DOUBLE_EQ(0.105, SmallestOfMaximum(100).defuzzify(&plateaus, 0.0, 1.0));
    EXPECT_DOUBLE_EQ(0.795, LargestOfMaximum(100).defuzzify(&plateaus, 0.0, 1.0));
}

TEST(IntegralDefuzzifierTest, MaximumMethodsResolveTiesWithTheTolerance) {
    // The samples lie at 0.5, 1.5, 2.5, ... (one cell per unit); memberships are given in sample order.
    struct Case {
        const char* what;
        std::vector<scalar> memberships;
        Expected expected;  // centroid and bisector are not checked here
    };
    // MeanOfMaximum gives 2.0 in both the sinking run and the dip case, which is the midpoint of
    // 1.5 and 2.5, not of the smallest and largest points. With all NaN or all negative
    // memberships, the three give the range's ends and midpoint, just as with no samples at all.
    const Case cases[] = {
        {"within tolerance of the best", {0.2, 0.5, 0.5 + 5e-7, 0.3}, {nan, nan, 1.5, 2.5, 2.0}},
        {"beyond tolerance of the best", {0.2, 0.5, 0.5 + 2e-6, 0.3}, {nan, nan, 2.5, 2.5, 2.5}},
        // Each value is within tolerance of the one before, not of the first: the largest keeps moving right.
        {"slowly sinking run", {0.2, 1.0, 1.0 - 6e-7, 1.0 - 1.2e-6, 1.0 - 1.8e-6, 0.3}, {nan, nan, 1.5, 4.5, 2.0}},
        {"second plateau after a dip", {0.5, 1.0, 1.0, 0.2, 1.0, 1.0, 1.0}, {nan, nan, 1.5, 6.5, 2.0}},
        {"NaN inside a plateau", {1.0, nan, 1.0, 0.0}, {nan, nan, 0.5, 2.5, 1.5}},
        {"NaN never wins", {0.5, nan, 0.4}, {nan, nan, 0.5, 0.5, 0.5}},
        {"all NaN", {nan, nan, nan}, {nan, nan, 0.0, 3.0, 1.5}},
        {"all negative", {-2.0, -3.0}, {nan, nan, 0.0, 2.0, 1.0}},
    };
    for (const Case& c : cases) {
        const scalar maximum = scalar(c.memberships.size());
        const int resolution = int(c.memberships.size());
        for (const KindInfo& info : kinds) {
            if (info.kind == CentroidKind || info.kind == BisectorKind) continue;
            const ProbeTerm term = ProbeTerm::scripted(c.memberships);
            expectValue(c.expected.of(info.kind), make(info, resolution)->defuzzify(&term, 0.0, maximum), 0.0,
                        std::string(info.className) + ": " + c.what);
        }
    }
}

TEST(IntegralDefuzzifierTest, NanSamplesMakeTheIntegralsNan) {
    // Both integrals take in every sample, so NaN memberships leave them NaN; kinds[kind] works
    // because the table is in Kind order.
    for (Kind kind : {CentroidKind, BisectorKind}) {
        const ProbeTerm term = ProbeTerm::scripted({nan, nan, nan});
        EXPECT_TRUE(std::isnan(make(kinds[kind], 3)->defuzzify(&term, 0.0, 3.0))) << kinds[kind].className;
    }
}

// Each kind costs a fixed part plus r times the sum of the term's own cost (1 comparison, 2
// arithmetic, 3 function) and the kind's per-sample extra. For Centroid at r = 10, arithmetic is 4
// + 10 * (2 + 6) = 84.
TEST(IntegralDefuzzifierTest, ComplexityIsTheFixedPartPlusResolutionTimesThePerSamplePart) {
    Complexity termCost;
    termCost.comparison(1).arithmetic(2).function(3);
    const ProbeTerm term([](std::size_t, scalar) { return 0.0; }, termCost);
    struct Row {
        Kind kind;
        scalar fixedComparison, fixedArithmetic, sampleComparison, sampleArithmetic;
    };
    const Row table[] = {
        {CentroidKind, 1, 4, 0, 6}, {BisectorKind, 1, 8, 1, 6}, {SmallestKind, 1, 3, 1, 3},
        {LargestKind, 1, 3, 1, 3},  {MeanKind, 1, 5, 4, 3},
    };
    const int r = 10;
    for (const Row& row : table) {
        SCOPED_TRACE(kinds[row.kind].className);
        const Complexity c = make(kinds[row.kind], r)->complexity(&term);
        EXPECT_DOUBLE_EQ(row.fixedComparison + r * (1 + row.sampleComparison), c.getComparison());
        EXPECT_DOUBLE_EQ(row.fixedArithmetic + r * (2 + row.sampleArithmetic), c.getArithmetic());
        EXPECT_DOUBLE_EQ(r * 3, c.getFunction());
        // The cost is worked out from the term's declared complexity, without ever calling
        // membership.
        EXPECT_EQ(0u, term.calls());
    }
}

// An output with an activated term but no aggregation operator throws once it is sampled, and
// every kind must let that library error through unchanged.
TEST(IntegralDefuzzifierTest, ErrorsOfTheSampledTermPassThrough) {
    const Triangle triangle("low", 0.0, 0.5, 1.0);
    const Minimum implication;
    Aggregated withoutAggregation("power", 0.0, 1.0);
    withoutAggregation.addTerm(&triangle, 0.5, &implication);
    for (const KindInfo& info : kinds) {
        SCOPED_TRACE(info.className);
        expectOvError([&] { make(info, 10)->defuzzify(&withoutAggregation, 0.0, 1.0); },
                      "[aggregation error] aggregation operator needed to aggregate variable <power>");
    }
}

}  // namespace
}  // namespace ov::test
