/*
 * Checks Operation's helpers and settings with tables of cases: formatting and reading numbers,
 * comparing within a tolerance, joining, splitting and cleaning text, incrementing positions like
 * an odometer, and basic statistics. Each parameterized suite pairs a case struct with a PrintTo
 * overload, so that a failing row is reported readably, and INSTANTIATE_TEST_SUITE_P supplies the
 * rows. Tests that change the global decimals, format or tolerance hold a SettingsGuard while they
 * do. The first test pins the defaults the others assume: 3 decimals, fixed notation and a
 * tolerance of 1e-6.
 */
#include "ov/Operation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace ov {
namespace {

using test::SettingsGuard;

TEST(OperationSettings, StartWithTheLibraryDefaults) {
    EXPECT_EQ(ov::decimals(), 3);
    EXPECT_EQ(ov::scalarFormat(), std::ios_base::fixed);
    EXPECT_EQ(ov::macheps(), 1e-6);
    EXPECT_TRUE(ov::isLogging());
    EXPECT_FALSE(ov::isDebugging());
    EXPECT_EQ(ov::libraryName, "ovinta");
    EXPECT_EQ(ov::libraryVersion, "6.0");
    EXPECT_EQ(ov::libraryNameAndVersion, "ovinta 6.0");
}

struct StrCase {
    scalar value;
    int decimals;
    std::ios_base::fmtflags format;
    const char* text;
};

// Names the notation from the floatfield bits alone, and adds " and more" when any other flag is
// set, such as uppercase or showpos.
void PrintTo(const StrCase& c, std::ostream* os) {
    const std::ios_base::fmtflags field = c.format & std::ios_base::floatfield;
    const char* notation = field == std::ios_base::fixed        ? "fixed"
                           : field == std::ios_base::scientific ? "scientific"
                                                                : "general";
    const char* more = (c.format & ~std::ios_base::floatfield) != std::ios_base::fmtflags() ? " and more" : "";
    *os << "str(" << c.value << ", " << c.decimals << ", " << notation << more << ")";
}

class OperationStr : public ::testing::TestWithParam<StrCase> {};

TEST_P(OperationStr, WritesTheNumberText) {
    const StrCase& c = GetParam();
    EXPECT_EQ(Operation::str(c.value, c.decimals, c.format), c.text);
}

// Shorthands for the table; general has no flags at all, so neither fixed nor scientific is set.
const auto fixed = std::ios_base::fixed;
const auto scientific = std::ios_base::scientific;
const auto general = std::ios_base::fmtflags();

// A value smaller than the unit of the last digit is written as zero with no sign, even in
// scientific notation, where 0.09 at 1 decimal gives 0.0e+00; the exact half 2.5 at 0 decimals
// comes out as 2. NaN and the infinities ignore decimals and notation.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationStr,
    ::testing::Values(StrCase{1.0, 3, fixed, "1.000"}, StrCase{-2.5, 3, fixed, "-2.500"},
                      StrCase{12345.6789, 3, fixed, "12345.679"}, StrCase{0.0004, 3, fixed, "0.000"},
                      StrCase{-0.0004, 3, fixed, "0.000"}, StrCase{-0.0, 3, fixed, "0.000"},
                      StrCase{-0.001, 3, fixed, "-0.001"}, StrCase{0.001, 3, fixed, "0.001"},
                      // Below the last digit's unit the value is zero, also where the stream would round up.
                      StrCase{0.0009, 3, fixed, "0.000"}, StrCase{-0.0009, 3, fixed, "0.000"},
                      StrCase{0.09, 1, scientific, "0.0e+00"}, StrCase{nan, 3, fixed, "nan"},
                      StrCase{inf, 3, fixed, "inf"}, StrCase{-inf, 3, fixed, "-inf"}, StrCase{nan, -1, general, "nan"},
                      StrCase{-inf, 0, scientific, "-inf"}, StrCase{0.4, 0, fixed, "0"}, StrCase{-0.4, 0, fixed, "0"},
                      StrCase{2.5, 0, fixed, "2"}, StrCase{0.5, 1, fixed, "0.5"},
                      StrCase{1234.5, 2, scientific, "1.23e+03"}, StrCase{-0.0004, 3, scientific, "0.000e+00"},
                      StrCase{0.125, 3, general, "0.125"},
                      // The format replaces every flag of the stream, not only the notation.
                      StrCase{1500.0, 1, scientific | std::ios_base::uppercase, "1.5E+03"},
                      StrCase{1.0, 2, fixed | std::ios_base::showpos, "+1.00"}, StrCase{1.0 / 3.0, 2, general, "0.33"},
                      // A negative decimals leaves the stream's precision (6) and keeps every sign.
                      StrCase{-0.0, -1, fixed, "-0.000000"}, StrCase{0.0004, -1, fixed, "0.000400"},
                      StrCase{1.0 / 3.0, -1, general, "0.333333"}));

