// Pipes at either end of a file a window reads or writes: one that nobody writes to as a dataset, or that nobody
// reads as a target, is refused at once instead of freezing the window; one that a program reads still takes the
// whole dataset; a reader that goes away ends the export with a box, not the program.
#include "Benchmark.h"
#include "BenchmarkThread.h"
#include "ImEx.h"
#include "Operation.h"
#include "OvdExporter.h"
#include "RScriptExporter.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/imex/OvlImporter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using ovqt::test::ModalResponder;
using ovqt::test::writeBytes;

namespace {

// An engine of two inputs over 0..1 and one output, whose rule reads the first input.
std::unique_ptr<ov::Engine> engine() {
    std::string text = "Engine: pipes\n";
    for (int i = 1; i <= 2; ++i) {
        text += "InputVariable: in" + std::to_string(i) +
                "\n  enabled: true\n  range: 0.000 1.000\n  term: low Triangle 0.000 0.000 1.000\n";
    }
    text +=
        "OutputVariable: out\n  enabled: true\n  range: 0.000 1.000\n  aggregation: Maximum\n"
        "  defuzzifier: Centroid 100\n  default: nan\n  term: low Triangle 0.000 0.000 1.000\n"
        "RuleBlock: rules\n  enabled: true\n  implication: Minimum\n  activation: General\n"
        "  rule: if in1 is low then out is low\n";
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromString(text));
}

QString makePipe(const QTemporaryDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) qFatal("no pipe");
    return path;
}

// Reads what is in the pipe until its writer closes it, nothing has come for the time given (a writer that has
// stood still so long) or stop turns true; whether anything came.
bool drain(int fd, std::chrono::milliseconds still, const std::atomic<bool>& stop, QByteArray* into = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + still;
    bool received = false;
    char buffer[64 * 1024];
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        // A pipe read without blocking that no writer ever opened tells no end: poll waits for data or for the
        // writer that came to close it.
        if (::poll(&ready, 1, 100) <= 0) continue;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) continue;
        received = true;
        deadline = std::chrono::steady_clock::now() + still;
        if (into) into->append(buffer, static_cast<int>(count));
    }
    return received;
}

// Should the window still wait in the pipe's opening after the bound of a hang, opens its other end so that the
// wait ends and the test fails instead of hanging: a writer for a window waiting to read, a reader, which then reads
// what it is given, for one waiting to write. Not sooner: a window that only comes late on a loaded machine would
// find that reader and rightly write to it.
class PipeRescue {
public:
    enum class Waiting { ToRead, ToWrite };
    PipeRescue(const QString& path, Waiting waiting)
        : _path(QFile::encodeName(path)), _waiting(waiting), _thread([this]() { run(); }) {}
    ~PipeRescue() { rescued(); }
    // Ends the watch, once a rescue under way has read all it was given; whether the window was waiting in the
    // pipe and was let go.
    bool rescued() {
        if (_thread.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(_mutex);
                _done = true;
            }
            _wake.notify_all();
            _thread.join();
        }
        return _rescued;
    }

private:
    void run() {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            const std::chrono::milliseconds bound(ovqt::test::kFrozenMilliseconds);
            if (_wake.wait_for(lock, bound, [this]() { return _done; })) return;
        }
        if (_waiting == Waiting::ToRead) {
            // Without a reader waiting, opening without blocking fails.
            const int writer = ::open(_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer < 0) return;
            _rescued = true;
            ::close(writer);
            return;
        }
        const int reader = ::open(_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader < 0) return;
        // A writer that waited goes on: what it writes shows it did.
        const std::atomic<bool> never{false};
        _rescued = drain(reader, std::chrono::seconds(10), never);
        ::close(reader);
    }

    const QByteArray _path;
    const Waiting _waiting;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _done = false;
    std::atomic<bool> _rescued{false};
    std::thread _thread;
};

