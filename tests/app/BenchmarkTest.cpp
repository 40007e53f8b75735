// The benchmark window and its worker thread: counts of combinations, units, the run and summary text of real
// runs, dataset errors, restarting during runs and deleting the window mid-run, stopping a long run in hand, and
// saving the summary.
#include "Benchmark.h"
#include "BenchmarkThread.h"
#include "MessageBox.h"
#include "Operation.h"
#include "QtOvinta.h"
#include "Settings.h"

#include "support/LongWork.h"
#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/imex/OvlImporter.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

// While armed, every allocation larger than the limit fails as it would on a machine out of memory. Left out
// under ThreadSanitizer: memory that Qt hands between threads would be allocated and freed here, outside the
// library whose internal ordering the tool is told to trust.
#if defined(__SANITIZE_THREAD__)
#define OVQT_FAILING_ALLOCATIONS 0
#else
// Tells outOfMemoryWhilePreparing that the operators below replace the global ones; under
// ThreadSanitizer the value is 0 and that test skips.
#define OVQT_FAILING_ALLOCATIONS 1
// Bytes above which an allocation fails; 0 disarms the check. The test's thread sets it and every
// allocation on any thread reads it, which is why it is atomic.
static std::atomic<std::size_t> failAllocationsAbove{0};

// Every allocation in the program passes through here: above an armed limit it throws
// std::bad_alloc, as a failed malloc would, so the code under test meets a real out-of-memory
// case. A request for 0 bytes asks malloc for 1, because malloc(0) may return null and new must
// return a distinct pointer.
void* operator new(std::size_t size) {
    const std::size_t limit = failAllocationsAbove.load();
    if (limit > 0 && size > limit) throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
// Array allocations obey the same limit.
void* operator new[](std::size_t size) { return operator new(size); }
// Memory from the operator new above comes from malloc, so each form of delete, sized or not,
// hands it to free; the size is not needed.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#endif

using ovqt::test::ModalResponder;

namespace {

// The heater fixture as an engine the caller owns; each call imports a fresh one.
std::unique_ptr<ov::Engine> heater() {
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromFile(ovqt::test::fixture("heater.ovl").toStdString()));
}

// The heater with a centroid of a million samples: a few milliseconds a row, so that one run over a grid of
// 10,000 rows lasts about half a minute, as one over the window's largest grid would on a fast engine, while
// the grid itself stays small.
std::unique_ptr<ov::Engine> slowHeater() {
    // qFatal ends the whole test program, because no test here can go on without the fixture.
    QFile file(ovqt::test::fixture("heater.ovl"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("no heater");
    // Only the exact text "Centroid 100" is replaced; without it in the fixture, the engine keeps
    // its normal speed.
    const QString text = QString::fromUtf8(file.readAll()).replace("Centroid 100", "Centroid 1000000");
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromString(text.toStdString()));
}

// An engine of that many inputs over [0, 1] and one output, without rules.
std::unique_ptr<ov::Engine> inputs(int count) {
    // Each input gets one triangle term named t that peaks at 0.5.
    auto engine = std::make_unique<ov::Engine>("wide");
    for (int i = 0; i < count; ++i) {
        auto* input = new ov::InputVariable("in" + std::to_string(i), 0.0, 1.0);
        input->addTerm(new ov::Triangle("t", 0.0, 0.5, 1.0));
        engine->addInputVariable(input);
    }
    engine->addOutputVariable(new ov::OutputVariable("out", 0.0, 1.0));
    return engine;
}

// A missing child stops the program and names the widget, rather than returning null, so a renamed
// widget fails here and not at some later dereference.
template <typename T>
T* child(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(name);
    if (!found) qFatal("no child %s", name);
    return found;
}

QString summary(const ovqt::Benchmark& window) { return child<QPlainTextEdit>(window, "pte_summary")->toPlainText(); }

// QVERIFY in a void helper returns only from the helper when the file cannot be opened; the caller
// goes on and fails at its own checks.
void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// An unreadable file yields a marker text instead of an empty array, so a comparison against
// expected content fails and shows that marker.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return file.readAll();
}

// Starts the benchmark and waits until the window has handled the worker's end.
bool runToTheEnd(ovqt::Benchmark& window) {
    // Connected after the window's own handler and delivered queued on this thread, so it runs after it.
    bool finished = false;
    // The context object ends the connection when this function returns, so the lambda's reference
    // to finished is never used after that.
    QObject context;
    QObject::connect(window.thread(), &QThread::finished, &context, [&finished] { finished = true; });
    child<QPushButton>(window, "btn_start")->click();
    return ovqt::test::waitFor([&finished] { return finished; });
}

// The keys of the summary's lines after the line of equals signs.
QStringList summaryKeys(const QString& text) {
    // For "runs: 3" the key is "runs"; a line without ": " is kept whole, and an empty line gives
    // an empty key. Only a line of exactly seven equals signs starts the keys, so the five under
    // ERROR do not; without such a line the list is empty.
    const QStringList lines = text.split('\n');
    QStringList keys;
    const int start = lines.indexOf("=======");
    if (start < 0) return keys;
    for (int i = start + 1; i < lines.size(); ++i) keys << lines[i].section(": ", 0, 0);
    return keys;
}

// The expected keys come in this order: the size keys, then the error keys only for a dataset with
// expected outputs, then the time keys.
const QStringList kTimeKeys{"units", "sum(t)", "mean(t)", "sd(t)"};
const QStringList kSizeKeys{"library", "name", "inputs", "outputs", "ruleBlocks", "rules", "runs", "evaluations"};
const QStringList kErrorKeys{"outputVariable", "range",     "tolerance", "errors",
                             "nfErrors",       "accErrors", "rmse",      "nrmse"};

}  // namespace

class BenchmarkTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    // A fresh window over reset settings has generate chosen, 2 values per input and 10 runs, and
    // opening it stores the runs and unit defaults.
    void construction() {
        ovqt::Benchmark window;
        QCOMPARE(window.windowTitle(), QString("Benchmark"));
        QCOMPARE(window.size(), QSize(369, 477));
        QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(child<QRadioButton>(window, "rbt_generate")->isChecked());
        QVERIFY(child<QSpinBox>(window, "sbx_input_values")->isEnabled());
        QVERIFY(!child<QLineEdit>(window, "led_from_file")->isEnabled());
        QVERIFY(!child<QToolButton>(window, "btn_browse_input")->isEnabled());
        QCOMPARE(child<QSpinBox>(window, "sbx_input_values")->value(), 2);
        QCOMPARE(child<QSpinBox>(window, "sbx_runs")->value(), 10);
        QVERIFY(child<QProgressBar>(window, "progressBar")->isHidden());
        QCOMPARE(child<QSpinBox>(window, "sbx_runs")->toolTip(), QString("number of independent runs"));
        QCOMPARE(child<QToolButton>(window, "btn_browse_output")->toolTip(), QString("browse..."));
        QCOMPARE(ovqt::Settings().value("Benchmark/runs").toInt(), 10);
        QCOMPARE(ovqt::Settings().value("Benchmark/timeUnits").toString(), QString("milliseconds"));
        QCOMPARE(child<QComboBox>(window, "cbx_timeUnits")->count(), 6);
        for (int i = 0; i < 6; ++i) QCOMPARE(child<QComboBox>(window, "cbx_timeUnits")->itemData(i).toInt(), i);
    }

    // Rows give the stored unit and the unit then selected; unknown text and text that differs
    // only in letter case both give milliseconds.
    void storedUnit_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::newRow("known") << "seconds"
                               << "seconds";
        QTest::newRow("unknown") << "fortnights"
                                 << "milliseconds";
        QTest::newRow("case differs") << "Seconds"
                                      << "milliseconds";
        QTest::newRow("first") << "nanoseconds"
                               << "nanoseconds";
    }
    void storedUnit() {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        ovqt::Settings().setValue("Benchmark/timeUnits", stored);
        ovqt::Benchmark window;
        auto* units = child<QComboBox>(window, "cbx_timeUnits");
        QCOMPARE(units->currentText(), selected);
        // Nothing is written back by opening; a choice is.
        QCOMPARE(ovqt::Settings().value("Benchmark/timeUnits").toString(), stored);
        units->setCurrentIndex(units->findText("hours"));
        QCOMPARE(ovqt::Settings().value("Benchmark/timeUnits").toString(), QString("hours"));
    }

    // combinations is values raised to the number of variables, except that 0 or 1 variables give
    // values itself, and it saturates at the largest qint64: 999,999,999 squared is
    // 999,999,998,000,000,001 and fits, cubed it is about 10^27 and saturates, and 2^63 is one
    // past the largest qint64 while 2^62 fits.
    void combinations_data() {
        QTest::addColumn<qint64>("values");
        QTest::addColumn<int>("variables");
        QTest::addColumn<qint64>("expected");
        const qint64 largest = std::numeric_limits<qint64>::max();
        QTest::newRow("two inputs") << qint64(10) << 2 << qint64(100);
        QTest::newRow("no input") << qint64(7) << 0 << qint64(7);
        QTest::newRow("one input") << qint64(7) << 1 << qint64(7);
        QTest::newRow("nine inputs") << qint64(10) << 9 << qint64(1000000000);
        QTest::newRow("box maximum") << qint64(999999999) << 2 << qint64(999999998000000001);
        QTest::newRow("saturates") << qint64(999999999) << 3 << largest;
        QTest::newRow("saturates at 2^63") << qint64(2) << 63 << largest;
        QTest::newRow("2^62") << qint64(2) << 62 << (qint64(1) << 62);
        QTest::newRow("many inputs") << qint64(2) << 100000 << largest;
    }
    void combinations() {
        QFETCH(qint64, values);
        QFETCH(int, variables);
        QFETCH(qint64, expected);
        QCOMPARE(ovqt::Benchmark::combinations(values, variables), expected);
    }

    // Rows give inputs, values per input, whether the grid is refused, and the total then shown. 3
    // inputs at 464 make 99,897,344 and pass, while 8 inputs at 10 make 100,000,000 and are
    // refused, so the bound lies between those two; a refused grid shows the total from before,
    // 2^inputs.
    void shownCount_data() {
        QTest::addColumn<int>("variables");
        QTest::addColumn<int>("values");
        QTest::addColumn<bool>("tooMany");
        QTest::addColumn<int>("shown");
        QTest::newRow("2 inputs at 10") << 2 << 10 << false << 100;
        QTest::newRow("no input") << 0 << 10 << false << 10;
        QTest::newRow("1 input") << 1 << 10 << false << 10;
        QTest::newRow("3 inputs at 464") << 3 << 464 << false << 99897344;
        QTest::newRow("8 inputs at 10") << 8 << 10 << true << 256;
        QTest::newRow("9 inputs at 10") << 9 << 10 << true << 512;
        QTest::newRow("2 inputs at the box maximum") << 2 << 999999999 << true << 4;
    }
    void shownCount() {
        QFETCH(int, variables);
        QFETCH(int, values);
        QFETCH(bool, tooMany);
        QFETCH(int, shown);
        ModalResponder responder;
        ovqt::Benchmark window;
        const std::unique_ptr<ov::Engine> engine = inputs(variables);
        window.setEngine(engine.get());
        auto* total = child<QSpinBox>(window, "sbx_total_values");
        const int before = total->value();
        // Before any change each input has 2 values, so the total is 2^inputs, but never below 2
        // for 0 or 1 inputs.
        QCOMPARE(before, variables < 2 ? 2 : (1 << variables));
        // An answer is registered only for a refused grid; pending() back at 0 shows that its box
        // came.
        if (tooMany) responder.answer("Evaluation Error", QDialogButtonBox::Ok);
        child<QSpinBox>(window, "sbx_input_values")->setValue(values);
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(total->value(), shown);
        // The input box keeps the refused value; only the total falls back.
        QCOMPARE(child<QSpinBox>(window, "sbx_input_values")->value(), values);
        if (!tooMany) return;
        QCOMPARE(responder.seen().last().header,
                 ovqt::Operation::preformatted("Too many values to evaluate the engine."));

        // Start refuses the grid with the same box and starts nothing.
        responder.answer("Evaluation Error", QDialogButtonBox::Ok);
        child<QPushButton>(window, "btn_start")->click();
        QCOMPARE(responder.pending(), 0);
        // Neither running nor finished means the worker was never started.
        QVERIFY(!window.thread()->isRunning());
        QVERIFY(!window.thread()->isFinished());
    }

    // 27 inputs at the default 2 values make 2^27 = 134,217,728 combinations, which is already
    // over the bound, so the box comes from setEngine itself and the total shows 1.
    void tooManyInputsAskAtOnce() {
        ModalResponder responder;
        responder.answer("Evaluation Error", QDialogButtonBox::Ok);
        ovqt::Benchmark window;
        const std::unique_ptr<ov::Engine> engine = inputs(27);
        window.setEngine(engine.get());
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(child<QSpinBox>(window, "sbx_total_values")->value(), 1);
    }

    // Rows give run, time in nanoseconds, unit index and the expected line. Nanoseconds are cut to
    // a whole number first, so 1500.7 ns shows as 1.500 microseconds and 1234.9 ns as 1234. Other
    // units get three decimals, so 7.2e12 ns is 7200 s, or 2.000 hours. NaN shows 0, and a time
    // past 64 bits shows the largest qint64.
    void runLine_data() {
        QTest::addColumn<int>("run");
        QTest::addColumn<double>("nanoseconds");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("line");
        QTest::newRow("3 s in ns") << 1 << 3e9 << 0 << "t(1):\t3000000000";
        QTest::newRow("truncated") << 2 << 1234.9 << 0 << "t(2):\t1234";
        QTest::newRow("seconds") << 3 << 2.5e9 << 3 << "t(3):\t2.500";
        QTest::newRow("microseconds") << 4 << 1500.7 << 1 << "t(4):\t1.500";
        QTest::newRow("NaN") << 5 << std::numeric_limits<double>::quiet_NaN() << 0 << "t(5):\t0";
        QTest::newRow("beyond 64 bits") << 6 << 1e30 << 0 << "t(6):\t9223372036854775807";
        QTest::newRow("hours") << 7 << 7.2e12 << 5 << "t(7):\t2.000";
    }
    void runLine() {
        QFETCH(int, run);
        QFETCH(double, nanoseconds);
        QFETCH(int, unit);
        QFETCH(QString, line);
        QCOMPARE(ovqt::BenchmarkThread::runLine(run, nanoseconds, unit), line);
    }

    void threeRunsInNanoseconds() {
        ovqt::Benchmark window;
        const std::unique_ptr<ov::Engine> engine = heater();
        window.setEngine(engine.get());
        child<QSpinBox>(window, "sbx_runs")->setValue(3);
        auto* units = child<QComboBox>(window, "cbx_timeUnits");
        units->setCurrentIndex(units->findText("nanoseconds"));
        child<QSpinBox>(window, "sbx_input_values")->setValue(10);
        QVERIFY(runToTheEnd(window));

        const QStringList lines = summary(window).split('\n');
        QVERIFY2(lines.size() > 9, qPrintable(summary(window)));
        QCOMPARE(lines[0], QString("Run\tTime (nanoseconds)"));
        // There are 18 dashes, the length of "Time (nanoseconds)", so the rule under the title
        // follows the unit's name.
        QCOMPARE(lines[1], QString("---\t") + QString(18, '-'));
        // Each run line holds a whole number of nanoseconds.
        for (int i = 1; i <= 3; ++i) {
            QVERIFY2(QRegularExpression(QString("^t\\(%1\\):\\t\\d+$").arg(i)).match(lines[1 + i]).hasMatch(),
                     qPrintable(lines[1 + i]));
        }
        // After the three run lines come two empty lines, then SUMMARY and its rule of seven
        // equals signs.
        QCOMPARE(lines.mid(5, 4), QStringList({"", "", "SUMMARY", "======="}));
        QCOMPARE(summaryKeys(summary(window)), kSizeKeys + kTimeKeys);
        QVERIFY(lines.contains("runs: 3"));
        QVERIFY(lines.contains("evaluations: 10"));
        QVERIFY(lines.contains("units: nanoseconds"));
        // A finished run leaves the bar at 100 and the runs setting at the chosen 3.
        QCOMPARE(child<QProgressBar>(window, "progressBar")->value(), 100);
        QCOMPARE(ovqt::Settings().value("Benchmark/runs").toInt(), 3);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ovqt::test::saveScreenshot(&window, "Benchmark");
    }

    // The first line names the columns, and a dataset that also names the output gets the error
    // keys; the comment and empty lines of the second row must not stop the run.
    void datasets_data() {
        QTest::addColumn<QByteArray>("dataset");
        QTest::addColumn<bool>("errorKeys");
        QTest::addColumn<QString>("error");
        QTest::newRow("inputs only") << QByteArray("temperature\n0\n10\n20\n") << false << QString();
        QTest::newRow("expected outputs")
            << QByteArray("temperature power\n# a comment\n0 100\n\n20 50\n40 0\n") << true << QString();
    }
    void datasets() {
        QFETCH(QByteArray, dataset);
        QFETCH(bool, errorKeys);
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.ovd");
        writeText(path, dataset);
        ovqt::Benchmark window;
        const std::unique_ptr<ov::Engine> engine = heater();
        window.setEngine(engine.get());
        child<QSpinBox>(window, "sbx_runs")->setValue(2);
        child<QLineEdit>(window, "led_from_file")->setText(path);
        // Typing a dataset path selects the from-file choice by itself.
        QVERIFY(child<QRadioButton>(window, "rbt_from_file")->isChecked());
        QVERIFY(runToTheEnd(window));
        QCOMPARE(summaryKeys(summary(window)), errorKeys ? kSizeKeys + kErrorKeys + kTimeKeys : kSizeKeys + kTimeKeys);
    }

    void shortRowEndsWithTheError() {
        QTemporaryDir folder;
        const QString path = folder.filePath("short.ovd");
        // The engine is copied out of the temporary that inputs() returns, which is freed at the
        // end of this statement.
        ov::Engine engine = *inputs(2);
        // The second data row has one value for two inputs.
        writeText(path, "in0 in1 out\n0 0 0\n0.5\n1 1 1\n");
        ovqt::Benchmark window;
        window.setEngine(&engine);
        child<QSpinBox>(window, "sbx_runs")->setValue(3);
        child<QLineEdit>(window, "led_from_file")->setText(path);
        QVERIFY(runToTheEnd(window));
        const QString text = summary(window);
        QVERIFY2(text.contains("\n\n\nERROR\n=====\n[benchmark error] the number of input values given <1> at line <2> "
                               "must be at least the same number of input variables <2> in the engine"),
                 qPrintable(text));
        // The run ends at the error, with no summary and no time line, yet the bar still reaches
        // 100.
        QVERIFY(!text.contains("SUMMARY"));
        QVERIFY(!text.contains("t(1)"));
        QCOMPARE(child<QProgressBar>(window, "progressBar")->value(), 100);
    }

    // Rows give whether the dataset exists and how the error header starts; inside the header, <
    // and > appear escaped.
    void datasetErrorsAtStart_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("header");
        QTest::newRow("missing") << false << "File to read dataset from could not be opened";
        QTest::newRow("bad number") << true << "[conversion error] from &lt;x&gt; to scalar";
    }
    void datasetErrorsAtStart() {
        QFETCH(bool, exists);
        QFETCH(QString, header);
        QTemporaryDir folder;
        const QString path = folder.filePath("bad.ovd");
        // The second data row has x where a number should be.
        if (exists) writeText(path, "temperature power\n0 1\n1 x\n");
        ModalResponder responder;
        responder.answer("Benchmark Error", QDialogButtonBox::Ok);
        ovqt::Benchmark window;
        const std::unique_ptr<ov::Engine> engine = heater();
        window.setEngine(engine.get());
        child<QLineEdit>(window, "led_from_file")->setText(path);
        child<QPushButton>(window, "btn_start")->click();
        QCOMPARE(responder.pending(), 0);
        QVERIFY2(responder.seen().last().header.startsWith("<p style='white-space:pre;'>" + header),
                 qPrintable(responder.seen().last().header));
        // The box's body is the dataset path, and the worker is never started.
        QCOMPARE(responder.seen().last().body, path);
        QVERIFY(!window.thread()->isRunning() && !window.thread()->isFinished());
    }

    // A dataset read at Start stays bounded and answers Cancel: a line past the bound is refused by its number
    // after reading no more of it, a file of nothing but comments shows its progress and stops at Cancel. Memory
    // does not grow with the file, nothing starts, and the summary file stays as it was.
    void largeDatasets_data() {
        // 1 << 30 is 1 GiB written as a single line, past the 1,048,576-byte bound; 8 << 30 is 8
        // GiB written in lines of 1 MiB.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("lineBytes");  // 0: one line
        QTest::addColumn<QString>("refusal");   // empty: cancelled
        QTest::newRow("one line past the bound")
            << (qint64(1) << 30) << qint64(0)
            << "[benchmark error] line &lt;1&gt; is longer than &lt;1048576&gt; bytes";
        QTest::newRow("comment lines, cancelled") << (qint64(8) << 30) << (qint64(1) << 20) << "";
    }
    void largeDatasets() {
        QFETCH(qint64, bytes);
        QFETCH(qint64, lineBytes);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.ovd");
        const QString summaryPath = folder.filePath("summary.txt");
        ovqt::test::writeSparseDataset(path, bytes, lineBytes);
        // The summary file holds text the test can recognise later, and setting the path alone
        // checks Save.
        writeText(summaryPath, "the last summary\n");
        ovqt::Benchmark window;
        const std::unique_ptr<ov::Engine> engine = heater();
        window.setEngine(engine.get());
        child<QLineEdit>(window, "led_from_file")->setText(path);
        child<QLineEdit>(window, "led_to_file")->setText(summaryPath);
        QVERIFY(child<QCheckBox>(window, "cbx_save_file")->isChecked());
        ModalResponder responder;
        // The thread time at Cancel, against which the end of the click is measured.
        ovqt::test::ThreadTime cancelled;
        bool wasCancelled = false;
        QString label;
        int value = -1;
        int maximum = -1;
        if (refusal.isEmpty()) {
            responder.answer("Reading Dataset", [&](QWidget* box) {
                // Cancelled once the bar has moved, which takes a while on a loaded machine; what the dialog
                // showed is checked once the reading has ended.
                ovqt::test::cancelProgress(
                    box, [](const QProgressDialog& dialog) { return dialog.value() > 0; },
                    [&](QProgressDialog& dialog) {
                        label = dialog.labelText();
                        value = dialog.value();
                        maximum = dialog.maximum();
                        ovqt::test::saveScreenshot(&dialog, "BenchmarkReadingDataset");
                        wasCancelled = true;
                        cancelled = ovqt::test::ThreadTime::now();
                    });
            });
        } else {
            responder.answer("Benchmark Error", QDialogButtonBox::Ok);
        }
        QString reason;
        // If peak memory cannot be measured, the reason is kept, and only the memory check at the
        // end is skipped, after all the others have run.
        const bool measured = ovqt::test::resetPeakMemory(&reason);
        // Reading on past its Cancel, it is ended as at the program's end.
        ovqt::test::Watchdog watchdog("the dataset was still being read", [] { ovqt::Application::quitting = true; });
        child<QPushButton>(window, "btn_start")->click();
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        const qint64 grown = ovqt::test::peakMemoryGrowth();
        watchdog.disarm();
        // Cleared whether or not the watchdog fired, so later slots do not run as if the program
        // were ending.
        ovqt::Application::quitting = false;
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));

        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), 1);
        if (refusal.isEmpty()) {
            QVERIFY2(wasCancelled, "the reading ended before its Cancel");
            // The label names the file and gives a positive count of lines read.
            QVERIFY2(QRegularExpression("^Reading rows\\.ovd\n[1-9][0-9]* lines read$").match(label).hasMatch(),
                     qPrintable(label));
            // The bar stood strictly between 0 and its maximum, so it was moving and not done.
            QVERIFY2(value > 0 && value < maximum, qPrintable(QString("%1 of %2").arg(value).arg(maximum)));
            // Cancel answers at once.
            const QString late =
                ovqt::test::beyondBound(ended - cancelled, ovqt::test::cancelBound(), "from the Cancel to the end");
            QVERIFY2(late.isEmpty(), qPrintable(late));
        } else {
            QVERIFY2(responder.seen().last().header.startsWith("<p style='white-space:pre;'>" + refusal),
                     qPrintable(responder.seen().last().header));
            QCOMPARE(responder.seen().last().body, path);
        }
        QVERIFY(!window.thread()->isRunning() && !window.thread()->isFinished());
        // Neither case touched the summary file, and no modal box is left open.
        QCOMPARE(readBytes(summaryPath), QByteArray("the last summary\n"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        if (!measured) QSKIP(qPrintable(reason));
        // Peak growth must stay under 256 MiB, while the file is 1 or 8 GiB.
        QVERIFY2(grown < (qint64(256) << 20), qPrintable(QString::number(grown)));
    }

    // 2 inputs at 2,000 values make 4,000,000 combinations; with every allocation over 4 << 20 =
    // 4,194,304 bytes failing during the click, preparing them must end in the memory box.
    void outOfMemoryWhilePreparing() {
#if !OVQT_FAILING_ALLOCATIONS
        QSKIP("allocations cannot be made to fail in this build");
#else
        ModalResponder responder;
        responder.answer("Benchmark Error", QDialogButtonBox::Ok);
        ovqt::Benchmark window;
        const std::unique_ptr<ov::Engine> engine = inputs(2);
        window.setEngine(engine.get());
        child<QSpinBox>(window, "sbx_input_values")->setValue(2000);
        failAllocationsAbove = 4 << 20;
        child<QPushButton>(window, "btn_start")->click();
        // Disarmed right after the click and before any check, so the checks' own allocations
        // cannot fail.
        failAllocationsAbove = 0;
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().last().header,
                 ovqt::Operation::preformatted("Not enough memory for the combinations of input values."));
        QVERIFY(!window.thread()->isRunning() && !window.thread()->isFinished());
#endif
    }

    void fileNames() {
        ovqt::Benchmark window;
        auto* toFile = child<QLineEdit>(window, "led_to_file");
        auto* fromFile = child<QLineEdit>(window, "led_from_file");
        auto* save = child<QCheckBox>(window, "cbx_save_file");
        // A non-empty output path checks Save, and an empty one unchecks it.
        toFile->setText("out.txt");
        QVERIFY(save->isChecked());
        toFile->clear();
        QVERIFY(!save->isChecked());

        // A dataset path selects the from-file choice and disables both value boxes.
        fromFile->setText("rows.ovd");
        QVERIFY(child<QRadioButton>(window, "rbt_from_file")->isChecked());
        QVERIFY(!child<QSpinBox>(window, "sbx_input_values")->isEnabled());
        QVERIFY(!child<QSpinBox>(window, "sbx_total_values")->isEnabled());
        QVERIFY(fromFile->isEnabled());
        fromFile->clear();
        // An empty path leaves the choice as it is.
        QVERIFY(child<QRadioButton>(window, "rbt_from_file")->isChecked());
        child<QRadioButton>(window, "rbt_generate")->click();
        QVERIFY(child<QSpinBox>(window, "sbx_input_values")->isEnabled());
        QVERIFY(!fromFile->isEnabled());
    }

    void browse_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("edit");
        QTest::newRow("input") << "btn_browse_input" << int(ovqt::FileDialogs::OpenFile) << "Select input dataset"
                               << "Ovinta Dataset (*.ovd);;All files (*.*)"
                               << "led_from_file";
        QTest::newRow("output") << "btn_browse_output" << int(ovqt::FileDialogs::SaveFile) << "Export to"
                                << "Text file (*.txt)"
                                << "led_to_file";
    }
    // ScriptedFileDialogs answers each request with the next pushed path and records the request.
    // An empty answer, as from Cancel, leaves the edit empty; a chosen path fills it, and its
    // folder becomes recentLocation.
    void browse() {
        QFETCH(QString, button);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        QFETCH(QString, edit);
        ovqt::test::ScriptedFileDialogs dialogs;
        ovqt::Benchmark window;
        child<QRadioButton>(window, "rbt_from_file")->setChecked(true);
        auto* browse = window.findChild<QToolButton*>(button);
        dialogs.push("");
        browse->click();
        QCOMPARE(window.findChild<QLineEdit*>(edit)->text(), QString());
        dialogs.push("/tmp/somewhere/file.any");
        browse->click();
        QCOMPARE(dialogs.requests().size(), 2);
        const ovqt::FileDialogs::Request& request = dialogs.requests().first();
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.caption, caption);
        QCOMPARE(request.filter, filter);
        // After the reset no recentLocation is stored, and the first request starts in ".".
        QCOMPARE(request.directory, QString("."));
        QCOMPARE(window.findChild<QLineEdit*>(edit)->text(), QString("/tmp/somewhere/file.any"));
        QCOMPARE(ovqt::Settings().value("recentLocation").toString(), QString("/tmp/somewhere"));
        // Only a chosen output path checks Save.
        QVERIFY(child<QCheckBox>(window, "cbx_save_file")->isChecked() == (edit == "led_to_file"));
    }

    // Rows give the target and the title and header of the box that follows the run; /dev/full
    // fails every write, while a missing folder fails when the file is created.
    void saveSummary_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::newRow("file") << "summary.txt"
                              << "Benchmark"
                              << "Benchmark successfully saved.";
        QTest::newRow("replaced file") << "existing.txt"
                                       << "Benchmark"
                                       << "Benchmark successfully saved.";
        QTest::newRow("device full") << "/dev/full"
                                     << "Save Summary"
                                     << "File could not be saved.";
        QTest::newRow("missing folder") << "no/such/folder/summary.txt"
                                        << "Save Summary"
                                        << "File could not be created.";
    }
    void saveSummary() {
        QFETCH(QString, target);
        QFETCH(QString, title);
        QFETCH(QString, header);
        if (target.startsWith("/dev/") && !QFile::exists(target)) QSKIP("no such device here");
        QTemporaryDir folder;
        const QString path = target.startsWith('/') ? target : folder.filePath(target);
        // 100,000 bytes of x, longer than the summary, so any tail left over would make the
        // read-back differ.
        if (target == "existing.txt") writeText(path, QByteArray(100000, 'x'));
        ModalResponder responder;
        responder.answer(title, QDialogButtonBox::Ok);
        ovqt::Benchmark window;
        std::unique_ptr<ov::Engine> engine = heater();
        // A name with non-ASCII characters checks that the summary is written as UTF-8.
        engine->setName("Heizung \xc3\xbc \xe2\x82\xac");
        window.setEngine(engine.get());
        child<QSpinBox>(window, "sbx_runs")->setValue(2);
        child<QLineEdit>(window, "led_to_file")->setText(path);
        QVERIFY(runToTheEnd(window));
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().last().header, ovqt::Operation::preformatted(header));
        QCOMPARE(responder.seen().last().body, path);
        if (title == "Benchmark") {
            QVERIFY(summary(window).contains(QString::fromUtf8("name: Heizung \xc3\xbc \xe2\x82\xac")));
            QCOMPARE(readBytes(path), summary(window).toUtf8());
        }
        // The device must still be a device and must not have been replaced by a regular file.
        if (target == "/dev/full") QVERIFY(!QFileInfo(target).isFile());
    }

    // Each restart stops the run in hand, whose summary covers only part of it: it says so and never replaces the
    // summary an earlier run saved.
    void restartedDuringRunsThenDeleted() {
        QTemporaryDir folder;
        const QString path = folder.filePath("summary.txt");
        const QByteArray earlier("Run\tTime (milliseconds)\nthe summary of an earlier run\n");
        writeText(path, earlier);
        ModalResponder responder;
        // There are 20 restarts in the loop below, and each one's "Benchmark" box is answered with
        // Ok.
        constexpr int restarts = 20;
        for (int i = 0; i < restarts; ++i) responder.answer("Benchmark", QDialogButtonBox::Ok);
        auto* window = new ovqt::Benchmark;
        const std::unique_ptr<ov::Engine> engine = heater();
        window->setEngine(engine.get());
        // A million runs over 500 values per input cannot end during the test, so each start meets
        // a run in hand.
        child<QSpinBox>(*window, "sbx_runs")->setValue(1000000);
        child<QSpinBox>(*window, "sbx_input_values")->setValue(500);
        child<QLineEdit>(*window, "led_to_file")->setText(path);
        window->show();
        auto* start = child<QPushButton>(*window, "btn_start");
        const auto told = [&responder] { return responder.seen().size(); };
        // There are 21 starts: the first finds nothing running and each later one stops the run
        // before it, so after the start of round i, i boxes have been seen.
        for (int i = 0; i <= restarts; ++i) {
            QTest::mouseClick(start, Qt::LeftButton);
            // Every earlier run has finished and said it was stopped, and the new one is under way.
            OVQT_TRY_COMPARE(told(), i);
            OVQT_TRY_VERIFY(summary(*window).contains("t(1):"));
            QVERIFY(window->thread()->isRunning());
        }
        for (const ModalResponder::Seen& seen : responder.seen()) {
            QCOMPARE(seen.header, ovqt::Operation::preformatted("Benchmark stopped: the summary was not saved."));
            QCOMPARE(seen.body, path);
        }
        // None of the 20 stopped runs touched the earlier summary.
        QCOMPARE(readBytes(path), earlier);

        // Deleted mid-run: the run in hand ends, then everything goes.
        QPointer<ovqt::BenchmarkThread> thread = window->thread();
        QVERIFY(thread->isRunning());
        delete window;
        // The thread object is gone as soon as delete returns.
        QVERIFY(thread.isNull());
        // Events queued by the ended worker are handled here, and none of them opens another box.
        QCoreApplication::processEvents();
        QCOMPARE(responder.seen().size(), restarts);
    }

    // The worker stops the run in hand, which may last minutes, when the window goes, when Start asks for a new
    // run and when the main window goes with the application: the wait is measured, well under a second.
    void stopReachesTheRunInHand_data() {
        QTest::addColumn<QString>("stop");
        QTest::newRow("window deleted") << "delete window";
        QTest::newRow("Start pressed again") << "start";
        QTest::newRow("main window deleted") << "delete main window";
    }
    void stopReachesTheRunInHand() {
        QFETCH(QString, stop);
        std::unique_ptr<ov::Engine> engine = slowHeater();
        std::unique_ptr<ovqt::QtOvinta> mainWindow;
        QPointer<ovqt::Benchmark> window;
        if (stop == "delete main window") {
            mainWindow = std::make_unique<ovqt::QtOvinta>();
            // The test releases its pointer and hands the engine to the main window.
            mainWindow->setEngine(engine.release());
            // Calls the main window's onBenchmark slot by name, at once; the Benchmark window it
            // opens is then found among the main window's children.
            QVERIFY(QMetaObject::invokeMethod(mainWindow.get(), "onBenchmark", Qt::DirectConnection));
            window = mainWindow->findChild<ovqt::Benchmark*>();
        } else {
            window = new ovqt::Benchmark;
            window->setEngine(engine.get());
        }
        QVERIFY(window);
        // Whatever fails, no worker is left running.
        struct Delete {
            QPointer<ovqt::Benchmark>& window;
            ~Delete() { delete window.data(); }
        } deleteAtTheEnd{window};
        child<QSpinBox>(*window, "sbx_runs")->setValue(100);
        // 100 runs over a grid of 10,000 rows of the slow heater, each run lasting about half a
        // minute.
        child<QSpinBox>(*window, "sbx_input_values")->setValue(10000);
        child<QPushButton>(*window, "btn_start")->click();
        // The first run has begun and is far from its end.
        OVQT_TRY_COMPARE(child<QProgressBar>(*window, "progressBar")->value(), 1);
        QVERIFY(window->thread()->isRunning());

        QPointer<ovqt::BenchmarkThread> thread = window->thread();
        QStringList texts;
        QObject context;
        // Progress texts are collected from here on, so that the summary of the stopped run can be
        // found.
        QObject::connect(thread, QOverload<const QString&>::of(&ovqt::BenchmarkThread::progress), &context,
                         [&texts](const QString& text) { texts << text; });
        // A user who changes the values before pressing Start again waits for the stop, not for a new grid.
        if (stop == "start") child<QSpinBox>(*window, "sbx_input_values")->setValue(10);
        // Each of these waits for the worker, so it returns only after the worker has ended. The window's thread
        // waits meanwhile: the processor time the program takes is the worker's.
        const auto now = ovqt::test::ThreadTime::nowForProcess;
        const ovqt::test::ThreadTime asked = now();
        if (stop == "delete window") {
            delete window;
        } else if (stop == "start") {
            child<QPushButton>(*window, "btn_start")->click();
        } else {
            mainWindow.reset();
        }
        // The bound is 1000 ms, stretched by the sanitizer slowdown factor, and is measured on the
        // process's processor time from the request to the return.
        const QString late = ovqt::test::beyondBound(now() - asked, 1000 * ovqt::test::sanitizerSlowdown(),
                                                     stop + ", the wait for the worker");
        QVERIFY2(late.isEmpty(), qPrintable(late));
        // The window the test deleted aside: the main window takes its tool window with it, Start keeps it.
        if (stop != "delete window") QCOMPARE(window.isNull(), stop != "start");
        // Only Start keeps the worker, which now runs the new run.
        QCOMPARE(thread.isNull(), stop != "start");
        QVERIFY(stop != "start" || thread->isRunning());

        // The stopped run gave no time and still ended with its summary, of no finished run.
        const auto stoppedRun = [&texts] {
            QStringList run;
            for (const QString& text : qAsConst(texts)) {
                run << text;
                if (text.contains("SUMMARY")) return run.join('\n');
            }
            return QString();
        };
        OVQT_TRY_VERIFY(!stoppedRun().isEmpty());
        // "runs: 0" and no t(1) line mean that the stopped run finished none of its runs.
        QVERIFY2(!stoppedRun().contains("t(1):") && stoppedRun().contains("\nruns: 0\n"), qPrintable(stoppedRun()));
        if (stop != "start") return;

        // Start went on with a new run, whose title follows that summary.
        OVQT_TRY_VERIFY(texts.join('\n').indexOf("\nRun\t", stoppedRun().size()) >= 0);
        // Pending events are handled before the window is deleted at the end of the slot.
        QCoreApplication::processEvents();
    }
};

OVQT_TEST_MAIN(BenchmarkTest)
#include "BenchmarkTest.moc"
