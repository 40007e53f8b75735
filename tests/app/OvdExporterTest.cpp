// The dataset export window: its count of combinations, the header preview, and datasets written to a file
// or shown as text, with the failures that must leave an existing file whole.
#include "ImEx.h"
#include "OvdExporter.h"
#include "Settings.h"

#include "support/LongWork.h"
#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWidgetAction>

#include <sys/stat.h>
#include <memory>
#include <string>

using ovqt::test::bytesOf;
using ovqt::test::ModalResponder;
using ovqt::test::ScriptedFileDialogs;
using ovqt::test::writeBytes;

namespace {

// An engine of that many inputs over 0..1 and one output, whose rule reads the first input.
std::unique_ptr<ov::Engine> engineWith(int inputs) {
    // Builds the engine as text for the importer: each input gets one triangle term so the rule
    // below can name in1, and the names run in1, in2, and so on, which the header checks depend
    // on.
    std::string text = "Engine: grid\n";
    for (int i = 1; i <= inputs; ++i) {
        text += "InputVariable: in" + std::to_string(i) +
                "\n  enabled: true\n  range: 0.000 1.000\n  term: low Triangle 0.000 0.000 1.000\n";
    }
    // The output is added whatever the count, so even an engine with no inputs has one variable
    // and the header still reads "out".
    text +=
        "OutputVariable: out\n  enabled: true\n  range: 0.000 1.000\n  aggregation: Maximum\n"
        "  defuzzifier: Centroid 100\n  default: nan\n  term: low Triangle 0.000 0.000 1.000\n";
    // A rule is added only when there is an in1 for it to name; with zero inputs the block is left
    // out.
    if (inputs > 0) {
        text +=
            "RuleBlock: rules\n  enabled: true\n  implication: Minimum\n  activation: General\n"
            "  rule: if in1 is low then out is low\n";
    }
    // The unique_ptr takes the engine that fromString returns, so the caller owns it and must keep
    // it alive while a window uses it.
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromString(text));
}

// Chooses the entry of the pop-up menu that opens next.
void chooseFromNextMenu(const QString& text) {
    // The zero timer runs from the event loop of the menu that opens next, once it is open, so
    // this must be called before the call that opens the menu and blocks on it.
    QTimer::singleShot(0, [text] {
        // QVERIFY inside the lambda returns only from the lambda; the failure is still recorded
        // for the running test.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        ovqt::test::chooseEntry(menu, text);
    });
}

// The window of a fresh engine, with the named children at hand.
struct Window {
    // The engine is built in the initialiser list, so it exists before the window's body hands it
    // over below.
    explicit Window(int inputs) : engine(engineWith(inputs)) {
        // Every count, header preview and export checked below is taken from this engine.
        window.setEngine(engine.get());
        // Children are looked up by object name; a renamed child gives null here and the test
        // crashes at its first use.
        values = window.findChild<QSpinBox*>("sbx_input_values");
        total = window.findChild<QSpinBox*>("sbx_total_values");
        list = window.findChild<QListWidget*>("lst_inputVariables");
        saveFile = window.findChild<QCheckBox*>("cbx_save_file");
        toFile = window.findChild<QLineEdit*>("led_to_file");
        fromFile = window.findChild<QLineEdit*>("led_from_file");
        header = window.findChild<QLineEdit*>("led_header");
        exportButton = window.findChild<QPushButton*>("btnExport");
    }
    // Declared before window, so the window is destroyed first and never outlives the engine it
    // was given.
    std::unique_ptr<ov::Engine> engine;
    ovqt::OvdExporter window;
    // These pointers belong to window and are valid only while it lives.
    QSpinBox* values;
    QSpinBox* total;
    QListWidget* list;
    QCheckBox* saveFile;
    QLineEdit* toFile;
    QLineEdit* fromFile;
    QLineEdit* header;
    QPushButton* exportButton;
};

}  // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies the rows for the slot of the
// same name, and init runs before every case and row.
class OvdExporterTest : public QObject {
    Q_OBJECT
private slots:
    // Clears stored settings before each case, so a separator, threshold or checkbox stored by one
    // case does not leak into the next.
    void init() { ovqt::test::resetSettings(); }