// A program reading the pipe: its reading end is open from the start, and a thread takes everything written to
// it, from a moment later on, until the writer closes it, or only the first bytes, when given, and then goes
// away. It goes away too once the writer has stood still as long as a window frozen for good: the writer's next
// write then fails, and the test with it, instead of waiting for a reader that reads no more.
class PipeReader {
public:
    explicit PipeReader(const QString& path, qint64 goneAfter = -1)
        : _fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), _goneAfter(goneAfter) {
        if (_fd < 0) qFatal("no reader");
        _thread = std::thread([this]() { run(); });
    }
    ~PipeReader() { finish(); }
    // Ends the reader, should it still read, which closes its end; what it read.
    QByteArray finish() {
        if (_thread.joinable()) {
            _stop = true;
            _thread.join();
        }
        return _bytes;
    }
    bool ended() const { return _ended; }

private:
    void run() {
        // A reader that takes its time: the pipe fills up, and the writer must wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::chrono::milliseconds still(ovqt::test::kFrozenMilliseconds);
        if (_goneAfter < 0) {
            drain(_fd, still, _stop, &_bytes);
        } else {
            auto deadline = std::chrono::steady_clock::now() + still;
            char buffer[1024];
            while (!_stop && _bytes.size() < _goneAfter && std::chrono::steady_clock::now() < deadline) {
                pollfd ready{_fd, POLLIN, 0};
                if (::poll(&ready, 1, 100) <= 0) continue;
                const ssize_t count = ::read(_fd, buffer, sizeof buffer);
                if (count == 0) break;
                if (count > 0) {
                    _bytes.append(buffer, static_cast<int>(count));
                    deadline = std::chrono::steady_clock::now() + still;
                }
            }
        }
        ::close(_fd);
        _fd = -1;
        _ended = true;
    }

    int _fd;
    const qint64 _goneAfter;
    QByteArray _bytes;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _ended{false};
    std::thread _thread;
};

// The export windows that are shown as text windows, closed for the next test.
QList<ovqt::ImEx*> shownExports() {
    QList<ovqt::ImEx*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ovqt::ImEx*>(widget)) shown.append(window);
    return shown;
}

// What reads a dataset: the dataset window to a file or as text, the R script window embedding the rows as text
// or writing them to a dataset file beside the script, and the benchmark window.
enum class Reader { DatasetToFile, DatasetAsText, ScriptAsText, ScriptWithDataset, Benchmark };

// One window of any of those kinds, pointed at an input file.
struct ReadingWindow {
    ReadingWindow(Reader reader, const QTemporaryDir& folder) : kind(reader), model(engine()) {
        if (kind == Reader::Benchmark) {
            auto* bench = new ovqt::Benchmark;
            bench->setEngine(model.get());
            window.reset(bench);
            start = bench->findChild<QPushButton*>("btn_start");
        } else if (kind == Reader::DatasetToFile || kind == Reader::DatasetAsText) {
            auto* dataset = new ovqt::OvdExporter;
            dataset->setEngine(model.get());
            window.reset(dataset);
            start = dataset->findChild<QPushButton*>("btnExport");
            if (kind == Reader::DatasetToFile) dataset->findChild<QLineEdit*>("led_to_file")->setText(target(folder));
        } else {
            auto* script = new ovqt::RScriptExporter;
            script->setEngine(model.get());
            window.reset(script);
            start = script->findChild<QPushButton*>("btn_export");
            if (kind == Reader::ScriptWithDataset)
                script->findChild<QLineEdit*>("led_exportOvd")->setText(target(folder));
        }
        if (start == nullptr) qFatal("no start button");
    }
    static QString target(const QTemporaryDir& folder) { return folder.filePath("target.ovd"); }
    void setInput(const QString& path) {
        window->findChild<QLineEdit*>("led_from_file")->setText(path);
        if (!window->findChild<QRadioButton*>("rbt_from_file")->isChecked()) qFatal("not reading from the file");
    }
    // The title and header of the first box of a refused input.
    QString refusalTitle() const { return kind == Reader::Benchmark ? "Benchmark Error" : "Export Error"; }
    QString refusalHeader() const {
        switch (kind) {
            case Reader::Benchmark:
                return "File to read dataset from could not be opened";
            case Reader::DatasetAsText:
                return "File to read values from could not be opened.";
            default:
                return "File could not be opened.";
        }
    }

