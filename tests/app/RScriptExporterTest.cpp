// The R script export window: its count, its colours, and scripts written to a file or shown as text with the
// dataset embedded or written beside them.
#include "ImEx.h"
#include "Operation.h"
#include "RScriptExporter.h"
#include "Settings.h"
#include "Skins.h"

#include "support/LongWork.h"
#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>

#include <sys/stat.h>
#include <memory>
#include <sstream>
#include <string>

using ovqt::test::bytesOf;
using ovqt::test::ModalResponder;
using ovqt::test::writeBytes;

namespace {

// An engine of that many inputs over 0..1 and of outputs over 0..1, whose rule reads the first input.
std::unique_ptr<ov::Engine> engineWith(int inputs, int outputs = 1) {
    // Builds OVL text and imports it. Variables are named in1..inN and out1..outM, counting from
    // 1. Each ranges over 0..1 and has one term, low, that peaks at 0 and falls to 0 at 1. Outputs
    // add Maximum aggregation, a Centroid 100 defuzzifier and a nan default, so an output that no
    // rule fires reads nan.
    std::string text = "Engine: surface\n";
    for (int i = 1; i <= inputs; ++i) {
        text += "InputVariable: in" + std::to_string(i) +
                "\n  enabled: true\n  range: 0.000 1.000\n  term: low Triangle 0.000 0.000 1.000\n";
    }
    for (int o = 1; o <= outputs; ++o) {
        text += "OutputVariable: out" + std::to_string(o) +
                "\n  enabled: true\n  range: 0.000 1.000\n  aggregation: Maximum\n"
                "  defuzzifier: Centroid 100\n  default: nan\n  term: low Triangle 0.000 0.000 1.000\n";
    }
    // The only rule names in1 and out1, so the rule block is written only when both exist. With no
    // inputs or no outputs the engine has no rules, as engineErrors needs.
    if (inputs > 0 && outputs > 0) {
        text +=
            "RuleBlock: rules\n  enabled: true\n  implication: Minimum\n  activation: General\n"
            "  rule: if in1 is low then out1 is low\n";
    }
    // The engine that the importer returns is owned by the caller from here on.
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromString(text));
}

// Holds an exporter bound to a fresh engine, plus pointers to its child widgets found by object
// name. findChild gives nullptr for a name the form lacks, so a renamed widget crashes the test
// that uses it rather than failing a check.
struct Window {
    explicit Window(int inputs, int outputs = 1) : engine(engineWith(inputs, outputs)) {
        window.setEngine(engine.get());
        values = window.findChild<QSpinBox*>("sbx_input_values");
        total = window.findChild<QSpinBox*>("sbx_total_values");
        inputA = window.findChild<QComboBox*>("cbx_inputA");
        inputB = window.findChild<QComboBox*>("cbx_inputB");
        outputs_ = window.findChild<QListWidget*>("lst_outputVariables");
        exportOvd = window.findChild<QCheckBox*>("cbx_exportOvd");
        datasetFile = window.findChild<QLineEdit*>("led_exportOvd");
        saveFile = window.findChild<QCheckBox*>("cbx_save_file");
        toFile = window.findChild<QLineEdit*>("led_to_file");
        fromFile = window.findChild<QLineEdit*>("led_from_file");
        exportButton = window.findChild<QPushButton*>("btn_export");
        skins = window.findChild<ovqt::Skins*>("skins");
    }
    // Declared before window, so the engine is built first. Members are destroyed in reverse
    // order, so it also outlives the exporter that points at it.
    std::unique_ptr<ov::Engine> engine;
    ovqt::RScriptExporter window;
    QSpinBox* values;
    QSpinBox* total;
    QComboBox* inputA;
    QComboBox* inputB;
    // The trailing underscore keeps this member apart from the constructor's outputs parameter.
    QListWidget* outputs_;
    QCheckBox* exportOvd;
    QLineEdit* datasetFile;
    QCheckBox* saveFile;
    QLineEdit* toFile;
    QLineEdit* fromFile;
    QPushButton* exportButton;
    ovqt::Skins* skins;
};

}  // namespace