TEST(OperationStr, FollowsTheSettings) {
    SettingsGuard guard;
    // With the defaults, three places; at decimals 1 the exact binary 0.25 is written 0.2, the
    // half going to the even digit, and scientific then gives 1.5e+03.
    EXPECT_EQ(Operation::str(0.5), "0.500");
    ov::setDecimals(1);
    EXPECT_EQ(Operation::str(0.25), "0.2");
    ov::setScalarFormat(std::ios_base::scientific);
    EXPECT_EQ(Operation::str(1500.0), "1.5e+03");
}

TEST(OperationStr, WritesIntegersAsPlainDigits) {
    EXPECT_EQ(Operation::str(0), "0");
    // The integer overloads ignore decimals and format, so -42 stays -42 even with scientific.
    EXPECT_EQ(Operation::str(-42, 3, std::ios_base::scientific), "-42");
    EXPECT_EQ(Operation::str(123456789L, 0), "123456789");
    EXPECT_EQ(Operation::str(std::size_t{7}), "7");
    // The most negative long, whose magnitude a long cannot hold, is written as std::to_string
    // writes it.
    EXPECT_EQ(Operation::str(std::numeric_limits<long>::min()), std::to_string(std::numeric_limits<long>::min()));
}

TEST(OperationStr, IgnoresTheLocaleOfTheProgram) {
    // A global locale with a comma for the decimal point and dots grouping by threes; str and
    // toScalar must still use '.' and no grouping.
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // std::locale::global returns the locale it replaces, which is restored straight after the two
    // calls so that later tests run under it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string text = Operation::str(12345.5);
    const scalar value = Operation::toScalar("1234.5");
    std::locale::global(previous);
    EXPECT_EQ(text, "12345.500");
    EXPECT_EQ(value, 1234.5);
}

TEST(OperationStr, SurvivesAbsurdDecimals) {
    // The stream's buffer grows with the precision; a huge setting must not overflow the stack.
    const std::string text = Operation::str(1.5, 20000000);
    // "1." followed by 20000000 digits: the first is 5 and every later one is 0.
    EXPECT_EQ(text.size(), 2u + 20000000u);
    EXPECT_EQ(text.find_first_not_of('0', 3), std::string::npos);
    EXPECT_EQ(text.substr(0, 6), "1.5000");
    // The smallest double has its last nonzero digit 1074 places after the point.
    const std::string tiny = Operation::str(std::ldexp(1.0, -1074), 3000);
    EXPECT_EQ(tiny.size(), 2u + 3000u);
    // 2^-1074 is about 4.94e-324, so 323 zeros follow the point before its first nonzero digit.
    EXPECT_EQ(tiny.substr(0, 2 + 323), "0." + std::string(323, '0'));
    // The exact binary value ends in 5 at place 1074 after the point, which is index 2 + 1073.
    EXPECT_EQ(tiny[2 + 1073], '5');
    EXPECT_EQ(tiny.find_first_not_of('0', 2 + 1074), std::string::npos);
    const std::string scientificText = Operation::str(1.5, 5000, std::ios_base::scientific);
    // One digit, the point, 5000 decimals and the four characters of the exponent.
    EXPECT_EQ(scientificText.size(), 2u + 5000u + 4u);
    EXPECT_EQ(scientificText.substr(scientificText.size() - 4), "e+00");
}

