#include "BenchmarkThread.h"

#include "ov/Operation.h"

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace ovqt {

BenchmarkThread::BenchmarkThread(QObject* parent) : QThread(parent), _benchmark("", nullptr, ov::macheps()) {}

BenchmarkThread::~BenchmarkThread() { stop(); }

void BenchmarkThread::setBenchmark(ov::Benchmark benchmark) {
    const std::lock_guard<std::mutex> lock(_mutex);
    _benchmark = std::move(benchmark);
}

void BenchmarkThread::setTimeUnit(int unit) {
    const std::lock_guard<std::mutex> lock(_mutex);
    _timeUnit = unit;
}

int BenchmarkThread::timeUnit() const {
    const std::lock_guard<std::mutex> lock(_mutex);
    return _timeUnit;
}

void BenchmarkThread::setRuns(int runs) { _runs.store(runs); }

int BenchmarkThread::runs() const { return _runs.load(); }

void BenchmarkThread::stop() {
    _runs.store(0);
    // Only the request's flag is touched while the worker runs the benchmark.
    _benchmark.requestStop();
    wait();
    // The worker released the mutex as its last act of a run.
    const std::lock_guard<std::mutex> lock(_mutex);
    // A request that came after the last row of the last run is still pending: the next run must not see it.
    _benchmark.withdrawStopRequest();
}

qint64 BenchmarkThread::truncatedTime(double nanoseconds) {
    if (std::isnan(nanoseconds)) return 0;
    // 2^63 is exact as a double, so the comparisons decide before any conversion could overflow.
    constexpr double limit = 9223372036854775808.0;
    if (nanoseconds >= limit) return std::numeric_limits<qint64>::max();
    if (nanoseconds <= -limit) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(nanoseconds);
}

QString BenchmarkThread::runLine(int run, double nanoseconds, int unit) {
    const qint64 time = truncatedTime(nanoseconds);
    std::string text;
    if (unit == ov::Benchmark::NanoSeconds) {
        text = ov::Operation::str(static_cast<long long>(time));
    } else {
        text = ov::Operation::str(ov::Benchmark::convert(static_cast<ov::scalar>(time), ov::Benchmark::NanoSeconds,
                                                         static_cast<ov::Benchmark::TimeUnit>(unit)));
    }
    return "t(" + QString::number(run) + "):\t" + QString::fromStdString(text);
}

QString BenchmarkThread::title(int unit) {
    return "Time (" + QString::fromStdString(ov::Benchmark::stringOf(static_cast<ov::Benchmark::TimeUnit>(unit))) + ")";
}

void BenchmarkThread::run() {
    const std::lock_guard<std::mutex> lock(_mutex);
    const int unit = _timeUnit;
    const QString heading = title(unit);
    emit progress("Run\t" + heading + "\n" + "---\t" + QString(heading.size(), '-'));
    try {
        bool stoppedEarly = false;
        // The runs asked for, as last read; only a stop sets none.
        int asked = 0;
        for (int i = 1;; ++i) {
            // Read once per run: the window may set it to 0 at any moment to stop after the run in hand.
            const int runs = _runs.load();
            if (i > runs) {
                stoppedEarly = runs <= 0 && (asked <= 0 || i <= asked);
                break;
            }
            asked = runs;
            emit progress(static_cast<int>(static_cast<qint64>(i) * 100 / runs));
            const ov::scalar nanoseconds = _benchmark.runOnce();
            // A stopped run has no time; the summary covers the runs finished before it.
            if (std::isnan(nanoseconds)) {
                stoppedEarly = true;
                break;
            }
            emit progress(runLine(i, nanoseconds, unit));
        }
        const std::vector<ov::Benchmark::Result> results =
            _benchmark.results(static_cast<ov::Benchmark::TimeUnit>(unit), false);
        const std::string summary =
            _benchmark.format(results, ov::Benchmark::Vertical, ov::Benchmark::HeaderAndBody, ": ");
        emit progress("\n\nSUMMARY\n=======\n" + QString::fromStdString(summary));
        if (stoppedEarly) emit stopped();
    } catch (const std::exception& error) {
        emit progress(100);
        emit progress("\n\nERROR\n=====\n" + QString::fromStdString(error.what()));
    } catch (...) {
        // An exception escaping run() would end the whole application.
        emit progress(100);
        emit progress(QString("\n\nERROR\n=====\nunknown error"));
    }
}

}  // namespace ovqt
