// The worker thread of the benchmark window: runs a prepared benchmark a number of times and reports each
// run's time and the summary as text, and its progress as a percentage, through queued signals.
#pragma once

#include <QString>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <mutex>

#include "ov/Benchmark.h"

namespace ovqt {

class BenchmarkThread : public QThread {
    Q_OBJECT
public:
    explicit BenchmarkThread(QObject* parent = nullptr);
    // Stops a run in progress, the run in hand included, and waits for it.
    ~BenchmarkThread() override;

    // The benchmark, its engine and the time unit are the worker's while it runs: set them only while the
    // thread is not running.
    void setBenchmark(ov::Benchmark benchmark);
    void setTimeUnit(int unit);
    int timeUnit() const;

    // The number of runs; may be changed at any time: the worker reads it before every run, and 0 ends it
    // after the run in hand.
    void setRuns(int runs);
    int runs() const;
    // Sets the runs to 0, asks the run in hand to end before its next row, which a grid of millions of rows
    // would make wait for minutes, and waits until the worker has finished; afterwards this thread sees
    // everything the worker did, the engine it evaluated included.
    void stop();

    // The nanoseconds truncated towards zero; NaN gives 0 and values beyond the range saturate.
    static qint64 truncatedTime(double nanoseconds);
    // "t(" run "):\t" and the time, an integer in nanoseconds, else converted to the unit in the library's
    // number text.
    static QString runLine(int run, double nanoseconds, int unit);
    // "Time (" unit name ")".
    static QString title(int unit);

signals:
    void progress(const QString& text);
    void progress(int percentage);
    // Before finished(), for a run that a stop ended before its last: its summary covers only part of it.
    void stopped();

protected:
    // Never lets an exception out: a failed run ends with the ERROR text.
    void run() override;

private:
    // Held by the worker for the whole of a run, so handing the benchmark over and back is ordered by the
    // mutex itself rather than by the thread library's internals; never contended.
    mutable std::mutex _mutex;
    ov::Benchmark _benchmark;
    std::atomic<int> _runs{0};
    int _timeUnit = ov::Benchmark::NanoSeconds;
};

}  // namespace ovqt
