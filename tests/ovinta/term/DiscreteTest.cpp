/*
 * Checks the discrete term, a membership function given by a list of (x, y) points. Membership
 * interpolates linearly between neighbouring points, holds the end y beyond the first and last
 * points, and scales by the height; points stay in the order given and only sort reorders them.
 * The tests also cover the text form, where an odd trailing value is the height, the static
 * converters between flat value lists and points, and the index checks of the accessors.
 */
#include "ov/term/Discrete.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace ov {
namespace {

using test::expectOvError;
using test::expectOvErrorAt;
using test::SettingsGuard;
using Pairs = std::vector<Discrete::Pair>;

TEST(Discrete, InterpolatesBetweenPointsAndHoldsBeyondThem) {
    const Discrete term("", {{0, 0}, {1, 1}, {2, 0.5}});
    const Discrete half("", {{0, 0}, {1, 1}, {2, 0.5}}, 0.5);
    const Discrete duplicate("", {{0, 0}, {5, 0.2}, {5, 0.8}, {10, 1}});
    const Discrete single("", {{3, 0.4}}, 0.5);
    struct Case {
        const Discrete* term;
        scalar x;
        scalar expected;
    };
    // Between (0, 0) and (1, 1), x = 0.5 gives 0.5; between (1, 1) and (2, 0.5), x = 1.5 gives
    // 0.75; half scales these by 0.5. For duplicate, x = 4 interpolates (0, 0)–(5, 0.2) to 0.16, x
    // = 6 interpolates (5, 0.8)–(10, 1) to 0.84, and x = 5 takes the first point at 5. single has
    // one point, so 0.4 × 0.5 = 0.2 holds everywhere, even at ±inf.
    const Case cases[] = {
        {&term, 0.5, 0.5},
        {&term, 1.5, 0.75},
        {&term, -1, 0.0},
        {&term, 3, 0.5},
        {&term, 1, 1.0},
        {&half, 0.5, 0.25},
        {&half, 1.5, 0.375},
        {&half, -1, 0.0},
        {&half, 3, 0.25},
        {&duplicate, 5, 0.2},
        {&duplicate, 4, 0.16},
        {&duplicate, 6, 0.84},
        {&single, -100, 0.2},
        {&single, 3, 0.2},
        {&single, inf, 0.2},
        {&single, -inf, 0.2},
        // Within macheps of a point's x: that point's y exactly.
        {&term, 1.0000005, 1.0},
        {&term, 0.9999995, 1.0},
        {&term, -0.0000005, 0.0},
        {&term, 2.0000005, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term->parameters() + " at " + std::to_string(c.x));
        EXPECT_NEAR(c.term->membership(c.x), c.expected, 1e-12);
    }
    // The snap to a point's y is exact, not merely within the tolerance used above.
    EXPECT_EQ(term.membership(1.0000005), 1.0);
    EXPECT_TRUE(std::isnan(term.membership(nan)));
    // NaN returns before the empty list is checked, so an empty term does not throw here.
    EXPECT_TRUE(std::isnan(Discrete().membership(nan)));
}

TEST(Discrete, EmptyTermThrows) {
    // A real x on an empty term throws instead.
    expectOvErrorAt([] { Discrete().membership(0.5); }, "[discrete error] term is empty",
                    "src/term/Discrete::ov::Discrete::membership");
}

TEST(Discrete, StaysInsideItsPointsWhateverTheirOrder) {
    // Not sorted: the degree is unspecified, but the searches stay inside the list.
    const Discrete unsorted("", {{0, 0}, {10, 1}, {5, 0.5}, {2, 0.3}, {8, 0.1}});
    // Steps of 0.25 from -1 to 9 hit every point and the gaps between them.
    for (scalar x = -1; x <= 9; x += 0.25) EXPECT_FALSE(std::isinf(unsorted.membership(x))) << x;
    // A NaN x among the points defeats the end tests; the result is NaN, never a read outside the list.
    const Discrete nanFirst("", {{nan, 0}, {1, 1}});
    EXPECT_TRUE(std::isnan(nanFirst.membership(0.5)));
    const Discrete nanLast("", {{0, 0}, {nan, 1}});
    EXPECT_TRUE(std::isnan(nanLast.membership(0.5)));
    const Discrete nanMiddle("", {{0, 0}, {nan, 1}, {2, 0}});
    EXPECT_FALSE(std::isinf(nanMiddle.membership(0.5)));
}

TEST(Discrete, ParametersAreThePointsThenAHeightOtherThanOne) {
    Discrete term("", {{0, 0}, {1, 1}}, 0.5);
    // The height follows the points only when it differs from 1.
    EXPECT_EQ(term.parameters(), "0.000 0.000 1.000 1.000 0.500");
    // 1.0000001 counts as equal to 1, so the height is left out.
    term.setHeight(1.0000001);
    EXPECT_EQ(term.parameters(), "0.000 0.000 1.000 1.000");
    EXPECT_EQ(Discrete().parameters(), "");
    EXPECT_EQ(term.className(), "Discrete");
}

TEST(Discrete, ConfigureTakesAnOddLastValueAsTheHeight) {
    Discrete term("", {{9, 9}}, 0.25);
    // An empty text keeps the current points and height.
    term.configure("");
    EXPECT_EQ(term.xy(), (Pairs{{9, 9}}));
    EXPECT_EQ(term.getHeight(), 0.25);

    term.configure("0 0 1 1 0.5");
    EXPECT_EQ(term.xy(), (Pairs{{0, 0}, {1, 1}}));
    EXPECT_EQ(term.getHeight(), 0.5);
    term.configure(" 1  0   0 1 ");
    EXPECT_EQ(term.xy(), (Pairs{{1, 0}, {0, 1}}));  // never sorted
    EXPECT_EQ(term.getHeight(), 1.0);
    // Three values make one pair and a height of 3.
    term.configure("1 2 3");
    EXPECT_EQ(term.xy(), (Pairs{{1, 2}}));
    EXPECT_EQ(term.getHeight(), 3.0);

    // A bad value keeps points and height.
    expectOvError([&] { term.configure("0 0 x 1 0.5"); }, "[conversion error] from <x> to scalar");
    EXPECT_EQ(term.xy(), (Pairs{{1, 2}}));
    EXPECT_EQ(term.getHeight(), 3.0);
}

TEST(Discrete, ComplexityGrowsWithTheLogarithmOfThePoints) {
    const Complexity complexity = Discrete("", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}).complexity();
    // For four points: five comparisons, three arithmetic operations and a function cost of 1 + 2
    // ln 4.
    EXPECT_EQ(complexity.getComparison(), 5);
    EXPECT_EQ(complexity.getArithmetic(), 3);
    EXPECT_DOUBLE_EQ(complexity.getFunction(), 1 + 2 * std::log(4.0));
}

