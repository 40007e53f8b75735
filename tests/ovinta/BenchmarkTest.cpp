/*
 * Tests ov::Benchmark from end to end: filling expected rows from a text dataset or an input grid,
 * running the engine over those rows while timing each run, counting non-finite and accuracy
 * errors between expected and obtained values, and reporting all of it as ordered key and value
 * pairs in a chosen time unit. Small engines come from OVL text (kSumEngine, kTipEngine) or from
 * code (twoOutputs, hookedHeater). keysOf and valueOf read the results. HookedTriangle counts
 * membership calls and can run a hook, so a test can request a stop from inside a run, even from
 * another thread. AllocationCounter shows that the timed loop allocates nothing per row.
 */
#include "AllocationCounter.h"
#include "EngineSamples.h"
#include "TestSupport.h"

#include "ov/Benchmark.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/imex/OvdExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace test {
namespace {

// Whether the text is digits with exactly the given number of digits after a point (none for 0).
bool isFixed(const std::string& text, std::size_t decimals) {
    // With npos for a text without a point, whole is the entire text and fraction is empty; for
    // example, "12.345" with 3 splits into "12" and "345" and passes, while "-1.000" fails on the
    // sign.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // Empty parts are refused, so ".5" and "5." fail.
    const auto digits = [](const std::string& part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    };
    return digits(whole) &&
           (decimals == 0 ? point == std::string::npos : digits(fraction) && fraction.size() == decimals);
}

using Rows = std::vector<std::vector<scalar>>;

// Inputs a (0..1) and b (0..10, locked in range); the output is a + b.
const char* const kSumEngine =
    "Engine: sum\n"
    "InputVariable: a\n  range: 0 1\n  term: low Ramp 1 0\n  term: high Ramp 0 1\n"
    "InputVariable: b\n  range: 0 10\n  lock-range: true\n"
    "OutputVariable: out\n  range: 0 20\n  defuzzifier: WeightedAverage\n  term: sum Linear 1 1 0\n"
    "RuleBlock:\n  disjunction: Maximum\n  rule: if a is low or a is high then out is sum\n";

// A Mamdani engine whose centroids are no round numbers.
const char* const kTipEngine =
    "Engine: tip\n"
    "InputVariable: service\n  range: 0 10\n  term: poor Ramp 6 0\n  term: good Ramp 4 10\n"
    "InputVariable: food\n  range: 0 10\n  term: bad Ramp 8 0\n  term: tasty Ramp 2 10\n"
    "OutputVariable: tip\n  range: 0 30\n  aggregation: Maximum\n  defuzzifier: Centroid 200\n  default: nan\n"
    "  term: low Triangle 0 5 15\n  term: high Triangle 10 25 30\n"
    "RuleBlock:\n  conjunction: Minimum\n  disjunction: Maximum\n  implication: Minimum\n  activation: General\n"
    "  rule: if service is poor or food is bad then tip is low\n"
    "  rule: if service is good and food is tasty then tip is high\n";

// One input x (0..1), outputs y1 (0..1) and y2 (0..10), no rules: for errors computed from given rows.
std::unique_ptr<Engine> twoOutputs() {
    // There is no rule block, so obtained rows never come from evaluation; tests set both lists by
    // hand. The two outputs have ranges 1 and 10, which makes normalised errors differ between
    // them.
    auto engine = std::make_unique<Engine>("two");
    engine->addInputVariable(new InputVariable("x", 0.0, 1.0));
    engine->addOutputVariable(new OutputVariable("y1", 0.0, 1.0));
    engine->addOutputVariable(new OutputVariable("y2", 0.0, 10.0));
    return engine;
}

std::vector<std::string> keysOf(const std::vector<Benchmark::Result>& results) {
    std::vector<std::string> keys;
    for (const Benchmark::Result& result : results) {
        keys.push_back(result.first);
    }
    return keys;
}

// The value of the key; fails the test when the key is missing.
std::string valueOf(const std::vector<Benchmark::Result>& results, const std::string& key) {
    for (const Benchmark::Result& result : results) {
        if (result.first == key) {
            return result.second;
        }
    }
    // ADD_FAILURE records the failure and lets the test go on; the empty string then fails the
    // comparison that follows.
    ADD_FAILURE() << "no result " << key;
    return "";
}

// In results, these groups appear in this order: counting keys, error keys only when errors can be
// computed, time keys, then t1 to tn when times are asked for.
const std::vector<std::string> kCountingKeys = {"library",    "name",  "inputs", "outputs",
                                                "ruleBlocks", "rules", "runs",   "evaluations"};
const std::vector<std::string> kErrorKeys = {"outputVariable", "range",     "tolerance", "errors",
                                             "nfErrors",       "accErrors", "rmse",      "nrmse"};
const std::vector<std::string> kTimeKeys = {"units", "sum(t)", "mean(t)", "sd(t)"};

std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Results

TEST(BenchmarkTest, ResultsOfAGridRunHaveNoErrorKeys) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    Benchmark benchmark("grid", engine.get(), 1e-6);
    // With 1024 values over all variables, each of the two inputs gets 1024^(1/2) = 32 values, so
    // 32 × 32 = 1024 rows.
    benchmark.prepare(1024, OvdExporter::AllVariables);
    benchmark.run(2);

