// Errors whose message quotes a term's OVL line.
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedSum.h"
#include "ov/term/Triangle.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov::test {
namespace {

// Each of the two weighted defuzzifiers must refuse a plain Triangle, because it expects an
// Aggregated term, and its message must quote that term's OVL text.
TEST(WeightedDefuzzifierTextTest, ATermThatIsNoFuzzyOutputIsQuotedInTheError) {
    SettingsGuard guard;
    const Triangle triangle("low", 0.0, 0.5, 1.0);
    const std::unique_ptr<Defuzzifier> defuzzifiers[] = {std::make_unique<WeightedAverage>(),
                                                         std::make_unique<WeightedSum>()};
    for (const auto& defuzzifier : defuzzifiers) {
        // Adds the class name to any failure, so that a failure in the loop shows which of the two
        // defuzzifiers it came from.
        SCOPED_TRACE(defuzzifier->className());
        // The compiler joins the two adjacent literals into the single expected message.
        expectOvError([&] { defuzzifier->defuzzify(&triangle, 0.0, 1.0); },
                      "[defuzzification error]expected an Aggregated term instead of"
                      "<term: low Triangle 0.000 0.500 1.000>");
    }
}

}  // namespace
}  // namespace ov::test
