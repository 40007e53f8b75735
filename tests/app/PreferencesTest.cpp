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

using Button = QDialogButtonBox::StandardButton;
using ovqt::test::bytesOf;
using ovqt::test::ModalResponder;

namespace {

QPushButton* buttonOf(ovqt::Preferences& dialog, Button which) {
    return dialog.findChild<QDialogButtonBox*>("buttonBox")->button(which);
}

// An old time, so that any write shows in the file's time.
void age(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
}

QDateTime modified(const QString& path) { return QFileInfo(path).lastModified(); }

}  // namespace

class PreferencesTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QDir(ovqt::test::settingsPath()).removeRecursively();
        ovqt::test::resetSettings();
        ovqt::Settings().setValue("alpha", 1);
        ovqt::Settings().setValue("Group/beta", "text");
        _path = ovqt::test::settingsPath();
        age(_path);
        _bytes = bytesOf(_path);
        _time = modified(_path);
    }
    void cleanup() { QDir(_path).removeRecursively(); }

    void showsTheFileWithOnlyOkAndCancel() {
        ovqt::Preferences dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Preferences"));
        QCOMPARE(dialog.editor()->toPlainText() + "\n", QString::fromUtf8(_bytes));
        QCOMPARE(dialog.editor()->font().family(), ovqt::Operation::monospaceFont().family());
        auto* title = dialog.findChild<QLabel*>("lbl_title");
        QCOMPARE(title->text(), "Preferences<a href=\"" +
                                    QUrl::fromLocalFile(_path).toString(QUrl::FullyEncoded).toHtmlEscaped() +
                                    "\">...</a>");
        QCOMPARE(ovqt::test::shownText(title->toolTip()), _path);
        QVERIFY(title->openExternalLinks());
        dialog.show();
        QStringList shown;
        for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>("buttonBox")->buttons()) {
            if (button->isVisible()) shown << button->text().remove('&');
        }
        shown.sort();
        QCOMPARE(shown, (QStringList{"Cancel", "OK"}));
        QCOMPARE(buttonOf(dialog, Button::Reset)->toolTip(), QString("undo current changes"));
        dialog.resize(560, 420);
        ovqt::test::saveScreenshot(&dialog, "Preferences");
    }

    void unchangedTextIsNotWritten_data() {
        QTest::addColumn<bool>("editedBack");
        QTest::newRow("untouched") << false;
        QTest::newRow("changed back") << true;
    }
    void unchangedTextIsNotWritten() {
        QFETCH(bool, editedBack);
        ovqt::Preferences dialog(nullptr);
        dialog.show();
        if (editedBack) {
            const QString loaded = dialog.editor()->toPlainText();
            dialog.editor()->setPlainText(loaded + "\nx=1");
            dialog.editor()->setPlainText(loaded);
        }
        ModalResponder responder;
        QTest::mouseClick(buttonOf(dialog, Button::Ok), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(responder.seen().isEmpty());
        QCOMPARE(bytesOf(_path), _bytes);
        QCOMPARE(modified(_path), _time);
    }

    void changedTextIsAnnouncedThenWritten_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("alpha");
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
        const QString text = dialog.editor()->toPlainText().replace(from, to);
        dialog.editor()->setPlainText(text);
        ModalResponder responder;
        responder.answer("Preferences Changed", [this](QWidget* box) {
            // Announced before anything is written.
            QCOMPARE(bytesOf(_path), _bytes);
            qobject_cast<ovqt::MessageBox*>(box)->button(Button::Ok)->click();
        });
        QTest::mouseClick(buttonOf(dialog, Button::Ok), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().first().header,
                 QString("<p style='white-space:pre;'>Some preferences will take effect after restarting the "
                         "application.</p>"));
        QVERIFY(!dialog.isVisible());
        // Text of ASCII alone is written as the editor holds it.
        QCOMPARE(bytesOf(_path), text.toUtf8());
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
        QTest::newRow("Latin-1 letters") << plain << typedLocation + QString::fromUtf8("/home/Jos\u00e9/Donn\u00e9es")
                                         << QString::fromUtf8("/home/Jos\u00e9/Donn\u00e9es") << true;
        QTest::newRow("letters beyond Latin-1")
            << plain << typedLocation + QString::fromUtf8("/home/\u7528\u6237/\u30c7\u30fc\u30bf")
            << QString::fromUtf8("/home/\u7528\u6237/\u30c7\u30fc\u30bf") << true;
        // Only "alpha" is edited: the location stays as the program read it.
        QTest::newRow("marked file, ASCII edited") << "\xEF\xBB\xBF" + plain + "recentLocation=/home/Jos\xc3\xa9\n"
                                                   << "alpha=7" << QString::fromUtf8("/home/Jos\u00e9") << true;
        QTest::newRow("Latin-1 file, ASCII edited") << plain + "recentLocation=/home/Jos\xe9\n"
                                                    << "alpha=7" << QString::fromUtf8("/home/Jos\u00e9") << true;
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
        if (!typed.contains("recentLocation"))
            QVERIFY2(shown.contains("recentLocation=" + location), qPrintable(shown));
        dialog.editor()->setPlainText(QString(shown).replace("alpha=1", typed));
        ModalResponder responder;
        responder.answer("Preferences Changed", Button::Ok);
        QTest::mouseClick(buttonOf(dialog, Button::Ok), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        const QByteArray written = bytesOf(_path);
        const QVariantMap read = ovqt::test::readInFreshProgram(written, {"alpha", "recentLocation"});
        QCOMPARE(read.value("recentLocation").toString(), location);
        QCOMPARE(read.value("alpha").toInt(), 7);
        QCOMPARE(written.startsWith("\xEF\xBB\xBF"), marked);
        if (!marked) QCOMPARE(written, dialog.editor()->toPlainText().toUtf8());
    }

    void cancelWritesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("closed") << "closed";
    }
    void cancelWritesNothing() {
        QFETCH(QString, how);
        ovqt::Preferences dialog(nullptr);
        dialog.show();
        dialog.editor()->setPlainText("alpha=9");
        ModalResponder responder;
        if (how == "Cancel") {
            QTest::mouseClick(buttonOf(dialog, Button::Cancel), Qt::LeftButton);
        } else if (how == "Escape") {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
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
        QVERIFY(QFile::remove(_path));
        QVERIFY(QDir().mkpath(_path));
        dialog.editor()->setPlainText("alpha=5");
        ModalResponder responder;
        responder.answer("Preferences Changed", Button::Ok);
        responder.answer("Internal Error", Button::Ok);
        QTest::mouseClick(buttonOf(dialog, Button::Ok), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        QVERIFY2(responder.seen().last().body.startsWith("File could not be written."),
                 qPrintable(responder.seen().last().body));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.editor()->toPlainText(), QString("alpha=5"));
        QVERIFY(QFileInfo(_path).isDir());
    }

    void unreadableFileOpensNoDialog() {
        QVERIFY(QFile::remove(_path));
        QVERIFY(QDir().mkpath(_path));
        ovqt::QtOvinta window;
        ModalResponder responder;
        responder.answer("Internal Error", Button::Ok);
        QVERIFY(QMetaObject::invokeMethod(&window, "onPreferences", Qt::QueuedConnection));
        OVQT_TRY_COMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY(responder.seen().first().body.startsWith("File could not be read."));
        QVERIFY(window.findChildren<ovqt::Preferences*>().isEmpty());
    }

private:
    QString _path;
    QByteArray _bytes;
    QDateTime _time;
};

OVQT_TEST_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
