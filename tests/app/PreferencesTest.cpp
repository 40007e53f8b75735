// The preferences dialog: the settings file as text, written only when changed, and its failures.
#include "MessageBox.h"
#include "Operation.h"
#include "Preferences.h"
#include "QtOvinta.h"
#include "Settings.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using Button = QDialogButtonBox::StandardButton;
using ovqt::test::bytesOf;
using ovqt::test::ModalResponder;

namespace {

// Looks up the dialog's button box by its object name "buttonBox" and returns the standard button
// asked for. Every click on OK or Cancel below goes through this lookup, so the tests depend on
// the dialog keeping that object name.
QPushButton* buttonOf(ovqt::Preferences& dialog, Button which) {
    return dialog.findChild<QDialogButtonBox*>("buttonBox")->button(which);
}

// An old time, so that any write shows in the file's time.
void age(const QString& path) {
    // The file is opened read-write because setFileTime works on an open file. If QVERIFY fails in
    // this void helper, only the helper returns: the test is marked failed and the caller goes on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The stamp is set far in the past, so any later write moves the modification time off this
    // value, even one made within the same second as the setup.
    QVERIFY(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
}

// Tests take this value right after age() and compare against it later; if the two are equal,
// nothing rewrote the file in between.
QDateTime modified(const QString& path) { return QFileInfo(path).lastModified(); }

// Types the text into the editor key by key, a line break as Return.
void type(QPlainTextEdit* editor, const QString& text) {
    // Each character arrives as a separate key event whose text is the character and whose key is
    // Qt::Key_unknown. The editor therefore takes it through its own key handling, as a user's
    // keystroke, not through setPlainText.
    for (const QChar c : text) {
        if (c == '\n') {
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

}  // namespace

// QTest runs init before each slot and cleanup after it. The three fields hold the settings file's
// path, its bytes and its time as they were before the test acted, and most tests compare against
// them to show that no write happened.
class PreferencesTest : public QObject {
    Q_OBJECT
private slots:
    // Gives every test a settings file with known content: two values, one under a group. The file
    // is then aged, and its bytes and time are recorded. The time is taken after age(), so the
    // baseline is the old stamp.
    void init() {
        // Several tests put a folder in the file's place. That folder is cleared here before the
        // settings are reset.
        QDir(ovqt::test::settingsPath()).removeRecursively();
        ovqt::test::resetSettings();
        ovqt::Settings().setValue("alpha", 1);
        ovqt::Settings().setValue("Group/beta", "text");
        _path = ovqt::test::settingsPath();
        age(_path);
        _bytes = bytesOf(_path);
        _time = modified(_path);
    }
    // Removes the folder that failedWriteKeepsTheDialog or unreadableFileOpensNoDialog may leave
    // at the settings path.
    void cleanup() { QDir(_path).removeRecursively(); }

    void showsTheFileWithOnlyOkAndCancel() {
        ovqt::Preferences dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Preferences"));
        // The editor shows the file without its final line break. For init's file, the file's text
        // equals the editor text plus one "\n".
        QCOMPARE(dialog.editor()->toPlainText() + "\n", QString::fromUtf8(_bytes));
        QCOMPARE(dialog.editor()->font().family(), ovqt::Operation::monospaceFont().family());
        auto* title = dialog.findChild<QLabel*>("lbl_title");
        // The title ends in a link to the file. The URL is fully encoded and then HTML-escaped, so
        // characters in the path cannot break the label's markup.
        QCOMPARE(title->text(), "Preferences<a href=\"" +
                                    QUrl::fromLocalFile(_path).toString(QUrl::FullyEncoded).toHtmlEscaped() +
                                    "\">...</a>");
        // The tooltip is compared as shown text, so it must name the plain path.
        QCOMPARE(ovqt::test::shownText(title->toolTip()), _path);
        QVERIFY(title->openExternalLinks());
        dialog.show();
        QStringList shown;
        // Reset exists in the box but must stay hidden; only visible buttons are collected. Each
        // button's mnemonic '&' is removed before the comparison.
        for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>("buttonBox")->buttons()) {
            if (button->isVisible()) shown << button->text().remove('&');
        }
        // Sorting makes the check independent of the order the platform gives the buttons.
        shown.sort();
        QCOMPARE(shown, (QStringList{"Cancel", "OK"}));
        QCOMPARE(buttonOf(dialog, Button::Reset)->toolTip(), QString("undo current changes"));
        // A fixed size keeps the saved screenshot the same from one run to the next.
        dialog.resize(560, 420);
        ovqt::test::saveScreenshot(&dialog, "Preferences");
    }

    // Each row gives bytes to write before opening (empty keeps init's file) and the way the user
    // leaves the text as it was.
    void unchangedTextIsNotWritten_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("how");
        QTest::newRow("untouched") << QByteArray() << "untouched";
        QTest::newRow("changed back") << QByteArray() << "changed back";
        // Line ends and characters that the editor shows otherwise are no change.
        const QByteArray shownOtherwise = QByteArray("\xEF\xBB\xBF[General]\ralpha=1\r\nfolder=/home/me/My\xc2\xa0") +
                                          "Docs\nnote=one\xe2\x80\xa8two\r";
        // These bytes hold a byte-order mark, lone CR, CRLF and LF line ends, U+00A0 and U+2028.
        // The editor shows all of them differently from the bytes, so a naive comparison would see
        // a change that the user never made.
        QTest::newRow("shown otherwise, untouched") << shownOtherwise << "untouched";
        QTest::newRow("shown otherwise, typed and deleted") << shownOtherwise << "typed and deleted";
        QTest::newRow("shown otherwise, loaded again") << shownOtherwise << "loaded again";
    }
    void unchangedTextIsNotWritten() {
        QFETCH(QByteArray, file);
        QFETCH(QString, how);
        // With row bytes, the baseline is taken again after writing and aging, so the final checks
        // compare against this file and not init's.
        if (!file.isEmpty()) {
            ovqt::test::writeBytes(_path, file);
            age(_path);
            _bytes = bytesOf(_path);
            _time = modified(_path);
        }
        ovqt::Preferences dialog(nullptr);
        dialog.show();
        // Two setPlainText calls bring the text back to what was loaded. The dialog must judge by
        // content, not by whether the editor was touched.
        if (how == "changed back") {
            const QString loaded = dialog.editor()->toPlainText();
            dialog.editor()->setPlainText(loaded + "\nx=1");
            dialog.editor()->setPlainText(loaded);
        } else if (how == "typed and deleted") {
            dialog.editor()->moveCursor(QTextCursor::End);
            type(dialog.editor(), "\nx=1");
            // Four Backspaces remove the three characters of "x=1" and the line break typed before
            // them.
            for (int i = 0; i < 4; ++i) QTest::keyClick(dialog.editor(), Qt::Key_Backspace);
        } else if (how == "loaded again") {
            dialog.editor()->setPlainText("x=1");
            // loadedText is what the dialog loaded. Putting it back after another text must also
            // count as no change.
            dialog.editor()->setPlainText(dialog.loadedText());
        }
        // The responder exists before the click, so any box the click opens would be recorded. An
        // empty seen() shows that no notice and no error came up.
        ModalResponder responder;
        QTest::mouseClick(buttonOf(dialog, Button::Ok), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(responder.seen().isEmpty());
        // Both the bytes and the modification time are unchanged, so the file was not rewritten,
        // not even with identical content.
        QCOMPARE(bytesOf(_path), _bytes);
        QCOMPARE(modified(_path), _time);
    }

    void changedTextIsAnnouncedThenWritten_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("alpha");
        // Adding only a line break is still a change. "not INI" adds a line the INI reader cannot
        // parse, and the text is still written as the user left it.
        QTest::newRow("a blank line") << "alpha=1"
                                      << "alpha=1\n"
                                      << 1;
        QTest::newRow("a value") << "alpha=1"
                                 << "alpha=7" << 7;
        QTest::newRow("not INI") << "alpha=1"
                                 << "alpha=1\n[[[" << 1;
    }
    void changedTextIsAnnouncedThenWritten() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, alpha);
        ovqt::Preferences dialog(nullptr);
        dialog.show();
        // In init's file "alpha=1" occurs once, so the replace edits exactly that line.
        const QString text = dialog.editor()->toPlainText().replace(from, to);
        dialog.editor()->setPlainText(text);
        ModalResponder responder;
        // The callback runs while the notice is open. Checking the bytes inside it proves the file
        // is still untouched when the notice appears.
        responder.answer("Preferences Changed", [this](QWidget* box) {
            // Announced before anything is written.
            QCOMPARE(bytesOf(_path), _bytes);
            qobject_cast<ovqt::MessageBox*>(box)->button(Button::Ok)->click();
        });
        QTest::mouseClick(buttonOf(dialog, Button::Ok), Qt::LeftButton);
        // pending() at 0 shows the expected box came up and was answered.
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().first().header,
                 QString("<p style='white-space:pre;'>Some preferences will take effect after restarting the "
                         "application.</p>"));
        QVERIFY(!dialog.isVisible());
        // Text of ASCII alone is written as the editor holds it.
        QCOMPARE(bytesOf(_path), text.toUtf8());
        // In the "not INI" row, alpha still reads as 1 even though the file now has an unparsable
        // line.
        QCOMPARE(ovqt::test::readInFreshProgram(bytesOf(_path), {"alpha"}).value("alpha").toInt(), alpha);
    }

    // What the user types reads back as typed in a program started anew, and what the dialog shows is what the
    // program reads: Qt's INI reader takes a file as UTF-8 after a byte-order mark and as Latin-1 without one.
    void textReadsAsTyped_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("marked");
        const QByteArray plain = "[General]\nalpha=1\n";
        const QString typedLocation = "alpha=7\nrecentLocation=";
        // These letters fit in Latin-1, yet the written file must carry the mark. Without it, a
        // program started anew would read the UTF-8 bytes as Latin-1.
        QTest::newRow("Latin-1 letters") << plain << typedLocation + QString::fromUtf8("/home/Jos\u00e9/Donn\u00e9es")
                                         << QString::fromUtf8("/home/Jos\u00e9/Donn\u00e9es") << true;
        QTest::newRow("letters beyond Latin-1")
            << plain << typedLocation + QString::fromUtf8("/home/\u7528\u6237/\u30c7\u30fc\u30bf")
            << QString::fromUtf8("/home/\u7528\u6237/\u30c7\u30fc\u30bf") << true;
        // Only "alpha" is edited: the location stays as the program read it.
        QTest::newRow("marked file, ASCII edited") << "\xEF\xBB\xBF" + plain + "recentLocation=/home/Jos\xc3\xa9\n"
                                                   << "alpha=7" << QString::fromUtf8("/home/Jos\u00e9") << true;
        // The only non-ASCII byte sits in a line the user leaves alone. After writing with a mark,
        // that location must still read as é, as it did from the Latin-1 file.
        QTest::newRow("Latin-1 file, ASCII edited") << plain + "recentLocation=/home/Jos\xe9\n"
                                                    << "alpha=7" << QString::fromUtf8("/home/Jos\u00e9") << true;
        // All-ASCII text is the one case with no mark. Its written bytes must equal the editor
        // text exactly.
        QTest::newRow("ASCII alone") << plain + "recentLocation=/home/Jose\n"
                                     << "alpha=7" << QString("/home/Jose") << false;
    }
    void textReadsAsTyped() {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(QString, location);
        QFETCH(bool, marked);
        ovqt::test::writeBytes(_path, file);
        ovqt::Preferences dialog(nullptr);
        dialog.show();
        const QString shown = dialog.editor()->toPlainText();
        // When the location comes from the file and is not typed, the editor must show it as the
        // program reads it. The shown text goes into the failure message.
        if (!typed.contains("recentLocation"))
            QVERIFY2(shown.contains("recentLocation=" + location), qPrintable(shown));
        // A copy is made because replace works in place and shown is const.
        dialog.editor()->setPlainText(QString(shown).replace("alpha=1", typed));
        ModalResponder responder;
        responder.answer("Preferences Changed", Button::Ok);
        QTest::mouseClick(buttonOf(dialog, Button::Ok), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        const QByteArray written = bytesOf(_path);
        const QVariantMap read = ovqt::test::readInFreshProgram(written, {"alpha", "recentLocation"});
        QCOMPARE(read.value("recentLocation").toString(), location);
        QCOMPARE(read.value("alpha").toInt(), 7);
        // The mark is checked both ways: it must be present when marked and absent otherwise.
        QCOMPARE(written.startsWith("\xEF\xBB\xBF"), marked);
        if (!marked) QCOMPARE(written, dialog.editor()->toPlainText().toUtf8());
    }

    // After an edit elsewhere, what the user did not edit reads in a program started anew as it read before: the
    // lines as Qt's reader ends them (at a lone CR too), the names it reads as Latin-1 bytes, the characters that
    // the editor's plain text changes (U+00A0, U+2028). What the user typed reads as typed, names beyond ASCII too.
    void keepsWhatWasNotEdited_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantMap>("typedValues");
        const QByteArray mark = "\xEF\xBB\xBF";
        // A quoted value here spans a lone CR, so the reader's line ending decides where the value
        // ends.
        QTest::newRow("CR lines")
            << QByteArray(
                   "[Simulation]\rserver.port=4321\rclient.host=\"one\rtwo\"\r\r[General]\ralpha=1\rdecimals=6\r")
            << "" << QVariantMap();
        // The file ends with LF and then CR, which forms one more empty line after the last entry.
        QTest::newRow("mixed line ends") << QByteArray("[General]\r\nalpha=1\rdecimals=6\nwidth=800\r\nheight=600\n\r")
                                         << "" << QVariantMap();
        // The name holds a Latin-1 byte in an unmarked file. It must read the same after the edit.
        QTest::newRow("Latin-1 file, a name beyond ASCII")
            << QByteArray("[General]\nalpha=1\ncaf\xe9=au lait\n") << "" << QVariantMap();
        QTest::newRow("marked file, a name beyond ASCII typed")
            << mark + "[General]\nalpha=1\nrecentLocation=/home/Jos\xc3\xa9\n"
            << QString::fromUtf8("clé=valeur") << QVariantMap{{QString::fromUtf8("clé"), QString("valeur")}};
        // Qt reads this name as Latin-1 bytes: "clÃ©s". It stays the name it was.
        QTest::newRow("marked file, a name beyond ASCII kept") << mark + "[General]\nalpha=1\ncl\xc3\xa9s=1\n"
                                                               << "" << QVariantMap();
        // The typed section and name must read back as typed. The expected key therefore joins
        // section and name with "/".
        QTest::newRow("Latin-1 file, a section and a name typed")
            << QByteArray("[General]\nalpha=1\ncaf\xe9=au lait\n") << QString::fromUtf8("[Données]\nfichier=été")
            << QVariantMap{{QString::fromUtf8("Données/fichier"), QString::fromUtf8("été")}};
        QTest::newRow("a name beyond Latin-1 typed")
            << QByteArray("[General]\nalpha=1\n") << QString::fromUtf8("用户=名字")
            << QVariantMap{{QString::fromUtf8("用户"), QString::fromUtf8("名字")}};
        // Same U+00A0 as below, here as a Latin-1 byte in an unmarked file.
        QTest::newRow("U+00A0 in a value") << QByteArray("[General]\nalpha=1\nfolder=/home/me/My\xa0") + "Docs\n"
                                           << "" << QVariantMap();
        QTest::newRow("marked file, U+00A0 and U+2028 in values")
            << mark + "[General]\nalpha=1\nfolder=/home/me/My\xc2\xa0" + "Docs\nnote=one\xe2\x80\xa8two\n"
            << "" << QVariantMap();
        // Neither is a key: escaping a name in them would change the value.
        QTest::newRow("a continued value and a comment")
            << QByteArray(
                   "[General]\nalpha=1\nnote=first \\\nsecond \xe9=x\n; caf\xe9=comment\n"
                   "text=\"one\ntwo \xe9=y\"\n")
            << "" << QVariantMap();
    }
    void keepsWhatWasNotEdited() {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(QVariantMap, typedValues);
        ovqt::test::writeBytes(_path, file);
        // A copy written to a separate folder is read by Qt's own reader before the dialog opens.
        // What it yields is the expectation for every line the user does not edit.
        QTemporaryDir folder;
        const QString before = folder.filePath("before.ini");
        ovqt::test::writeBytes(before, file);
        QVariantMap expected = ovqt::test::freshlyRead(before);
        // Every row's file has alpha=1. Checking it here protects the find below and the "7" that
        // replaces it.
        QCOMPARE(expected.value("alpha").toString(), QString("1"));
        // Values are stored as text; the comparisons below go through toString, so the value type
        // does not matter.
        expected.insert("alpha", QString("7"));
        for (auto it = typedValues.cbegin(); it != typedValues.cend(); ++it) expected.insert(it.key(), it.value());

        ovqt::Preferences dialog(nullptr);
        dialog.resize(560, 420);
        dialog.show();
        // The user selects the line and types over it, then types the new lines at the end.
        QPlainTextEdit* editor = dialog.editor();
        // find returns a cursor with the match selected. Setting it and typing replaces the
        // selection, as a user typing over a highlighted line would.
        const QTextCursor found = editor->document()->find("alpha=1");
        QVERIFY(!found.isNull());
        editor->setTextCursor(found);
        type(editor, "alpha=7");
        if (!typed.isEmpty()) {
            editor->moveCursor(QTextCursor::End);
            type(editor, "\n" + typed);
        }
        // The screenshot name comes from the row tag, lower-cased with each run of non-word
        // characters turned into "-". For example, "CR lines" becomes "Preferences-cr-lines".
        ovqt::test::saveScreenshot(
            &dialog,
            "Preferences-" + QString(QTest::currentDataTag()).toLower().replace(QRegularExpression("\\W+"), "-"));
        ModalResponder responder;
        responder.answer("Preferences Changed", Button::Ok);
        QTest::mouseClick(buttonOf(dialog, Button::Ok), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);

        // Read by Qt's own reader, and by the program's.
        for (const QVariantMap& read :
             {ovqt::test::freshlyRead(_path), ovqt::test::readInFreshProgram(bytesOf(_path), expected.keys())}) {
            // Both readers must give exactly the expected keys, none lost and none added.
            QCOMPARE(read.keys(), expected.keys());
            for (const QString& key : expected.keys())
                QCOMPARE(key + "=" + read.value(key).toString(), key + "=" + expected.value(key).toString());
        }
    }

    void cancelWritesNothing_data() {
        QTest::addColumn<QString>("how");
        // Three ways out of the dialog: the Cancel button, the Escape key, and close().
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("closed") << "closed";
    }
    void cancelWritesNothing() {
        QFETCH(QString, how);
        ovqt::Preferences dialog(nullptr);
        dialog.show();
        // There is a real change, so the only reason for an untouched file is that the dialog was
        // cancelled.
        dialog.editor()->setPlainText("alpha=9");
        ModalResponder responder;
        if (how == "Cancel") {
            QTest::mouseClick(buttonOf(dialog, Button::Cancel), Qt::LeftButton);
        } else if (how == "Escape") {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            // close() passes through the dialog's close handling, as the window's close button
            // does.
            dialog.close();
        }
        QVERIFY(!dialog.isVisible());
        QVERIFY(responder.seen().isEmpty());
        QCOMPARE(bytesOf(_path), _bytes);
        QCOMPARE(modified(_path), _time);
    }

    // The file became a folder while the dialog was open: the user's text stays in the open dialog.
    void failedWriteKeepsTheDialog() {
        ovqt::Preferences dialog(nullptr);
        dialog.show();
        // The folder appears after the dialog has loaded the file, so loading succeeds and only
        // the write fails.
        QVERIFY(QFile::remove(_path));
        QVERIFY(QDir().mkpath(_path));
        dialog.editor()->setPlainText("alpha=5");
        ModalResponder responder;
        // Both answers are queued before the click: first the restart notice, then the error.
        responder.answer("Preferences Changed", Button::Ok);
        responder.answer("Internal Error", Button::Ok);
        QTest::mouseClick(buttonOf(dialog, Button::Ok), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        // The last box seen must report the write failure. Its whole body goes into the failure
        // message.
        QVERIFY2(responder.seen().last().body.startsWith("File could not be written."),
                 qPrintable(responder.seen().last().body));
        QVERIFY(dialog.isVisible());
        // The user's text is still in the editor, so it is not lost and can be saved again.
        QCOMPARE(dialog.editor()->toPlainText(), QString("alpha=5"));
        // The folder is still there after the failed write.
        QVERIFY(QFileInfo(_path).isDir());
    }

    // A folder in the file's place, or a disk that fails partway through the file (in a child process that stands
    // for it): the dialog does not open, and the message says why. Reading on until the file's end would never end.
    void unreadableFileOpensNoDialog_data() {
        QTest::addColumn<bool>("failingPartway");
        QTest::newRow("a folder") << false;
        QTest::newRow("read failing partway") << true;
    }
    void unreadableFileOpensNoDialog() {
        QFETCH(bool, failingPartway);
        // The partway row runs again in a child process whose environment comes from
        // failingReadsVariables. The parent returns after that, or skips with the reason the
        // helper gives. In the child, inRowChild() is true and the row runs below.
        if (failingPartway && !ovqt::test::inRowChild()) {
            const QString skipped = ovqt::test::runRowInChild(ovqt::test::failingReadsVariables(OVQT_READ_FAILURE));
            if (!skipped.isEmpty()) QSKIP(qPrintable(skipped));
            return;
        }
        if (failingPartway) {
            QByteArray text = "[General]\n";
            // Builds at least 4000 bytes of entries, so a failure after 400 bytes falls well
            // inside the file and not at its end.
            for (int key = 0; text.size() < 4000; ++key) text += "key" + QByteArray::number(key) + "=value\n";
            ovqt::test::writeBytes(_path, text);
        } else {
            QVERIFY(QFile::remove(_path));
            QVERIFY(QDir().mkpath(_path));
        }
        // The dialog is opened through the main window's onPreferences slot, queued so that it
        // runs from the event loop as a menu action would.
        ovqt::QtOvinta window;
        ModalResponder responder;
        responder.answer("Internal Error", Button::Ok);
        {
            std::unique_ptr<ovqt::test::FailingReads> failing;
            // failing lives only in this block, so it is destroyed once the box has been answered
            // and before the checks below.
            if (failingPartway) failing = std::make_unique<ovqt::test::FailingReads>(_path, 400);
            QVERIFY(QMetaObject::invokeMethod(&window, "onPreferences", Qt::QueuedConnection));
            // The slot runs later from the queue, so the test waits until the error box has been
            // answered.
            OVQT_TRY_COMPARE(responder.pending(), 0);
        }
        // Exactly one box is seen, the read error. An opened dialog would have been a second box.
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY2(responder.seen().first().body.startsWith("File could not be read."),
                 qPrintable(responder.seen().first().body));
        // The dialog did not open: it would have been a box no answer expects.
    }

private:
    // Settings file path recorded in init.
    QString _path;
    // Bytes of the settings file before the test acts.
    QByteArray _bytes;
    // Aged modification time of the settings file before the test acts.
    QDateTime _time;
};

OVQT_TEST_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
