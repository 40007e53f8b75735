// The benchmark window: times the evaluation of its own copy of an engine over a grid of input values or the
// rows of a dataset, on a worker thread, shows one line per run and a summary, and can save them to a file.
#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <memory>

#include "ov/Engine.h"

class QLineEdit;

namespace ov {
class Benchmark;
}

namespace Ui {
class Benchmark;
}

namespace ovqt {

class BenchmarkThread;

class Benchmark : public QWidget {
    Q_OBJECT
public:
    // The largest number of combinations of input values the window evaluates.
    static constexpr qint64 maximumCombinations = 99999999;

    explicit Benchmark(QWidget* parent = nullptr);
    // Stops a run in progress, the run in hand included, and waits for the worker before anything is
    // destroyed.
    ~Benchmark() override;

    // The window works on a copy of the engine from now on.
    void setEngine(const ov::Engine* engine);
    const ov::Engine& engine() const;
    BenchmarkThread* thread() const;

    // values to the power of the number of input variables (at least 1), saturated at the largest qint64.
    static qint64 combinations(qint64 values, int inputVariables);

public slots:
    void onChangeUnits();
    void onChangeValues();
    void onClickFromFile();
    void onClickToFile();
    // The edit that changed decides what the text ticks.
    void onChangeFileName(QLineEdit* edit, const QString& text);
    void onChangeBetweenGenerateAndFile();
    void onClickStart();
    void onStartBenchmark();
    void onFinishBenchmark();

private:
    // The rows of the next run, prepared on the window's engine; false after a box said why there are none.
    bool prepare(ov::Benchmark& benchmark);
    void saveSummary(const QString& path, const QString& text);

    ov::Engine _engine;
    BenchmarkThread* _thread = nullptr;
    // Set when the worker reports that a stop ended the run whose finished() comes next.
    bool _runStopped = false;
    std::unique_ptr<Ui::Benchmark> _ui;
};

}  // namespace ovqt