    // Columns: the input count, how many of the first list items to uncheck, the values per input,
    // and the expected total. The total is the values raised to the count of checked inputs: two
    // inputs at 10 give 10 x 10 = 100, one of three unchecked leaves two, so 100 again, and no
    // checked input gives the empty product 1.
    void counts_data() {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("unchecked");
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("shown");
        QTest::newRow("two inputs") << 2 << 0 << 10 << 100;
        QTest::newRow("one input") << 1 << 0 << 10 << 10;
        QTest::newRow("no inputs") << 0 << 0 << 10 << 1;
        QTest::newRow("none checked") << 3 << 3 << 10 << 1;
        QTest::newRow("one of three unchecked") << 3 << 1 << 10 << 100;
    }
    void counts() {
        QFETCH(int, inputs);
        QFETCH(int, unchecked);
        QFETCH(int, values);
        QFETCH(int, shown);
        Window w(inputs);
        // Unchecks from the top of the list, so the remaining checked inputs are the last ones.
        for (int i = 0; i < unchecked; ++i) w.list->item(i)->setCheckState(Qt::Unchecked);
        // The value is set after the unchecks, so the count read below already takes them in.
        w.values->setValue(values);
        // Below 32 bits the box and combinations() agree; hugeCountAsksWithTheRealCount shows
        // where they part.
        QCOMPARE(w.total->value(), shown);
        QCOMPARE(w.window.combinations(), qint64(shown));
    }