struct ReadCase {
    const char* text;
    scalar value;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class OperationToScalar : public ::testing::TestWithParam<ReadCase> {};

TEST_P(OperationToScalar, ReadsWholeNumbersAndTheThreeWords) {
    const ReadCase& c = GetParam();
    // Each accepted text reads the same through the form with a flag, which sets ok, and isNumeric
    // agrees; isEq at tolerance 0 also counts two NaNs as equal.
    const scalar value = Operation::toScalar(c.text);
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(value));
    } else {
        EXPECT_EQ(value, c.value);
    }
    bool ok = false;
    const scalar alternative = Operation::toScalar(c.text, -7.0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Operation::isEq(alternative, value, 0.0));
    EXPECT_TRUE(Operation::isNumeric(c.text));
}

// Leading spaces and tabs are accepted, and so is a bare trailing point; of the words, only
// lower-case nan, inf and -inf are read.
INSTANTIATE_TEST_SUITE_P(Cases, OperationToScalar,
                         ::testing::Values(ReadCase{"1.5", 1.5}, ReadCase{"-.5", -0.5}, ReadCase{"+2", 2.0},
                                           ReadCase{"1e3", 1000.0}, ReadCase{"  7", 7.0}, ReadCase{"  2.5", 2.5},
                                           ReadCase{"\t-3", -3.0}, ReadCase{"2.", 2.0}, ReadCase{"0", 0.0},
                                           ReadCase{"1E-2", 0.01}, ReadCase{"nan", nan}, ReadCase{"inf", inf},
                                           ReadCase{"-inf", -inf}));

class OperationToScalarError : public ::testing::TestWithParam<const char*> {};

TEST_P(OperationToScalarError, RejectsEverythingElse) {
    // For every rejected text, the throwing form names the text in its message, the flag form
    // returns the fallback it is given and clears ok, and isNumeric is false.
    const std::string text = GetParam();
    test::expectOvErrorAt([&] { Operation::toScalar(text); }, "[conversion error] from <" + text + "> to scalar",
                          "src/Operation::ov::Operation::toScalar");
    bool ok = true;
    EXPECT_EQ(Operation::toScalar(text, 4.5, &ok), 4.5);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Operation::isNumeric(text));
}

// Rejected: any trailing whitespace, words in other cases or with a sign other than -inf, a lone
// sign or point, a comma, hexadecimal, and 1e400, which is beyond the range of a double.
INSTANTIATE_TEST_SUITE_P(Cases, OperationToScalarError,
                         ::testing::Values("", " ", "2.5 ", "2.5x", "abc", "NaN", "Inf", "+inf", "infinity", "-nan",
                                           " inf", "inf ", "nan ", "1e", ".", "-", "1,5", "0x10", "1.5\n", "1e400"));

TEST(OperationToScalar, TakesANullFlag) {
    // A null flag pointer is accepted, and the fallback is still returned.
    EXPECT_EQ(Operation::toScalar("abc", 1.0, nullptr), 1.0);
    EXPECT_EQ(Operation::toScalar("2", 1.0), 2.0);
}

struct CompareCase {
    scalar a;
    scalar b;
    scalar macheps;
    bool eq, lt, le, gt, ge;
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.a << " vs " << c.b << " within " << c.macheps; }

class OperationCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(OperationCompare, ComparesWithinTheTolerance) {
    const CompareCase& c = GetParam();
    // Two values are equal when they lie within the tolerance; lt and gt need a difference beyond
    // it, so le is lt or eq and ge is gt or eq.
    EXPECT_EQ(Operation::isEq(c.a, c.b, c.macheps), c.eq);
    EXPECT_EQ(Operation::isLt(c.a, c.b, c.macheps), c.lt);
    EXPECT_EQ(Operation::isLE(c.a, c.b, c.macheps), c.le);
    EXPECT_EQ(Operation::isGt(c.a, c.b, c.macheps), c.gt);
    EXPECT_EQ(Operation::isGE(c.a, c.b, c.macheps), c.ge);
}