// Each private slot is a test run by the QtTest driver. A slot ending in _data supplies rows that
// the same-named test reads with QFETCH, and the test runs once per row.
class RScriptExporterTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test, so settings written by one test, such as the colours or
    // the warning threshold, never reach the next.
    void init() { ovqt::test::resetSettings(); }

    // The total is the values per axis squared when A and B differ, and just the values per axis
    // when they are the same input. With 3 inputs and 10 values that gives 10 × 10 = 100, or 10
    // once B is set to index 0, which this row expects to match A. With no inputs the total is 1.
    void counts_data() {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("b");  // index for input B, -1 to keep the window's choice
        QTest::addColumn<int>("shown");
        QTest::newRow("two different inputs") << 3 << -1 << 100;
        QTest::newRow("A equals B") << 3 << 0 << 10;
        QTest::newRow("single input on both axes") << 1 << -1 << 10;
        QTest::newRow("no inputs") << 0 << -1 << 1;
    }
    void counts() {
        QFETCH(int, inputs);
        QFETCH(int, b);
        QFETCH(int, shown);
        Window w(inputs);
        // -1 leaves the window's own choice of B.
        if (b >= 0) w.inputB->setCurrentIndex(b);
        w.values->setValue(10);
        QCOMPARE(w.total->value(), shown);
        // combinations() must agree with the box while the count stays within the box's range.
        QCOMPARE(w.window.combinations(), qint64(shown));
    }

    // Two inputs with 2000000 values per axis give 2000000 × 2000000 = 4000000000000 combinations.
    // The warning must quote that real count, and answering Yes turns on saving to a file.
    void questionUsesTheRealCount() {
        Window w(2);
        // ModalResponder answers dialogs by title and records each one's header and body in
        // seen().
        ModalResponder responder;
        responder.answer("Excessive Memory Required", QDialogButtonBox::Yes);
        w.values->setValue(2000000);
        // The box stops at 999999999, so only the question carries the true figure.
        QCOMPARE(w.total->value(), 999999999);
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY2(responder.seen().first().header.contains(
                     "Exporting 4000000000000 combinations may require too much memory to show in QtOvinta. "
                     "To avoid memory issues, the R script should be exported to a file."),
                 qPrintable(responder.seen().first().header));
        QVERIFY(w.saveFile->isChecked());
    }

    // The dataset file beside the script: every pair of A and B, the other input at its fixed value.
    void datasetFileBesideTheScript() {
        // Three inputs and 10 values per axis give 10 × 10 = 100 rows. in3 is off the axes and
        // keeps the 0.25 set below.
        Window w(3);
        w.values->setValue(10);
        w.window.engine()->getInputVariable(2)->setValue(0.25);
        // The folder and everything in it are removed when it goes out of scope.
        QTemporaryDir folder;
        const QString dataset = folder.filePath("surface.ovd");
        const QString script = folder.filePath("surface.R");
        w.datasetFile->setText(dataset);
        w.toFile->setText(script);
        // Typing the two paths is enough to check both boxes.
        QVERIFY(w.exportOvd->isChecked() && w.saveFile->isChecked());
        ModalResponder responder;
        responder.answer("R Surface Script Exporter", QDialogButtonBox::Ok);
        w.exportButton->click();
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY(responder.seen().first().header.contains("R script and data.frame were successfully created."));
        // One success message names both files, the script first, on separate lines.
        QCOMPARE(responder.seen().first().body, script + "\n" + dataset);

        const QStringList lines = QString::fromUtf8(bytesOf(dataset)).split('\n', Qt::SkipEmptyParts);
        // A header line plus the 100 rows; the split drops empty lines.
        QCOMPARE(lines.size(), 1 + 100);
        QCOMPARE(lines.first(), QString("in1 in2 in3 out1"));
        // Column 2 is in3, written with three decimals as 0.250 in every row.
        for (int i = 1; i < lines.size(); ++i) QCOMPARE(lines.at(i).split(' ').at(2), QString("0.250"));
        const QString text = QString::fromUtf8(bytesOf(script));
        // The script points at the dataset file instead of embedding the rows.
        QVERIFY(text.contains("engine.ovdFile = \"" + dataset + "\""));
        QVERIFY(!text.contains("engine.ovd = "));
    }

    // Asking for a dataset file with no path fails before anything is written: one error with no
    // body, and the script path stays absent.
    void emptyDatasetPathWritesNoScript() {
        Window w(2);
        QTemporaryDir folder;
        const QString script = folder.filePath("surface.R");
        w.toFile->setText(script);
        w.exportOvd->setChecked(true);
        ModalResponder responder;
        responder.answer("Export Error", QDialogButtonBox::Ok);
        w.exportButton->click();
        QCOMPARE(responder.seen().size(), 1);
        const QString header = responder.seen().first().header;
        // The empty file name sits between HTML-escaped angle brackets.
        QVERIFY2(header.contains("[file error] file &lt;&gt; could not be created"), qPrintable(header));
        QCOMPARE(responder.seen().first().body, QString());
        QVERIFY(!QFile::exists(script));
    }

    // The embedded dataset shown as text, with the chooser's colours.
    void scriptInTheTextWindow() {
        // Two outputs, with out2 unchecked in the list and a minimum colour set through the
        // chooser.
        Window w(2, 2);
        w.values->setValue(3);
        w.outputs_->item(1)->setCheckState(Qt::Unchecked);
        w.skins->setMinimumColor(QColor("#102030"));
        // With no script path, the export opens a text window as a child of the exporter instead
        // of writing a file.
        w.exportButton->click();
        const QList<ovqt::ImEx*> shown = w.window.findChildren<ovqt::ImEx*>();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->title(), QString("Export to R Surface Script (R)"));
        const QString text = shown.first()->text();
        QVERIFY(text.contains("library(ggplot2);"));
        // The embedded dataset still has a column for out2; only its plots are left out.
        QVERIFY(text.contains("engine.ovd = \"in1 in2 out1 out2\n"));
        // The chooser's minimum colour becomes the low end of the fill gradient.
        QVERIFY(text.contains("low=\"#102030\""));
        QVERIFY(text.contains("out1") && !text.contains("engine.plot.i1i2_o2"));
    }

    // A large grid embedded in the script shown as text goes into the window as the dataset window's rows do:
    // the program takes its events until the window holds the whole script, and Cancel while the text goes in
    // leaves no window.
    void largeScriptKeepsAnswering_data() {
        QTest::addColumn<QString>("cancelAt");  // the start of the progress label at which Cancel is clicked
        // An empty label lets the export run to its end, where the whole script must be shown.
        QTest::newRow("shown") << "";
        QTest::newRow("cancelled while the text goes in") << "Showing the text\n";
    }
    void largeScriptKeepsAnswering() {
        QFETCH(QString, cancelAt);
        // Below the count, so the progress shows at once.
        ovqt::Settings().setValue("ImEx/RScriptExporter.warningThreshold", "1e5");
        Window w(2);
        ModalResponder responder;
        // No keeps the script going to the text window instead of switching to a file.
        responder.answer("Excessive Memory Required", QDialogButtonBox::No);
        // 1000 × 1000 = 1000000 rows, above the 1e5 threshold, so the memory question comes up
        // while the value is set, not at the click.
        w.values->setValue(1000);
        // Nothing pending shows that the question has already been shown and answered.
        QCOMPARE(responder.pending(), 0);
        // Records the longest stretch without the event loop running between start and stop, so
        // start and stop bracket the click.
        ovqt::test::EventGaps gaps;
        // Ends the export only should it stand still as a frozen window does; the checks then fail.
        ovqt::test::ProgressCanceller canceller(cancelAt);
        gaps.start();
        canceller.start();
        w.exportButton->click();
        // Taken as soon as the click returns, to time the span from the Cancel to the end.
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        canceller.stop();
        gaps.stop();

        // If the canceller had to step in for a frozen export, the row fails here.
        QVERIFY2(!canceller.stoodStill(), qPrintable("the export stood still at: " + canceller.label()));
        const QString waited = ovqt::test::beyondBound(gaps.longest(), ovqt::test::eventGapBound(), "the timer waited");
        QVERIFY2(waited.isEmpty(), qPrintable(waited));
        // Neither a busy cursor nor a modal dialog may outlast the export.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        const QList<ovqt::ImEx*> shown = w.window.findChildren<ovqt::ImEx*>();
        if (!cancelAt.isEmpty()) {
            // The cancelled row must have cancelled at the label it named, ended within the cancel
            // bound and left no text window.
            QVERIFY2(canceller.cancelled(), "no progress dialog to cancel");
            QVERIFY2(canceller.label().startsWith(cancelAt), qPrintable(canceller.label()));
            const QString late = ovqt::test::beyondBound(ended - canceller.cancelledAt(), ovqt::test::cancelBound(),
                                                         "from the Cancel to the end");
            QVERIFY2(late.isEmpty(), qPrintable(late));
            QVERIFY(shown.isEmpty());
            return;
        }
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first()->isVisible());
        const QString text = shown.first()->text();
        // The grid starts at 0.000 0.000 and reaches 1.000 1.000, both ends of each 0..1 range.
        QVERIFY(text.contains("engine.ovd = \"in1 in2 out1\n0.000 0.000 "));
        QVERIFY(text.contains("\n1.000 1.000 "));
        // Every row of the grid, each a line.
        QVERIFY2(shown.first()->editor()->document()->blockCount() > 1000000,
                 qPrintable(QString::number(shown.first()->editor()->document()->blockCount())));
        // The block count matches the line count of text(), so the editor holds every line the
        // window reports.
        QCOMPARE(shown.first()->editor()->document()->blockCount(), text.count('\n') + 1);
    }

    // Either a rows file that is missing, marked by -, or one with a row holding fewer values than
    // the engine's two inputs.
    void writeScriptFailures_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("body");
        QTest::newRow("missing rows file") << "-"
                                           << "File could not be opened."
                                           << "rows.ovd";
        QTest::newRow("short row") << "0.1 0.2\n0.3\n"
                                   << "[export error] engine has &lt;2&gt; input variables"
                                   << "";
    }
    void writeScriptFailures() {
        QFETCH(QString, source);
        QFETCH(QString, header);
        QFETCH(QString, body);
        Window w(2);
        QTemporaryDir folder;
        const QString rows = folder.filePath("rows.ovd");
        // For the - row no file is written, so the path names nothing.
        if (source != "-") writeBytes(rows, source.toUtf8());
        w.fromFile->setText(rows);
        // Setting a rows path selects reading rows from that file.
        QVERIFY(w.window.findChild<QRadioButton*>("rbt_from_file")->isChecked());
        ModalResponder responder;
        responder.answer("Export Error", QDialogButtonBox::Ok);
        std::ostringstream stream;
        // writeScript reports failure through its result and one error message. Writing to a
        // stream keeps this check off the disk.
        QVERIFY(!w.window.writeScript(stream));
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY2(responder.seen().first().header.contains(header), qPrintable(responder.seen().first().header));
        // The missing file's message ends with its path; the short-row message has no body.
        QVERIFY(body.isEmpty() ? responder.seen().first().body.isEmpty()
                               : responder.seen().first().body.endsWith(body));
        // The same failure through the button gives a second error and opens no text window.
        responder.answer("Export Error", QDialogButtonBox::Ok);
        w.exportButton->click();
        QCOMPARE(responder.seen().size(), 2);
        QVERIFY(w.window.findChildren<ovqt::ImEx*>().isEmpty());
    }

    // A failed save says so, leaves an existing script whole and never claims success.
    void failedScriptSaves_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("header");
        // Writes to /dev/full fail for lack of space, a missing folder fails at creation, and a
        // short row fails while the rows are read.
        QTest::newRow("full device") << "/dev/full"
                                     << ""
                                     << "File could not be saved.";
        QTest::newRow("missing folder") << "missing/surface.R"
                                        << ""
                                        << "File could not be created.";
        QTest::newRow("short row") << "surface.R"
                                   << "0.1 0.2\n0.3\n"
                                   << "[export error]";
    }
    void failedScriptSaves() {
        QFETCH(QString, target);
        QFETCH(QString, source);
        QFETCH(QString, header);
        // Platforms without that device skip the row.
        if (target.startsWith('/') && !QFile::exists(target)) QSKIP("no such device here");
        Window w(2);
        QTemporaryDir folder;
        // Relative targets go inside the temporary folder; the device path is used as given.
        const QString path = target.startsWith('/') ? target : folder.filePath(target);
        const QByteArray old("the user's only copy\n");
        // Only the slash-free target, the short-row case, starts with an existing script whose
        // bytes must survive.
        if (!target.contains('/')) writeBytes(path, old);
        if (!source.isEmpty()) {
            writeBytes(folder.filePath("rows.ovd"), source.toUtf8());
            w.fromFile->setText(folder.filePath("rows.ovd"));
        }
        w.toFile->setText(path);
        ModalResponder responder;
        responder.answer("Export Error", QDialogButtonBox::Ok);
        w.exportButton->click();
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY2(responder.seen().first().header.contains(header), qPrintable(responder.seen().first().header));
        if (target.startsWith('/')) {
            // The device row names the path, and stat must still find a character device there, so
            // no regular file was put in its place.
            QCOMPARE(responder.seen().first().body, path);
            struct stat info {};
            QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY(S_ISCHR(info.st_mode));
        } else if (target.contains('/')) {
            // The export does not create the missing folder.
            QVERIFY(!QFile::exists(path));
        } else {
            QCOMPARE(bytesOf(path), old);
        }
    }

    // With no dataset path, the rows are embedded and the single success message names just the
    // script.
    void scriptSavedWithTheDatasetEmbedded() {
        Window w(2);
        QTemporaryDir folder;
        const QString path = folder.filePath("surface.R");
        w.toFile->setText(path);
        ModalResponder responder;
        responder.answer("R Surface Script Exporter", QDialogButtonBox::Ok);
        w.exportButton->click();
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY(responder.seen().first().header.contains("R script was successfully created."));
        QCOMPARE(responder.seen().first().body, path);
        QVERIFY(QString::fromUtf8(bytesOf(path)).contains("engine.ovd = \"in1 in2 out1\n"));
    }

    // The script with its dataset embedded, streamed to a file or shown as text: every name quoted, the inputs
    // off the axes at their fixed values, comments of a rows file left out and its empty lines kept.
    void embeddedScript_data() {
        QTest::addColumn<QString>("source");  // the rows to read; empty to generate them
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<QString>("dataset");  // the rows of the embedded dataset
        // Two values per axis give 0 and 1 for in1 and in2, with in3 fixed at 0.250. At in1 = 0
        // the rule fires fully, so out1 is the centroid of the low triangle over 0, 0, 1: (0 + 0 +
        // 1) / 3 = 0.333. At in1 = 1, low has no membership, nothing fires and the default nan
        // shows. out2 has no rule, so it is always nan.
        const QString grid =
            "0.000 0.000 0.250 0.333 nan\n"
            "0.000 1.000 0.250 0.333 nan\n"
            "1.000 0.000 0.250 nan nan\n"
            "1.000 1.000 0.250 nan nan\n";
        QTest::newRow("grid to a file") << "" << true << grid;
        QTest::newRow("grid as text") << "" << false << grid;
        // The engine's header replaces the file's own header line. The comment line is dropped and
        // the empty line is kept. The file's values, in3 included, are used as read and written
        // with three decimals.
        QTest::newRow("rows from a file to a file")
            << "in1 in2 in3\n0.1 0.2 0.3\n# a comment\n\n0.3 0.4 0.5\n"
            << true << "0.100 0.200 0.300 0.336 nan\n\n0.300 0.400 0.500 0.356 nan\n";
    }
    void embeddedScript() {
        QFETCH(QString, source);
        QFETCH(bool, toFile);
        QFETCH(QString, dataset);
        // Three inputs and two outputs, with in3 renamed below.
        Window w(3, 2);
        // Names that need escaping reach the dataset's header inside the R string.
        w.window.engine()->getInputVariable(2)->setName("in\"3\\");
        w.window.engine()->getInputVariable(2)->setValue(0.25);
        // Two values per axis: 0 and 1.
        w.values->setValue(2);
        QTemporaryDir folder;
        if (!source.isEmpty()) {
            writeBytes(folder.filePath("rows.ovd"), source.toUtf8());
            w.fromFile->setText(folder.filePath("rows.ovd"));
        }
        const QString path = folder.filePath("surface.R");
        // Without a script path, the same text goes to the text window.
        if (toFile) w.toFile->setText(path);
        ModalResponder responder;
        responder.answer("R Surface Script Exporter", QDialogButtonBox::Ok);
        w.exportButton->click();
        QString written;
        if (toFile) {
            // The success message has come and been answered.
            QCOMPARE(responder.pending(), 0);
            written = QString::fromUtf8(bytesOf(path));
        } else {
            const QList<ovqt::ImEx*> shown = w.window.findChildren<ovqt::ImEx*>();
            QCOMPARE(shown.size(), 1);
            written = shown.first()->text();
        }

        // The engine is written back in OVL with fields the imported text left out, such as
        // lock-range and the rule block's conjunction and disjunction. The renamed input's quote
        // and backslash are escaped in the dataset header.
        const QString head =
            "#Code automatically generated with ovinta 6.0.\n"
            "\n"
            "library(ggplot2);\n"
            "\n"
            "engine.name = \"surface\"\n"
            "engine.ovl = \"Engine: surface\n"
            "InputVariable: in1\n"
            "  enabled: true\n"
            "  range: 0.000 1.000\n"
            "  lock-range: false\n"
            "  term: low Triangle 0.000 0.000 1.000\n"
            "InputVariable: in2\n"
            "  enabled: true\n"
            "  range: 0.000 1.000\n"
            "  lock-range: false\n"
            "  term: low Triangle 0.000 0.000 1.000\n"
            "InputVariable: in3\n"
            "  enabled: true\n"
            "  range: 0.000 1.000\n"
            "  lock-range: false\n"
            "  term: low Triangle 0.000 0.000 1.000\n"
            "OutputVariable: out1\n"
            "  enabled: true\n"
            "  range: 0.000 1.000\n"
            "  lock-range: false\n"
            "  aggregation: Maximum\n"
            "  defuzzifier: Centroid 100\n"
            "  default: nan\n"
            "  lock-previous: false\n"
            "  term: low Triangle 0.000 0.000 1.000\n"
            "OutputVariable: out2\n"
            "  enabled: true\n"
            "  range: 0.000 1.000\n"
            "  lock-range: false\n"
            "  aggregation: Maximum\n"
            "  defuzzifier: Centroid 100\n"
            "  default: nan\n"
            "  lock-previous: false\n"
            "  term: low Triangle 0.000 0.000 1.000\n"
            "RuleBlock: rules\n"
            "  enabled: true\n"
            "  conjunction: none\n"
            "  disjunction: none\n"
            "  implication: Minimum\n"
            "  activation: General\n"
            "  rule: if in1 is low then out1 is low\"\n"
            "\n"
            "engine.ovd = \"in1 in2 in\\\"3\\\\ out1 out2\n";
        // The string is read back as a space-separated data frame. Each output then gets one plot
        // per ordering of the two axes, 2 outputs × 2 orders = 4 plots, in the default colours
        // since init reset the settings. gridExtra arranges them two to a row and saves a PDF
        // named after the engine.
        const QString tail =
            "\"\n"
            "\n"
            "engine.df = read.delim(textConnection(engine.ovd), header=TRUE, sep=\" \", strip.white=TRUE)\n"
            "\n"
            "engine.plot.i1i2_o1 = ggplot(engine.df, aes(in1, in2)) + \n"
            "    geom_tile(aes(fill=out1)) + \n"
            "    scale_fill_gradient(low=\"#ffff00\", high=\"#ff0000\") + \n"
            "    stat_contour(aes(x=in1, y=in2, z=out1), color=\"#00bf00\") + \n"
            "    ggtitle(\"(in1, in2) = out1\")\n"
            "\n"
            "engine.plot.i2i1_o1 = ggplot(engine.df, aes(in2, in1)) + \n"
            "    geom_tile(aes(fill=out1)) + \n"
            "    scale_fill_gradient(low=\"#ffff00\", high=\"#ff0000\") + \n"
            "    stat_contour(aes(x=in2, y=in1, z=out1), color=\"#00bf00\") + \n"
            "    ggtitle(\"(in2, in1) = out1\")\n"
            "\n"
            "engine.plot.i1i2_o2 = ggplot(engine.df, aes(in1, in2)) + \n"
            "    geom_tile(aes(fill=out2)) + \n"
            "    scale_fill_gradient(low=\"#ffff00\", high=\"#ff0000\") + \n"
            "    stat_contour(aes(x=in1, y=in2, z=out2), color=\"#00bf00\") + \n"
            "    ggtitle(\"(in1, in2) = out2\")\n"
            "\n"
            "engine.plot.i2i1_o2 = ggplot(engine.df, aes(in2, in1)) + \n"
            "    geom_tile(aes(fill=out2)) + \n"
            "    scale_fill_gradient(low=\"#ffff00\", high=\"#ff0000\") + \n"
            "    stat_contour(aes(x=in2, y=in1, z=out2), color=\"#00bf00\") + \n"
            "    ggtitle(\"(in2, in1) = out2\")\n"
            "\n"
            "if (require(gridExtra)) {\n"
            "    engine.plots = arrangeGrob(engine.plot.i1i2_o1, engine.plot.i2i1_o1, engine.plot.i1i2_o2, "
            "engine.plot.i2i1_o2, ncol=2, top=engine.name)\n"
            "    ggsave(paste0(\"surface\", \".pdf\"), engine.plots)\n"
            "    if (require(grid)) {\n"
            "        grid.newpage()\n"
            "        grid.draw(engine.plots)\n"
            "    }\n"
            "}\n";
        // The whole text must match exactly, whether it was written to a file or shown.
        QCOMPARE(written, head + dataset + tail);
    }

    // A file export of many rows shows its progress and stops at Cancel at once: the dataset file beside the
    // script, or the script that embeds the rows. Existing files stay whole.
    void cancelledExportKeepsTheOldFiles_data() {
        QTest::addColumn<bool>("datasetFile");
        QTest::newRow("dataset file") << true;
        QTest::newRow("embedded in the script") << false;
    }
    void cancelledExportKeepsTheOldFiles() {
        QFETCH(bool, datasetFile);
        Window w(2);
        QTemporaryDir folder;
        const QString dataset = folder.filePath("surface.ovd");
        const QString script = folder.filePath("surface.R");
        const QByteArray oldDataset("the user's only dataset\n");
        const QByteArray oldScript("the user's only script\n");
        writeBytes(dataset, oldDataset);
        writeBytes(script, oldScript);
        if (datasetFile) w.datasetFile->setText(dataset);
        w.toFile->setText(script);
        // 999999999 values per axis give 999999999 × 999999999 = 999999998000000001 rows, the
        // figure the progress label must end with.
        w.values->setValue(999999999);
        ModalResponder responder;
        ovqt::test::ThreadTime clicked;
        ovqt::test::ThreadTime cancelled;
        QString label;
        // The progress dialog is answered by recording the time and pressing Cancel, reading its
        // label at that moment.
        responder.answer("Exporting", [&](QWidget* box) {
            // Cancelled at once.
            cancelled = ovqt::test::ThreadTime::now();
            // What the dialog showed is checked once the export has ended.
            ovqt::test::cancelProgress(box, nullptr, [&](QProgressDialog& dialog) { label = dialog.labelText(); });
        });
        // The second message is the cancel notice.
        responder.answer("R Surface Script Exporter", QDialogButtonBox::Ok);
        // Exporting on past its Cancel, it is ended as at the program's end.
        ovqt::test::Watchdog watchdog("the export went on after its Cancel",
                                      [] { ovqt::Application::quitting = true; });
        clicked = ovqt::test::ThreadTime::now();
        w.exportButton->click();
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        watchdog.disarm();
        // quitting is shared by the whole program, so it is cleared before any check can return
        // early.
        ovqt::Application::quitting = false;
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), 2);
        // The label names the file being written: the dataset file when one is given, else the
        // script.
        QVERIFY2(label.startsWith("Writing " + QFileInfo(datasetFile ? dataset : script).fileName()) &&
                     label.endsWith(" of 999999998000000001 rows written"),
                 qPrintable(label));
        QVERIFY(responder.seen().last().header.contains("Export cancelled: no file was written."));
        // The notice lists the same files a success would.
        QCOMPARE(responder.seen().last().body, datasetFile ? script + "\n" + dataset : script);
        // At once: before it, the window's thread does little.
        const QString shown =
            ovqt::test::beyondBound(cancelled - clicked, ovqt::test::atOnceBound(), "from the click to the progress");
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        const QString late =
            ovqt::test::beyondBound(ended - cancelled, ovqt::test::cancelBound(), "from the Cancel to the end");
        QVERIFY2(late.isEmpty(), qPrintable(late));

        QCOMPARE(bytesOf(dataset), oldDataset);
        QCOMPARE(bytesOf(script), oldScript);
        // Hidden files are listed too, so no leftover temporary file may remain beside the two
        // originals.
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, (QStringList{"surface.R", "surface.ovd"}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // The export button is enabled again after the cancel.
        QVERIFY(w.exportButton->isEnabled());
    }

    // Rows read from a file stay bounded and answer Cancel, into the dataset file beside the script or embedded in
    // the script: a line past the bound is refused by its number after reading no more of it, a file of nothing
    // but comments shows its progress and stops at Cancel. Memory does not grow with the file; existing files
    // stay whole.
    void largeInputFiles_data() {
        QTest::addColumn<bool>("datasetFile");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("lineBytes");  // 0: one line
        QTest::addColumn<bool>("refused");      // else cancelled
        // 1 << 30 is 1 GiB written as a single line, and 8 << 30 is 8 GiB split into lines of 1 <<
        // 20 = 1048576 bytes, the same figure the refusal quotes as its bound.
        const qint64 oneLine = qint64(1) << 30;
        const qint64 comments = qint64(8) << 30;
        const qint64 line = qint64(1) << 20;
        QTest::newRow("dataset file, one line past the bound") << true << oneLine << qint64(0) << true;
        QTest::newRow("embedded, one line past the bound") << false << oneLine << qint64(0) << true;
        QTest::newRow("dataset file, comment lines, cancelled") << true << comments << line << false;
        QTest::newRow("embedded, comment lines, cancelled") << false << comments << line << false;
    }
    void largeInputFiles() {
        QFETCH(bool, datasetFile);
        QFETCH(qint64, bytes);
        QFETCH(qint64, lineBytes);
        QFETCH(bool, refused);
        Window w(2);
        QTemporaryDir folder;
        const QString dataset = folder.filePath("surface.ovd");
        const QString script = folder.filePath("surface.R");
        const QByteArray oldDataset("the user's only dataset\n");
        const QByteArray oldScript("the user's only script\n");
        writeBytes(dataset, oldDataset);
        writeBytes(script, oldScript);
        // Writes the rows file at the row's size, as one line when lineBytes is 0, else as lines
        // of lineBytes bytes.
        ovqt::test::writeSparseDataset(folder.filePath("rows.ovd"), bytes, lineBytes);
        if (datasetFile) w.datasetFile->setText(dataset);
        w.toFile->setText(script);
        w.fromFile->setText(folder.filePath("rows.ovd"));
        QVERIFY(w.window.findChild<QRadioButton*>("rbt_from_file")->isChecked());
        ModalResponder responder;
        ovqt::test::ThreadTime cancelled;
        bool wasCancelled = false;
        QString label;
        int value = -1;
        int maximum = -1;
        // A refused file gets only an error. A cancelled one gets a progress dialog, cancelled
        // once its bar has moved, then the cancel notice.
        if (refused) {
            responder.answer("Export Error", QDialogButtonBox::Ok);
        } else {
            responder.answer("Exporting", [&](QWidget* box) {
                // Cancelled once the bar has moved, which takes a while on a loaded machine; what the dialog
                // showed is checked once the export has ended.
                ovqt::test::cancelProgress(
                    box, [](const QProgressDialog& dialog) { return dialog.value() > 0; },
                    [&](QProgressDialog& dialog) {
                        label = dialog.labelText();
                        value = dialog.value();
                        maximum = dialog.maximum();
                        wasCancelled = true;
                        cancelled = ovqt::test::ThreadTime::now();
                    });
            });
            responder.answer("R Surface Script Exporter", QDialogButtonBox::Ok);
        }
        QString reason;
        // Peak memory is measured from here. When that is not possible, the reason is kept and
        // only the memory check is skipped, after all the others have run.
        const bool measured = ovqt::test::resetPeakMemory(&reason);
        // Reading on past its Cancel, the export is ended as at the program's end.
        ovqt::test::Watchdog watchdog("the export went on after its Cancel",
                                      [] { ovqt::Application::quitting = true; });
        w.exportButton->click();
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        const qint64 grown = ovqt::test::peakMemoryGrowth();
        watchdog.disarm();
        ovqt::Application::quitting = false;
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));

        QCOMPARE(responder.pending(), 0);
        if (refused) {
            QCOMPARE(responder.seen().size(), 1);
            QVERIFY2(responder.seen().last().header.contains(
                         "[export error] line &lt;1&gt; is longer than &lt;1048576&gt; bytes"),
                     qPrintable(responder.seen().last().header));
            // The refusal names the dataset file when one is being written; when the rows are
            // embedded it has no body.
            QCOMPARE(responder.seen().last().body, datasetFile ? dataset : QString());
        } else {
            QCOMPARE(responder.seen().size(), 2);
            QVERIFY2(wasCancelled, "the export ended before its Cancel");
            // Comment lines give no rows, yet the bar has moved, so its value is not the row
            // count.
            QVERIFY2(label == "Writing " + QFileInfo(datasetFile ? dataset : script).fileName() + "\n0 rows written",
                     qPrintable(label));
            QVERIFY2(value > 0 && value < maximum, qPrintable(QString("%1 of %2").arg(value).arg(maximum)));
            QVERIFY(responder.seen().last().header.contains("Export cancelled: no file was written."));
            // Cancel answers at once.
            const QString late =
                ovqt::test::beyondBound(ended - cancelled, ovqt::test::cancelBound(), "from the Cancel to the end");
            QVERIFY2(late.isEmpty(), qPrintable(late));
        }
        QCOMPARE(bytesOf(dataset), oldDataset);
        QCOMPARE(bytesOf(script), oldScript);
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        // Only the rows file and the two untouched originals remain.
        QCOMPARE(left, (QStringList{"rows.ovd", "surface.R", "surface.ovd"}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(w.exportButton->isEnabled());
        if (!measured) QSKIP(qPrintable(reason));
        // 256 << 20 is 256 MiB, well below the 1 GiB or 8 GiB file that was read.
        QVERIFY2(grown < (qint64(256) << 20), qPrintable(QString::number(grown)));
    }

    // An engine without inputs or without outputs is refused with an Engine Error that has no
    // body.
    void engineErrors_data() {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<QString>("header");
        QTest::newRow("no inputs") << 0 << 1 << "Engine has no input variables to export the R surface script.";
        QTest::newRow("no outputs") << 2 << 0 << "Engine has no output variables to export the R surface script.";
    }
    void engineErrors() {
        QFETCH(int, inputs);
        QFETCH(int, outputs);
        QFETCH(QString, header);
        Window w(inputs, outputs);
        ModalResponder responder;
        responder.answer("Engine Error", QDialogButtonBox::Ok);
        w.exportButton->click();
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY(responder.seen().first().header.contains(header));
        QCOMPARE(responder.seen().first().body, QString());
    }

    // One colour picked stores its key only; a preset stores all three.
    void colours() {
        // The stored contour colour cannot be parsed, so the active colour falls back to
        // Operation::selectedColor() while the button still reads contour.
        ovqt::Settings settings;
        settings.setValue("ImEx/RScriptExporter.minimumColor", "#010101");
        settings.setValue("ImEx/RScriptExporter.maximumColor", "#020202");
        settings.setValue("ImEx/RScriptExporter.contourColor", "not a colour");
        Window w(2);
        QCOMPARE(w.skins->minimumColor(), QColor("#010101"));
        QCOMPARE(w.skins->activeColor(), ovqt::Operation::selectedColor());
        QCOMPARE(w.skins->findChild<QToolButton*>("btn_active_color")->text(), QString("contour"));

        // Picking the maximum colour writes that key alone, leaving even the unparsable contour
        // value as it was.
        w.skins->setButtonColor(w.skins->findChild<QToolButton*>("btn_max_color"), QColor("#a0b0c0"));
        QCOMPARE(ovqt::Settings().value("ImEx/RScriptExporter.maximumColor").toString(), QString("#a0b0c0"));
        QCOMPARE(ovqt::Settings().value("ImEx/RScriptExporter.minimumColor").toString(), QString("#010101"));
        QCOMPARE(ovqt::Settings().value("ImEx/RScriptExporter.contourColor").toString(), QString("not a colour"));

        // The Desert preset writes all three keys.
        w.skins->onChangeSkin("Desert");
        QCOMPARE(ovqt::Settings().value("ImEx/RScriptExporter.minimumColor").toString(), QString("#ffffd4"));
        QCOMPARE(ovqt::Settings().value("ImEx/RScriptExporter.maximumColor").toString(), QString("#8c2d04"));
        QCOMPARE(ovqt::Settings().value("ImEx/RScriptExporter.contourColor").toString(), QString("#0166d6"));
    }

    // The dataset box follows whether its path field has text. Clearing the rows path still leaves
    // reading from the file selected.
    void pathFieldsFollowTheirText() {
        Window w(2);
        w.datasetFile->setText("a.ovd");
        QVERIFY(w.exportOvd->isChecked());
        w.datasetFile->clear();
        QVERIFY(!w.exportOvd->isChecked());
        w.fromFile->setText("rows.ovd");
        QVERIFY(w.window.findChild<QRadioButton*>("rbt_from_file")->isChecked());
        w.fromFile->clear();
        QVERIFY(w.window.findChild<QRadioButton*>("rbt_from_file")->isChecked());
    }

    // The axes show the chosen input names whole; a name too long for the screen is cut, the window staying on it.
    void axesShowNamesWhole_data() {
        QTest::addColumn<QStringList>("names");
        // cut names the one input expected not to fit its axis; it is empty when every name fits.
        QTest::addColumn<QString>("cut");
        QTest::newRow("short") << QStringList({"in", "out"}) << QString();
        QTest::newRow("words") << QStringList({"FoodQuality", "Service"}) << QString();
        QTest::newRow("longer") << QStringList({"OutsideTemperatureAtNoon", "RelativeHumidity"}) << QString();
        QTest::newRow("too long for the screen") << QStringList({QString(200, 'W'), "Service"}) << QString(200, 'W');
    }
    void axesShowNamesWhole() {
        QFETCH(QStringList, names);
        QFETCH(QString, cut);
        // The engine is built directly with inputs only, since only the axes are checked.
        ov::Engine engine;
        for (const QString& name : names) engine.addInputVariable(new ov::InputVariable(name.toStdString(), 0, 1));
        ovqt::RScriptExporter window;
        window.setEngine(&engine);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char* name : {"cbx_inputA", "cbx_inputB"}) {
            auto* axis = window.findChild<QComboBox*>(name);
            // Each name is made current in turn and measured against the combo's edit field as the
            // style lays it out.
            for (int i = 0; i < axis->count(); ++i) {
                axis->setCurrentIndex(i);
                QStyleOptionComboBox option;
                option.initFrom(axis);
                // The field is measured as for a non-editable combo.
                option.editable = false;
                option.currentText = axis->currentText();
                const QRect field =
                    axis->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, axis);
                const int needed = axis->fontMetrics().horizontalAdvance(axis->currentText());
                // A name fits exactly when it is not the one expected to be cut.
                QCOMPARE(field.width() >= needed, axis->currentText() != cut);
            }
        }
        // The whole frame, title bar included, stays inside the screen's available area, even with
        // the 200-character name.
        QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));
    }

    // Three inputs, four outputs and 25 values per axis must fit within 800 × 600. A screenshot is
    // saved, then another for an engine with readable names.
    void screenshot() {
        Window w(3, 4);
        w.values->setValue(25);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(w.window.width() <= 800 && w.window.height() <= 600);
        QVERIFY(!ovqt::test::saveScreenshot(&w.window, "RScriptExporter").isEmpty());

        ov::Engine tipper;
        tipper.addInputVariable(new ov::InputVariable("FoodQuality", 0, 10));
        tipper.addInputVariable(new ov::InputVariable("Service", 0, 10));
        tipper.addOutputVariable(new ov::OutputVariable("Tip", 0, 30));
        ovqt::RScriptExporter named;
        named.setEngine(&tipper);
        named.show();
        QVERIFY(QTest::qWaitForWindowExposed(&named));
        QVERIFY(!ovqt::test::saveScreenshot(&named, "RScriptExporter-names").isEmpty());
    }
};

// OVQT_TEST_MAIN supplies main for this class; the moc include provides the meta-object code for
// the Q_OBJECT class defined here.
OVQT_TEST_MAIN(RScriptExporterTest)
#include "RScriptExporterTest.moc"
