/*
 * Tests DefuzzifierFactory: each key builds a defuzzifier of that class name, integral kinds start
 * at the default resolution, and weighted kinds start at the Automatic type. constructDefuzzifier
 * takes a resolution, a weighted type or both, and applies each argument only to the kind it fits;
 * the other setting keeps its default. The helpers resolutionOf and typeOf read these settings
 * through dynamic_cast and return -1 for a kind that lacks them, so one table states both
 * expectations for each case.
 */
#include "ov/factory/DefuzzifierFactory.h"

#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov::test {
namespace {

// Returns -1 when the object is not an IntegralDefuzzifier.
int resolutionOf(const Defuzzifier* defuzzifier) {
    const auto* integral = dynamic_cast<const IntegralDefuzzifier*>(defuzzifier);
    return integral ? integral->getResolution() : -1;
}

// The weighted type as its number; -1 for any other kind.
int typeOf(const Defuzzifier* defuzzifier) {
    const auto* weighted = dynamic_cast<const WeightedDefuzzifier*>(defuzzifier);
    // The int cast lets the result be compared with the table's -1 and with the enum values.
    return weighted ? int(weighted->getType()) : -1;
}

TEST(DefuzzifierFactoryTest, RegistersEveryKindUnderItsClassName) {
    const DefuzzifierFactory factory;
    EXPECT_EQ("Defuzzifier", factory.name());
    const std::vector<std::string> keys = {"",
                                           "Bisector",
                                           "Centroid",
                                           "LargestOfMaximum",
                                           "MeanOfMaximum",
                                           "SmallestOfMaximum",
                                           "WeightedAverage",
                                           "WeightedSum"};
    EXPECT_EQ(keys, factory.available());
    EXPECT_TRUE(factory.hasConstructor(""));
    EXPECT_EQ(nullptr, factory.constructObject(""));
    // Starts at 1 to skip the empty key, which builds null.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const std::unique_ptr<Defuzzifier> defuzzifier(factory.constructObject(keys[i]));
        ASSERT_NE(nullptr, defuzzifier) << keys[i];
        EXPECT_EQ(keys[i], defuzzifier->className());
        // Every kind that is not integral is expected to be weighted, and so to start at
        // Automatic.
        if (dynamic_cast<IntegralDefuzzifier*>(defuzzifier.get())) {
            EXPECT_EQ(IntegralDefuzzifier::defaultResolution(), resolutionOf(defuzzifier.get())) << keys[i];
        } else {
            EXPECT_EQ(WeightedDefuzzifier::Automatic, typeOf(defuzzifier.get())) << keys[i];
        }
    }
    // The delete wraps the call so that an object would not leak if no error were thrown;
    // "centroid" differs from a real key only by case.
    expectOvError([&] { delete factory.constructObject("centroid"); },
                  "[factory error] constructor of Defuzzifier <centroid> not registered");
}

TEST(DefuzzifierFactoryTest, ConstructDefuzzifierSetsOnlyWhatApplies) {
    const DefuzzifierFactory factory;
    const int defaultResolution = IntegralDefuzzifier::defaultResolution();
    const auto takagiSugeno = WeightedDefuzzifier::TakagiSugeno;
    const auto automatic = WeightedDefuzzifier::Automatic;
    const int none = -1;
    struct Case {
        const char* what;
        std::unique_ptr<Defuzzifier> made;
        int resolution;
        int type;
    };
    // For example, in "WeightedAverage, 500" the resolution does not apply, so resolutionOf gives
    // -1 and the type stays Automatic; in "Bisector, TakagiSugeno" the type does not apply and the
    // resolution stays at the default.
    Case cases[] = {
        {"Centroid, 500", std::unique_ptr<Defuzzifier>(factory.constructDefuzzifier("Centroid", 500)), 500, none},
        {"WeightedAverage, 500", std::unique_ptr<Defuzzifier>(factory.constructDefuzzifier("WeightedAverage", 500)), -1,
         automatic},
        {"Bisector, TakagiSugeno", std::unique_ptr<Defuzzifier>(factory.constructDefuzzifier("Bisector", takagiSugeno)),
         defaultResolution, none},
        {"WeightedSum, TakagiSugeno",
         std::unique_ptr<Defuzzifier>(factory.constructDefuzzifier("WeightedSum", takagiSugeno)), -1, takagiSugeno},
        {"MeanOfMaximum, 7, TakagiSugeno",
         std::unique_ptr<Defuzzifier>(factory.constructDefuzzifier("MeanOfMaximum", 7, takagiSugeno)), 7, none},
        {"WeightedAverage, 7, TakagiSugeno",
         std::unique_ptr<Defuzzifier>(factory.constructDefuzzifier("WeightedAverage", 7, takagiSugeno)), -1,
         takagiSugeno},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, c.made) << c.what;
        EXPECT_EQ(c.resolution, resolutionOf(c.made.get())) << c.what;
        EXPECT_EQ(c.type, typeOf(c.made.get())) << c.what;
    }

    // The empty key yields null for every overload instead of throwing.
    EXPECT_EQ(nullptr, factory.constructDefuzzifier("", takagiSugeno));
    EXPECT_EQ(nullptr, factory.constructDefuzzifier("", 500));
    EXPECT_EQ(nullptr, factory.constructDefuzzifier("", 500, takagiSugeno));
    // An unknown key throws even when both settings are given.
    expectOvError([&] { delete factory.constructDefuzzifier("Unknown", 500, takagiSugeno); },
                  "[factory error] constructor of Defuzzifier <Unknown> not registered");
}

}  // namespace
}  // namespace ov::test