// NaN equals NaN even at tolerance 0, yet NaN against a number fails every relation; infinities of
// the same sign are equal; the tolerance is absolute, so 1.0 and 1.05 are equal within 0.1.
INSTANTIATE_TEST_SUITE_P(Cases, OperationCompare,
                         ::testing::Values(
                             //          a, b, tolerance, eq, lt, le, gt, ge
                             CompareCase{1.0, 1.0, 1e-6, true, false, true, false, true},
                             CompareCase{1.0, 1.0 + 1e-7, 1e-6, true, false, true, false, true},
                             CompareCase{1.0 + 1e-7, 1.0, 1e-6, true, false, true, false, true},
                             CompareCase{1.0, 1.1, 1e-6, false, true, true, false, false},
                             CompareCase{1.1, 1.0, 1e-6, false, false, false, true, true},
                             CompareCase{1.0, 1.0 + 1e-7, 0.0, false, true, true, false, false},
                             CompareCase{1.0, 1.05, 0.1, true, false, true, false, true},
                             CompareCase{nan, nan, 1e-6, true, false, true, false, true},
                             CompareCase{nan, 0.0, 1e-6, false, false, false, false, false},
                             CompareCase{0.0, nan, 1e-6, false, false, false, false, false},
                             CompareCase{nan, nan, 0.0, true, false, true, false, true},
                             CompareCase{inf, inf, 1e-6, true, false, true, false, true},
                             CompareCase{-inf, inf, 1e-6, false, true, true, false, false},
                             CompareCase{inf, 1e300, 1e-6, false, false, false, true, true}));

TEST(OperationCompare, UsesTheToleranceSetting) {
    SettingsGuard guard;
    // Without an explicit tolerance, comparisons use macheps: at 1e-6, 1.0 and 1.01 differ; at 0.1
    // they are equal and so neither is less.
    EXPECT_FALSE(Operation::isEq(1.0, 1.01));
    ov::setMacheps(0.1);
    EXPECT_TRUE(Operation::isEq(1.0, 1.01));
    EXPECT_FALSE(Operation::isLt(1.0, 1.01));
}

TEST(OperationCompare, TellsFiniteValues) {
    EXPECT_TRUE(Operation::isFinite(0.0));
    EXPECT_TRUE(Operation::isFinite(-1e308));
    EXPECT_FALSE(Operation::isFinite(nan));
    EXPECT_FALSE(Operation::isFinite(inf));
    EXPECT_FALSE(Operation::isFinite(-inf));
}

TEST(OperationJoin, JoinsTextsAndNumbers) {
    // Empty input gives an empty text, empty strings keep their separators, and numbers go through
    // str at the current settings, -0.0 becoming 0.000.
    EXPECT_EQ(Operation::join(std::vector<std::string>{}, ", "), "");
    EXPECT_EQ(Operation::join(std::vector<std::string>{"a"}, ", "), "a");
    EXPECT_EQ(Operation::join(std::vector<std::string>{"a", "", "c"}, ", "), "a, , c");
    EXPECT_EQ(Operation::join(std::vector<scalar>{}, " "), "");
    EXPECT_EQ(Operation::join(std::vector<scalar>{1.0, nan, -0.0, -inf}, " "), "1.000 nan 0.000 -inf");
}

TEST(OperationJoin, WritesCountValuesOfTheVariadicForm) {
    // The count is raised to at least 1 and capped at the number of values given; ints and floats
    // are written as scalars with three decimals.
    EXPECT_EQ(Operation::join(3, " ", 1.0, 2.0, 3.0), "1.000 2.000 3.000");
    EXPECT_EQ(Operation::join(1, " ", 1.0), "1.000");
    EXPECT_EQ(Operation::join(1, " ", 1.0, 2.0), "1.000");
    EXPECT_EQ(Operation::join(0, " ", 1.0, 2.0), "1.000");
    EXPECT_EQ(Operation::join(-5, " ", 1.0), "1.000");
    EXPECT_EQ(Operation::join(2, ",", 1, 2.5f), "1.000,2.500");
    // A count beyond the values given writes the values there are.
    EXPECT_EQ(Operation::join(4, " ", 1.0, 2.0), "1.000 2.000");
}

