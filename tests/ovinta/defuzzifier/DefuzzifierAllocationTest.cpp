/*
 * Checks that every defuzzifier produces its result without any heap allocation. Each is tried
 * here on two fuzzy outputs: the integral ones at resolution 500, and the weighted ones once for
 * each of the three types. Both outputs use Minimum implication and Maximum aggregation. One holds
 * two triangles, and the other holds a constant followed by a triangle. Every run is measured by
 * an AllocationCounter whose scope covers only the defuzzify call and the check of its count, and
 * the result must also not be NaN.
 */
#include "ov/defuzzifier/Bisector.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/LargestOfMaximum.h"
#include "ov/defuzzifier/MeanOfMaximum.h"
#include "ov/defuzzifier/SmallestOfMaximum.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Triangle.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ov::test {
namespace {

TEST(DefuzzifierAllocationTest, DefuzzifyAllocatesNothing) {
    const Triangle low("low", 0.0, 0.25, 0.5);
    const Triangle high("high", 0.5, 0.75, 1.0);
    const Constant ten("ten", 10.0);
    const Minimum implication;
    Aggregated mamdani("power", 0.0, 1.0, new Maximum);
    mamdani.addTerm(&low, 0.25, &implication);
    mamdani.addTerm(&high, 0.75, &implication);
    // The constant is activated first, which makes an Automatic weighted defuzzifier treat this
    // output as Takagi-Sugeno, while the first output leads it to Tsukamoto.
    Aggregated takagiSugeno("power", 0.0, 1.0, new Maximum);
    takagiSugeno.addTerm(&ten, 0.5, &implication);
    takagiSugeno.addTerm(&high, 0.75, &implication);

    std::vector<std::unique_ptr<Defuzzifier>> defuzzifiers;
    defuzzifiers.emplace_back(new Centroid(500));
    defuzzifiers.emplace_back(new Bisector(500));
    defuzzifiers.emplace_back(new SmallestOfMaximum(500));
    defuzzifiers.emplace_back(new LargestOfMaximum(500));
    defuzzifiers.emplace_back(new MeanOfMaximum(500));
    for (WeightedDefuzzifier::Type type :
         {WeightedDefuzzifier::Automatic, WeightedDefuzzifier::TakagiSugeno, WeightedDefuzzifier::Tsukamoto}) {
        defuzzifiers.emplace_back(new WeightedAverage(type));
        defuzzifiers.emplace_back(new WeightedSum(type));
    }

    for (const auto& defuzzifier : defuzzifiers) {
        for (const Aggregated* fuzzyOutput : {&mamdani, &takagiSugeno}) {
            scalar value = nan;
            {
                AllocationCounter counter;
                value = defuzzifier->defuzzify(fuzzyOutput, 0.0, 1.0);
                EXPECT_EQ(0u, counter.count()) << defuzzifier->className();
            }
            EXPECT_FALSE(std::isnan(value)) << defuzzifier->className();
        }
    }
}

}  // namespace
}  // namespace ov::test
