/*
 * Tests Proportional, which divides each rule's degree by the sum of all degrees and fires the
 * rules with the rescaled values.
 */
#include "ov/activation/Proportional.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ActivationFixture.h"
#include "TestSupport.h"

namespace ov {
namespace test {
namespace {

using Names = std::vector<std::string>;

TEST(ProportionalTest, RescalesTheDegreesToSumOneAndFiresThem) {
    DegreeBlock block({0.2, 0.6});
    EXPECT_EQ((Names{"o0", "o1"}), block.activate(new Proportional));
    // 0.2 and 0.6 sum to 0.8, giving 0.2/0.8 = 0.25 and 0.6/0.8 = 0.75. The fired terms carry the
    // same degrees.
    EXPECT_DOUBLE_EQ(0.25, block.rule(0)->getActivationDegree());
    EXPECT_DOUBLE_EQ(0.75, block.rule(1)->getActivationDegree());
    const auto& fired = block.engine.getOutputVariable(0)->fuzzyOutput()->terms();
    EXPECT_DOUBLE_EQ(0.25, fired[0].getDegree());
    EXPECT_DOUBLE_EQ(0.75, fired[1].getDegree());
}

TEST(ProportionalTest, NothingFiredLeavesNanDegreesAndFiresNothing) {
    DegreeBlock block({0.0, 0.0});
    EXPECT_EQ(Names{}, block.activate(new Proportional));
    // A zero sum leaves every degree as NaN (0/0), so no rule is triggered.
    EXPECT_TRUE(std::isnan(block.rule(0)->getActivationDegree()));
    EXPECT_TRUE(std::isnan(block.rule(1)->getActivationDegree()));
    EXPECT_FALSE(block.rule(0)->isTriggered());

    DegreeBlock empty({});
    EXPECT_EQ(Names{}, empty.activate(new Proportional));
}

TEST(ProportionalTest, ADisabledRuleCountsInTheSumButDoesNotFire) {
    DegreeBlock block({0.2, 0.6});
    block.rule(1)->setEnabled(false);
    EXPECT_EQ(Names{"o0"}, block.activate(new Proportional));
    // The disabled rule's 0.6 still counts in the sum, so rule 0 gets 0.25 rather than 1.
    EXPECT_DOUBLE_EQ(0.25, block.rule(0)->getActivationDegree());
}

}  // namespace
}  // namespace test
}  // namespace ov