    Reader kind;
    std::unique_ptr<ov::Engine> model;
    std::unique_ptr<QWidget> window;
    QPushButton* start = nullptr;
};

}  // namespace

class PipesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }
    void cleanup() { qDeleteAll(shownExports()); }

    // A pipe that no program writes to, as the input dataset: the click comes back with a box that names it and
    // says why, and the same window then reads a regular file.
    void inputPipeWithoutWriter_data() {
        QTest::addColumn<int>("reader");
        QTest::newRow("dataset to a file") << int(Reader::DatasetToFile);
        QTest::newRow("dataset as text") << int(Reader::DatasetAsText);
        QTest::newRow("script as text") << int(Reader::ScriptAsText);
        QTest::newRow("script with a dataset file") << int(Reader::ScriptWithDataset);
        QTest::newRow("benchmark") << int(Reader::Benchmark);
    }
    void inputPipeWithoutWriter() {
        QFETCH(int, reader);
        QTemporaryDir folder;
        ReadingWindow w(static_cast<Reader>(reader), folder);
        w.window->show();
        const QString pipe = makePipe(folder, "rows.ovd");
        w.setInput(pipe);
        ModalResponder responder;
        responder.answer(w.refusalTitle(), [&](QWidget* box) {
            if (QTest::currentDataTag() == QString("dataset to a file"))
                ovqt::test::saveScreenshot(box, "pipe-refused-as-input");
            box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        // Saving to a file, the refused rows leave it unsaved, and a second box says so.
        if (w.kind == Reader::DatasetToFile) responder.answer("Ovinta Dataset (OVD)", QDialogButtonBox::Ok);
        {
            PipeRescue rescue(pipe, PipeRescue::Waiting::ToRead);
            w.start->click();
            QVERIFY2(!rescue.rescued(), "the window waited in the pipe for a writer");
        }
        QCOMPARE(responder.pending(), 0);
        const ModalResponder::Seen refusal = responder.seen().first();
        QCOMPARE(refusal.header, ovqt::Operation::preformatted(w.refusalHeader()));
        QCOMPARE(refusal.body, pipe + "\n\nOnly regular files are read, not folders, pipes, sockets or devices.");
        QVERIFY(shownExports().isEmpty());
        if (w.kind == Reader::DatasetToFile || w.kind == Reader::ScriptWithDataset)
            QVERIFY(!QFile::exists(ReadingWindow::target(folder)));
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // The window goes on with a dataset it can read.
        const QString rows = folder.filePath("rows-file.ovd");
        writeBytes(rows, "in1 in2 out\n0.1 0.2 1\n0.3 0.4 1\n");
        w.setInput(rows);
        if (w.kind == Reader::DatasetToFile) responder.answer("Ovinta Dataset (OVD)", QDialogButtonBox::Ok);
        w.start->click();
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), w.kind == Reader::DatasetToFile ? 3 : 1);
        if (w.kind == Reader::Benchmark) {
            auto* bench = static_cast<ovqt::Benchmark*>(w.window.get());
            OVQT_TRY_VERIFY(bench->thread()->isFinished());
            // The summary comes through the window's events, which may still wait when the worker has ended.
            OVQT_TRY_VERIFY2(bench->findChild<QPlainTextEdit*>("pte_summary")->toPlainText().contains("SUMMARY"),
                             "the benchmark showed no summary");
        } else if (w.kind == Reader::DatasetToFile) {
            QCOMPARE(responder.seen().last().header, ovqt::Operation::preformatted("File successfully saved."));
            QVERIFY(ovqt::test::bytesOf(ReadingWindow::target(folder)).startsWith("in1 in2 out\n0.100 0.200 "));
        } else {
            QCOMPARE(shownExports().size(), 1);
            // The script loads the rows from the dataset file written beside it, or holds them.
            const QString rowsText = w.kind == Reader::ScriptWithDataset
                                         ? QString::fromUtf8(ovqt::test::bytesOf(ReadingWindow::target(folder)))
                                         : shownExports().first()->text();
            QVERIFY2(rowsText.contains("0.100 0.200"), qPrintable(rowsText));
        }
    }

    // A pipe that no program reads, as the file to write: the click comes back with the box of a file that could
    // not be created, and nothing is left waiting in the pipe.
    void targetPipeWithoutReader_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("savedTitle");
        QTest::addColumn<QString>("saved");
        QTest::newRow("dataset") << "dataset"
                                 << "Export Error"
                                 << "Ovinta Dataset (OVD)"
                                 << "File successfully saved.";
        QTest::newRow("script") << "script"
                                << "Export Error"
                                << "R Surface Script Exporter"
                                << "R script was successfully created.";
        QTest::newRow("benchmark summary") << "benchmark"
                                           << "Save Summary"
                                           << "Benchmark"
                                           << "Benchmark successfully saved.";
    }
    void targetPipeWithoutReader() {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(QString, savedTitle);
        QFETCH(QString, saved);
        QTemporaryDir folder;
        const QString pipe = makePipe(folder, "target");
        const std::unique_ptr<ov::Engine> model = engine();
        std::unique_ptr<QWidget> shown;
        QPushButton* start = nullptr;
        if (window == "dataset") {
            auto* dataset = new ovqt::OvdExporter;
            shown.reset(dataset);
            dataset->setEngine(model.get());
            start = dataset->findChild<QPushButton*>("btnExport");
        } else if (window == "script") {
            auto* script = new ovqt::RScriptExporter;
            shown.reset(script);
            script->setEngine(model.get());
            start = script->findChild<QPushButton*>("btn_export");
        } else {
            auto* bench = new ovqt::Benchmark;
            shown.reset(bench);
            bench->setEngine(model.get());
            bench->findChild<QSpinBox*>("sbx_runs")->setValue(1);
            start = bench->findChild<QPushButton*>("btn_start");
        }
        shown->show();
        shown->findChild<QLineEdit*>("led_to_file")->setText(pipe);
        ModalResponder responder;
        responder.answer(title, QDialogButtonBox::Ok);
        auto* bench = qobject_cast<ovqt::Benchmark*>(shown.get());
        {
            PipeRescue rescue(pipe, PipeRescue::Waiting::ToWrite);
            start->click();
            // The summary is saved once the run has finished.
            if (bench) static_cast<void>(ovqt::test::waitFor([&responder] { return responder.pending() == 0; }));
            QVERIFY2(!rescue.rescued(), "the window waited in the pipe for a reader");
        }
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().first().header, ovqt::Operation::preformatted("File could not be created."));
        QCOMPARE(responder.seen().first().body, pipe);
        QVERIFY(shownExports().isEmpty());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        if (bench) QVERIFY(bench->thread()->isFinished());

        // The window goes on with a regular file.
        const QString regular = folder.filePath("saved");
        shown->findChild<QLineEdit*>("led_to_file")->setText(regular);
        responder.answer(savedTitle, QDialogButtonBox::Ok);
        start->click();
        if (bench) static_cast<void>(ovqt::test::waitFor([&responder] { return responder.pending() == 0; }));
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().last().header, ovqt::Operation::preformatted(saved));
        QVERIFY(!ovqt::test::bytesOf(regular).isEmpty());
    }

    // A program that reads the pipe receives the whole dataset, as the same export writes it to a regular file;
    // one that goes away after the first bytes ends the export with a box, and the program runs on.
    void targetPipeWithReader_data() {
        QTest::addColumn<qint64>("goneAfter");  // -1: reads it all
        QTest::newRow("read whole") << qint64(-1);
        QTest::newRow("reader gone") << qint64(1000);
    }
    void targetPipeWithReader() {
        QFETCH(qint64, goneAfter);
        QTemporaryDir folder;
        const std::unique_ptr<ov::Engine> model = engine();
        ovqt::OvdExporter window;
        window.setEngine(model.get());
        window.show();
        // Far more than a pipe holds: the writes wait for the reader again and again.
        window.findChild<QSpinBox*>("sbx_input_values")->setValue(300);
        auto* target = window.findChild<QLineEdit*>("led_to_file");
        auto* exportButton = window.findChild<QPushButton*>("btnExport");
        ModalResponder responder;

        const QString regular = folder.filePath("rows.ovd");
        target->setText(regular);
        responder.answer("Ovinta Dataset (OVD)", QDialogButtonBox::Ok);
        exportButton->click();
        QCOMPARE(responder.pending(), 0);
        const QByteArray expected = ovqt::test::bytesOf(regular);
        QCOMPARE(expected.count('\n'), 90001);

        const QString pipe = makePipe(folder, "target");
        target->setText(pipe);
        PipeReader reader(pipe, goneAfter);
        responder.answer("Ovinta Dataset (OVD)", QDialogButtonBox::Ok);
        exportButton->click();
        QCOMPARE(responder.pending(), 0);
        const QByteArray received = reader.finish();
        QVERIFY(reader.ended());
        const ModalResponder::Seen told = responder.seen().last();
        if (goneAfter < 0) {
            QCOMPARE(told.header, ovqt::Operation::preformatted("File successfully saved."));
            QCOMPARE(received.size(), expected.size());
            QVERIFY(received == expected);
        } else {
            QCOMPARE(told.header, ovqt::Operation::preformatted("File could not be saved."));
            QVERIFY(received.size() >= goneAfter && expected.startsWith(received));
        }
        QCOMPARE(told.body, pipe);
    }

    // The shared readers and writers behind the main window's files, the import/export window's file buttons,
    // the preferences and the saved pictures: a pipe nobody is at the other end of fails them at once.
    void fileOperations_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("link");  // the path is a link to the pipe
        for (const bool link : {false, true}) {
            const char* suffix = link ? ", through a link" : "";
            QTest::addRow("read the whole file%s", suffix) << "readFile" << link;
            QTest::addRow("open for reading%s", suffix) << "openForReading" << link;
            QTest::addRow("write a text%s", suffix) << "writeFile" << link;
            QTest::addRow("write through a writer%s", suffix) << "writeSafely" << link;
        }
    }
    void fileOperations() {
        QFETCH(QString, operation);
        QFETCH(bool, link);
        QTemporaryDir folder;
        const QString pipe = makePipe(folder, "pipe");
        const QString path = link ? folder.filePath("link") : pipe;
        if (link) QVERIFY(QFile::link(pipe, path));
        bool failed = false;
        bool called = false;
        {
            PipeRescue rescue(
                pipe, operation.startsWith("write") ? PipeRescue::Waiting::ToWrite : PipeRescue::Waiting::ToRead);
            try {
                if (operation == "readFile") {
                    ovqt::Operation::readFile(path);
                } else if (operation == "openForReading") {
                    std::ifstream stream;
                    failed = !ovqt::Operation::openForReading(path, stream);
                } else if (operation == "writeFile") {
                    ovqt::Operation::writeFile(path, "Engine: text\n");
                } else {
                    failed = !ovqt::Operation::writeSafely(path, [&called](QIODevice& device) {
                        called = true;
                        return device.write("bytes") == 5;
                    });
                }
            } catch (const ov::Exception&) {
                failed = true;
            }
            QVERIFY2(!rescue.rescued(), "the operation waited in the pipe");
        }
        QVERIFY(failed);
        if (operation == "writeSafely") QVERIFY2(!called, "the writer was handed the pipe");
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(link ? S_ISLNK(info.st_mode) : S_ISFIFO(info.st_mode));
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }
};

OVQT_TEST_MAIN(PipesTest)
#include "PipesTest.moc"