    // The grid rows hold inputs only, so errors cannot be computed and no error keys appear;
    // passing false leaves out the per-run t columns.
    const std::vector<Benchmark::Result> results = benchmark.results(Benchmark::NanoSeconds, false);
    EXPECT_EQ(concat(kCountingKeys, kTimeKeys), keysOf(results));
    EXPECT_EQ(libraryNameAndVersion, valueOf(results, "library"));
    EXPECT_EQ("grid", valueOf(results, "name"));
    EXPECT_EQ("2", valueOf(results, "inputs"));
    EXPECT_EQ("1", valueOf(results, "outputs"));
    EXPECT_EQ("1", valueOf(results, "ruleBlocks"));
    EXPECT_EQ("1", valueOf(results, "rules"));
    EXPECT_EQ("2", valueOf(results, "runs"));
    EXPECT_EQ("1024", valueOf(results, "evaluations"));
    EXPECT_EQ("nanoseconds", valueOf(results, "units"));
    // Nanoseconds: the sum without decimals, the mean and deviation with the library's three.
    EXPECT_TRUE(isFixed(valueOf(results, "sum(t)"), 0));
    EXPECT_TRUE(isFixed(valueOf(results, "mean(t)"), 3));
    EXPECT_TRUE(isFixed(valueOf(results, "sd(t)"), 3));
    // Times are kept in nanoseconds, and the sum is written with 0 decimals.
    EXPECT_EQ(Operation::str(benchmark.times().at(0) + benchmark.times().at(1), 0), valueOf(results, "sum(t)"));

    const std::vector<Benchmark::Result> withTimes = benchmark.results(Benchmark::MicroSeconds, true);
    EXPECT_EQ(concat(concat(kCountingKeys, kTimeKeys), {"t1", "t2"}), keysOf(withTimes));
    EXPECT_EQ("microseconds", valueOf(withTimes, "units"));
    // t2 in microseconds is the stored nanoseconds divided by 1000, written with the default
    // decimals.
    EXPECT_EQ(Operation::str(benchmark.times().at(1) / 1000.0), valueOf(withTimes, "t2"));
    EXPECT_TRUE(isFixed(valueOf(withTimes, "t1"), 3));
}

TEST(BenchmarkTest, HeaderListsTheKeysOfResults) {
    const Benchmark benchmark;
    // The header depends only on the number of runs and the flag; 3 runs give t1, t2 and t3.
    EXPECT_EQ(concat(concat(concat(kCountingKeys, kErrorKeys), kTimeKeys), {"t1", "t2", "t3"}),
              benchmark.header(3, true));
    EXPECT_EQ(concat(kCountingKeys, kTimeKeys), benchmark.header(0, false));

    // The same keys as the results of a run whose errors can be computed.
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    Benchmark measured("", engine.get());
    // The third column is the expected output, so after the run errors can be computed and the
    // error keys join the results.
    std::istringstream dataset("0 0 0\n1 1 2\n");
    measured.prepare(dataset);
    measured.run(2);
    EXPECT_EQ(measured.header(2, true), keysOf(measured.results()));
}

TEST(BenchmarkTest, TimeFiguresInEveryUnit) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    Benchmark benchmark("", engine.get());
    // Times are given in nanoseconds. Sum is 4e6, mean is 2e6, and sd is sqrt((0.5e6² + 0.5e6²) /
    // (2 − 1)) = 707106.781, the sample deviation over n − 1.
    benchmark.setTimes({1.5e6, 2.5e6});

    struct Case {
        Benchmark::TimeUnit unit;
        const char* sum;
        const char* mean;
        const char* sd;
        const char* t1;
        const char* t2;
    };
    // Only the nanosecond sum and t values are written without decimals; every other figure has
    // three.
    const Case cases[] = {
        {Benchmark::NanoSeconds, "4000000", "2000000.000", "707106.781", "1500000", "2500000"},
        {Benchmark::MicroSeconds, "4000.000", "2000.000", "707.107", "1500.000", "2500.000"},
        {Benchmark::MilliSeconds, "4.000", "2.000", "0.707", "1.500", "2.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Benchmark::stringOf(c.unit));
        const std::vector<Benchmark::Result> results = benchmark.results(c.unit, true);
        EXPECT_EQ(Benchmark::stringOf(c.unit), valueOf(results, "units"));
        EXPECT_EQ(c.sum, valueOf(results, "sum(t)"));
        EXPECT_EQ(c.mean, valueOf(results, "mean(t)"));
        EXPECT_EQ(c.sd, valueOf(results, "sd(t)"));
        EXPECT_EQ(c.t1, valueOf(results, "t1"));
        EXPECT_EQ(c.t2, valueOf(results, "t2"));
    }

    // One run has no spread; no run has neither mean nor spread.
    benchmark.setTimes({1.5e6});
    // A single run gives 0.000 rather than a division by n − 1 = 0.
    EXPECT_EQ("0.000", valueOf(benchmark.results(Benchmark::MilliSeconds), "sd(t)"));
    benchmark.setTimes({});
    const std::vector<Benchmark::Result> none = benchmark.results(Benchmark::MilliSeconds);
    // Without runs the sum is 0 while the mean and deviation are nan.
    EXPECT_EQ("0.000", valueOf(none, "sum(t)"));
    EXPECT_EQ("nan", valueOf(none, "mean(t)"));
    EXPECT_EQ("nan", valueOf(none, "sd(t)"));
}

