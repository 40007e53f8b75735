// Every save of the application on a disk that takes only the first bytes of a file (a file-size limit below
// the new text, as on a disk that fills during the save), on one that takes every write and refuses the file only
// when it is synced or closed (a network file system over its quota, a failing disk), and on one whose sync does
// nothing and which refuses the file when it is closed (a FUSE mount that uploads it then): the caller says so in its
// own error box, shows no success, keeps the old file byte for byte and leaves no temporary file. Without the fault
// the same saves succeed. Each row with a fault runs in a child process of this program, which alone gets it.
#include "Benchmark.h"
#include "BenchmarkThread.h"
#include "EngineController.h"
#include "ImEx.h"
#include "OvdExporter.h"
#include "Preferences.h"
#include "QtOvinta.h"
#include "RScriptExporter.h"
#include "Settings.h"
#include "Surface.h"
#include "VariableController.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <memory>
#include <string>

using Button = QDialogButtonBox::StandardButton;
using ovqt::test::bytesOf;
using ovqt::test::child;
using ovqt::test::ModalResponder;
using ovqt::test::ScriptedFileDialogs;
using ovqt::test::writeBytes;

namespace {

// Set in the child that runs one row with a fault.
const char* const kChildVariable = "OVQT_FILE_SIZE_LIMIT";
// The faults of a save: a file-size limit, or a file refused late, "refused at <sync or close>, <error>".
const QString kSizeLimit = "limited";
const QString kLateRefusal = "refused at ";
constexpr rlim_t kLimit = 64;
// QSaveFile's buffer: a smaller text reaches the disk only when the file is committed.
constexpr qint64 kBuffer = 16 * 1024;

// From here on no file of this process grows past the limit. The application's own start makes a write beyond
// it fail instead of killing the process.
void limitFileSize() {
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = kLimit;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

// From here on the files of the folder take every write and drop it, and are refused when they are synced or closed,
// as the row's fault says; the child of such a row has the stand-in preloaded.
void refuseLate(const QString& folder) {
    QVERIFY2(qEnvironmentVariableIsSet("LD_PRELOAD"), "the stand-in of the refusing disk is not loaded");
    qputenv("OVQT_REFUSING_FOLDER", QFile::encodeName(QFileInfo(folder).canonicalFilePath()));
}

// Two inputs and one output over 0..1.
std::unique_ptr<ov::Engine> surfaceEngine() {
    const std::string text =
        "Engine: surface\n"
        "InputVariable: in1\n  enabled: true\n  range: 0.000 1.000\n  term: low Triangle 0.000 0.000 1.000\n"
        "InputVariable: in2\n  enabled: true\n  range: 0.000 1.000\n  term: low Triangle 0.000 0.000 1.000\n"
        "OutputVariable: out1\n  enabled: true\n  range: 0.000 1.000\n  aggregation: Maximum\n"
        "  defuzzifier: Centroid 100\n  default: nan\n  term: low Triangle 0.000 0.000 1.000\n"
        "RuleBlock: rules\n  enabled: true\n  implication: Minimum\n  activation: General\n"
        "  rule: if in1 is low then out1 is low\n";
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromString(text));
}

// A box a row expects: its title and words of its header (or of its body, where the header is generic).
struct Box {
    QString title;
    QString words;
};

bool matches(const ModalResponder::Seen& seen, const Box& box) {
    return seen.title == box.title && (seen.header.contains(box.words) || seen.body.contains(box.words));
}

}  // namespace

