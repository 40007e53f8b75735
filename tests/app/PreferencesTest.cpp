// The preferences dialog: the settings file as text, written only when changed, and its failures.
#include "MessageBox.h"
#include "Operation.h"
#include "Preferences.h"
#include "QtOvinta.h"
#include "Settings.h"

#include "support/TestMain.h"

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
        QCOMPARE(QString::fromUtf8(bytesOf(_path)), text);
        QCOMPARE(ovqt::Settings().value("alpha").toInt(), alpha);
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
        QTRY_COMPARE_WITH_TIMEOUT(responder.pending(), 0, 2000);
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