TEST(BenchmarkTest, ConvertAndNamesOfUnits) {
    // 90 seconds is 1.5 minutes.
    EXPECT_DOUBLE_EQ(1.5, Benchmark::convert(90.0, Benchmark::Seconds, Benchmark::Minutes));
    EXPECT_DOUBLE_EQ(3600.0, Benchmark::convert(1.0, Benchmark::Hours, Benchmark::Seconds));
    EXPECT_DOUBLE_EQ(1.5, Benchmark::convert(1500.0, Benchmark::NanoSeconds, Benchmark::MicroSeconds));
    EXPECT_DOUBLE_EQ(2.5e6, Benchmark::convert(2.5, Benchmark::MilliSeconds, Benchmark::NanoSeconds));
    EXPECT_DOUBLE_EQ(7.0, Benchmark::convert(7.0, Benchmark::Minutes, Benchmark::Minutes));
    // The names below run from 0 to 5, so 6 is one past hours; convert gives nan and stringOf
    // gives "undefined" for it, as for -1.
    const auto undefined = static_cast<Benchmark::TimeUnit>(6);
    EXPECT_TRUE(std::isnan(Benchmark::convert(1.0, undefined, Benchmark::Seconds)));
    EXPECT_TRUE(std::isnan(Benchmark::convert(1.0, Benchmark::Seconds, undefined)));

    const char* const names[] = {"nanoseconds", "microseconds", "milliseconds", "seconds", "minutes", "hours"};
    for (int unit = 0; unit < 6; ++unit) {
        EXPECT_EQ(names[unit], Benchmark::stringOf(static_cast<Benchmark::TimeUnit>(unit)));
    }
    EXPECT_EQ("undefined", Benchmark::stringOf(undefined));
    EXPECT_EQ("undefined", Benchmark::stringOf(static_cast<Benchmark::TimeUnit>(-1)));
}

// Errors

TEST(BenchmarkTest, KindsOfErrorsAndMeanSquaredError) {
    struct Case {
        scalar expected;
        scalar obtained;
        int nonFinite;
        int accuracy;
        scalar mse;
    };
    // With tolerance 1e-6: a difference of 5e-7 is no error; equal nan or equal infinities match;
    // a pair with one side non-finite, or opposite infinities, is a non-finite error and adds
    // nothing to the mse; 1 against 1.5 adds 0.25, and 1 against 1.000002 adds (2e-6)² = 4e-12.
    const Case cases[] = {
        {1.0, 1.0000005, 0, 0, 0.0},  // within the tolerance
        {nan, nan, 0, 0, 0.0},       {inf, inf, 0, 0, 0.0},  {1.0, nan, 1, 0, 0.0},  {nan, 1.0, 1, 0, 0.0},
        {inf, -inf, 1, 0, 0.0},      {-inf, 2.0, 1, 0, 0.0}, {1.0, 1.5, 0, 1, 0.25}, {1.0, 1.000002, 0, 1, 4e-12},
    };
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    for (const Case& c : cases) {
        SCOPED_TRACE(Operation::str(c.expected, 7) + " against " + Operation::str(c.obtained, 7));
        // A new benchmark for each case keeps the rows of one case out of the next.
        Benchmark benchmark("", engine.get(), 1e-6);
        // Each row lists kSumEngine's inputs a and b, then the value of out.
        benchmark.setExpected({{0.0, 0.0, c.expected}});
        benchmark.setObtained({{0.0, 0.0, c.obtained}});
        ASSERT_TRUE(benchmark.canComputeErrors());
        EXPECT_EQ(c.nonFinite, benchmark.nonFiniteErrors());
        EXPECT_EQ(c.accuracy, benchmark.accuracyErrors());
        EXPECT_EQ(c.nonFinite + c.accuracy, benchmark.allErrors());
        EXPECT_EQ(c.nonFinite, benchmark.numberOfErrors(Benchmark::NonFinite));
        EXPECT_NEAR(c.mse, benchmark.meanSquaredError(), 1e-18);
    }
}

TEST(BenchmarkTest, ErrorsPerOutputVariableAndTheirResults) {
    std::unique_ptr<Engine> engine = twoOutputs();
    OutputVariable* y1 = engine->getOutputVariable(0);
    OutputVariable* y2 = engine->getOutputVariable(1);
    Benchmark benchmark("", engine.get(), 1e-6);
    // y1 misses by 0.5 in the first row, y2 by 2 in the second and is not finite in the third.
    benchmark.setExpected({{0.0, 0.5, 5.0}, {0.0, 0.5, 4.0}, {0.0, 0.5, 1.0}});
    benchmark.setObtained({{0.0, 0.0, 5.0}, {0.0, 0.5, 2.0}, {0.0, 0.5, nan}});

    EXPECT_EQ(1, benchmark.accuracyErrors(y1));
    EXPECT_EQ(0, benchmark.nonFiniteErrors(y1));
    EXPECT_EQ(1, benchmark.accuracyErrors(y2));
    EXPECT_EQ(1, benchmark.nonFiniteErrors(y2));
    // Passing null counts over every output variable.
    EXPECT_EQ(3, benchmark.allErrors(null));
    EXPECT_EQ(2, benchmark.numberOfErrors(Benchmark::Accuracy, null));
    // y1 has one miss of 0.5, giving 0.25; y2's nan is left out, leaving only (4 − 2)² = 4, and
    // the overall mean is (0.25 + 4) / 2.
    EXPECT_DOUBLE_EQ(0.25, benchmark.meanSquaredError(y1));
    EXPECT_DOUBLE_EQ(4.0, benchmark.meanSquaredError(y2));
    // The mean over the accuracy errors alone, not over every compared value.
    EXPECT_DOUBLE_EQ(2.125, benchmark.meanSquaredError());

    const std::vector<Benchmark::Result> all = benchmark.results(Benchmark::NanoSeconds, false);
    EXPECT_EQ(concat(concat(kCountingKeys, kErrorKeys), kTimeKeys), keysOf(all));
    EXPECT_EQ("3", valueOf(all, "evaluations"));
    EXPECT_EQ("y1,y2", valueOf(all, "outputVariable"));
    // The range is the mean of the ranges 1 and 10 when all outputs are reported.
    EXPECT_EQ("5.500", valueOf(all, "range"));
    EXPECT_EQ("1e-06", valueOf(all, "tolerance"));
    EXPECT_EQ("3", valueOf(all, "errors"));
    EXPECT_EQ("1", valueOf(all, "nfErrors"));
    EXPECT_EQ("2", valueOf(all, "accErrors"));
    // sqrt(2.125) = 1.457738, written in scientific form with six decimals.
    EXPECT_EQ("1.457738e+00", valueOf(all, "rmse"));
    // (0.5 / 1 + 2 / 10) / (1 / 1 + 1 / 10)
    EXPECT_EQ("6.363636e-01", valueOf(all, "nrmse"));

    // Under tolerance 0.25, the miss of 2 is still an error, so y2 keeps one accuracy and one
    // non-finite error.
    benchmark.setTolerance(0.25);
    const std::vector<Benchmark::Result> second = benchmark.results(y2, Benchmark::NanoSeconds, false);
    EXPECT_EQ("y2", valueOf(second, "outputVariable"));
    EXPECT_EQ("10.000", valueOf(second, "range"));
    EXPECT_EQ("0.25", valueOf(second, "tolerance"));
    EXPECT_EQ("2", valueOf(second, "errors"));
    EXPECT_EQ("2.000000e+00", valueOf(second, "rmse"));
    // Weighted by the inverse ranges, a single output's normalised error is its own.
    EXPECT_EQ("2.000000e+00", valueOf(second, "nrmse"));
}

