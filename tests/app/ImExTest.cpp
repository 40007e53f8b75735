// The import/export text window: templates, the parse while typing, the line read-out, loading and saving.
#include "ImEx.h"
#include "Operation.h"
#include "Settings.h"

#include "support/LongWork.h"
#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolTip>

#include <functional>
#include <memory>
#include <stdexcept>

using Button = QDialogButtonBox::StandardButton;
using ovqt::ImEx;
using ovqt::test::ModalResponder;
using ovqt::test::ScriptedFileDialogs;

namespace {

// Not an OVL line: the importer names the key it does not know, in text that would be markup were it not escaped.
const char* const badOvlLine = "<b>Rubbish</b>: here & there";

// Reads the label named "lbl_buttonBox", which holds the window's "line/lines" read-out; findChild
// gives null if the label is missing, so such a window crashes here instead of failing a check.
QString lineLabelOf(const ImEx& window) { return window.findChild<QLabel*>("lbl_buttonBox")->text(); }

// Treats the editor as marked with an error if any one of three signs shows: it fills its own
// background, it carries a tooltip, or its Base colour differs from the window's. A cleared error
// must therefore remove all three signs before this returns false.
bool tinted(const ImEx& window) {
    QPlainTextEdit* editor = window.editor();
    return editor->autoFillBackground() || !editor->toolTip().isEmpty() ||
           editor->palette().color(QPalette::Base) != window.palette().color(QPalette::Base);
}

// Gives "<unreadable>" when the file cannot be opened, so a missing file fails a comparison with a
// visible value instead of matching empty bytes.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces the file's whole content with the given bytes; the QFile closes, and so flushes, when
// it leaves scope.
void writeContent(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Builds a fresh engine from the heater fixture for each caller; the unique_ptr owns the pointer
// the importer returns and frees the engine at the end of the test.
std::unique_ptr<ov::Engine> heater() {
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromFile(ovqt::test::fixture("heater.ovl").toStdString()));
}

}  // namespace