TEST(OperationJoin, FollowsTheSettings) {
    SettingsGuard guard;
    ov::setDecimals(1);
    EXPECT_EQ(Operation::join(std::vector<scalar>{0.25, 1.0}, ";"), "0.2;1.0");
    EXPECT_EQ(Operation::join(2, ";", 0.25, 1.0), "0.2;1.0");
}

struct SplitCase {
    const char* text;
    const char* delimiter;
    bool ignoreEmpty;
    std::vector<std::string> pieces;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" at \"" << c.delimiter << (c.ignoreEmpty ? "\" dropping empty" : "\" keeping empty");
}

class OperationSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(OperationSplit, CutsAtTheWholeDelimiter) {
    const SplitCase& c = GetParam();
    // The delimiter is matched whole and left to right, so "aaa" at "aa" gives "" and "a";
    // ignoreEmpty drops empty pieces, yet an empty text still yields one empty piece while a text
    // of delimiters alone yields none; an empty delimiter leaves the text unsplit.
    EXPECT_EQ(Operation::split(c.text, c.delimiter, c.ignoreEmpty), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OperationSplit,
    ::testing::Values(SplitCase{"a  b", " ", true, {"a", "b"}}, SplitCase{"a  b", " ", false, {"a", "", "b"}},
                      SplitCase{"a,", ",", false, {"a", ""}}, SplitCase{",a,", ",", true, {"a"}},
                      SplitCase{",a,", ",", false, {"", "a", ""}}, SplitCase{"", " ", true, {""}},
                      SplitCase{"", " ", false, {""}}, SplitCase{"a b", "", true, {"a b"}},
                      SplitCase{"abc", " ", true, {"abc"}}, SplitCase{" ", " ", true, {}},
                      SplitCase{" ", " ", false, {"", ""}}, SplitCase{"x::y::::z", "::", false, {"x", "y", "", "z"}},
                      SplitCase{"aaa", "aa", false, {"", "a"}},
                      SplitCase{"rule # comment # more", "#", false, {"rule ", " comment ", " more"}}));

TEST(OperationText, TrimsAsciiWhitespaceAtBothEnds) {
    // Only space, tab, newline, vertical tab, form feed and carriage return are trimmed; the UTF-8
    // bytes of a no-break space are kept.
    EXPECT_EQ(Operation::trim(" \t\n\v\f\ra b\r\n "), "a b");
    EXPECT_EQ(Operation::trim(" \t "), "");
    EXPECT_EQ(Operation::trim(""), "");
    EXPECT_EQ(Operation::trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");
}

TEST(OperationText, FindsAndReplacesWithoutRescanning) {
    // Scanning resumes after each replacement, so "aa" in "aaa" is replaced once and replacing "a"
    // with "aa" does not repeat; false replaces only the first match; an empty search text leaves
    // the text unchanged.
    EXPECT_EQ(Operation::findReplace("a.b.c", ".", "::", true), "a::b::c");
    EXPECT_EQ(Operation::findReplace("aaa", "aa", "b", true), "ba");
    EXPECT_EQ(Operation::findReplace("ab", "a", "aa", true), "aab");
    EXPECT_EQ(Operation::findReplace("abc", "x", "y", true), "abc");
    EXPECT_EQ(Operation::findReplace("", "x", "y", true), "");
    EXPECT_EQ(Operation::findReplace("a.b.c", ".", "-", false), "a-b.c");
    EXPECT_EQ(Operation::findReplace("abc", "", "-", true), "abc");
}

TEST(OperationText, KeepsOnlyNameCharacters) {
    // Letters, digits, '_' and '.' are kept and every other byte dropped; a text that is empty
    // after trimming gives "unnamed", but one whose characters are all dropped gives an empty
    // name.
    EXPECT_EQ(Operation::validName("  "), "unnamed");
    EXPECT_EQ(Operation::validName(""), "unnamed");
    EXPECT_EQ(Operation::validName("in put-1"), "input1");
    EXPECT_EQ(Operation::validName("#%"), "");
    EXPECT_EQ(Operation::validName(" a_b.C9 "), "a_b.C9");
    EXPECT_EQ(Operation::validName("caf\xC3\xA9"), "caf");
}

TEST(OperationIncrement, VisitsEveryCombinationLastPositionFastest) {
    std::vector<int> digits{0, 0};
    const std::vector<int> minima{0, 0};
    const std::vector<int> maxima{1, 1};
    const std::vector<std::vector<int>> expected{{0, 1}, {1, 0}, {1, 1}};
    for (const auto& step : expected) {
        // Positions 0 to the given one count like an odometer: the last moves fastest, reaching
        // its maximum resets it to its minimum and carries into the one before, and after the last
        // combination every position is back at its minimum and false is returned.
        EXPECT_TRUE(Operation::increment(digits, 1, minima, maxima));
        EXPECT_EQ(digits, step);
    }
    EXPECT_FALSE(Operation::increment(digits, 1, minima, maxima));
    EXPECT_EQ(digits, (std::vector<int>{0, 0}));
}

TEST(OperationIncrement, ResetsToTheMinima) {
    std::vector<int> digits{2, 5};
    // Position 1 at its maximum 5 goes back to 4 and carries 2 to 3 in position 0; then position 0
    // alone, at its maximum 3, goes back to 2 with nowhere to carry, so false is returned.
    EXPECT_TRUE(Operation::increment(digits, 1, {2, 4}, {3, 5}));
    EXPECT_EQ(digits, (std::vector<int>{3, 4}));
    EXPECT_FALSE(Operation::increment(digits, 0, {2, 4}, {3, 5}));
    EXPECT_EQ(digits, (std::vector<int>{2, 4}));
}

TEST(OperationIncrement, RefusesEmptyDigitsAndNegativePositions) {
    std::vector<int> none;
    // An empty vector or a negative position returns false and leaves the digits as they were; a
    // position past the end, or a bound vector too short where it is read, throws
    // std::out_of_range.
    EXPECT_FALSE(Operation::increment(none, 0, {}, {}));
    std::vector<int> digits{0};
    EXPECT_FALSE(Operation::increment(digits, -1, {0}, {1}));
    EXPECT_EQ(digits, std::vector<int>{0});
    EXPECT_THROW(Operation::increment(digits, 1, {0}, {1}), std::out_of_range);
    EXPECT_THROW(Operation::increment(digits, 0, {0}, {}), std::out_of_range);
    std::vector<int> atMaximum{1};
    EXPECT_THROW(Operation::increment(atMaximum, 0, {}, {1}), std::out_of_range);
}

TEST(OperationStatistics, FollowTheirDefinitions) {
    const std::vector<scalar> none;
    const std::vector<scalar> one{4.0};
    const std::vector<scalar> values{1.0, 2.0, 3.0, 4.0};
    // On empty input the sum is 0 and mean, variance and standard deviation are NaN. variance
    // divides by n - 1 about the mean it is given: 1, 2, 3, 4 about 2.5 gives (2.25 + 0.25 + 0.25
    // + 2.25) / 3 = 5/3, and about 0 gives 30/3. A single value gives 0 whatever the mean.
    EXPECT_EQ(Operation::sum(none), 0.0);
    EXPECT_EQ(Operation::sum(values), 10.0);
    EXPECT_TRUE(std::isnan(Operation::mean(none)));
    EXPECT_EQ(Operation::mean(values), 2.5);
    EXPECT_TRUE(std::isnan(Operation::variance(none, 0.0)));
    EXPECT_EQ(Operation::variance(one, 100.0), 0.0);
    EXPECT_DOUBLE_EQ(Operation::variance(values, 2.5), 5.0 / 3.0);
    EXPECT_DOUBLE_EQ(Operation::variance(values, 0.0), 30.0 / 3.0);
    EXPECT_TRUE(std::isnan(Operation::standardDeviation(none)));
    EXPECT_EQ(Operation::standardDeviation(one), 0.0);
    // standardDeviation uses the values' own mean, 2.5, so it is sqrt(5/3).
    EXPECT_DOUBLE_EQ(Operation::standardDeviation(values), std::sqrt(5.0 / 3.0));
}

}  // namespace
}  // namespace ov