TEST(Discrete, AccessorsCheckTheIndex) {
    Discrete term("t", {{0, 0.1}, {1, 0.9}});
    EXPECT_EQ(term.xy(1), (Discrete::Pair{1, 0.9}));
    // The non-const x and y return references, so assigning through them edits the stored point.
    term.x(1) = 2;
    term.y(0) = 0.3;
    EXPECT_EQ(term.x(1), 2.0);
    EXPECT_EQ(static_cast<const Discrete&>(term).y(0), 0.3);
    EXPECT_EQ(term.x(), (std::vector<scalar>{0, 2}));
    EXPECT_EQ(term.y(), (std::vector<scalar>{0.3, 0.9}));
    EXPECT_THROW(term.xy(2), std::out_of_range);
    EXPECT_THROW(static_cast<const Discrete&>(term).xy(2), std::out_of_range);
    EXPECT_THROW(term.x(2), std::out_of_range);
    EXPECT_THROW(static_cast<const Discrete&>(term).x(2), std::out_of_range);
    EXPECT_THROW(term.y(5), std::out_of_range);
    EXPECT_THROW(static_cast<const Discrete&>(term).y(5), std::out_of_range);

    term.setXY({{3, 0}, {1, 1}, {2, 0.5}});
    // sort orders by x only on request; setXY stored the points as given.
    term.sort();
    EXPECT_EQ(term.x(), (std::vector<scalar>{1, 2, 3}));
    // xy() without an index returns the list itself.
    term.xy().emplace_back(4, 4);
    EXPECT_EQ(term.xy().size(), 4u);

    const std::unique_ptr<Discrete> copy(term.clone());
    EXPECT_EQ(copy->getName(), "t");
    EXPECT_EQ(copy->xy(), term.xy());
}

TEST(Discrete, ConvertsBetweenValuesAndPoints) {
    EXPECT_EQ(Discrete::toPairs({1, 2, 3, 4}), (Pairs{{1, 2}, {3, 4}}));
    EXPECT_EQ(Discrete::toPairs({}), Pairs{});
    expectOvErrorAt(
        [] {
            // Three values cannot form pairs, and without a fill value this throws.
            Discrete::toPairs({1, 2, 3});
        },
        "[discrete error] missing value in set of pairs (|xy|=3)", "src/term/Discrete::ov::Discrete::toPairs");
    // A fill value completes the last pair: the leftover 3 becomes (3, 0).
    EXPECT_EQ(Discrete::toPairs({1, 2, 3}, 0), (Pairs{{1, 2}, {3, 0}}));
    EXPECT_EQ(Discrete::toPairs({}, 0), Pairs{});
    EXPECT_EQ(Discrete::toValues({{1, 2}, {3, 4}}), (std::vector<scalar>{1, 2, 3, 4}));

    SettingsGuard settings;
    // Each point is written as (x,y) with the current decimals, points separated by a space by
    // default; NaN prints as "nan".
    EXPECT_EQ(Discrete::formatXY({{0, 0.5}, {1, nan}}), "(0.000,0.500) (1.000,nan)");
    // The four strings replace the opening, the separator inside a pair, the closing and the
    // separator between pairs.
    EXPECT_EQ(Discrete::formatXY({{0, 0.5}, {1, 1}}, "[", ";", "]", ", "), "[0.000;0.500], [1.000;1.000]");
    EXPECT_EQ(Discrete::formatXY({}), "");
    setDecimals(1);
    EXPECT_EQ(Discrete::formatXY({{0, 0.5}}), "(0.0,0.5)");
}

TEST(Discrete, CreateReadsPointsAndAnOddHeight) {
    // The count is the number of values that follow; an odd count makes the last value the height.
    const std::unique_ptr<Discrete> term(Discrete::create("d", 4, 0.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(term->getName(), "d");
    EXPECT_EQ(term->xy(), (Pairs{{0, 0}, {1, 1}}));
    EXPECT_EQ(term->getHeight(), 1.0);
    const std::unique_ptr<Discrete> high(Discrete::create("d", 5, 0, 0, 1, 1, 0.5));
    EXPECT_EQ(high->xy(), (Pairs{{0, 0}, {1, 1}}));
    EXPECT_EQ(high->getHeight(), 0.5);
    const std::unique_ptr<Discrete> empty(Discrete::create("d", 0));
    EXPECT_TRUE(empty->xy().empty());
}

}  // namespace
}  // namespace ov
