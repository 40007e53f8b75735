/*
 * Tests ConstructionFactory through the TNorm, SNorm and Hedge families and through bare
 * instances. Each key maps to a constructor function pointer, and constructObject calls that
 * pointer and returns the new object. An unknown key throws a factory error that names the family
 * and the templated constructObject. expectTable checks a family's whole key table, including the
 * registered empty key, whose null constructor yields null. Further tests cover exact-match keys,
 * replacing and removing constructors, byte-wise key order, direct access to the underlying map,
 * and the independence of copies.
 */
#include "ov/factory/ConstructionFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "TestSupport.h"
#include "ov/factory/HedgeFactory.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/hedge/Hedge.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/Minimum.h"

namespace ov {
namespace {

// The location that every TNorm construction error is expected to carry, for the tests of unknown
// keys.
const std::string placeOfTNorms =
    "ov/factory/ConstructionFactory::ov::ConstructionFactory<ov::TNorm*>::constructObject";

// Every key made by a family's factory names an object that reports that key.
template <typename Factory, typename KeyOf>
void expectTable(const Factory& factory, const std::string& name, const std::vector<std::string>& keys, KeyOf keyOf) {
    EXPECT_EQ(factory.name(), name);
    // The expected listing is the empty key followed by the given keys, so each family's list
    // below must already be in the factory's sorted order.
    std::vector<std::string> expected{""};
    expected.insert(expected.end(), keys.begin(), keys.end());
    EXPECT_EQ(factory.available(), expected);
    EXPECT_TRUE(factory.hasConstructor(""));
    EXPECT_EQ(factory.getConstructor(""), nullptr);
    EXPECT_EQ(factory.constructObject(""), nullptr);
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(factory.hasConstructor(key));
        EXPECT_NE(factory.getConstructor(key), nullptr);
        // The element type is taken from constructObject's return type, so one helper serves
        // TNorm, SNorm and Hedge factories and deletes each object it builds.
        const std::unique_ptr<std::remove_pointer_t<decltype(factory.constructObject(key))>> object(
            factory.constructObject(key));
        ASSERT_NE(object, nullptr);
        // keyOf reads how an object names itself: className for the norms and name for the hedges.
        EXPECT_EQ(keyOf(*object), key);
    }
}

TEST(FamilyFactories, RegisterEveryKindUnderItsOwnName) {
    // A generic lambda, so that the same callable serves both TNorm and SNorm.
    const auto className = [](const auto& norm) { return norm.className(); };
    expectTable(TNormFactory(), "TNorm",
                {"AlgebraicProduct", "BoundedDifference", "DrasticProduct", "EinsteinProduct", "HamacherProduct",
                 "Minimum", "NilpotentMinimum"},
                className);
    expectTable(SNormFactory(), "SNorm",
                {"AlgebraicSum", "BoundedSum", "DrasticSum", "EinsteinSum", "HamacherSum", "Maximum",
                 "NilpotentMaximum", "NormalizedSum", "UnboundedSum"},
                className);
    expectTable(HedgeFactory(), "Hedge", {"any", "extremely", "not", "seldom", "somewhat", "very"},
                [](const Hedge& hedge) { return hedge.name(); });
}

class FamilyFactoryUnknownKey : public ::testing::TestWithParam<const char*> {};

TEST_P(FamilyFactoryUnknownKey, ThrowsTheFactoryError) {
    const TNormFactory factory;
    const std::string key = GetParam();
    test::expectOvErrorAt([&] { factory.constructObject(key); },
                          "[factory error] constructor of TNorm <" + key + "> not registered", placeOfTNorms);
}

// Keys are exact: no case folding, no trimming, and another family's names are unknown.
INSTANTIATE_TEST_SUITE_P(Keys, FamilyFactoryUnknownKey,
                         ::testing::Values("minimum", "MINIMUM", " Minimum", "Minimum ", "Maximum", "Min", " "));

TEST(FamilyFactories, NameTheirFamilyInTheirErrors) {
    test::expectOvErrorAt([] { SNormFactory().constructObject("Minimum"); },
                          "[factory error] constructor of SNorm <Minimum> not registered",
                          "ov/factory/ConstructionFactory::ov::ConstructionFactory<ov::SNorm*>::constructObject");
    test::expectOvErrorAt([] { HedgeFactory().constructObject("Very"); },
                          "[factory error] constructor of Hedge <Very> not registered",
                          "ov/factory/ConstructionFactory::ov::ConstructionFactory<ov::Hedge*>::constructObject");
}

TEST(ConstructionFactory, RegistersReplacesAndForgetsConstructors) {
    TNormFactory factory;
    factory.deregisterConstructor("Minimum");
    EXPECT_FALSE(factory.hasConstructor("Minimum"));
    EXPECT_EQ(factory.getConstructor("Minimum"), nullptr);
    test::expectOvErrorAt([&] { factory.constructObject("Minimum"); },
                          "[factory error] constructor of TNorm <Minimum> not registered", placeOfTNorms);
    // Removing an already removed key, or one that was never registered, does nothing and does not
    // throw.
    factory.deregisterConstructor("Minimum");
    factory.deregisterConstructor("never registered");

    factory.registerConstructor("Minimum", &Minimum::constructor);
    std::unique_ptr<TNorm> minimum(factory.constructObject("Minimum"));
    EXPECT_EQ(minimum->className(), "Minimum");

    // A key may stand for any constructor; registering again replaces it.
    factory.registerConstructor("Minimum", &AlgebraicProduct::constructor);
    std::unique_ptr<TNorm> replaced(factory.constructObject("Minimum"));
    EXPECT_EQ(replaced->className(), "AlgebraicProduct");
    EXPECT_EQ(factory.available().size(), 8u);
}

TEST(ConstructionFactory, GivesNullForKeysRegisteredWithoutConstructor) {
    ConstructionFactory<TNorm*> factory("Custom");
    EXPECT_TRUE(factory.available().empty());
    // A null constructor still registers the key: constructObject returns null for it, while other
    // keys still throw with the family name "Custom".
    factory.registerConstructor("none", nullptr);
    EXPECT_TRUE(factory.hasConstructor("none"));
    EXPECT_EQ(factory.getConstructor("none"), nullptr);
    EXPECT_EQ(factory.constructObject("none"), nullptr);
    test::expectOvError([&] { factory.constructObject("other"); },
                        "[factory error] constructor of Custom <other> not registered");
}

TEST(ConstructionFactory, OrdersKeysByteWise) {
    ConstructionFactory<TNorm*> factory("Order");
    // Ordered by byte value: the empty key first, then "SShape" before "Sigmoid" because 'S' sorts
    // below 'i', and "Z" before "a".
    for (const char* key : {"Sigmoid", "b", "SShape", "", "a", "Z"}) factory.registerConstructor(key, nullptr);
    EXPECT_EQ(factory.available(), (std::vector<std::string>{"", "SShape", "Sigmoid", "Z", "a", "b"}));
}

TEST(ConstructionFactory, ExposesItsMap) {
    TNormFactory factory;
    // The non-const constructors() returns the live map, so erasing through it takes effect at
    // once; the const view then holds the 8 keys minus Minimum, which is 7.
    factory.constructors().erase("Minimum");
    EXPECT_FALSE(factory.hasConstructor("Minimum"));
    const TNormFactory& readOnly = factory;
    EXPECT_EQ(readOnly.constructors().size(), 7u);
    EXPECT_EQ(readOnly.constructors().at("AlgebraicProduct"), &AlgebraicProduct::constructor);
}

TEST(ConstructionFactory, CopiesAreIndependent) {
    TNormFactory original;
    // Copying duplicates the map, so deregistering a key in the copy leaves the original
    // untouched.
    TNormFactory copy(original);
    copy.deregisterConstructor("Minimum");
    EXPECT_TRUE(original.hasConstructor("Minimum"));
    EXPECT_FALSE(copy.hasConstructor("Minimum"));
}

}  // namespace
}  // namespace ov