    // Columns: the stored threshold as text, whether saving to a file is ticked, the answer to
    // give, whether the question is expected, and the checkbox after. Two inputs at 10 values make
    // 100: a threshold of 100 asks nothing, so only a count above it asks; 99 asks, and Yes ticks
    // saving to a file.
    void question_data() {
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("savingAfter");
        QTest::newRow("at the threshold") << "100" << false << 0 << false << false;
        QTest::newRow("one above, No") << "99" << false << int(QDialogButtonBox::No) << true << false;
        QTest::newRow("one above, Yes") << "99" << false << int(QDialogButtonBox::Yes) << true << true;
        // The default of a million combinations.
        QTest::newRow("not a number reads the default") << "abc" << false << 0 << false << false;
        // With saving to a file already ticked, no question comes even at the default threshold.
        QTest::newRow("saving to a file") << "abc" << true << 0 << false << true;
    }
    void question() {
        QFETCH(QString, threshold);
        QFETCH(bool, saving);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, savingAfter);
        Window w(2);
        // Stored after the window is made, so the window must read the threshold when it counts,
        // not at construction.
        ovqt::Settings().setValue("ImEx/OvdExporter.warningThreshold", threshold);
        w.saveFile->setChecked(saving);
        // The responder must exist before the value change that opens the dialog.
        ModalResponder responder;
        // An answer is registered only where a question is expected, so any other dialog shows up
        // in seen() and fails the count below.
        if (asked) responder.answer("Excessive Memory Required", QDialogButtonBox::StandardButton(answer));
        w.values->setValue(10);
        QCOMPARE(w.total->value(), 100);
        // No answer left pending means the registered question did appear.
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(responder.seen().first().header.contains(
                "Exporting 100 combinations may require too much memory to show in QtOvinta."));
        }
        // Only the Yes row turns saving on; No leaves it as it was.
        QCOMPARE(w.saveFile->isChecked(), savingAfter);
    }

    // A count beyond 32 bits: the box shows what it can, the question tells the real count.
    void hugeCountAsksWithTheRealCount() {
        // Four inputs at 1000 values make 1000^4 = 10^12 combinations, far beyond 32 bits.
        Window w(4);
        ModalResponder responder;
        responder.answer("Excessive Memory Required", QDialogButtonBox::No);
        w.values->setValue(1000);
        // The box stops at 999999999 while combinations() keeps the full count in 64 bits.
        QCOMPARE(w.total->value(), 999999999);
        QCOMPARE(w.window.combinations(), qint64(1000000000000));
        // The default threshold is far below 10^12, so the question comes even though the box
        // cannot show the count.
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY2(responder.seen().first().header.contains(
                     "Exporting 1000000000000 combinations may require too much memory to show in QtOvinta.\n"
                     "To avoid memory issues, the dataset should be exported to a file."),
                 qPrintable(responder.seen().first().header));
    }

    // Three inputs at 10 values with the first unchecked show 100. Activate inverse checks the
    // first and unchecks the other two, giving 10; Activate all gives 10^3 = 1000; Deactivate all
    // gives the empty product 1.
    void listMenuRecounts_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("shown");
        QTest::newRow("Activate inverse") << "Activate inverse" << 10;
        QTest::newRow("Activate all") << "Activate all" << 1000;
        QTest::newRow("Deactivate all") << "Deactivate all" << 1;
    }
    void listMenuRecounts() {
        QFETCH(QString, entry);
        QFETCH(int, shown);
        Window w(3);
        w.values->setValue(10);
        w.list->item(0)->setCheckState(Qt::Unchecked);
        // Called by hand because the uncheck came after the value was set.
        w.window.onChangeValue();
        QCOMPARE(w.total->value(), 100);
        // Set up before the call below, which runs the menu until an entry is chosen.
        chooseFromNextMenu(entry);
        // The point lies inside the list, where its context menu opens.
        w.window.onRequestContextMenuOnInputVariables(QPoint(5, 5));
        QCOMPARE(w.total->value(), shown);
    }

    // With every input checked there is nothing to fix, so the menu holds one disabled "(empty)"
    // placeholder; after one uncheck it holds a single widget action in its place.
    void fixedValuesMenuHoldsTheUncheckedInputs() {
        Window w(3);
        // Returned as unique_ptr, so each call gives a fresh menu that the caller owns and frees.
        std::unique_ptr<QMenu> all = w.window.fixedValuesMenu();
        QCOMPARE(all->actions().size(), 1);
        QCOMPARE(all->actions().first()->text(), QString("(empty)"));
        QVERIFY(!all->actions().first()->isEnabled());
        w.list->item(1)->setCheckState(Qt::Unchecked);
        std::unique_ptr<QMenu> one = w.window.fixedValuesMenu();
        QCOMPARE(one->actions().size(), 1);
        QVERIFY(qobject_cast<QWidgetAction*>(one->actions().first()));
    }

    // The preview joins the variable names with the chosen separator: a space by default, a tab
    // once the tabs button is clicked.
    void headerPreview() {
        Window w(2);
        QCOMPARE(w.header->text(), QString("in1 in2 out"));
        w.window.findChild<QRadioButton*>("rbt_tabs")->click();
        QCOMPARE(w.header->text(), QString("in1\tin2\tout"));
        // The tooltip, as shownText renders it, shows the same text as the field.
        QCOMPARE(ovqt::test::shownText(w.header->toolTip()), w.header->text());
        // Every name stays, greyed when no header is written.
        w.window.findChild<QCheckBox*>("cbx_input_values")->click();
        w.window.findChild<QCheckBox*>("cbx_header")->click();
        QCOMPARE(w.header->text(), QString("in1\tin2\tout"));
        // Turning the header off disables the preview rather than emptying it.
        QVERIFY(!w.header->isEnabled());
    }

    // The stored separator matches case-sensitively: only "space" selects spaces, while "Space"
    // and "tabulation" both end up on tabs.
    void storedSeparator_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("spaces");
        QTest::newRow("space") << "space" << true;
        QTest::newRow("other case") << "Space" << false;
        QTest::newRow("tabulation") << "tabulation" << false;
    }
    void storedSeparator() {
        QFETCH(QString, stored);
        QFETCH(bool, spaces);
        // Stored before the window is made, so this covers the value read at construction.
        ovqt::Settings().setValue("ImEx/OvdExporter.separator", stored);
        Window w(2);
        QCOMPARE(w.window.findChild<QRadioButton*>("rbt_spaces")->isChecked(), spaces);
        QCOMPARE(w.header->text(), spaces ? QString("in1 in2 out") : QString("in1\tin2\tout"));
    }

    // Every combination of the checked inputs, each unchecked column at the value fixed for it.
    void exportGridToFile() {
        // Three inputs at 4 values each with the third unchecked give 4 x 4 = 16 rows; the 4
        // values over 0..1 are 0, 1/3, 2/3 and 1, printed to three places as 0.000, 0.333, 0.667
        // and 1.000.
        Window w(3);
        w.values->setValue(4);
        w.list->item(2)->setCheckState(Qt::Unchecked);
        // Recounts by hand, as the uncheck followed the value change.
        w.window.onChangeValue();
        // The value set on the window's own engine is the one the unchecked in3 column takes in
        // every row.
        w.window.engine()->getInputVariable(2)->setValue(0.25);
        QTemporaryDir folder;
        const QString path = folder.filePath("grid.ovd");
        w.toFile->setText(path);
        // Filling in a target path is enough to tick saving to a file.
        QVERIFY(w.saveFile->isChecked());
        ModalResponder responder;
        // The success notice carries this title and the path as its body.
        responder.answer("Ovinta Dataset (OVD)", QDialogButtonBox::Ok);
        w.exportButton->click();
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY(responder.seen().first().header.contains("File successfully saved."));
        QCOMPARE(responder.seen().first().body, path);

        const QStringList lines = QString::fromUtf8(bytesOf(path)).split('\n');
        // One header line, 16 rows, and an empty string after the final newline.
        QCOMPARE(lines.size(), 1 + 16 + 1);
        QCOMPARE(lines.first(), QString("in1 in2 in3 out"));
        QCOMPARE(lines.last(), QString());
        QStringList pairs;
        for (int i = 1; i <= 16; ++i) {
            const QStringList row = lines.at(i).split(' ');
            QCOMPARE(row.size(), 4);
            // The unchecked third column holds 0.25 in every row.
            QCOMPARE(row.at(2), QString("0.250"));
            pairs.append(row.at(0) + " " + row.at(1));
        }
        QCOMPARE(pairs.first(), QString("0.000 0.000"));
        // The second column changes fastest: the row after 0.000 0.000 is 0.000 0.333.
        QCOMPARE(pairs.at(1), QString("0.000 0.333"));
        QCOMPARE(pairs.last(), QString("1.000 1.000"));
        // removeDuplicates returns how many it removed; zero means the 16 pairs are distinct, so
        // with 4 x 4 possible pairs every combination appears once.
        QCOMPARE(pairs.removeDuplicates(), 0);
    }

    // Failed saves: an existing file stays as it was, the settings are written all the same.
    void failedSaves_data() {
        // Columns: the target, rows to read ("-" names a file that is never written), the title
        // and header of the last notice, and text its body must hold. A third line of one value
        // fails against two inputs; /dev/full fails every write; a target in a missing folder
        // cannot be created; a missing source first raises its own error.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");  // the rows to read; empty to generate them
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("bodyEnd");
        QTest::newRow("short third line")
            << "data.ovd"
            << "in1 in2\n0.1 0.2\n0.3\n0.5 0.5\n"
            << "Ovinta Dataset (OVD)"
            << "File could not be saved."
            << "[export error] engine has <2> input variables, but input data provides <1> values";
        QTest::newRow("full device") << "/dev/full"
                                     << ""
                                     << "Ovinta Dataset (OVD)"
                                     << "File could not be saved."
                                     << "/dev/full";
        QTest::newRow("missing folder") << "missing/data.ovd"
                                        << ""
                                        << "Export Error"
                                        << "File could not be created."
                                        << "missing/data.ovd";
        QTest::newRow("missing source") << "data.ovd"
                                        << "-"
                                        << "Ovinta Dataset (OVD)"
                                        << "File could not be saved."
                                        << "data.ovd\nFile could not be opened.";
    }
    void failedSaves() {
        QFETCH(QString, target);
        QFETCH(QString, source);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(QString, bodyEnd);
        // Absolute targets are devices that may not exist on every system; the row is skipped
        // there.
        if (target.startsWith('/') && !QFile::exists(target)) QSKIP("no such device here");
        Window w(2);
        QTemporaryDir folder;
        // Absolute targets are used as they are, the rest go under the temporary folder.
        const QString path = target.startsWith('/') ? target : folder.filePath(target);
        const QByteArray old("the user's only copy\n");
        // Only a bare file name in the folder gets the old copy; the missing-folder target has a
        // slash and is never written.
        if (!target.startsWith('/') && !target.contains('/')) writeBytes(path, old);
        if (!source.isEmpty()) {
            const QString sourcePath = folder.filePath("rows.ovd");
            // For "-" the source path names a file that is never created.
            if (source != "-") writeBytes(sourcePath, source.toUtf8());
            w.fromFile->setText(sourcePath);
        }
        // Tabs and no header are chosen before the export so the settings checks at the end can
        // show they were stored even though the save failed.
        w.window.findChild<QRadioButton*>("rbt_tabs")->click();
        w.window.findChild<QCheckBox*>("cbx_header")->click();
        w.toFile->setText(path);
        ModalResponder responder;
        // The open error on the source comes first, so its answer is registered before the one for
        // the save notice.
        if (source == "-") responder.answer("Export Error", QDialogButtonBox::Ok);
        responder.answer(title, QDialogButtonBox::Ok);
        w.exportButton->click();
        QCOMPARE(responder.pending(), 0);
        // The last notice is the result of the save.
        const ModalResponder::Seen last = responder.seen().last();
        QVERIFY2(last.header.contains(header), qPrintable(last.header));
        if (source == "-") QVERIFY(responder.seen().first().header.contains("File could not be opened."));
        // The short row is the third line of the source, and the error names that line.
        if (source.contains("0.3\n")) QVERIFY2(last.body.contains("writing line <3>"), qPrintable(last.body));
        // Every save failure body starts with the target path.
        QVERIFY2(last.body.startsWith(path) && last.body.contains(bodyEnd), qPrintable(last.body));

        // The device must still be a character device, not replaced by a regular file holding the
        // export.
        if (target.startsWith('/')) {
            struct stat info {};
            QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY(S_ISCHR(info.st_mode));
        } else if (!target.contains('/')) {
            // The existing file keeps its bytes exactly.
            QCOMPARE(bytesOf(path), old);
        } else {
            // No file appears in the folder that does not exist.
            QVERIFY(!QFile::exists(path));
        }
        ovqt::Settings settings;
        // The separator is stored by name as "tabulation", and the header choice as false.
        QCOMPARE(settings.value("ImEx/OvdExporter.separator").toString(), QString("tabulation"));
        QCOMPARE(settings.value("ImEx/OvdExporter.exportHeaders").toBool(), false);
    }

    // The source has its own header line and a comment line; the output takes the engine's names,
    // skips the comment, and writes each value to three places, so "1 0" becomes "1.000 0.000".
    void rowsFromAFileToTheTextWindow() {
        Window w(2);
        QTemporaryDir folder;
        const QString sourcePath = folder.filePath("rows.ovd");
        writeBytes(sourcePath, "a b\n# a comment\n0.1 0.2\n1 0\n");
        w.fromFile->setText(sourcePath);
        // Filling in the source path selects reading from a file and disables the values box, as
        // the count comes from the file.
        QVERIFY(w.window.findChild<QRadioButton*>("rbt_from_file")->isChecked());
        QVERIFY(!w.values->isEnabled());
        // Clicking drops the output column, so the text holds only the two inputs.
        w.window.findChild<QCheckBox*>("cbx_output_values")->click();
        w.exportButton->click();
        // With no target path, the export goes to a text window, made as a child of the exporter.
        const QList<ovqt::ImEx*> shown = w.window.findChildren<ovqt::ImEx*>();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->title(), QString("Export to Ovinta Dataset (OVD)"));
        QCOMPARE(shown.first()->text(), QString("in1 in2\n0.100 0.200\n1.000 0.000\n"));
        // The output-values choice is stored as soon as the export runs.
        QCOMPARE(ovqt::Settings().value("ImEx/OvdExporter.exportOutputValues").toBool(), false);
    }

    // Columns: the source ("-" names a file that is never written), and text the error header and
    // body must hold; a non-number in the second line fails conversion.
    void textWindowFailures_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("body");
        QTest::newRow("missing source") << "-"
                                        << "File to read values from could not be opened."
                                        << "rows.ovd";
        QTest::newRow("bad number") << "0.1 0.2\nx 0.3\n"
                                    << "Ovinta Dataset (OVD) could not be exported."
                                    << "[conversion error] from <x> to scalar";
    }
    void textWindowFailures() {
        QFETCH(QString, source);
        QFETCH(QString, header);
        QFETCH(QString, body);
        Window w(2);
        QTemporaryDir folder;
        const QString sourcePath = folder.filePath("rows.ovd");
        if (source != "-") writeBytes(sourcePath, source.toUtf8());
        w.fromFile->setText(sourcePath);
        ModalResponder responder;
        responder.answer("Export Error", QDialogButtonBox::Ok);
        w.exportButton->click();
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY2(responder.seen().first().header.contains(header), qPrintable(responder.seen().first().header));
        QVERIFY2(responder.seen().first().body.contains(body), qPrintable(responder.seen().first().body));
        // On either failure no text window is made.
        QVERIFY(w.window.findChildren<ovqt::ImEx*>().isEmpty());
    }

    // As many rows as the window shows without asking, as text: from the click until the text window holds every
    // row and shows the last, the program takes its events all along, and as well while all of it is selected and
    // copied; it is saved whole. Cancel, while the rows are made or while they go into the window, ends the export
    // with no window.
    void largeTextKeepsAnswering_data() {
        QTest::addColumn<QString>("cancelAt");  // the start of the progress label at which Cancel is clicked
        QTest::newRow("shown") << "";
        QTest::newRow("cancelled while the rows are made") << "Writing the text\n";
        QTest::newRow("cancelled while the text goes in") << "Showing the text\n";
    }
    void largeTextKeepsAnswering() {
        QFETCH(QString, cancelAt);
        Window w(2);
        w.values->setValue(1000);
        const int rows = 1000000;
        QCOMPARE(w.total->value(), rows);
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.ovd");
        // The path pushed here answers the save dialog opened by the text window's Save button at
        // the end.
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        ModalResponder responder;
        // The information notice comes only after the save, which only the shown row reaches.
        if (cancelAt.isEmpty()) responder.answer("Information", QDialogButtonBox::Ok);
        ovqt::test::EventGaps gaps;
        ovqt::test::EventGaps selecting;
        // Ends the export only should it stand still as a frozen window does; the checks then fail.
        ovqt::test::ProgressCanceller canceller(cancelAt);
        gaps.start();
        canceller.start();
        w.exportButton->click();
        // Taken right after the click returns, to measure how long Cancel took to end the export.
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        // Stopped before the results are read, so it clicks nothing further.
        canceller.stop();
        const QList<ovqt::ImEx*> shown = w.window.findChildren<ovqt::ImEx*>();
        bool atEnd = false;
        int selected = -1;
        // Only the shown row goes on to scroll, select, copy and save; a missing window is caught
        // by the count check below.
        if (cancelAt.isEmpty() && shown.size() == 1) {
            QPlainTextEdit* editor = shown.first()->editor();
            // To the end, as Ctrl+End takes the user there.
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            // waitFor returns false if the editor never shows its end; the check below then fails
            // with its own message.
            atEnd = ovqt::test::waitFor([editor] { return ovqt::test::showsItsEnd(editor); });
            // Forces the last lines to paint while the gap measurement still runs.
            editor->viewport()->repaint();
            // Stopped here so the selecting step is measured on its own below.
            gaps.stop();
            // Everything selected and copied, as Ctrl+A and Ctrl+C do it; then saved.
            selecting.start();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            // The selection length in characters, compared with the whole text's length below.
            selected = editor->textCursor().selectionEnd() - editor->textCursor().selectionStart();
            QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
            // A short wait gives the event loop its turn after the copy, inside the selecting
            // measurement.
            QTest::qWait(50);
            selecting.stop();
            shown.first()->button(QDialogButtonBox::Save)->click();
        }
        // Stops the measurement for the cancelled rows, which skipped the block above.
        gaps.stop();

        QVERIFY2(!canceller.stoodStill(), qPrintable("the export stood still at: " + canceller.label()));
        const QString waited = ovqt::test::beyondBound(gaps.longest(), ovqt::test::eventGapBound(), "the timer waited");
        QVERIFY2(waited.isEmpty(), qPrintable(waited));
        // Whether shown or cancelled, the export must leave no busy cursor, no modal dialog and an
        // enabled button.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(w.exportButton->isEnabled());
        if (!cancelAt.isEmpty()) {
            QVERIFY2(canceller.cancelled(), "no progress dialog to cancel");
            QVERIFY2(canceller.label().startsWith(cancelAt), qPrintable(canceller.label()));
            // Cancel ends the export at once.
            const QString late = ovqt::test::beyondBound(ended - canceller.cancelledAt(), ovqt::test::cancelBound(),
                                                         "from the Cancel to the end");
            QVERIFY2(late.isEmpty(), qPrintable(late));
            // No text window remains, neither as a child nor as a top-level window.
            QVERIFY(shown.isEmpty());
            for (QWidget* window : QApplication::topLevelWidgets())
                QVERIFY(qobject_cast<ovqt::ImEx*>(window) == nullptr);
            return;
        }
        QCOMPARE(shown.size(), 1);
        QVERIFY2(atEnd, "the text window does not show its end");
        ovqt::ImEx* window = shown.first();
        QVERIFY(window->isVisible());
        QCOMPARE(window->title(), QString("Export to Ovinta Dataset (OVD)"));
        // The header, every row, and the empty line after the last line end.
        const QTextDocument* document = window->editor()->document();
        // 1,000,000 rows plus the header and the empty block after the last newline make 1,000,002
        // blocks.
        QCOMPARE(document->blockCount(), rows + 2);
        QCOMPARE(document->firstBlock().text(), QString("in1 in2 out"));
        // The first row holds the lowest values and the last the highest, each followed by the
        // output.
        QVERIFY2(document->findBlockByNumber(1).text().startsWith("0.000 0.000 "),
                 qPrintable(document->findBlockByNumber(1).text()));
        QVERIFY2(document->findBlockByNumber(rows).text().startsWith("1.000 1.000 "),
                 qPrintable(document->findBlockByNumber(rows).text()));
        QCOMPARE(document->lastBlock().text(), QString());
        const QString text = window->text();
        const QString waitedSelecting = ovqt::test::beyondBound(selecting.longest(), ovqt::test::eventGapBound(),
                                                                "while selecting, the timer waited");
        QVERIFY2(waitedSelecting.isEmpty(), qPrintable(waitedSelecting));
        // Ctrl+A covered every character of the text.
        QCOMPARE(selected, text.size());
        QVERIFY(QApplication::clipboard()->text() == text);
        QCOMPARE(responder.pending(), 0);
        // The saved file holds the shown text exactly, as UTF-8.
        QVERIFY(bytesOf(path) == text.toUtf8());
        ovqt::test::saveScreenshot(window, "ImEx-LargeDataset");
        delete window;
    }

    // A file export of many rows shows its progress and stops at Cancel at once; an existing file stays whole.
    void cancelledExportKeepsTheOldFile_data() {
        // Columns: inputs, the stored threshold, the count the progress label names, and whether
        // progress must show at once. At 999999999 values per input one input makes 999999999 rows
        // and two make (10^9 - 1)^2 = 999999998000000001. Above the threshold the progress shows
        // at once; below it, and for rows read from a file, only after about a second.
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("rows");  // the count the dialog names; empty for rows read from a file
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("one input") << 1 << "1e6"
                                   << "999999999" << true;
        QTest::newRow("two inputs") << 2 << "1e6"
                                    << "999999998000000001" << true;
        QTest::newRow("below the threshold, after a second") << 1 << "1e30"
                                                             << "999999999" << false;
        QTest::newRow("rows from a file, after a second") << 1 << "1e6"
                                                          << "" << false;
    }
    void cancelledExportKeepsTheOldFile() {
        QFETCH(int, inputs);
        QFETCH(QString, threshold);
        QFETCH(QString, rows);
        QFETCH(bool, atOnce);
        // Stored before the window is made, unlike in the question case.
        ovqt::Settings().setValue("ImEx/OvdExporter.warningThreshold", threshold);
        Window w(inputs);
        QTemporaryDir folder;
        const QString path = folder.filePath("data.ovd");
        const QByteArray old("the user's only copy\n");
        writeBytes(path, old);
        w.toFile->setText(path);
        // The most the box takes; saving to a file is ticked by the path, so no question is asked.
        w.values->setValue(999999999);
        if (rows.isEmpty()) {
            // Far more rows than a second writes.
            writeBytes(folder.filePath("rows.ovd"), QByteArray("0.5\n").repeated(4000000));
            w.fromFile->setText(folder.filePath("rows.ovd"));
        }
        ModalResponder responder;
        ovqt::test::ThreadTime clicked;
        ovqt::test::ThreadTime shown;
        ovqt::test::ThreadTime cancelled;
        bool wasCancelled = false;
        QString label;
        int value = -1;
        int maximum = -1;
        // The progress dialog is handed over as a widget; cancelProgress waits until the first
        // condition holds, records what it shows, and cancels.
        responder.answer("Exporting", [&](QWidget* box) {
            // The delay from the click to the progress dialog, checked below against the row's
            // timing.
            shown = ovqt::test::ThreadTime::now() - clicked;
            // Rows read from a file: cancelled once the bar follows the bytes read, which takes a while on a loaded
            // machine. What the dialog showed is checked once the export has ended.
            ovqt::test::cancelProgress(
                box, [&](const QProgressDialog& dialog) { return !rows.isEmpty() || dialog.value() > 0; },
                [&](QProgressDialog& dialog) {
                    label = dialog.labelText();
                    value = dialog.value();
                    maximum = dialog.maximum();
                    // Only one row saves the progress screenshot.
                    if (QTest::currentDataTag() == QString("one input"))
                        ovqt::test::saveScreenshot(&dialog, "ExportProgress");
                    wasCancelled = true;
                    cancelled = ovqt::test::ThreadTime::now();
                });
        });
        responder.answer("Ovinta Dataset (OVD)", QDialogButtonBox::Ok);
        // Exporting on past its Cancel, it is ended as at the program's end.
        ovqt::test::Watchdog watchdog("the export went on after its Cancel",
                                      [] { ovqt::Application::quitting = true; });
        clicked = ovqt::test::ThreadTime::now();
        w.exportButton->click();
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        // The watchdog is disarmed and the flag reset at once, so later cases do not start as if
        // quitting.
        watchdog.disarm();
        ovqt::Application::quitting = false;
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));
        QCOMPARE(responder.pending(), 0);
        // Two notices: the progress dialog and the cancel notice.
        QCOMPARE(responder.seen().size(), 2);
        QVERIFY2(wasCancelled, "the export ended before its Cancel");
        // The label names the target by file name, not full path.
        QVERIFY2(label.startsWith("Writing data.ovd\n"), qPrintable(label));
        if (rows.isEmpty()) {
            // Counted as they come; the bar follows the bytes read.
            QVERIFY2(label.endsWith(" rows written") && !label.contains(" of "), qPrintable(label));
            // Strictly between zero and the maximum: the bar had moved but not finished.
            QVERIFY2(value > 0 && value < maximum, qPrintable(QString("%1 of %2").arg(value).arg(maximum)));
        } else {
            // A known count is named in full as "of N rows written".
            QVERIFY2(label.endsWith(" of " + rows + " rows written"), qPrintable(label));
        }
        QVERIFY(responder.seen().last().header.contains("Export cancelled: no file was written."));
        QCOMPARE(responder.seen().last().body, path);
        if (atOnce) {
            // At once: before it, the window's thread does little.
            const QString late =
                ovqt::test::beyondBound(shown, ovqt::test::atOnceBound(), "from the click to the progress");
            QVERIFY2(late.isEmpty(), qPrintable(late));
        } else {
            // After a second on the clock, as the program counts it.
            QVERIFY2(shown.wall >= 900, qPrintable(QString("the progress showed after %1 ms").arg(shown.wall)));
        }
        // Cancel ends the export at once, far below the export's hours.
        const QString late =
            ovqt::test::beyondBound(ended - cancelled, ovqt::test::cancelBound(), "from the Cancel to the end");
        QVERIFY2(late.isEmpty(), qPrintable(late));

        // The old copy keeps its bytes, and no other file, hidden ones included, is left in the
        // folder beside the source.
        QCOMPARE(bytesOf(path), old);
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll("rows.ovd");
        QCOMPARE(left, QStringList{"data.ovd"});
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(w.exportButton->isEnabled());
    }

    // Rows read from a file stay bounded and answer Cancel: a line past the bound is refused by its number after
    // reading no more of it, a file of nothing but comments shows its progress and stops at Cancel. Memory does
    // not grow with the file, and an existing file stays whole.
    void largeInputFiles_data() {
        // Columns: the source size, the length of each line (0 for a single line), and the
        // expected refusal (empty for a cancelled row). 1 << 30 is 1 GiB in one line, past the
        // 1048576 = 1 << 20 byte bound; 8 << 30 is 8 GiB of lines of 1 << 20 bytes.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("lineBytes");  // 0: one line
        QTest::addColumn<QString>("refusal");   // empty: cancelled
        QTest::newRow("one line past the bound")
            << (qint64(1) << 30) << qint64(0) << "[export error] line <1> is longer than <1048576> bytes";
        QTest::newRow("comment lines, cancelled") << (qint64(8) << 30) << (qint64(1) << 20) << "";
    }
    void largeInputFiles() {
        QFETCH(qint64, bytes);
        QFETCH(qint64, lineBytes);
        QFETCH(QString, refusal);
        Window w(1);
        QTemporaryDir folder;
        const QString path = folder.filePath("data.ovd");
        const QByteArray old("the user's only copy\n");
        writeBytes(path, old);
        ovqt::test::writeSparseDataset(folder.filePath("rows.ovd"), bytes, lineBytes);
        w.toFile->setText(path);
        w.fromFile->setText(folder.filePath("rows.ovd"));
        ModalResponder responder;
        ovqt::test::ThreadTime cancelled;
        bool wasCancelled = false;
        QString label;
        int value = -1;
        int maximum = -1;
        // Only the cancelled row opens the progress dialog; the refused row shows only its save
        // notice.
        if (refusal.isEmpty()) {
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
        }
        responder.answer("Ovinta Dataset (OVD)", QDialogButtonBox::Ok);
        QString reason;
        // If the peak cannot be reset, the reason is kept and the memory check is skipped at the
        // end, after every other check has run.
        const bool measured = ovqt::test::resetPeakMemory(&reason);
        // Reading on past its Cancel, the export is ended as at the program's end.
        ovqt::test::Watchdog watchdog("the export went on after its Cancel",
                                      [] { ovqt::Application::quitting = true; });
        w.exportButton->click();
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        // Read right after the export, before anything else can add to the peak.
        const qint64 grown = ovqt::test::peakMemoryGrowth();
        watchdog.disarm();
        ovqt::Application::quitting = false;
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));

        QCOMPARE(responder.pending(), 0);
        // Two notices when cancelled: the progress and the cancel notice; one when refused.
        QCOMPARE(responder.seen().size(), refusal.isEmpty() ? 2 : 1);
        if (refusal.isEmpty()) {
            QVERIFY2(wasCancelled, "the export ended before its Cancel");
            // No row written, yet the bar follows the bytes read.
            QVERIFY2(label == "Writing data.ovd\n0 rows written", qPrintable(label));
            QVERIFY2(value > 0 && value < maximum, qPrintable(QString("%1 of %2").arg(value).arg(maximum)));
            QVERIFY(responder.seen().last().header.contains("Export cancelled: no file was written."));
            // Cancel answers at once.
            const QString late =
                ovqt::test::beyondBound(ended - cancelled, ovqt::test::cancelBound(), "from the Cancel to the end");
            QVERIFY2(late.isEmpty(), qPrintable(late));
        } else {
            QVERIFY(responder.seen().last().header.contains("File could not be saved."));
            QVERIFY2(responder.seen().last().body.startsWith(path + "\n" + refusal),
                     qPrintable(responder.seen().last().body));
        }
        QCOMPARE(bytesOf(path), old);
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        // Sorted for a stable comparison: only the target and the source remain.
        QCOMPARE(left, (QStringList{"data.ovd", "rows.ovd"}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Skipped here, after every other check has already run.
        if (!measured) QSKIP(qPrintable(reason));
        // Peak growth must stay under 256 MiB, far below the 1 GiB line or the 8 GiB file.
        QVERIFY2(grown < (qint64(256) << 20), qPrintable(QString::number(grown)));
    }

    void screenshot() {
        // Five inputs at 10 values with the fourth unchecked, the window shown as a user sees it.
        Window w(5);
        w.values->setValue(10);
        w.list->item(3)->setCheckState(Qt::Unchecked);
        w.window.onChangeValue();
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The window must fit within 800 x 600.
        QVERIFY(w.window.width() <= 800 && w.window.height() <= 600);
        // An empty result from saveScreenshot fails the case.
        QVERIFY(!ovqt::test::saveScreenshot(&w.window, "OvdExporter").isEmpty());
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// file.
OVQT_TEST_MAIN(OvdExporterTest)
#include "OvdExporterTest.moc"
