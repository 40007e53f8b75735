/*
 * Measures an engine and checks its outputs against expected rows. Each prepare overload fills the
 * expected rows, either from a dataset stream or from a grid over the input ranges. Each run feeds
 * every row's input values to the engine, records the inputs and outputs in a matching obtained
 * row, and appends the run's wall time in nanoseconds to the accumulated times. The error
 * functions compare expected and obtained output columns within the tolerance; results gathers
 * engine counts, errors and time statistics as key and value pairs, which format lays out as a
 * table. An atomic stop flag is checked before each run and before each row, so requestStop can
 * cut a run short.
 */
#include "ov/Benchmark.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "src/imex/OvdGrid.h"

#include <chrono>
#include <cmath>
#include <istream>
#include <memory>

namespace ov {

namespace {

// Source location passed to OV_AT for the exceptions thrown here.
constexpr const char* kFile = "src/Benchmark";

// Units in one nanosecond; NaN for a value out of the enumeration.
scalar unitsPerNanoSecond(Benchmark::TimeUnit unit) {
    switch (unit) {
        case Benchmark::NanoSeconds:
            return 1.0;
        case Benchmark::MicroSeconds:
            return 1.0e-3;
        case Benchmark::MilliSeconds:
            return 1.0e-6;
        case Benchmark::Seconds:
            return 1.0e-9;
        case Benchmark::Minutes:
            // One minute is 6e10 nanoseconds, so a nanosecond is 1e-9/60 of a minute.
            return 1.0e-9 / 60.0;
        case Benchmark::Hours:
            return 1.0e-9 / 3600.0;
    }
    // NaN here makes convert return NaN rather than a wrong number.
    return nan;
}

// A null request takes every output variable into account.
bool takenIntoAccount(const OutputVariable* candidate, const OutputVariable* asked) {
    return asked == null || asked == candidate;
}

// Calls visit(expected - obtained) for every output value of the rows, of the output variable asked for
// (all of them for null), that differs from the expected one beyond the tolerance. Throws
// std::out_of_range for a row too short to hold an output's value.
template <typename Visitor>
void forEachDifference(const Engine* engine, const std::vector<std::vector<scalar>>& expectedRows,
                       const std::vector<std::vector<scalar>>& obtainedRows, scalar tolerance,
                       const OutputVariable* asked, Visitor visit) {
    // A row holds the input values first, then one value per output in engine order, so output k
    // sits at column inputs + k; with 2 inputs and 1 output, the output is column 2.
    const std::size_t inputs = engine->numberOfInputVariables();
    const std::size_t outputs = engine->numberOfOutputVariables();
    for (std::size_t i = 0; i < expectedRows.size(); ++i) {
        for (std::size_t k = 0; k < outputs; ++k) {
            if (!takenIntoAccount(engine->getOutputVariable(k), asked)) {
                continue;
            }
            const scalar expected = expectedRows.at(i).at(inputs + k);
            const scalar obtained = obtainedRows.at(i).at(inputs + k);
            if (!Operation::isEq(expected, obtained, tolerance)) {
                visit(expected - obtained);
            }
        }
    }
}

}  // namespace

Benchmark::Benchmark(const std::string& name, Engine* engine, scalar tolerance)
    : _name(name), _engine(engine), _tolerance(tolerance) {}

// The stop flag is not copied, since a std::atomic cannot be; the engine pointer is, so both
// benchmarks drive the same engine.
Benchmark::Benchmark(const Benchmark& other)
    : _name(other._name),
      _engine(other._engine),
      _expected(other._expected),
      _obtained(other._obtained),
      _times(other._times),
      _tolerance(other._tolerance) {}

Benchmark& Benchmark::operator=(const Benchmark& other) {
    if (this != &other) {
        _name = other._name;
        _engine = other._engine;
        _expected = other._expected;
        _obtained = other._obtained;
        _times = other._times;
        _tolerance = other._tolerance;
    }
    // Even self-assignment withdraws any pending stop request.
    _stopRequested.store(false);
    return *this;
}

Benchmark::Benchmark(Benchmark&& other) noexcept
    : _name(std::move(other._name)),
      _engine(other._engine),
      _expected(std::move(other._expected)),
      _obtained(std::move(other._obtained)),
      _times(std::move(other._times)),
      _tolerance(other._tolerance) {}

Benchmark& Benchmark::operator=(Benchmark&& other) noexcept {
    if (this != &other) {
        _name = std::move(other._name);
        _engine = other._engine;
        _expected = std::move(other._expected);
        _obtained = std::move(other._obtained);
        _times = std::move(other._times);
        _tolerance = other._tolerance;
    }
    _stopRequested.store(false);
    return *this;
}

Benchmark::~Benchmark() = default;

// Same as the overload below without a per-line callback.
void Benchmark::prepare(std::istream& reader, int numberOfLines) {
    prepare(reader, numberOfLines, std::function<void(std::size_t)>());
}

// Reads at most numberOfLines physical lines, or the whole stream when it is negative; blank and
// comment lines count, so 3 lines with a header give at most 2 rows.
void Benchmark::prepare(std::istream& reader, int numberOfLines, const std::function<void(std::size_t)>& lineRead) {
    // Earlier expected rows are discarded; obtained rows and times are left as they are.
    _expected.clear();
    std::string line;
    std::size_t linesRead = 0;
    while (numberOfLines < 0 || linesRead < static_cast<std::size_t>(numberOfLines)) {
        const OvdExporter::LineRead read = OvdExporter::readLine(reader, line);
        if (read == OvdExporter::StreamEnd) break;
        ++linesRead;
        if (read == OvdExporter::LineTooLong) {
            throw Exception("[benchmark error] line <" + Operation::str(linesRead) + "> is longer than <" +
                                Operation::str(OvdExporter::maximumLineLength) + "> bytes",
                            OV_AT(kFile, "ov::Benchmark::prepare"));
        }
        // The callback gets the count of lines read so far, before blank and comment lines are
        // skipped.
        if (lineRead) lineRead(linesRead);
        line = Operation::trim(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<scalar> row;
        // Only the very first physical line may be a header; a header after a leading comment line
        // reaches the unguarded parse and its failure propagates to the caller.
        if (linesRead == 1) {
            // A first line that is no row of numbers is the header of the dataset.
            try {
                row = OvdExporter::parseValues(line);
            } catch (const std::exception&) {
                continue;
            }
        } else {
            row = OvdExporter::parseValues(line);
        }
        _expected.push_back(std::move(row));
    }
}

// Builds rows of input values only, stepping every input over resolution + 1 grid points; with
// outputs in the engine, canComputeErrors stays false for these rows.
void Benchmark::prepare(int values, OvdExporter::ScopeOfValues scope) {
    // The grid needs the engine's input variables and their ranges.
    if (_engine == null) {
        throw Exception("[benchmark error] engine not set before preparing for values and scope",
                        OV_AT(kFile, "ov::Benchmark::prepare"));
    }
    const std::size_t inputs = _engine->numberOfInputVariables();
    const int resolution = detail::gridResolution(values, scope, inputs);
    std::vector<int> indexes(inputs, 0);
    const std::vector<int> minima(inputs, 0);
    const std::vector<int> maxima(inputs, resolution);

    _expected.clear();
    // do-while emits the all-zero index row before the first increment, which returns false once
    // every combination has been produced.
    do {
        std::vector<scalar> row(inputs);
        for (std::size_t i = 0; i < inputs; ++i) {
            row.at(i) = detail::gridValue(_engine->getInputVariable(i), indexes.at(i), resolution);
        }
        _expected.push_back(std::move(row));
    } while (Operation::increment(indexes, static_cast<int>(inputs) - 1, minima, maxima));
}

// NaN when a stop request ended the single run before it finished.
scalar Benchmark::runOnce() {
    const std::vector<scalar> durations = run(1);
    return durations.empty() ? nan : durations.front();
}

std::vector<scalar> Benchmark::run(std::size_t times) {
    if (_engine == null) {
        throw Exception("[benchmark error] engine not set for benchmark", OV_AT(kFile, "ov::Benchmark::run"));
    }
    // Each entry is NaN until its run completes.
    std::vector<scalar> runTimes(times, nan);
    const std::vector<InputVariable*>& inputVariables = _engine->inputVariables();
    const std::vector<OutputVariable*>& outputVariables = _engine->outputVariables();
    const std::size_t inputs = inputVariables.size();
    const std::size_t variables = inputs + outputVariables.size();

    // Ends the runs on a stop request: the finished ones count, the stopped one leaves nothing behind.
    const auto stopped = [this, &runTimes](std::size_t finished) {
        // The flag is cleared so that the next call to run starts normally.
        _stopRequested.store(false);
        // Clearing the obtained rows also makes canComputeErrors false until a later run
        // completes.
        _obtained.clear();
        runTimes.resize(finished);
        _times.insert(_times.end(), runTimes.begin(), runTimes.end());
        return runTimes;
    };

    for (std::size_t r = 0; r < times; ++r) {
        // Checked between runs, before any rows are sized or the engine restarted.
        if (_stopRequested.load(std::memory_order_relaxed)) {
            return stopped(r);
        }
        // Sized before the clock starts, reusing the rows of an earlier run, so that the measured loop
        // only writes into them.
        _obtained.resize(_expected.size());
        for (std::vector<scalar>& row : _obtained) {
            // Every column is zeroed, so no value from an earlier run survives into this one.
            row.assign(variables, 0.0);
        }
        // Restarted before the clock starts, so the restart is not part of the measured time.
        _engine->restart();

        // The steady clock cannot jump backwards; the timed span covers the row checks, setting
        // inputs, processing and reading outputs.
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < _expected.size(); ++i) {
            if (_stopRequested.load(std::memory_order_relaxed)) {
                return stopped(r);
            }
            const std::vector<scalar>& expected = _expected[i];
            // Throwing here adds nothing to the times for this call and leaves the obtained rows
            // partly filled.
            if (expected.size() < inputs) {
                throw Exception("[benchmark error] the number of input values given <" +
                                Operation::str(expected.size()) + "> at line <" + Operation::str(i + 1) +
                                "> must be at least the same number of input variables <" + Operation::str(inputs) +
                                "> in the engine");
            }
            std::vector<scalar>& obtained = _obtained[i];
            for (std::size_t j = 0; j < inputs; ++j) {
                inputVariables[j]->setValue(expected[j]);
                // Inputs are copied so that obtained rows share the layout of expected rows.
                obtained[j] = expected[j];
            }
            _engine->process();
            for (std::size_t k = 0; k < outputVariables.size(); ++k) {
                obtained[inputs + k] = outputVariables[k]->getValue();
            }
        }
        const auto end = std::chrono::steady_clock::now();
        // Times are kept in nanoseconds; results converts them to the requested unit.
        runTimes[r] = static_cast<scalar>(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
    }
    // Times accumulate across calls until reset.
    _times.insert(_times.end(), runTimes.begin(), runTimes.end());
    return runTimes;
}

// Keeps the expected rows, engine, name and tolerance.
void Benchmark::reset() {
    _obtained.clear();
    _times.clear();
}

// A run in progress stops at its next check, before the next run or row.
void Benchmark::requestStop() { _stopRequested.store(true); }

void Benchmark::withdrawStopRequest() { _stopRequested.store(false); }

bool Benchmark::isStopRequested() const { return _stopRequested.load(); }

bool Benchmark::canComputeErrors() const {
    // Obtained rows exist only after a completed run, and there must be one for each expected row.
    if (_engine == null || _expected.empty() || _obtained.empty() || _expected.size() != _obtained.size()) {
        return false;
    }
    // Only the first rows are compared; a shorter row further down fails when the errors are counted.
    const std::size_t variables = _engine->numberOfInputVariables() + _engine->numberOfOutputVariables();
    return _expected.front().size() == _obtained.front().size() && _expected.front().size() == variables;
}

// Differences within the tolerance are not counted at all, so the mean covers mismatches only: of
// 4 values with one off by 0.2, it gives 0.04, not 0.01.
scalar Benchmark::meanSquaredError(const OutputVariable* outputVariable) const {
    if (!canComputeErrors()) {
        return nan;
    }
    scalar sum = 0.0;
    int errors = 0;
    forEachDifference(_engine, _expected, _obtained, _tolerance, outputVariable, [&](scalar difference) {
        // Non-finite differences, from a NaN or infinite value, are left to nonFiniteErrors.
        if (Operation::isFinite(difference)) {
            sum += difference * difference;
            ++errors;
        }
    });
    // Zero when no finite value differs beyond the tolerance.
    return errors > 0 ? sum / static_cast<scalar>(errors) : 0.0;
}

scalar Benchmark::meanSquaredError() const { return meanSquaredError(null); }

int Benchmark::allErrors(const OutputVariable* outputVariable) const { return numberOfErrors(All, outputVariable); }

int Benchmark::allErrors() const { return numberOfErrors(All); }

int Benchmark::nonFiniteErrors(const OutputVariable* outputVariable) const {
    return numberOfErrors(NonFinite, outputVariable);
}

int Benchmark::nonFiniteErrors() const { return numberOfErrors(NonFinite); }

int Benchmark::accuracyErrors(const OutputVariable* outputVariable) const {
    return numberOfErrors(Accuracy, outputVariable);
}

int Benchmark::accuracyErrors() const { return numberOfErrors(Accuracy); }

// -1 when errors cannot be computed; All counts every mismatch, NonFinite those with a NaN or
// infinite difference and Accuracy the finite ones, so All equals the sum of the other two.
int Benchmark::numberOfErrors(ErrorType errorType, const OutputVariable* outputVariable) const {
    if (!canComputeErrors()) {
        return -1;
    }
    int errors = 0;
    forEachDifference(_engine, _expected, _obtained, _tolerance, outputVariable, [&](scalar difference) {
        const bool finite = Operation::isFinite(difference);
        if (errorType == All || (errorType == NonFinite && !finite) || (errorType == Accuracy && finite)) {
            ++errors;
        }
    });
    return errors;
}

int Benchmark::numberOfErrors(ErrorType errorType) const { return numberOfErrors(errorType, null); }

// Builds a throwaway benchmark whose results produce the same keys: an engine with one output and
// no inputs makes single-cell rows pass canComputeErrors, and runs NaN times yield keys t1 to tn.
std::vector<std::string> Benchmark::header(std::size_t runs, bool includeErrors) const {
    Engine engine;
    engine.addOutputVariable(new OutputVariable);
    Benchmark benchmark("", &engine);
    benchmark._times = std::vector<scalar>(runs, nan);
    if (includeErrors) {
        benchmark._expected = std::vector<std::vector<scalar>>(1, std::vector<scalar>(1, nan));
        benchmark._obtained = std::vector<std::vector<scalar>>(1, std::vector<scalar>(1, nan));
    }
    std::vector<std::string> keys;
    for (const Result& result : benchmark.results(NanoSeconds, true)) {
        keys.push_back(result.first);
    }
    return keys;
}

std::vector<Benchmark::Result> Benchmark::results(const OutputVariable* outputVariable, TimeUnit unit,
                                                  bool includeTimes) const {
    if (_engine == null) {
        throw Exception("[benchmark error] engine not set for benchmark", OV_AT(kFile, "ov::Benchmark::results"));
    }
    // Total rules over all rule blocks.
    std::size_t rules = 0;
    for (const RuleBlock* ruleBlock : _engine->ruleBlocks()) {
        rules += ruleBlock->numberOfRules();
    }

    std::vector<Result> results;
    results.emplace_back("library", libraryNameAndVersion);
    results.emplace_back("name", _name);
    results.emplace_back("inputs", Operation::str(_engine->numberOfInputVariables()));
    results.emplace_back("outputs", Operation::str(_engine->numberOfOutputVariables()));
    results.emplace_back("ruleBlocks", Operation::str(_engine->numberOfRuleBlocks()));
    results.emplace_back("rules", Operation::str(rules));
    results.emplace_back("runs", Operation::str(_times.size()));
    results.emplace_back("evaluations", Operation::str(_expected.size()));

    if (canComputeErrors()) {
        std::vector<std::string> names;
        std::vector<scalar> ranges;
        scalar weightedRmse = 0.0;
        scalar weights = 0.0;
        for (const OutputVariable* candidate : _engine->outputVariables()) {
            if (!takenIntoAccount(candidate, outputVariable)) {
                continue;
            }
            names.push_back(candidate->getName());
            ranges.push_back(candidate->range());
            // nrmse weights each RMSE by the inverse of its range: ranges 2 and 4 with RMSE 0.2
            // and 0.4 give (0.1 + 0.1) / (0.5 + 0.25), about 0.267.
            weightedRmse += std::sqrt(meanSquaredError(candidate)) / candidate->range();
            weights += 1.0 / candidate->range();
        }
        results.emplace_back("outputVariable", Operation::join(names, ","));
        // The single range reported is the mean of the selected outputs' ranges.
        results.emplace_back("range", Operation::str(Operation::mean(ranges)));
        results.emplace_back("tolerance", Operation::str(_tolerance, -1, std::ios_base::fmtflags()));
        results.emplace_back("errors", Operation::str(allErrors(outputVariable)));
        results.emplace_back("nfErrors", Operation::str(nonFiniteErrors(outputVariable)));
        results.emplace_back("accErrors", Operation::str(accuracyErrors(outputVariable)));
        results.emplace_back("rmse",
                             Operation::str(std::sqrt(meanSquaredError(outputVariable)), 6, std::ios_base::scientific));
        results.emplace_back("nrmse", Operation::str(weightedRmse / weights, 6, std::ios_base::scientific));
    }

    // Nanoseconds are whole counts and are printed without decimals; other units use the library's
    // decimals.
    const int timeDecimals = unit == NanoSeconds ? 0 : ov::decimals();
    results.emplace_back("units", stringOf(unit));
    results.emplace_back("sum(t)", Operation::str(convert(Operation::sum(_times), NanoSeconds, unit), timeDecimals));
    // Mean and deviation are converted after being computed in nanoseconds, which is the same as
    // converting each time first, since the conversion is a single factor.
    results.emplace_back("mean(t)", Operation::str(convert(Operation::mean(_times), NanoSeconds, unit)));
    results.emplace_back("sd(t)", Operation::str(convert(Operation::standardDeviation(_times), NanoSeconds, unit)));
    if (includeTimes) {
        for (std::size_t i = 0; i < _times.size(); ++i) {
            results.emplace_back("t" + Operation::str(i + 1),
                                 Operation::str(convert(_times[i], NanoSeconds, unit), timeDecimals));
        }
    }
    return results;
}

std::vector<Benchmark::Result> Benchmark::results(TimeUnit unit, bool includeTimes) const {
    return results(null, unit, includeTimes);
}

// contents is tested as bit flags; the delimiter or newline between header and body appears only
// for exactly HeaderAndBody.
std::string Benchmark::format(const std::vector<Result>& results, TableShape shape, TableContents contents,
                              const std::string& delimiter) const {
    const bool withHeader = (contents & Header) != 0;
    const bool withBody = (contents & Body) != 0;
    const bool withBoth = contents == HeaderAndBody;
    // Vertical gives one line per result, key then value.
    if (shape == Vertical) {
        std::vector<std::string> lines;
        for (const Result& result : results) {
            std::string line;
            if (withHeader) {
                line += result.first;
            }
            if (withBoth) {
                line += delimiter;
            }
            if (withBody) {
                line += result.second;
            }
            lines.push_back(line);
        }
        return Operation::join(lines, "\n");
    }
    // Horizontal gives a line of keys above a line of values.
    if (shape == Horizontal) {
        std::vector<std::string> keys;
        std::vector<std::string> values;
        for (const Result& result : results) {
            keys.push_back(result.first);
            values.push_back(result.second);
        }
        std::string table;
        if (withHeader) {
            table += Operation::join(keys, delimiter);
        }
        if (withBoth) {
            table += "\n";
        }
        if (withBody) {
            table += Operation::join(values, delimiter);
        }
        return table;
    }
    // Any other shape yields an empty text.
    return "";
}

// Both factors are relative to a nanosecond: 1.5e9 nanoseconds to seconds gives 1.5, and 30
// minutes to hours gives 30 × (1e-9/3600) / (1e-9/60) = 0.5.
scalar Benchmark::convert(scalar time, TimeUnit from, TimeUnit to) {
    return time * unitsPerNanoSecond(to) / unitsPerNanoSecond(from);
}

// The text reported under the "units" key of results.
std::string Benchmark::stringOf(TimeUnit unit) {
    switch (unit) {
        case NanoSeconds:
            return "nanoseconds";
        case MicroSeconds:
            return "microseconds";
        case MilliSeconds:
            return "milliseconds";
        case Seconds:
            return "seconds";
        case Minutes:
            return "minutes";
        case Hours:
            return "hours";
    }
    return "undefined";
}

void Benchmark::setName(const std::string& name) { _name = name; }

std::string Benchmark::getName() const { return _name; }

// The benchmark keeps the pointer without owning it; the engine must outlive every run and results
// call.
void Benchmark::setEngine(Engine* engine) { _engine = engine; }

Engine* Benchmark::getEngine() const { return _engine; }

void Benchmark::setTolerance(scalar tolerance) { _tolerance = tolerance; }

scalar Benchmark::getTolerance() const { return _tolerance; }

// Obtained rows are not touched, so their count may no longer match; canComputeErrors checks this
// before any errors are computed.
void Benchmark::setExpected(const std::vector<std::vector<scalar>>& expected) { _expected = expected; }

std::vector<std::vector<scalar>>& Benchmark::expected() { return _expected; }

const std::vector<std::vector<scalar>>& Benchmark::expected() const { return _expected; }

void Benchmark::setObtained(const std::vector<std::vector<scalar>>& obtained) { _obtained = obtained; }

std::vector<std::vector<scalar>>& Benchmark::obtained() { return _obtained; }

const std::vector<std::vector<scalar>>& Benchmark::obtained() const { return _obtained; }

void Benchmark::setTimes(const std::vector<scalar>& times) { _times = times; }

std::vector<scalar>& Benchmark::times() { return _times; }

const std::vector<scalar>& Benchmark::times() const { return _times; }

}  // namespace ov
