// Measures an engine: times its evaluation over prepared rows and checks its outputs against expected values.
#pragma once

#include "ov/imex/OvdExporter.h"
#include "ov/ov.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace ov {

class Engine;
class OutputVariable;

// The engine is borrowed: it must outlive the benchmark's use and keep its variables between prepare,
// run and results. Running overwrites the engine's input and output values. Copies share the engine.
// One thread runs a benchmark at a time; requestStop may come from any other.
class Benchmark {
public:
    // Fixed underlying types: a number outside an enumeration is still a valid argument and is answered.
    enum TimeUnit : int { NanoSeconds = 0, MicroSeconds = 1, MilliSeconds = 2, Seconds = 3, Minutes = 4, Hours = 5 };
    enum ErrorType : int { NonFinite = 0, Accuracy = 1, All = 2 };
    enum TableShape : int { Horizontal = 0, Vertical = 1 };
    // Bit flags.
    enum TableContents : int { Header = 1, Body = 2, HeaderAndBody = Header | Body };
    // A key and its value.
    using Result = std::pair<std::string, std::string>;

    // tolerance: the largest difference between an expected and an obtained value that is not an error.
    explicit Benchmark(const std::string& name = "", Engine* engine = null, scalar tolerance = ov::macheps());
    // Copies share the engine and own their lists; neither a copy nor a benchmark assigned to keeps a stop
    // request, which belongs to the runs of the object it was made for.
    Benchmark(const Benchmark& other);
    Benchmark& operator=(const Benchmark& other);
    Benchmark(Benchmark&& other) noexcept;
    Benchmark& operator=(Benchmark&& other) noexcept;
    virtual ~Benchmark();

    // Replaces the expected rows by the rows of numbers read from OVD text, up to that many lines (-1: all).
    // A first line that is no row of numbers is a header; a later one throws the conversion error and
    // leaves the rows read before it.
    // Throws ov::Exception for a line longer than OvdExporter::maximumLineLength, read no further than that.
    virtual void prepare(std::istream& reader, int numberOfLines = -1);
    // As above, calling lineRead with the 1-based number of every line read (comments and empty lines too)
    // before the line is looked at: a caller reading a large dataset takes its events there, or stops the
    // reading by throwing, which leaves the rows read so far.
    void prepare(std::istream& reader, int numberOfLines, const std::function<void(std::size_t)>& lineRead);
    // Replaces the expected rows by a grid of input values over the inputs' ranges, without outputs.
    // Throws ov::Exception without an engine.
    virtual void prepare(int values, OvdExporter::ScopeOfValues scope);

    // Restarts the engine and evaluates every expected row once; the run's duration in nanoseconds, NaN
    // for a run that a stop request ended.
    virtual scalar runOnce();
    // Evaluates every expected row that many times; the durations in nanoseconds, also appended to the
    // times. Throws ov::Exception without an engine or for a row shorter than the inputs, and passes on
    // the engine's errors; a failed run leaves the times unchanged. A stop request ends the runs before
    // the next row without an exception: only the runs finished before it give durations.
    virtual std::vector<scalar> run(std::size_t times);
    // Empties the obtained rows and the times.
    virtual void reset();

    // Asks the run in progress to end before its next row; safe from any thread while another one runs. A
    // request made while no run is in progress ends the next run before its first row. The run that ends
    // on a request withdraws it, adds no duration and empties the obtained rows, which it had only partly
    // overwritten; the benchmark is then ready for the next run.
    void requestStop();
    // Withdraws a request that no run has taken yet.
    void withdrawStopRequest();
    bool isStopRequested() const;

    // Whether the expected rows carry a value for every variable of the engine and a run has obtained as many.
    virtual bool canComputeErrors() const;

    // The mean of the squared differences that are accuracy errors (0 for none); NaN when errors cannot
    // be computed. A null output variable means all of them.
    virtual scalar meanSquaredError(const OutputVariable* outputVariable) const;
    virtual scalar meanSquaredError() const;

    // Numbers of errors, -1 when errors cannot be computed. A null output variable means all of them.
    virtual int allErrors(const OutputVariable* outputVariable) const;
    virtual int allErrors() const;
    virtual int nonFiniteErrors(const OutputVariable* outputVariable) const;
    virtual int nonFiniteErrors() const;
    virtual int accuracyErrors(const OutputVariable* outputVariable) const;
    virtual int accuracyErrors() const;
    // Throws std::out_of_range for a row too short to hold an output's value.
    virtual int numberOfErrors(ErrorType errorType, const OutputVariable* outputVariable) const;
    virtual int numberOfErrors(ErrorType errorType) const;

    // The keys of the results for that many runs with the times, with or without the error keys.
    virtual std::vector<std::string> header(std::size_t runs, bool includeErrors = true) const;

    // The engine's size, the errors (when they can be computed) and the time statistics in the unit, as
    // ordered key and value texts. A null output variable means all of them. Throws without an engine.
    virtual std::vector<Result> results(const OutputVariable* outputVariable, TimeUnit unit = NanoSeconds,
                                        bool includeTimes = true) const;
    virtual std::vector<Result> results(TimeUnit unit = NanoSeconds, bool includeTimes = true) const;

    // The results as a table; "" for an unknown shape.
    virtual std::string format(const std::vector<Result>& results, TableShape shape, TableContents contents,
                               const std::string& delimiter) const;

    // The time in the other unit; NaN for a unit out of the enumeration.
    static scalar convert(scalar time, TimeUnit from, TimeUnit to);
    // "nanoseconds" ... "hours", and "undefined" for a value out of the enumeration.
    static std::string stringOf(TimeUnit unit);

    virtual void setName(const std::string& name);
    virtual std::string getName() const;
    // The engine is not owned.
    virtual void setEngine(Engine* engine);
    virtual Engine* getEngine() const;
    virtual void setTolerance(scalar tolerance);
    virtual scalar getTolerance() const;

    // Rows of input values, each optionally followed by the expected output values.
    virtual void setExpected(const std::vector<std::vector<scalar>>& expected);
    virtual std::vector<std::vector<scalar>>& expected();
    virtual const std::vector<std::vector<scalar>>& expected() const;
    // Rows of the input and output values of the last run, in the order of the engine's variables.
    virtual void setObtained(const std::vector<std::vector<scalar>>& obtained);
    virtual std::vector<std::vector<scalar>>& obtained();
    virtual const std::vector<std::vector<scalar>>& obtained() const;
    // The duration of every run so far, in nanoseconds.
    virtual void setTimes(const std::vector<scalar>& times);
    virtual std::vector<scalar>& times();
    virtual const std::vector<scalar>& times() const;

private:
    std::string _name;
    Engine* _engine;
    std::vector<std::vector<scalar>> _expected;
    std::vector<std::vector<scalar>> _obtained;
    std::vector<scalar> _times;
    scalar _tolerance;
    // Read once before every row of a run, so a request from another thread ends the run in hand.
    std::atomic<bool> _stopRequested{false};
};

}  // namespace ov