class FileSizeLimitTest : public QObject {
    Q_OBJECT
private slots:
    void saves_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("fault");
        const QStringList callers{"engine Save",       "engine Save As",  "import-export window",
                                  "dataset window",    "R script",        "R script dataset file",
                                  "benchmark summary", "surface picture", "variable view picture",
                                  "Preferences",       "settings"};
        for (const QString& caller : callers) {
            for (const QString& fault :
                 {kSizeLimit, kLateRefusal + "sync, EDQUOT", kLateRefusal + "sync, EIO", kLateRefusal + "sync, ENOSPC",
                  kLateRefusal + "close, EDQUOT", kLateRefusal + "close, EIO", QString()}) {
                for (bool large : {false, true}) {
                    const QString tag =
                        caller + (large ? ", large" : ", small") + (fault.isEmpty() ? QString() : ", " + fault);
                    QTest::newRow(qPrintable(tag)) << caller << large << fault;
                }
            }
        }
    }

    void saves() {
        QFETCH(QString, caller);
        QFETCH(bool, large);
        QFETCH(QString, fault);
        const bool limited = !fault.isEmpty();
        if (limited && !qEnvironmentVariableIsSet(kChildVariable)) {
            runInChild(fault);
            return;
        }

        QTemporaryDir folder;
        QString target = folder.filePath("old.txt");
        QByteArray old("the user's only copy\n");
        // The files of the folder besides the target that the save writes when it succeeds.
        QStringList alsoWritten;
        Box failure;
        Box success;
        ModalResponder responder;
        const QStringList exports{"dataset window", "R script", "R script dataset file"};
        ScriptedFileDialogs dialogs;
        // Expects the row's box, then puts the fault in place for the files of the folder; called right before the
        // save.
        const auto arm = [&](const QString& faultyFolder) {
            const Box& expected = limited ? failure : success;
            if (!expected.title.isEmpty()) responder.answer(expected.title, Button::Ok);
            if (fault == kSizeLimit) limitFileSize();
            if (fault.startsWith(kLateRefusal)) refuseLate(faultyFolder);
        };
        // Sizes on either side of the save file's buffer.
        const int size = large ? 20000 : 2000;
        // A progress dialog, where one showed, is gone once its export has returned: checked while the window that
        // owns the dialog lives, as the window's end takes the dialog with it.
        const auto progressGone = [&responder] {
            for (const ModalResponder::Passed& passed : responder.passed()) {
                QVERIFY2(!passed.box || !passed.box->isVisible(),
                         qPrintable("still showing: " + passed.seen.windowTitle + ": " + passed.seen.body));
            }
        };

        if (caller == "engine Save" || caller == "engine Save As") {
            target = folder.filePath("engine.ovl");
            const bool saveAs = caller == "engine Save As";
            old = bytesOf(ovqt::test::fixture("heater.ovl"));
            writeBytes(target, old);
            ovqt::QtOvinta window;
            window.openFile(saveAs ? ovqt::test::fixture("heater.ovl") : target);
            window.engineController()->engine()->setDescription(std::string(std::size_t(size), 'd'));
            window.updateDecoration();
            if (saveAs) dialogs.push(target);
            failure = {"Error", "File could not be saved."};
            arm(folder.path());
            const bool saved = saveAs ? window.onSaveAs() : window.onSave();
            QCOMPARE(saved, !limited);
            QCOMPARE(window.isWindowModified(), limited);
            if (!limited) {
                QCOMPARE(bytesOf(target),
                         QByteArray::fromStdString(
                             ov::OvlExporter("  ", "\n").toString(window.engineController()->engine())));
            }
        } else if (caller == "import-export window") {
            target = folder.filePath("engine.ovl");
            writeBytes(target, old);
            ovqt::ImEx window(nullptr);
            QString text;
            while (text.size() < size) text += "# a line of the exported text\n";
            window.setExport(ovqt::ImEx::Ovl, text);
            dialogs.push(target);
            const QString title = "Export to " + ovqt::ImEx::languageName(ovqt::ImEx::Ovl);
            failure = {title, "File could not be saved."};
            success = {title, "File successfully saved."};
            arm(folder.path());
            window.button(Button::Save)->click();
        } else if (caller == "dataset window") {
            target = folder.filePath("data.ovd");
            writeBytes(target, old);
            const std::unique_ptr<ov::Engine> engine = surfaceEngine();
            ovqt::OvdExporter window;
            window.setEngine(engine.get());
            child<QListWidget>(window, "lst_inputVariables")->item(1)->setCheckState(Qt::Unchecked);
            child<QSpinBox>(window, "sbx_input_values")->setValue(large ? 2000 : 11);
            child<QLineEdit>(window, "led_to_file")->setText(target);
            failure = {"Ovinta Dataset (OVD)", "File could not be saved."};
            success = {"Ovinta Dataset (OVD)", "File successfully saved."};
            arm(folder.path());
            child<QPushButton>(window, "btnExport")->click();
            progressGone();
            if (QTest::currentTestFailed()) return;
        } else if (caller == "R script" || caller == "R script dataset file") {
            const bool dataset = caller == "R script dataset file";
            const QString script = folder.filePath("surface.R");
            target = dataset ? folder.filePath("surface.ovd") : script;
            writeBytes(target, old);
            const std::unique_ptr<ov::Engine> engine = surfaceEngine();
            ovqt::RScriptExporter window;
            window.setEngine(engine.get());
            child<QSpinBox>(window, "sbx_input_values")->setValue(large ? 60 : 3);
            child<QLineEdit>(window, "led_to_file")->setText(script);
            if (dataset) {
                child<QLineEdit>(window, "led_exportOvd")->setText(target);
                alsoWritten << "surface.R";
                failure = {"Export Error", "could not be written"};
                success = {"R Surface Script Exporter", "R script and data.frame were successfully created."};
            } else {
                failure = {"Export Error", "File could not be saved."};
                success = {"R Surface Script Exporter", "R script was successfully created."};
            }
            arm(folder.path());
            child<QPushButton>(window, "btn_export")->click();
            progressGone();
            if (QTest::currentTestFailed()) return;
        } else if (caller == "benchmark summary") {
            target = folder.filePath("summary.txt");
            writeBytes(target, old);
            const std::unique_ptr<ov::Engine> engine = surfaceEngine();
            ovqt::Benchmark window;
            window.setEngine(engine.get());
            // One line per run, so the runs set the size of the summary.
            child<QSpinBox>(window, "sbx_runs")->setValue(large ? 2000 : 20);
            child<QLineEdit>(window, "led_to_file")->setText(target);
            failure = {"Save Summary", "File could not be saved."};
            success = {"Benchmark", "Benchmark successfully saved."};
            bool finished = false;
            QObject context;
            QObject::connect(window.thread(), &QThread::finished, &context, [&finished] { finished = true; });
            arm(folder.path());
            child<QPushButton>(window, "btn_start")->click();
            QVERIFY(ovqt::test::waitFor([&finished] { return finished; }));
        } else if (caller == "surface picture") {
            // An uncompressed picture, so its size follows the grid.
            target = folder.filePath("surface.bmp");
            writeBytes(target, old);
            const std::unique_ptr<ov::Engine> engine = surfaceEngine();
            ovqt::Surface window;
            const int side = large ? 100 : 16;
            window.computeGrid(engine->getInputVariable(0), engine->getInputVariable(1), engine->getOutputVariable(0),
                               engine.get(), side, side);
            dialogs.push(target);
            failure = {"Save Surface As", "Surface could not be saved."};
            success = {"Save Surface As", "Surface successfully saved."};
            arm(folder.path());
            window.onOptionChosen("save surface as...");
        } else if (caller == "variable view picture") {
            // One bit a pixel against three (Qt's PPM writer leaks its row when a write fails, so not ppm).
            target = folder.filePath(large ? "view.bmp" : "view.pbm");
            writeBytes(target, old);
            const std::unique_ptr<ov::Engine> engine = surfaceEngine();
            ovqt::VariableController view;
            view.resize(300, 200);
            view.setVariable(engine->getInputVariable(0), engine.get());
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            dialogs.push(target);
            failure = {"Save View As", "View could not be saved."};
            success = {"Save View As", "View successfully saved."};
            arm(folder.path());
            view.onChooseOption("save view as...");
        } else if (caller == "Preferences" || caller == "settings") {
            ovqt::Settings().setValue("alpha", 1);
            ovqt::Settings().sync();
            target = ovqt::Settings().fileName();
            const QString folderOfSettings = QFileInfo(target).absolutePath();
            const QStringList before = QDir(folderOfSettings).entryList(QDir::Files | QDir::Hidden | QDir::System);
            const QByteArray settingsBefore = bytesOf(target);
            if (caller == "Preferences") {
                ovqt::Preferences dialog(nullptr);
                dialog.show();
                QString text = "[General]\n";
                for (int i = 0; text.size() < size; ++i) text += "key" + QString::number(i) + "=value\n";
                dialog.editor()->setPlainText(text);
                responder.answer("Preferences Changed", Button::Ok);
                if (limited) responder.answer("Internal Error", Button::Ok);
                arm(folderOfSettings);
                QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(Button::Ok), Qt::LeftButton);
                QCOMPARE(responder.pending(), 0);
                QCOMPARE(responder.seen().size(), limited ? 2 : 1);
                if (limited) {
                    QVERIFY2(responder.seen().last().body.startsWith("File could not be written."),
                             qPrintable(responder.seen().last().body));
                    QVERIFY(dialog.isVisible());
                } else {
                    QVERIFY(!dialog.isVisible());
                    QCOMPARE(bytesOf(target), text.toUtf8());
                    QVERIFY(large ? QFileInfo(target).size() > kBuffer : QFileInfo(target).size() < kBuffer);
                }
            } else {
                const QString value(size, 'v');
                arm(folderOfSettings);
                QSettings::Status status = QSettings::NoError;
                {
                    ovqt::Settings settings;
                    settings.setValue("beta", value);
                    settings.sync();
                    status = settings.status();
                }
                // The session goes on with its value either way.
                QCOMPARE(ovqt::Settings().value("beta").toString(), value);
                qunsetenv("OVQT_REFUSING_FOLDER");
                QCOMPARE(responder.seen().size(), 0);
                QCOMPARE(status, limited ? QSettings::AccessError : QSettings::NoError);
                if (!limited) {
                    const QVariantMap read = ovqt::test::freshlyRead(target);
                    QCOMPARE(read.value("alpha").toInt(), 1);
                    QCOMPARE(read.value("beta").toString(), value);
                }
            }
            if (limited) QCOMPARE(bytesOf(target), settingsBefore);
            QCOMPARE(QDir(folderOfSettings).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
            return;
        } else {
            QFAIL(qPrintable("no such caller " + caller));
        }

        // A progress dialog, where one showed, was the row's own export's.
        for (const ModalResponder::Passed& passed : responder.passed()) {
            const QString file = passed.seen.body.section('\n', 0, 0).mid(8);
            QVERIFY2(exports.contains(caller) && passed.seen.windowTitle == "Exporting" &&
                         passed.seen.body.startsWith("Writing ") &&
                         (file == QFileInfo(target).fileName() || alsoWritten.contains(file)),
                     qPrintable(passed.seen.windowTitle + ": " + passed.seen.body));
        }

        // Exactly the row's own box: the failure, or the success (none for the engine's saves).
        const Box expected = limited ? failure : success;
        for (const ModalResponder::Seen& seen : responder.seen()) {
            QVERIFY2(!expected.title.isEmpty() && matches(seen, expected),
                     qPrintable("box \"" + seen.title + "\": " + seen.header + " / " + seen.body));
        }
        QCOMPARE(responder.seen().size(), expected.title.isEmpty() ? 0 : 1);

        QStringList files{QFileInfo(target).fileName()};
        if (!limited) files << alsoWritten;
        files.sort();
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), files);
        if (limited) {
            QCOMPARE(bytesOf(target), old);
        } else {
            // The row tests what it claims: a text smaller than the save file's buffer, or larger.
            const qint64 written = QFileInfo(target).size();
            QVERIFY2(written > qint64(kLimit) && (large ? written > kBuffer : written < kBuffer),
                     qPrintable(QString::number(written)));
        }
    }

    // The script that loads a dataset written beside it fails once the dataset is whole: neither old file is
    // replaced, and no temporary file stays.
    void scriptFailingAfterItsDataset_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("header");
        QTest::newRow("script cut short") << "surface.R" << true << "File could not be saved.";
        QTest::newRow("script not created") << "missing/surface.R" << false << "File could not be created.";
    }
    void scriptFailingAfterItsDataset() {
        QFETCH(QString, script);
        QFETCH(bool, limited);
        QFETCH(QString, header);
        if (limited && !qEnvironmentVariableIsSet(kChildVariable)) {
            runInChild(kSizeLimit);
            return;
        }
        QTemporaryDir folder;
        const QString dataset = folder.filePath("surface.ovd");
        const QString scriptPath = folder.filePath(script);
        const QByteArray oldDataset("the user's only dataset\n");
        const QByteArray oldScript("the user's only script\n");
        writeBytes(dataset, oldDataset);
        const bool oldScriptExists = !script.contains('/');
        if (oldScriptExists) writeBytes(scriptPath, oldScript);
        const std::unique_ptr<ov::Engine> engine = surfaceEngine();
        ovqt::RScriptExporter window;
        window.setEngine(engine.get());
        // One input on both axes at two values: a dataset below the limit, its script above it.
        child<QComboBox>(window, "cbx_inputB")->setCurrentIndex(0);
        child<QLineEdit>(window, "led_exportOvd")->setText(dataset);
        child<QLineEdit>(window, "led_to_file")->setText(scriptPath);
        ModalResponder responder;
        responder.answer("Export Error", Button::Ok);
        if (limited) limitFileSize();
        child<QPushButton>(window, "btn_export")->click();
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), 1);
        // The script's failure, so the dataset before it was written whole.
        QVERIFY2(responder.seen().first().header.contains(header), qPrintable(responder.seen().first().header));
        QCOMPARE(responder.seen().first().body, scriptPath);
        QCOMPARE(bytesOf(dataset), oldDataset);
        QStringList files{"surface.ovd"};
        if (oldScriptExists) {
            QCOMPARE(bytesOf(scriptPath), oldScript);
            files << "surface.R";
        }
        files.sort();
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), files);
    }