// Each private slot is one test, or the data table for the test of the same name without "_data".
class ImExTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so a value one test stores, such as the template switch or the
    // window size, does not reach the next.
    void init() { ovqt::test::resetSettings(); }

    // Rows 0 and 8 lie outside the named languages and expect an empty name, the catch-all filter
    // and no template. Only OVL, FIS and FCL expect a template; an empty templateStart means the
    // language has none.
    void languageTable_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("templateStart");
        QTest::newRow("0") << 0 << ""
                           << "All files (*.*)"
                           << "";
        QTest::newRow("OVL") << 1 << "Ovinta Language (OVL)"
                             << "Ovinta Language (*.ovl)"
                             << "#Template: Ovinta Language (OVL)\n#Engine: string\n";
        QTest::newRow("OVD") << 2 << "Ovinta Dataset (OVD)"
                             << "Ovinta Dataset (*.ovd)"
                             << "";
        QTest::newRow("C++") << 3 << "ovinta (C++)"
                             << "ovinta (*.cpp)"
                             << "";
        QTest::newRow("Java") << 4 << "jovinta (Java)"
                              << "jovinta (*.java)"
                              << "";
        QTest::newRow("FIS") << 5 << "Fuzzy Inference System (FIS)"
                             << "Fuzzy Inference System (*.fis)"
                             << "%Template: Fuzzy Inference System (FIS)\n%[System]\n";
        QTest::newRow("FCL") << 6 << "Fuzzy Control Language (FCL)"
                             << "Fuzzy Control Language (*.fcl)"
                             << "#Template: Fuzzy Control Language\n#FUNCTION_BLOCK string\n";
        QTest::newRow("R") << 7 << "R Surface Script (R)"
                           << "R Surface Script (*.R)"
                           << "";
        QTest::newRow("8") << 8 << ""
                           << "All files (*.*)"
                           << "";
    }
    void languageTable() {
        QFETCH(int, language);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, templateStart);
        QCOMPARE(ImEx::languageName(language), name);
        QCOMPARE(ImEx::fileFilter(language), filter);
        const QString text = ImEx::languageTemplate(language);
        // Only the first templateStart.size() characters are fixed, so the rest of each template
        // can change freely.
        QCOMPARE(text.left(templateStart.size()), templateStart);
        // Ties emptiness both ways: a language expected without a template must give an empty
        // string, and one with a template must not.
        QCOMPARE(text.isEmpty(), templateStart.isEmpty());
        // Every line of a template is a comment of its language, ended by "\n".
        if (!text.isEmpty()) {
            QVERIFY(text.endsWith("\n"));
            // SkipEmptyParts drops the empty piece after the final "\n", which would otherwise
            // fail the next check.
            for (const QString& line : text.split("\n", Qt::SkipEmptyParts)) {
                // The comment sign is the first character of the expected start: "#" for OVL and
                // FCL, "%" for FIS, so "%[System]" passes for FIS.
                QVERIFY2(line.startsWith(templateStart.left(1)), qPrintable(line));
            }
        }
    }

    // Line counts include the empty line after each template's final "\n"; lineLabel's last row
    // shows that "a\nb\n" counts as 3 lines.
    void templatesOpenUntinted_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("lines");
        QTest::newRow("OVL") << 1 << 28;
        QTest::newRow("FIS") << 5 << 29;
        QTest::newRow("FCL") << 6 << 31;
    }
    void templatesOpenUntinted() {
        QFETCH(int, language);
        QFETCH(int, lines);
        ImEx window(nullptr);
        window.setImport(language);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A template parses without error, so a window opened on it must not be tinted.
        QCOMPARE(window.text(), ImEx::languageTemplate(language));
        QVERIFY(!tinted(window));
        QCOMPARE(window.title(), "Import from " + ImEx::languageName(language));
        // windowTitle() and title() are separate: the frame reads "Information" while title()
        // holds the import heading.
        QCOMPARE(window.windowTitle(), QString("Information"));
        QCOMPARE(window.buttons(), QDialogButtonBox::Open | QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(window.button(Button::Open)->text(), QString("Load from file..."));
        QCOMPARE(window.defaultButton(), Button::Ok);
        QVERIFY(!window.editor()->isReadOnly());
        QCOMPARE(window.editor()->objectName(), QString("editor"));
        QCOMPARE(window.editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Shown with the cursor at the start, ready for typing.
        QCOMPARE(window.editor()->textCursor().position(), 0);
        // The editor, not a button, must hold keyboard focus once the window is exposed.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.editor()));
        QCOMPARE(lineLabelOf(window), "1/" + QString::number(lines));
        // 480 by 480 holds only with settings reset by init; windowSizeFromSettings shows stored
        // values replacing it.
        QCOMPARE(window.size(), QSize(480, 480));
    }

    void badLineTintsUntilDeleted() {
        ImEx window(nullptr);
        window.setImport(ImEx::Ovl);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPlainTextEdit* editor = window.editor();
        // The bad line is typed after the template, so the template is left whole and the
        // Backspaces later restore it exactly.
        editor->moveCursor(QTextCursor::End);
        // keyClicks sends one character at a time, so the text changes with each key as it would
        // under typing.
        QTest::keyClicks(editor, badOvlLine);

        // The importer's message as preformatted, escaped text; its place ends on a line of the importer's source.
        const QString message = "[import error] unexpected block: &lt;b&gt;Rubbish&lt;/b&gt;: here &amp; there";
        // The tooltip is wrapped in white-space:pre so the line break before the place is kept.
        // The pattern accepts any line number of the importer's source, so the check holds
        // whatever line the importer reports.
        const QString tip = editor->toolTip();
        const QString head = "<p style='white-space:pre;'>" + message +
                             "\n{at src/imex/OvlImporter::ov::OvlImporter::fromString() [line:";
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(head) + "\\d+\\]\\}</p>$").match(tip).hasMatch(),
                 qPrintable(tip));
        QVERIFY(editor->autoFillBackground());
        const QColor red = ovqt::Operation::redColor();
        // All three colour groups are checked, so the tint shows whether the window is active,
        // inactive or disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // QColor::lighter and darker take percent factors: 178 gives 1.78 times the
            // brightness, and 229 divides it by 2.29.
            QCOMPARE(editor->palette().color(group, QPalette::Base), red.lighter(178));
            QCOMPARE(editor->palette().color(group, QPalette::Text), red.darker(229));
        }
        // The error tip must already be visible, with no hover over the editor.
        QVERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(message + "\n"), qPrintable(QToolTip::text()));
        // Lets the tooltip and tint paint before the screenshot is taken.
        QCoreApplication::processEvents();
        ovqt::test::saveScreenshot(&window, "ImEx-ImportError");

        // One Backspace for each character typed. qstrlen counts bytes, which equals characters
        // because the line is plain ASCII.
        for (int i = 0; i < int(qstrlen(badOvlLine)); ++i) QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(window.text(), ImEx::languageTemplate(ImEx::Ovl));
        QVERIFY(!tinted(window));
        // Polls, since the tooltip need not hide within the same event as the last Backspace.
        OVQT_TRY_VERIFY(!QToolTip::isVisible());
    }

    void languagesWithoutReaderNeverParse_data() {
        QTest::addColumn<int>("language");
        // 2, 3, 4 and 7 are OVD, C++, Java and R, the languages languageTable expects without a
        // template.
        for (int language : {2, 3, 4, 7}) QTest::addRow("%d", language) << language;
    }
    void languagesWithoutReaderNeverParse() {
        QFETCH(int, language);
        ImEx window(nullptr);
        window.setImport(language);
        QVERIFY(window.text().isEmpty());
        // Mixes a bad OVL line with FIS and FCL keywords, so a parse by any reader would fail. The
        // window stays untinted only because no parse runs.
        window.editor()->setPlainText(QString(badOvlLine) + "\n[System]\nFUNCTION_BLOCK");
        QVERIFY(!tinted(window));
    }

    // An export window is read-only and never parsed, whatever its text.
    void exportWindow() {
        QWidget parent;
        // The QPointer turns null once the window is deleted, which the end of this test checks.
        // The last argument false asks for a non-modal window; true, as below, a modal one.
        QPointer<ImEx> window = ImEx::showExport(ImEx::Fis, badOvlLine, &parent, false);
        QVERIFY(window->isVisible());
        QCOMPARE(window->parentWidget(), &parent);
        QVERIFY(window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(!window->isModal());
        QCOMPARE(window->title(), QString("Export to Fuzzy Inference System (FIS)"));
        QCOMPARE(window->text(), QString(badOvlLine));
        QVERIFY(window->editor()->isReadOnly());
        QVERIFY(!tinted(*window));
        QCOMPARE(window->buttons(), QDialogButtonBox::Save | QDialogButtonBox::Ok);
        QCOMPARE(window->button(Button::Save)->text(), QString("Save to file..."));
        // This second window is a child of parent and is destroyed with it when the test ends.
        QVERIFY(ImEx::showExport(ImEx::Ovd, "", &parent, true)->isModal());

        // Made anew for each command, a closed window gives its memory back.
        window->close();
        QVERIFY(window && !window->isVisible());
        // Runs the deferred deletion queued when the window closed. Before this the window still
        // exists, only hidden; after it, the QPointer reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    void showOvl_data() {
        QTest::addColumn<int>("overload");
        // The order of these names matches the switch cases 0 to 6 below.
        const char* names[] = {"engine", "input", "output", "rule block", "inputs", "outputs", "rule blocks"};
        for (int i = 0; i < 7; ++i) QTest::newRow(names[i]) << i;
    }
    void showOvl() {
        QFETCH(int, overload);
        const std::unique_ptr<ov::Engine> engine = heater();
        // The window's text must equal this exporter's output exactly, so any change to showOvl's
        // indent or line end fails every row.
        const ov::OvlExporter exporter("  ", "\n");
        QWidget parent;
        ImEx* window = nullptr;
        std::string expected;
        // Each case shows and exports the same object: the whole engine, the first variable or
        // rule block, or one of the three lists.
        switch (overload) {
            case 0:
                window = ImEx::showOvl(&parent, engine.get());
                expected = exporter.toString(engine.get());
                break;
            case 1:
                window = ImEx::showOvl(&parent, engine->getInputVariable(0));
                expected = exporter.toString(engine->getInputVariable(0));
                break;
            case 2:
                window = ImEx::showOvl(&parent, engine->getOutputVariable(0));
                expected = exporter.toString(engine->getOutputVariable(0));
                break;
            case 3:
                window = ImEx::showOvl(&parent, engine->getRuleBlock(0));
                expected = exporter.toString(engine->getRuleBlock(0));
                break;
            case 4:
                window = ImEx::showOvl(&parent, engine->inputVariables());
                expected = exporter.toString(engine->inputVariables());
                break;
            case 5:
                window = ImEx::showOvl(&parent, engine->outputVariables());
                expected = exporter.toString(engine->outputVariables());
                break;
            default:
                window = ImEx::showOvl(&parent, engine->ruleBlocks());
                expected = exporter.toString(engine->ruleBlocks());
                break;
        }
        // Guards against both sides being empty, which would let the next comparison pass with
        // nothing shown.
        QVERIFY(!expected.empty());
        QCOMPARE(window->text(), QString::fromStdString(expected));
        QCOMPARE(window->parentWidget(), &parent);
        QCOMPARE(window->language(), int(ImEx::Ovl));
        QVERIFY(window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(!window->isModal());
        QVERIFY(window->isVisible());
        QCOMPARE(window->title(), QString("Export to Ovinta Language (OVL)"));
        // Only the whole-engine row waits for exposure and checks the read-out, whose total must
        // equal the document's block count.
        if (overload == 0) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY(window->text().startsWith("Engine: heater\n"));
            QCOMPARE(lineLabelOf(*window), "1/" + QString::number(window->editor()->document()->blockCount()));
            ovqt::test::saveScreenshot(window, "ImEx-ExportOvl");
        }
    }

    // A text of a million lines, shown for an export or loaded for an import, goes in a slice at a time under a
    // progress of the window's own: the program takes its events until the window holds every line and shows
    // the last. Cancel leaves no export window; a cancelled load leaves the text it would have replaced.
    void largeText_data() {
        QTest::addColumn<bool>("load");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("export") << false << false;
        QTest::newRow("export, cancelled") << false << true;
        QTest::newRow("load") << true << false;
        QTest::newRow("load, cancelled") << true << true;
    }
    void largeText() {
        QFETCH(bool, load);
        QFETCH(bool, cancel);
        QString text;
        // 1000000 lines, each ending in "\n".
        for (int i = 0; i < 1000000; ++i) text += QString("row %1 of the text\n").arg(i);
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.ovd");
        ScriptedFileDialogs dialogs;
        if (load) {
            ovqt::test::writeBytes(path, text.toUtf8());
            dialogs.push(path);
            // As the file dialog returns it: the lines joined, without the last line end.
            text = ovqt::Operation::readFile(path);
        }
        QWidget holder;
        ImEx importWindow(nullptr);
        if (load) {
            importWindow.setImport(ImEx::Ovd);
            // Stands for text the user typed before loading; a cancelled load must leave exactly
            // this.
            importWindow.editor()->setPlainText("typed");
            importWindow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&importWindow));
        }
        ModalResponder responder;
        // Records the longest stretch without processed events between start and stop, checked
        // below against a bound.
        ovqt::test::EventGaps gaps;
        // Ends the text only should it stand still as a frozen window does; the checks then fail.
        ovqt::test::ProgressCanceller canceller(cancel ? "Showing the text\n" : "");
        gaps.start();
        canceller.start();
        // May turn null during the call if the export is cancelled and its window deleted.
        QPointer<ImEx> window;
        if (load) {
            window = &importWindow;
            // The click runs the whole load in the window and returns only after the text is in or
            // the load is cancelled.
            importWindow.button(Button::Open)->click();
        } else {
            window = ImEx::showExport(ImEx::Ovd, text, &holder, false);
        }
        // Taken as soon as the call returns, so ended minus the Cancel time measures how fast a
        // cancel ends the work.
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        canceller.stop();
        bool atEnd = false;
        // After a cancel there is nothing to scroll; for an export the window may already be gone.
        if (!cancel && window) {
            // To the end, as Ctrl+End takes the user there.
            QPlainTextEdit* editor = window->editor();
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            atEnd = ovqt::test::waitFor([editor] { return ovqt::test::showsItsEnd(editor); });
            editor->viewport()->repaint();
        }
        gaps.stop();

        QVERIFY2(!canceller.stoodStill(), qPrintable("the text stood still at: " + canceller.label()));
        // A file is read at once, in a moment, before its text goes in: the first wait as well.
        const QString waited = ovqt::test::beyondBound(gaps.longest(), ovqt::test::eventGapBound(), "the timer waited");
        QVERIFY2(waited.isEmpty(), qPrintable(waited));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        if (cancel) {
            QVERIFY2(canceller.cancelled(), "no progress dialog to cancel");
            QCOMPARE(responder.passed().size(), 1);
            QVERIFY2(canceller.label().startsWith("Showing the text\n"), qPrintable(canceller.label()));
            // Bounds the time from the Cancel until the call returned.
            const QString late = ovqt::test::beyondBound(ended - canceller.cancelledAt(), ovqt::test::cancelBound(),
                                                         "from the Cancel to the end");
            QVERIFY2(late.isEmpty(), qPrintable(late));
            if (load) {
                QCOMPARE(importWindow.text(), QString("typed"));
                QVERIFY(importWindow.isVisible());
                QVERIFY(!importWindow.editor()->isReadOnly());
            } else {
                QVERIFY(window.isNull());
                QVERIFY(holder.findChildren<ImEx*>().isEmpty());
            }
            return;
        }
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY2(atEnd, "the window does not show its end");
        // Blocks are line ends plus one. The export text ends in "\n", giving 1000001 blocks, the
        // last one empty. The loaded text lost its last line end, giving 1000000.
        QCOMPARE(window->editor()->document()->blockCount(), text.count('\n') + 1);
        // Compares with == so that a failure does not print a million-line string.
        QVERIFY(window->text() == text);
        // The cursor went to the end with the view.
        QCOMPARE(lineLabelOf(*window), QString("%1/%1").arg(text.count('\n') + 1));
        // An export window is read-only; a window that loaded for an import stays editable.
        QCOMPARE(window->editor()->isReadOnly(), !load);
        // Typed after the load, undone back to it.
        if (load) {
            QTest::keyClicks(window->editor(), "x");
            QVERIFY(window->editor()->document()->isUndoAvailable());
            window->editor()->undo();
            QVERIFY(window->text() == text);
        } else {
            delete window.data();
        }
    }

    // The window that holds an export window goes while the text goes in: the text ends, nothing of it is left.
    void holderGoesWhileTheTextGoesIn() {
        QString text;
        for (int i = 0; i < 1000000; ++i) text += QString("row %1 of the text\n").arg(i);
        // Kept on the heap behind a QPointer so the responder can delete it mid-export and the
        // test can see that it is gone.
        QPointer<QWidget> holder = new QWidget;
        holder->show();
        ModalResponder responder;
        // Deletes the holder as soon as a modal window titled "Exporting" appears, while the text
        // is still going in.
        responder.answer("Exporting", [&holder](QWidget*) { delete holder.data(); });
        const ovqt::test::ThreadTime started = ovqt::test::ThreadTime::now();
        const QPointer<ImEx> window = ImEx::showExport(ImEx::Ovd, text, holder, false);
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        // Zero pending answers show the deletion actually ran.
        QCOMPARE(responder.pending(), 0);
        // The export window, a child of the deleted holder, is gone with it.
        QVERIFY(window.isNull());
        // Far below the time the whole text takes.
        const QString late =
            ovqt::test::beyondBound(ended - started, ovqt::test::shownThenStoppedBound(), "from the start to the end");
        QVERIFY2(late.isEmpty(), qPrintable(late));
        // No ImEx is left anywhere as a top-level window either.
        for (QWidget* widget : QApplication::topLevelWidgets()) QVERIFY(qobject_cast<ImEx*>(widget) == nullptr);
    }

    void lineLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("label");
        // block is zero-based and the label one-based: block 1 of three lines reads "2/3". Empty
        // text still holds one block, "1/1". A final "\n" adds an empty third block, "3/3".
        QTest::newRow("second of three") << "first\nsecond\nthird" << 1 << "2/3";
        QTest::newRow("empty") << "" << 0 << "1/1";
        QTest::newRow("after final line end") << "a\nb\n" << 2 << "3/3";
    }
    void lineLabel() {
        QFETCH(QString, text);
        QFETCH(int, block);
        QFETCH(QString, label);
        ImEx window(nullptr);
        // The window is never shown; the read-out must still follow cursor moves.
        window.setExport(ImEx::Ovl, text);
        QTextCursor cursor(window.editor()->document()->findBlockByNumber(block));
        window.editor()->setTextCursor(cursor);
        QCOMPARE(lineLabelOf(window), label);
        QCOMPARE(window.findChild<QLabel*>("lbl_buttonBox")->toolTip(), QString("line/lines"));
    }

    // Load and a cancelled file dialog leave the window open; only Ok accepts, and Escape gives 0 even after
    // a Load.
    void importRun_data() {
        QTest::addColumn<bool>("load");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("result");
        // exec returns the value of the button that ended the run; Escape rejects and gives 0.
        QTest::newRow("ok") << false << "ok" << int(Button::Ok);
        QTest::newRow("load, ok") << true << "ok" << int(Button::Ok);
        QTest::newRow("escape") << false << "escape" << 0;
        QTest::newRow("load, escape") << true << "escape" << 0;
        QTest::newRow("load, cancel") << true << "cancel" << int(Button::Cancel);
    }
    void importRun() {
        QFETCH(bool, load);
        QFETCH(QString, end);
        QFETCH(int, result);
        ScriptedFileDialogs dialogs;
        ImEx window(nullptr);
        window.setImport(ImEx::Ovl);
        window.editor()->setPlainText("Engine: typed");
        ModalResponder responder;
        // exec blocks the test, so the steps run from the responder once the window with the
        // import heading runs modal.
        responder.answer("Import from Ovinta Language (OVL)", [&](QWidget*) {
            if (load) {
                // An empty path stands for a cancelled file dialog, so the typed text must stay.
                dialogs.push(QString());
                window.button(Button::Open)->click();
                QVERIFY(window.isVisible());
                QCOMPARE(window.text(), QString("Engine: typed"));
            }
            if (end == "ok") window.button(Button::Ok)->click();
            if (end == "cancel") window.button(Button::Cancel)->click();
            if (end == "escape") QTest::keyClick(&window, Qt::Key_Escape);
        });
        QCOMPARE(window.exec(), result);
        QCOMPARE(responder.pending(), 0);
        // Load rows make exactly one file dialog request; the other rows make none.
        QCOMPARE(dialogs.requests().size(), load ? 1 : 0);
        // The caller reads the accepted text; a second run keeps it.
        QCOMPARE(window.text(), QString("Engine: typed"));
    }

    void loadFromFile_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("bad");
        QTest::newRow("OVL") << 1 << "heater.ovl" << false;
        QTest::newRow("FIS") << 5 << "fis/tipper.fis" << false;
        QTest::newRow("FCL") << 6 << "fcl/tipper.fcl" << false;
        // FIS text is not OVL, so loading it into an OVL window must tint the editor.
        QTest::newRow("FIS read as OVL") << 1 << "fis/tipper.fis" << true;
    }
    void loadFromFile() {
        QFETCH(int, language);
        QFETCH(QString, file);
        QFETCH(bool, bad);
        const QString path = ovqt::test::fixture(file);
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        ImEx window(nullptr);
        window.setImport(language);
        window.show();
        window.button(Button::Open)->click();
        // Compared with readFile's result, which drops the last line end, as largeText notes.
        QCOMPARE(window.text(), ovqt::Operation::readFile(path));
        QCOMPARE(tinted(window), bad);
        QVERIFY(window.isVisible());

        const ovqt::FileDialogs::Request& request = dialogs.requests().first();
        QCOMPARE(request.kind, ovqt::FileDialogs::OpenFile);
        QCOMPARE(request.caption, QString("Load from file"));
        // "." because init cleared the stored location; after the load the location becomes the
        // file's folder.
        QCOMPARE(request.directory, QString("."));
        // The language's own filter comes first, then the catch-all.
        QCOMPARE(request.filter, ImEx::fileFilter(language) + ";;All files (*.*)");
        QCOMPARE(ovqt::Settings().value("recentLocation").toString(), QFileInfo(path).absolutePath());
    }

    void unreadableFileKeepsTheText_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.ovl";
        QTest::newRow("folder") << "folder.ovl";
    }
    void unreadableFileKeepsTheText() {
        QFETCH(QString, name);
        QTemporaryDir folder;
        // Makes a folder with an OVL file's name. The "missing" row names a path that does not
        // exist; both must fail to load.
        QVERIFY(QDir(folder.path()).mkdir("folder.ovl"));
        const QString path = folder.filePath(name);
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        ModalResponder responder;
        responder.answer("Error", Button::Ok);
        ImEx window(nullptr);
        window.setImport(ImEx::Ovl);
        window.show();
        window.button(Button::Open)->click();
        QCOMPARE(window.text(), ImEx::languageTemplate(ImEx::Ovl));
        QCOMPARE(responder.seen().size(), 1);
        // The box's window title is "Error", which the responder matched, while its title field
        // carries the import heading.
        QCOMPARE(responder.seen().first().title, QString("Import from Ovinta Language (OVL)"));
        QCOMPARE(responder.seen().first().header, QString("File could not be loaded."));
        QCOMPARE(responder.seen().first().body, path);
    }

    void templatesOff() {
        // With templates switched off, an import opens empty, leaving nothing to parse and so no
        // tint.
        ovqt::Settings().setValue("ImEx/showLanguageTemplates", false);
        ImEx window(nullptr);
        window.setImport(ImEx::Ovl);
        window.show();
        QVERIFY(window.text().isEmpty());
        QVERIFY(!tinted(window));
    }

    void windowSizeFromSettings() {
        // Stored sizes replace the 480 by 480 default when the window is built, before it is
        // shown.
        ovqt::Settings().setValue("ImEx/defaultWindowWidth", 600);
        ovqt::Settings().setValue("ImEx/defaultWindowHeight", 300);
        ImEx window(nullptr);
        QCOMPARE(window.size(), QSize(600, 300));
        QVERIFY(!window.isSizeFixed());
    }

    // The dialog saw the name the user typed; the window completes it with the language's extension.
    void saveCompletesTheName_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The extension is added unless the name already ends in the language's suffix, compared
        // without case: "engine.FIS" and "surface.r" stay as they are. Another suffix is kept and
        // extended: "engine.txt" becomes "engine.txt.fis".
        QTest::newRow("FIS, no suffix") << 5 << "engine"
                                        << "engine.fis";
        QTest::newRow("FIS, capital suffix") << 5 << "engine.FIS"
                                             << "engine.FIS";
        QTest::newRow("FIS, other suffix") << 5 << "engine.txt"
                                           << "engine.txt.fis";
        QTest::newRow("OVL") << 1 << "engine"
                             << "engine.ovl";
        QTest::newRow("OVD") << 2 << "data.csv"
                             << "data.csv.ovd";
        QTest::newRow("FCL") << 6 << "engine"
                             << "engine.fcl";
        QTest::newRow("C++") << 3 << "engine"
                             << "engine.cpp";
        QTest::newRow("Java") << 4 << "Engine.txt"
                              << "Engine.txt.java";
        QTest::newRow("R") << 7 << "surface"
                           << "surface.R";
        QTest::newRow("R, small suffix") << 7 << "surface.r"
                                         << "surface.r";
    }
    void saveCompletesTheName() {
        QFETCH(int, language);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir folder;
        // Holds a non-ASCII character, so the file is checked to hold UTF-8 bytes. The text has no
        // final line end, so nothing may be added on save.
        const QString text = QString::fromUtf8("line one\nline two: \xc3\xa4");
        ScriptedFileDialogs dialogs;
        dialogs.push(folder.filePath(chosen));
        ModalResponder responder;
        // One Information box confirms the save, and the window stays open.
        responder.answer("Information", Button::Ok);
        ImEx window(nullptr);
        window.setExport(language, text);
        window.show();
        window.button(Button::Save)->click();

        // Only the completed name exists; nothing is written under the bare chosen name.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(contentOf(folder.filePath(written)), text.toUtf8());
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().first().title, "Export to " + ImEx::languageName(language));
        QCOMPARE(responder.seen().first().header, QString("File successfully saved."));
        QCOMPARE(responder.seen().first().body, folder.filePath(written));
        QVERIFY(window.isVisible());

        const ovqt::FileDialogs::Request& request = dialogs.requests().first();
        QCOMPARE(request.kind, ovqt::FileDialogs::SaveFile);
        QCOMPARE(request.caption, QString("Save to file"));
        QCOMPARE(request.filter, ImEx::fileFilter(language) + ";;All files (*.*)");
        // The stored location becomes the folder the file was saved in.
        QCOMPARE(ovqt::Settings().value("recentLocation").toString(), QFileInfo(folder.path()).absoluteFilePath());
    }

    void saveAsksBeforeReplacingTheCompletedName_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no") << int(Button::No) << QByteArray("old\ncontent\n");
        QTest::newRow("yes") << int(Button::Yes) << QByteArray("[System]");
    }
    void saveAsksBeforeReplacingTheCompletedName() {
        QFETCH(int, answer);
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString existing = folder.filePath("engine.fis");
        writeContent(existing, "old\ncontent\n");
        ScriptedFileDialogs dialogs;
        // The dialog returns "engine", which completes to the existing engine.fis, a name the
        // dialog itself never asked about.
        dialogs.push(folder.filePath("engine"));
        ModalResponder responder;
        // "No" must keep the old content and show no Information box; "Yes" writes the new text
        // and then confirms.
        responder.answer("Replace File", Button(answer));
        if (answer == Button::Yes) responder.answer("Information", Button::Ok);
        ImEx window(nullptr);
        window.setExport(ImEx::Fis, "[System]");
        window.button(Button::Save)->click();
        QCOMPARE(contentOf(existing), content);
        QCOMPARE(responder.pending(), 0);
        // Replacing writes into the existing file; no second file appears.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"engine.fis"});
    }

    // The file dialog already asked about the very name it returned.
    void saveUnderTheChosenNameAsksNothingMore() {
        QTemporaryDir folder;
        const QString existing = folder.filePath("engine.fis");
        writeContent(existing, "old");
        ScriptedFileDialogs dialogs;
        dialogs.push(existing);
        ModalResponder responder;
        responder.answer("Information", Button::Ok);
        ImEx window(nullptr);
        window.setExport(ImEx::Fis, "new");
        window.button(Button::Save)->click();
        QCOMPARE(contentOf(existing), QByteArray("new"));
        // Only the Information box appears; there is no Replace File question.
        QCOMPARE(responder.seen().size(), 1);
    }

    void failedSaveShowsOnlyTheError() {
        QTemporaryDir folder;
        const QString target = folder.filePath("out.fis");
        // A folder under the target name makes the write fail.
        QVERIFY(QDir(folder.path()).mkdir("out.fis"));
        ScriptedFileDialogs dialogs;
        dialogs.push(target);
        ModalResponder responder;
        responder.answer("Error", Button::Ok);
        ImEx window(nullptr);
        window.setExport(ImEx::Fis, "[System]");
        window.button(Button::Save)->click();
        // Exactly one box, the error, with no Information box after it.
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().first().windowTitle, QString("Error"));
        QCOMPARE(responder.seen().first().header, QString("File could not be saved."));
        QCOMPARE(responder.seen().first().body, target);
        QVERIFY(QFileInfo(target).isDir());
        // The folder stays empty: nothing is written inside it instead.
        QCOMPARE(QDir(target).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void cancelledSaveWritesNothing() {
        QTemporaryDir folder;
        ScriptedFileDialogs dialogs;
        // An empty path means the file dialog was cancelled.
        dialogs.push(QString());
        ModalResponder responder;
        ImEx window(nullptr);
        window.setExport(ImEx::Ovl, "Engine: a");
        window.button(Button::Save)->click();
        QVERIFY(responder.seen().isEmpty());
        // A cancelled save leaves the stored location unset or at its "." start.
        QVERIFY(ovqt::Settings().value("recentLocation").isNull() ||
                ovqt::Settings().value("recentLocation").toString() == ".");
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is declared in this .cpp file.
OVQT_TEST_MAIN(ImExTest)
#include "ImExTest.moc"
