/*
 * Checks the term factory's registry: the keys a new factory lists, that the empty key is
 * registered but builds nothing, that each other key builds a default term whose class name equals
 * the key, and that lookup is case-sensitive and a removed key can be registered again. Each test
 * builds its own factory, so deregistering in one test leaves the others' keys in place.
 */
#include "ov/factory/TermFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ov/term/Triangle.h"

namespace ov {
namespace {

using test::expectOvError;

// The expected list is in byte order, not alphabetical order. "SShape" comes before "Sigmoid"
// because an uppercase 'S' sorts below a lowercase 'i'. "Gaussian" comes before "GaussianProduct"
// because a prefix sorts first.
TEST(TermFactory, RegistersTheEmptyKeyThenEveryKindInByteOrder) {
    const TermFactory factory;
    EXPECT_EQ(factory.name(), "Term");
    const std::vector<std::string> expected = {"",
                                               "Bell",
                                               "Binary",
                                               "Concave",
                                               "Constant",
                                               "Cosine",
                                               "Discrete",
                                               "Function",
                                               "Gaussian",
                                               "GaussianProduct",
                                               "Linear",
                                               "PiShape",
                                               "Ramp",
                                               "Rectangle",
                                               "SShape",
                                               "Sigmoid",
                                               "SigmoidDifference",
                                               "SigmoidProduct",
                                               "Spike",
                                               "Trapezoid",
                                               "Triangle",
                                               "ZShape"};
    EXPECT_EQ(factory.available(), expected);
}

// hasConstructor is true for the empty key, yet both the constructor and the object are null, so
// callers must check for null and cannot rely on hasConstructor alone.
TEST(TermFactory, EmptyKeyGivesNoTerm) {
    const TermFactory factory;
    EXPECT_TRUE(factory.hasConstructor(""));
    EXPECT_EQ(factory.getConstructor(""), nullptr);
    EXPECT_EQ(factory.constructObject(""), nullptr);
}

TEST(TermFactory, EveryKeyMakesADefaultTermOfThatClass) {
    const TermFactory factory;
    for (const std::string& key : factory.available()) {
        // The empty key is skipped because, as the previous test shows, it yields a null term.
        if (key.empty()) continue;
        SCOPED_TRACE(key);
        const std::unique_ptr<Term> term(factory.constructObject(key));
        ASSERT_NE(term, nullptr);
        EXPECT_EQ(term->className(), key);
        EXPECT_EQ(term->getName(), "");
        EXPECT_EQ(term->getHeight(), 1.0);
    }
    // A default Triangle prints three NaN vertices, while a default Discrete has no points and
    // prints an empty string.
    EXPECT_EQ(std::unique_ptr<Term>(factory.constructObject("Triangle"))->parameters(), "nan nan nan");
    EXPECT_EQ(std::unique_ptr<Term>(factory.constructObject("Discrete"))->parameters(), "");
}

TEST(TermFactory, KeysAreCaseSensitiveAndCanBeReplaced) {
    TermFactory factory;
    // Lookup is exact, so lowercase "triangle" fails. The error names the Term class and shows the
    // key in angle brackets.
    expectOvError([&] { factory.constructObject("triangle"); },
                  "[factory error] constructor of Term <triangle> not registered");
    factory.deregisterConstructor("Triangle");
    expectOvError([&] { factory.constructObject("Triangle"); },
                  "[factory error] constructor of Term <Triangle> not registered");
    // Registering Triangle::constructor again under the removed key restores it to the same class.
    factory.registerConstructor("Triangle", &Triangle::constructor);
    EXPECT_EQ(std::unique_ptr<Term>(factory.constructObject("Triangle"))->className(), "Triangle");
}

}  // namespace
}  // namespace ov