TEST(BenchmarkTest, ErrorsThatCannotBeComputed) {
    std::unique_ptr<Engine> engine = twoOutputs();
    struct Case {
        const char* what;
        Engine* engine;
        Rows expected;
        Rows obtained;
    };
    // Errors need an engine, both lists non-empty, equal row counts, equal first-row lengths and
    // first rows longer than the engine's one input.
    const Case cases[] = {
        {"no engine", null, {{0, 1, 2}}, {{0, 1, 2}}},
        {"nothing expected", engine.get(), {}, {{0, 1, 2}}},
        {"nothing obtained", engine.get(), {{0, 1, 2}}, {}},
        {"different row counts", engine.get(), {{0, 1, 2}}, {{0, 1, 2}, {0, 1, 2}}},
        {"different first rows", engine.get(), {{0, 1, 2}}, {{0, 1, 2, 3}}},
        {"inputs only", engine.get(), {{0}}, {{0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Benchmark benchmark("", c.engine);
        benchmark.setExpected(c.expected);
        benchmark.setObtained(c.obtained);
        EXPECT_FALSE(benchmark.canComputeErrors());
        // Counts of -1 and a nan mse are the answers when errors cannot be computed.
        EXPECT_EQ(-1, benchmark.allErrors());
        EXPECT_EQ(-1, benchmark.accuracyErrors(engine->getOutputVariable(0)));
        EXPECT_TRUE(std::isnan(benchmark.meanSquaredError()));
        if (c.engine != null) {
            // Results still come, only without the error keys.
            EXPECT_EQ(concat(kCountingKeys, kTimeKeys), keysOf(benchmark.results(Benchmark::NanoSeconds, false)));
        }
    }

    // Only the first rows are checked: a later row too short for an output is an index error.
    Benchmark benchmark("", engine.get());
    benchmark.setExpected({{0, 1, 2}, {0, 1}});
    benchmark.setObtained({{0, 1, 2}, {0, 1, 2}});
    EXPECT_TRUE(benchmark.canComputeErrors());
    // y2 is read from column 2, which the second expected row lacks, so at() throws.
    EXPECT_THROW(benchmark.allErrors(), std::out_of_range);
}

// Preparing

TEST(BenchmarkTest, PrepareFromADataset) {
    struct Case {
        const char* what;
        const char* text;
        int lines;
        Rows rows;
    };
    const Case cases[] = {
        {"header of names on line 1", "a b out\n0 1 2\n\n# comment\n  3\t4 5  \n", -1, {{0, 1, 2}, {3, 4, 5}}},
        {"rows of any length", "1\n2 3 4 5\nnan inf -inf\n", -1, {{1}, {2, 3, 4, 5}, {nan, inf, -inf}}},
        {"comments and empty lines count", "# c\n\n1 2\n3 4\n5 6\n", 3, {{1, 2}}},
        {"the header counts", "a b\n1 2\n3 4\n", 2, {{1, 2}}},
        {"no line", "1 2\n", 0, {}},
        {"last line without line end", "1 2\n3 4", -1, {{1, 2}, {3, 4}}},
        {"nothing", "", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Benchmark benchmark;
        // Each prepare replaces the earlier rows, so this row never survives.
        benchmark.setExpected({{9, 9}});
        std::istringstream reader(c.text);
        benchmark.prepare(reader, c.lines);
        const Rows& rows = benchmark.expected();
        ASSERT_EQ(c.rows.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(c.rows[i].size(), rows[i].size());
            for (std::size_t j = 0; j < rows[i].size(); ++j) {
                // Compared through isEq with tolerance 0 rather than ==, since == is false for
                // nan.
                EXPECT_TRUE(Operation::isEq(c.rows[i][j], rows[i][j], 0.0)) << i << ", " << j;
            }
        }
    }
}

TEST(BenchmarkTest, PrepareFailsOnAWordAfterTheFirstLine) {
    Benchmark benchmark;
    std::istringstream headerOnLine2("# names follow\na b\n1 2\n");
    expectOvErrorAt([&] { benchmark.prepare(headerOnLine2); }, "[conversion error] from <a> to scalar",
                    "src/Operation::ov::Operation::toScalar");
    EXPECT_TRUE(benchmark.expected().empty());

    // The rows read before the bad line stay.
    std::istringstream commaSeparated("0 1\n2,3\n4 5\n");
    // "2,3" is one token, so the comma line fails while the row before it stays.
    expectOvError([&] { benchmark.prepare(commaSeparated); }, "[conversion error] from <2,3> to scalar");
    EXPECT_EQ(Rows({{0, 1}}), benchmark.expected());
}

// A row at the bound is read; a line one byte longer is refused by its number as soon as that shows.
TEST(BenchmarkTest, PrepareRefusesALineLongerThanTheBound) {
    const std::size_t bound = OvdExporter::maximumLineLength;
    Benchmark benchmark;
    // "1 2" plus bound − 3 spaces makes a line of exactly the bound.
    std::istringstream atBound("# c\n1 2" + std::string(bound - 3, ' ') + "\n3 4\n");
    benchmark.prepare(atBound);
    EXPECT_EQ(Rows({{1, 2}, {3, 4}}), benchmark.expected());

    struct Case {
        const char* what;
        std::string text;
        const char* words;
        Rows rows;
    };
    const Case cases[] = {
        {"on line 1",
         std::string(bound + 1, 'a') + "\n1 2\n",
         "[benchmark error] line <1> is longer than <1048576> bytes",
         {}},
        {"after a row and an empty line",
         "1 2\n\n" + std::string(bound * 3, '#'),
         "[benchmark error] line <3> is longer than <1048576> bytes",
         {{1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream reader(c.text);
        expectOvErrorAt([&] { benchmark.prepare(reader); }, c.words, "src/Benchmark::ov::Benchmark::prepare");
        EXPECT_EQ(c.rows, benchmark.expected());
        // Read no further than the byte past the bound.
        const std::size_t before = c.text.find_first_of("a#");
        EXPECT_EQ(std::streamoff(before + bound + 1), std::streamoff(reader.tellg()));
    }
}

// Every line read reaches the hook, comments and empty ones too, up to the number of lines asked for; a hook
// that throws ends the reading and leaves the rows read.
TEST(BenchmarkTest, PrepareTellsEveryLineRead) {
    // Lines are numbered 1 for the header, 2 for the comment, 3 for the empty line, then 4 to 6
    // for the rows.
    const std::string text = "a b\n# c\n\n1 2\n3 4\n5 6";
    Benchmark benchmark;
    std::vector<std::size_t> lines;
    std::istringstream reader(text);
    benchmark.prepare(reader, 5, [&lines](std::size_t line) { lines.push_back(line); });
    EXPECT_EQ(std::vector<std::size_t>({1, 2, 3, 4, 5}), lines);
    EXPECT_EQ(Rows({{1, 2}, {3, 4}}), benchmark.expected());

    struct Stop {};
    lines.clear();
    std::istringstream again(text);
    EXPECT_THROW(benchmark.prepare(again, -1,
                                   [&lines](std::size_t line) {
                                       lines.push_back(line);
                                       if (line == 5) throw Stop();
                                   }),
                 Stop);
    EXPECT_EQ(std::vector<std::size_t>({1, 2, 3, 4, 5}), lines);
    EXPECT_EQ(Rows({{1, 2}}), benchmark.expected());
}

TEST(BenchmarkTest, PrepareAGrid) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    Benchmark benchmark("", engine.get());
    // Three values span each range with the last input changing fastest: a takes 0, 0.5 and 1, and
    // b takes 0, 5 and 10.
    benchmark.prepare(3, OvdExporter::EachVariable);
    EXPECT_EQ(Rows({{0, 0}, {0, 5}, {0, 10}, {0.5, 0}, {0.5, 5}, {0.5, 10}, {1, 0}, {1, 5}, {1, 10}}),
              benchmark.expected());

    benchmark.prepare(1024, OvdExporter::AllVariables);
    ASSERT_EQ(1024u, benchmark.expected().size());
    // Thirty-two values split each range into 31 steps, so row 1 has b at 10/31 and row 32 starts
    // a's second value with b back at 0.
    EXPECT_DOUBLE_EQ(10.0 / 31.0, benchmark.expected().at(1).at(1));
    EXPECT_EQ(std::vector<scalar>({1.0 / 31.0, 0.0}), benchmark.expected().at(32));
    EXPECT_EQ(std::vector<scalar>({1.0, 10.0}), benchmark.expected().back());

    struct Case {
        int values;
        OvdExporter::ScopeOfValues scope;
        std::size_t rows;
    };
    const Case cases[] = {
        {1000, OvdExporter::AllVariables, 729},  // 1000^(1/3) is 9.999999999999998
        {1024, OvdExporter::AllVariables, 1000},
        {2, OvdExporter::EachVariable, 8},
        {1, OvdExporter::EachVariable, 1},
        {0, OvdExporter::EachVariable, 1},
        {-3, OvdExporter::AllVariables, 1},
        {std::numeric_limits<int>::min(), OvdExporter::EachVariable, 1},
        {std::numeric_limits<int>::min(), OvdExporter::AllVariables, 1},
    };
    std::unique_ptr<Engine> threeInputs =
        engineOf("InputVariable: a\n  range: 0 1\nInputVariable: b\n  range: -1 1\nInputVariable: c\n  range: 2 3\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        Benchmark grid("", threeInputs.get());
        grid.prepare(c.values, c.scope);
        ASSERT_EQ(c.rows, grid.expected().size());
        EXPECT_EQ(std::vector<scalar>({0, -1, 2}), grid.expected().front());
        // A single row is the lower bounds; otherwise the last row is the upper bounds.
        EXPECT_EQ(c.rows == 1 ? std::vector<scalar>({0, -1, 2}) : std::vector<scalar>({1, 1, 3}),
                  grid.expected().back());
    }

    // An engine without inputs gives one empty row.
    Engine empty;
    Benchmark nothing("", &empty);
    nothing.prepare(1024, OvdExporter::AllVariables);
    // Rows(1) is one empty row.
    EXPECT_EQ(Rows(1), nothing.expected());

    Benchmark unset;
    expectOvErrorAt([&] { unset.prepare(10, OvdExporter::EachVariable); },
                    "[benchmark error] engine not set before preparing for values and scope",
                    "src/Benchmark::ov::Benchmark::prepare");
}

// Running

TEST(BenchmarkTest, RunKeepsTheLastRunAndAccumulatesTimes) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    Benchmark benchmark("", engine.get());
    // b locks its value in range: the engine sees 10, the obtained row keeps the value given.
    benchmark.setExpected({{0.5, 2.0}, {1.0, 12.0, 99.0}});

    const std::vector<scalar> durations = benchmark.run(3);
    ASSERT_EQ(3u, durations.size());
    for (scalar duration : durations) {
        EXPECT_TRUE(std::isfinite(duration));
        EXPECT_GE(duration, 0.0);
        EXPECT_EQ(duration, std::floor(duration));  // whole nanoseconds
    }
    EXPECT_EQ(durations, benchmark.times());
    EXPECT_EQ(Rows({{0.5, 2.0, 2.5}, {1.0, 12.0, 11.0}}), benchmark.obtained());

    // runOnce adds its own duration to the times.
    const scalar once = benchmark.runOnce();
    ASSERT_EQ(4u, benchmark.times().size());
    EXPECT_EQ(once, benchmark.times().back());
    EXPECT_TRUE(benchmark.run(0).empty());
    EXPECT_EQ(4u, benchmark.times().size());

    // reset clears times and obtained rows but keeps the expected rows and the engine.
    benchmark.reset();
    EXPECT_TRUE(benchmark.times().empty());
    EXPECT_TRUE(benchmark.obtained().empty());
    EXPECT_EQ(2u, benchmark.expected().size());
    EXPECT_EQ(engine.get(), benchmark.getEngine());
}

TEST(BenchmarkTest, ErrorsOfRunAndResults) {
    Benchmark unset("unset");
    expectOvErrorAt([&] { unset.run(1); }, "[benchmark error] engine not set for benchmark",
                    "src/Benchmark::ov::Benchmark::run");
    // run, runOnce and results each check for an engine.
    expectOvError([&] { unset.runOnce(); }, "[benchmark error] engine not set for benchmark");
    expectOvErrorAt([&] { unset.results(); }, "[benchmark error] engine not set for benchmark",
                    "src/Benchmark::ov::Benchmark::results");

    // A short row is told by its number among the prepared rows, not by its line in the text.
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    Benchmark benchmark("", engine.get());
    // The earlier time stays: a run that fails adds no duration.
    benchmark.setTimes({5.0});
    std::istringstream dataset("a b out\n# comment\n0 0 0\n\n1\n2 3 5\n");
    benchmark.prepare(dataset);
    try {
        benchmark.run(2);
        ADD_FAILURE() << "a short row was run";
    } catch (const Exception& e) {
        // The message alone, without a place.
        EXPECT_EQ(
            "[benchmark error] the number of input values given <1> at line <2> must be at least the same number "
            "of input variables <2> in the engine",
            std::string(e.what()));
    }
    EXPECT_EQ(std::vector<scalar>({5.0}), benchmark.times());
    // The rows before the short one were evaluated.
    ASSERT_EQ(3u, benchmark.obtained().size());
    EXPECT_EQ(std::vector<scalar>({0, 0, 0}), benchmark.obtained().at(0));
}

TEST(BenchmarkTest, ADatasetOfTheExporterReadsBackWithoutErrors) {
    for (int decimals : {1, 3, 6}) {
        SCOPED_TRACE(decimals);
        SettingsGuard settings;
        // setDecimals sets how many decimals the exporter writes.
        setDecimals(decimals);
        std::unique_ptr<Engine> engine = engineOf(kTipEngine);
        // Five values per input fall on quarters of the ranges, which every number of decimals writes exactly.
        std::istringstream dataset(OvdExporter(" ").toString(engine.get(), 5, OvdExporter::EachVariable));

        // Values written with d decimals are within half of 10^-d.
        Benchmark benchmark("tip", engine.get(), std::pow(10.0, -decimals));
        benchmark.prepare(dataset);
        // Five values for each of the two inputs give 25 rows.
        ASSERT_EQ(25u, benchmark.expected().size());
        benchmark.run(2);
        ASSERT_TRUE(benchmark.canComputeErrors());
        EXPECT_EQ(0, benchmark.allErrors());
        EXPECT_EQ(0.0, benchmark.meanSquaredError());
        EXPECT_EQ("0", valueOf(benchmark.results(), "errors"));

        // The comparison is real: the written outputs are rounded.
        benchmark.setTolerance(0.0);
        EXPECT_GT(benchmark.accuracyErrors(), 0);
        EXPECT_EQ(0, benchmark.nonFiniteErrors());
    }
}

TEST(BenchmarkTest, MeasuredLoopAllocatesNothingPerRow) {
    std::unique_ptr<Engine> engine = engineOf(kTipEngine);
    long long allocations[2] = {0, 0};
    // One value per input gives 1 row, and 8 give 64 rows.
    const int values[2] = {1, 8};
    for (int i = 0; i < 2; ++i) {
        Benchmark benchmark("", engine.get());
        benchmark.prepare(values[i], OvdExporter::EachVariable);
        // The first run fills the buffers that later runs reuse, so none of that first filling
        // falls inside the count.
        benchmark.run(1);
        // Reserving the times list keeps the appended duration from reallocating inside the
        // counted run.
        benchmark.times().reserve(8);
        const AllocationCounter counter;
        benchmark.run(1);
        allocations[i] = counter.count();
    }
    // One row or 64: the same allocations outside the loop (the list of durations returned).
    EXPECT_EQ(allocations[0], allocations[1]);
}

// Stopping

// A triangle that calls its hook before every membership, so a test acts from inside a run.
class HookedTriangle final : public Term {
public:
    // Everything but membership is passed to the inner Triangle.
    HookedTriangle(const std::string& name, scalar a, scalar b, scalar c) : Term(name), _shape("", a, b, c) {}
    std::string className() const override { return "HookedTriangle"; }
    std::string parameters() const override { return _shape.parameters(); }
    void configure(const std::string& parameters) override { _shape.configure(parameters); }
    Complexity complexity() const override { return _shape.complexity(); }
    scalar membership(scalar x) const override {
        // calls is mutable because membership is const.
        ++calls;
        if (hook) hook();
        return _shape.membership(x);
    }
    // A clone copies the hook and the call count along with the shape.
    HookedTriangle* clone() const override { return new HookedTriangle(*this); }

    std::function<void()> hook;
    mutable int calls = 0;

private:
    Triangle _shape;
};

// The heater whose one input term is hooked: one membership call per evaluated row.
std::unique_ptr<Engine> hookedHeater(HookedTriangle** term) {
    // Input 0's first term is swapped for the hooked one: removeTerm hands back the old term,
    // which is deleted. Rules are reloaded so they refer to the new term. The caller keeps a raw
    // pointer to a term the engine now holds.
    std::unique_ptr<Engine> engine = makeHeater();
    *term = new HookedTriangle("cold", 0.0, 10.0, 20.0);
    delete engine->getInputVariable(0)->removeTerm(0);
    engine->getInputVariable(0)->addTerm(*term);
    engine->getRuleBlock(0)->reloadRules(engine.get());
    return engine;
}

TEST(BenchmarkTest, AStopEndsTheRunInHandBeforeItsNextRow) {
    HookedTriangle* cold = nullptr;
    std::unique_ptr<Engine> engine = hookedHeater(&cold);
    Benchmark benchmark("heater", engine.get());
    // Where the rule fires, so every output is a number.
    benchmark.setExpected({{2}, {4}, {6}, {8}, {10}, {12}, {14}, {16}, {18}});
    benchmark.run(1);
    const Rows usual = benchmark.obtained();
    ASSERT_EQ(9u, usual.size());

    // Asked during the fourth row of the second run: the first run counts, the second ends before its fifth.
    cold->calls = 0;
    cold->hook = [&] {
        if (cold->calls == 9 + 4) benchmark.requestStop();
    };
    std::vector<scalar> durations;
    EXPECT_NO_THROW(durations = benchmark.run(3));
    // No row is evaluated after the one that saw the request.
    EXPECT_EQ(9 + 4, cold->calls);
    // Only the finished first run returns a duration; times also keep the run made earlier.
    ASSERT_EQ(1u, durations.size());
    EXPECT_TRUE(std::isfinite(durations.front()));
    ASSERT_EQ(2u, benchmark.times().size());
    EXPECT_EQ(durations.front(), benchmark.times().back());
    // Half of those rows would be of the stopped run and the rest zeros: none stays to count errors from.
    EXPECT_TRUE(benchmark.obtained().empty());
    EXPECT_FALSE(benchmark.canComputeErrors());
    EXPECT_FALSE(benchmark.isStopRequested());

    // The request was taken: the next runs are whole and give the usual rows.
    cold->hook = nullptr;
    // Two whole runs bring times to 4: the earlier run, the finished one, and these two.
    EXPECT_EQ(2u, benchmark.run(2).size());
    EXPECT_EQ(usual, benchmark.obtained());
    EXPECT_EQ(4u, benchmark.times().size());
    EXPECT_EQ("4", valueOf(benchmark.results(), "runs"));
    EXPECT_EQ("9", valueOf(benchmark.results(), "evaluations"));
}

TEST(BenchmarkTest, AStopRequestedBetweenRunsEndsTheNextOneBeforeItsFirstRow) {
    HookedTriangle* cold = nullptr;
    std::unique_ptr<Engine> engine = hookedHeater(&cold);
    Benchmark benchmark("", engine.get());
    benchmark.setExpected({{5.0}, {15.0}});
    benchmark.setTimes({7.0});

    // A request made before a run stops it before any row: runOnce returns nan, evaluates nothing,
    // adds no time and takes the request.
    benchmark.requestStop();
    EXPECT_TRUE(benchmark.isStopRequested());
    scalar once = 0.0;
    EXPECT_NO_THROW(once = benchmark.runOnce());
    EXPECT_TRUE(std::isnan(once));
    EXPECT_EQ(0, cold->calls);
    EXPECT_EQ(std::vector<scalar>({7.0}), benchmark.times());
    EXPECT_FALSE(benchmark.isStopRequested());
    EXPECT_TRUE(benchmark.run(0).empty());

    // A request withdrawn before any run took it stops nothing.
    benchmark.requestStop();
    benchmark.withdrawStopRequest();
    EXPECT_TRUE(std::isfinite(benchmark.runOnce()));
    // Two expected rows make two membership calls.
    EXPECT_EQ(2, cold->calls);
    ASSERT_EQ(2u, benchmark.obtained().size());
    EXPECT_EQ(2u, benchmark.times().size());

    // A request belongs to the object it was made on: copies and benchmarks assigned to start without one.
    benchmark.requestStop();
    // Copy construction, copy assignment and move assignment all leave the target without a
    // request, while the source keeps its own.
    Benchmark copy(benchmark);
    EXPECT_FALSE(copy.isStopRequested());
    Benchmark assigned;
    assigned.requestStop();
    assigned = benchmark;
    EXPECT_FALSE(assigned.isStopRequested());
    assigned.requestStop();
    assigned = Benchmark("moved", engine.get());
    EXPECT_FALSE(assigned.isStopRequested());
    EXPECT_TRUE(benchmark.isStopRequested());
    EXPECT_EQ(1u, copy.run(1).size());
}

// Also run under ThreadSanitizer, with the other concurrency tests.
TEST(Concurrency, ABenchmarkStoppedFromAnotherThreadEndsTheRunInHand) {
    HookedTriangle* cold = nullptr;
    std::unique_ptr<Engine> engine = hookedHeater(&cold);
    Benchmark benchmark("", engine.get());
    // The heater has one input, so 1000 values give 1000 rows.
    benchmark.prepare(1000, OvdExporter::EachVariable);
    // The first row waits for the request, so the request surely comes while the run is in hand.
    std::atomic<bool> started{false};
    cold->hook = [&] {
        // Only the first membership call waits, so the run stays in its first row until the
        // request is seen.
        if (cold->calls != 1) return;
        started = true;
        while (!benchmark.isStopRequested()) std::this_thread::yield();
    };
    // Seeded with -1 so that an empty list proves run returned and assigned.
    std::vector<scalar> durations{-1.0};
    std::string failure;
    std::thread worker([&] {
        try {
            durations = benchmark.run(1000000);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    while (!started) std::this_thread::yield();
    benchmark.requestStop();
    worker.join();

    EXPECT_EQ("", failure);
    EXPECT_TRUE(durations.empty());
    // The run stopped before its second row, adding no time and no obtained rows.
    EXPECT_EQ(1, cold->calls);
    EXPECT_TRUE(benchmark.times().empty());
    EXPECT_TRUE(benchmark.obtained().empty());
    cold->hook = nullptr;
    // The taken request does not affect the next run, which evaluates all 1000 rows.
    EXPECT_EQ(1u, benchmark.run(1).size());
    EXPECT_EQ(1000u, benchmark.obtained().size());
}

// Tables and copies

TEST(BenchmarkTest, FormatTables) {
    const std::vector<Benchmark::Result> results = {{"a", "1"}, {"b", "2"}};
    struct Case {
        Benchmark::TableShape shape;
        Benchmark::TableContents contents;
        const char* delimiter;
        const char* table;
    };
    // Vertical gives one line per result of key, delimiter and value. Horizontal joins keys by the
    // delimiter, then a line break, then values. Shape 2 is none of these and gives an empty
    // string.
    const Case cases[] = {
        {Benchmark::Vertical, Benchmark::HeaderAndBody, ": ", "a: 1\nb: 2"},
        {Benchmark::Vertical, Benchmark::Header, ": ", "a\nb"},
        {Benchmark::Vertical, Benchmark::Body, ": ", "1\n2"},
        {Benchmark::Horizontal, Benchmark::HeaderAndBody, "\t", "a\tb\n1\t2"},
        {Benchmark::Horizontal, Benchmark::Header, "\t", "a\tb"},
        {Benchmark::Horizontal, Benchmark::Body, "\t", "1\t2"},
        {static_cast<Benchmark::TableShape>(2), Benchmark::HeaderAndBody, "\t", ""},
    };
    const Benchmark benchmark;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.table, benchmark.format(results, c.shape, c.contents, c.delimiter));
    }
    EXPECT_EQ("", benchmark.format({}, Benchmark::Vertical, Benchmark::HeaderAndBody, ": "));
    // With no results, Horizontal still writes an empty header line, the break and an empty body,
    // which is "\n".
    EXPECT_EQ("\n", benchmark.format({}, Benchmark::Horizontal, Benchmark::HeaderAndBody, ": "));
}

TEST(BenchmarkTest, CopiesShareTheEngineAndOwnTheirLists) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const Benchmark defaults;
    EXPECT_EQ("", defaults.getName());
    EXPECT_EQ(null, defaults.getEngine());
    // The default tolerance is macheps.
    EXPECT_EQ(macheps(), defaults.getTolerance());

    Benchmark original("original", engine.get(), 0.5);
    original.setExpected({{0, 0}});
    original.run(1);
    Benchmark copy;
    // Assignment copies the name, the engine pointer, the tolerance and all three lists.
    copy = original;
    EXPECT_EQ("original", copy.getName());
    EXPECT_EQ(engine.get(), copy.getEngine());
    EXPECT_EQ(0.5, copy.getTolerance());
    EXPECT_EQ(original.times(), copy.times());
    EXPECT_EQ(original.obtained(), copy.obtained());

    // The copy's lists are its own, so growing them leaves the original's sizes unchanged.
    copy.expected().push_back({1, 1});
    copy.run(1);
    EXPECT_EQ(1u, original.expected().size());
    EXPECT_EQ(1u, original.times().size());
    EXPECT_EQ(1u, original.obtained().size());
    EXPECT_EQ(2u, copy.times().size());
}

}  // namespace
}  // namespace test
}  // namespace ov
