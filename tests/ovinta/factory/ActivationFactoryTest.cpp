/*
 * Checks that the activation factory registers each activation method under its own class name and
 * builds each one with its default parameters. It also checks that the registered empty key yields
 * null and that a key differing only by case is rejected. A second test confirms that the
 * process-wide factory manager exposes an activation factory that builds objects by the same keys.
 */
#include "ov/factory/ActivationFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ov/factory/FactoryManager.h"

namespace ov {
namespace test {
namespace {

TEST(ActivationFactoryTest, RegistersEveryMethodUnderItsClassNameWithItsDefaults) {
    ActivationFactory factory;
    EXPECT_EQ("Activation", factory.name());
    // The keys are listed in sorted order, with the empty key first; that key is registered but
    // builds null, as the checks further down show.
    EXPECT_EQ(
        (std::vector<std::string>{"", "First", "General", "Highest", "Last", "Lowest", "Proportional", "Threshold"}),
        factory.available());
    struct Case {
        const char* key;
        const char* parameters;
    };
    // The parameter text each default object reports: for example "1 0.000" for First and ">=
    // 0.000" for Threshold, while General and Proportional report an empty string.
    const Case cases[] = {
        {"First", "1 0.000"}, {"General", ""},      {"Highest", "1"},          {"Last", "1 0.000"},
        {"Lowest", "1"},      {"Proportional", ""}, {"Threshold", ">= 0.000"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Activation> activation(factory.constructObject(c.key));
        ASSERT_NE(nullptr, activation) << c.key;
        EXPECT_EQ(c.key, activation->className());
        EXPECT_EQ(c.parameters, activation->parameters()) << c.key;
    }
    EXPECT_TRUE(factory.hasConstructor(""));
    EXPECT_EQ(nullptr, factory.constructObject(""));
    // Keys are case-sensitive, so "general" is unknown and throws a factory error that names the
    // Activation family.
    expectOvError([&] { factory.constructObject("general"); },
                  "[factory error] constructor of Activation <general> not registered");
}

TEST(ActivationFactoryTest, TheManagerHoldsOne) {
    ASSERT_NE(nullptr, FactoryManager::instance()->activation());
    // The shared manager hands back a new object that the caller owns, so unique_ptr deletes it.
    std::unique_ptr<Activation> activation(FactoryManager::instance()->activation()->constructObject("Proportional"));
    EXPECT_EQ("Proportional", activation->className());
}

}  // namespace
}  // namespace test
}  // namespace ov