private:
    // Runs the current row in a child process, which puts its fault in place itself; a file refused late, with the
    // stand-in of such a disk preloaded, which must have refused a file as the fault says.
    void runInChild(const QString& fault) {
        QTemporaryDir reportFolder;
        const QString report = reportFolder.filePath("report");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, "1");
        const QStringList refusal = fault.mid(kLateRefusal.size()).split(", ");
        if (fault.startsWith(kLateRefusal)) {
            environment.insert("LD_PRELOAD", OVQT_LATE_REFUSAL);
            // Preloaded ahead of a sanitizer's runtime, which the sanitized program links itself.
            environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
            environment.insert("OVQT_REFUSING_AT", refusal.value(0));
            environment.insert("OVQT_REFUSING_ERROR", refusal.value(1));
            environment.insert("OVQT_PROBE_REPORT", report);
        }
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QString(QTest::currentTestFunction()) + ":" + QTest::currentDataTag()});
        QVERIFY(process.waitForFinished(120000));
        const QByteArray output = process.readAll();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());
        if (fault.startsWith(kLateRefusal)) {
            const QByteArray told = bytesOf(report);
            const QByteArray at = refusal.value(0).toLatin1();
            QVERIFY2(told.contains("failed the " + at + " of descriptor"),
                     ("the disk did not refuse a file at its " + at + ": " + told).constData());
        }
    }
};

OVQT_TEST_MAIN(FileSizeLimitTest)
#include "FileSizeLimitTest.moc"
