// The main window's documents: titles and the modified mark, opening by suffix, saving, reloading, importing
// pasted text, recent files and drops, and the reports of every failure.
#include "EngineController.h"
#include "ImEx.h"
#include "ItemBox.h"
#include "MenuToolBar.h"
#include "QtOvinta.h"
#include "Settings.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/imex/OvlExporter.h"
#include "ov/variable/InputVariable.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using Button = QDialogButtonBox::StandardButton;
using ovqt::test::ModalResponder;
using ovqt::test::ScriptedFileDialogs;

namespace {

// Title suffix after the document name: a space, U+2014, a space and the application name. Titles
// such as "[*]untitled" + dash are compared against it.
const QString dash = QString(" ") + QChar(0x2014) + " QtOvinta 6";

// Exports with a two-space indent and "\n" line ends, so two engines can be compared by their OVL
// text.
QString ovlOf(const ov::Engine* engine) { return QString::fromStdString(ov::OvlExporter("  ", "\n").toString(engine)); }

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    // Yields empty bytes when the file cannot be opened, so a missing file compares as empty
    // instead of failing here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    // Truncate drops old content that is longer than the new. A failed QVERIFY returns only from
    // this helper.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Picks the entry with this text in an item box and clicks Ok.
ModalResponder::Action pick(const QString& text) {
    // Builds an action for ModalResponder. first() needs the entry to exist in the list, so the
    // given text must match an item exactly.
    return [text](QWidget* widget) {
        auto* box = qobject_cast<ovqt::ItemBox*>(widget);
        box->listWidget()->findItems(text, Qt::MatchExactly).first()->setSelected(true);
        box->button(Button::Ok)->click();
    };
}

// Drops reach the window as they would from the desktop.
struct DropTarget : ovqt::QtOvinta {
    using ovqt::QtOvinta::dropEvent;
};

// An edit the OVL text shows.
void edit(ovqt::QtOvinta& window) {
    // The variable is added to the engine directly, bypassing the window. updateDecoration then
    // refreshes the title and the modified mark.
    window.engineController()->engine()->addInputVariable(new ov::InputVariable("edited", 0.0, 1.0));
    window.updateDecoration();
}

}  // namespace

// Each slot works on a copy of heater.ovl in a fresh temporary folder, with settings reset.
class QtOvintaTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        ovqt::test::resetSettings();
        // Replacing the unique_ptr deletes the previous test's folder. The fixture itself is never
        // written.
        _folder = std::make_unique<QTemporaryDir>();
        _heater = _folder->filePath("heater.ovl");
        QVERIFY(QFile::copy(ovqt::test::fixture("heater.ovl"), _heater));
    }

    void states() {
        ovqt::QtOvinta window;
        window.resize(1000, 700);
        window.onNewEngine();
        // "[*]" is Qt's placeholder for the modified mark. It stays in the title, and
        // isWindowModified decides whether it shows.
        QCOMPARE(window.windowTitle(), "[*]untitled" + dash);
        QVERIFY(!window.isWindowModified());
        // With no file behind the engine, reload has nothing to read and stays disabled.
        QVERIFY(!window.menuToolBar()->reloadAction()->isEnabled());

        window.openFile(_heater);
        QCOMPARE(window.windowTitle(), "[*]" + _heater + dash);
        QVERIFY(!window.isWindowModified());
        QVERIFY(window.menuToolBar()->reloadAction()->isEnabled());
        QCOMPARE(window.engineController()->engine()->getName(), std::string("heater"));

        edit(window);
        QVERIFY(window.isWindowModified());
        // A narrow window elides the path, never the mark.
        window.resize(200, 700);
        window.updateDecoration();
        QVERIFY(window.windowTitle().startsWith("[*]"));
        QVERIFY(window.windowTitle().endsWith(dash));
        QVERIFY(!window.windowTitle().contains(_heater));
        QVERIFY(window.isWindowModified());
        window.resize(1000, 700);

        QVERIFY(window.onSave());
        QVERIFY(!window.isWindowModified());
        // After saving, the file holds exactly the engine's OVL and the mark is cleared.
        QCOMPARE(QString::fromUtf8(bytesOf(_heater)), ovlOf(window.engineController()->engine()));
    }

    void importedFisIsUntitledAndModified() {
        const QString fis = _folder->filePath("tipper.FIS");
        // The upper-case suffix still opens as FIS. The result is an import: untitled and
        // modified, yet recorded in recent files and the recent location.
        QVERIFY(QFile::copy(ovqt::test::fixture("fis/tipper.fis"), fis));
        ovqt::QtOvinta window;
        ModalResponder responder;
        responder.answer("Engine Successfully Imported", Button::Ok);
        window.openFile(fis);
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(window.windowTitle(), "[*]untitled" + dash);
        QVERIFY(window.isWindowModified());
        QCOMPARE(QString::fromStdString(window.engineController()->engine()->getDescription()),
                 "Imported from: " + fis);
        QCOMPARE(ovqt::Settings().value("recentFiles").toStringList(), QStringList{fis});
        QCOMPARE(ovqt::Settings().value("recentLocation").toString(), _folder->path());
    }

    // Rows: file name, content (empty writes nothing), bytes before reads fail (-1 for never), the
    // box title to answer, the expected header, and the body's start with %1 standing for the
    // path.
    void failures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("failingAfter");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("bodyStart");
        QTest::newRow("unreadable") << "missing.ovl" << QByteArray() << -1 << "Error"
                                    << "<p style='white-space:pre;'>File could not be opened.</p>"
                                    << "%1";
        // A disk that fails partway through the file, in a child process that stands for it.
        QTest::newRow("read failing partway")
            << "failing.ovl" << ovqt::test::bytesOf(ovqt::test::fixture("heater.ovl")) << 400 << "Error"
            << "<p style='white-space:pre;'>File could not be opened.</p>"
            << "%1";
        // A range of four numbers makes the OVL import fail. The body starts with the file and
        // then "[".
        QTest::newRow("not OVL") << "bad.ovl" << QByteArray("Engine: x\nInputVariable: a\n  range: 0 1 2 3\n") << -1
                                 << "Error reading file"
                                 << "<p style='white-space:pre;'>The file does not appear to be in a valid OVL "
                                    "format for a OvlImporter</p>"
                                 << "file: %1\n[";
        QTest::newRow("not FIS") << "bad.fis" << QByteArray("[System]\nName=\n[Rules]\n1 1, 1 (1) : 1\n") << -1
                                 << "Error reading file"
                                 << "<p style='white-space:pre;'>The file does not appear to be in a valid FIS "
                                    "format for a FisImporter</p>"
                                 << "file: %1\n[";
    }
    void failures() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(int, failingAfter);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(QString, bodyStart);
        // As in the preferences test, the partway row runs itself again in a child process with
        // failing reads. The parent returns, or skips with the helper's reason.
        if (failingAfter >= 0 && !ovqt::test::inRowChild()) {
            const QString skipped = ovqt::test::runRowInChild(ovqt::test::failingReadsVariables(OVQT_READ_FAILURE));
            if (!skipped.isEmpty()) QSKIP(qPrintable(skipped));
            return;
        }
        const QString path = _folder->filePath(file);
        // Empty content leaves the file uncreated, so the "unreadable" row opens a missing path.
        if (!content.isEmpty()) writeText(path, content);
        ovqt::QtOvinta window;
        // A file is opened and edited first. The failed open must then leave the working engine,
        // the reference copy and the path as they were.
        window.openFile(_heater);
        edit(window);
        const QString working = ovlOf(window.engineController()->engine());
        const QString reference = ovlOf(window.referenceEngine());

        ModalResponder responder;
        responder.answer(title, Button::Ok);
        {
            std::unique_ptr<ovqt::test::FailingReads> failing;
            // Reads of this path fail only while openFile runs inside the block.
            if (failingAfter >= 0) failing = std::make_unique<ovqt::test::FailingReads>(path, failingAfter);
            window.openFile(path);
        }
        QCOMPARE(responder.seen().size(), 1);
        // Whatever title the row answers by, the box's own window title is "Error".
        QCOMPARE(responder.seen().first().windowTitle, QString("Error"));
        QCOMPARE(responder.seen().first().header, header);
        QVERIFY2(responder.seen().first().body.startsWith(bodyStart.arg(path)),
                 qPrintable(responder.seen().first().body));
        QCOMPARE(ovlOf(window.engineController()->engine()), working);
        QCOMPARE(ovlOf(window.referenceEngine()), reference);
        QCOMPARE(window.filePath(), _heater);
    }

    // Edits made after a first file failed to open are still offered for saving.
    void editsAfterAFailedFirstOpenCount() {
        ovqt::QtOvinta window;
        ModalResponder responder;
        responder.answer("Error", Button::Ok);
        // The first open fails. The edit after it must still set the mark, so onNewEngine asks to
        // save.
        window.openFile(_folder->filePath("missing.ovl"));
        edit(window);
        QVERIFY(window.isWindowModified());
        responder.answer("Save Changes", Button::Cancel);
        window.onNewEngine();
        QCOMPARE(responder.pending(), 0);
        // Cancel on Save Changes keeps the edited engine with its one added variable.
        QCOMPARE(window.engineController()->engine()->numberOfInputVariables(), std::size_t(1));
    }

    // Closing a modified engine offers to save it; Cancel keeps the window open, No lets it close.
    void closingOffersToSave() {
        ovqt::QtOvinta window;
        window.openFile(_heater);
        window.show();
        edit(window);
        ModalResponder responder;
        responder.answer("Save Changes", Button::Cancel);
        // close() returns false when the close is refused. Cancel keeps the window shown.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        // After No to saving, a Quit box follows, and Yes lets the window close.
        responder.answer("Save Changes", Button::No);
        responder.answer("Quit", Button::Yes);
        QVERIFY(window.close());
        QCOMPARE(responder.pending(), 0);
    }

    void unknownSuffixAsksForTheFormat() {
        const QString text = _folder->filePath("x.txt");
        QVERIFY(QFile::copy(_heater, text));
        ovqt::QtOvinta window;
        ModalResponder responder;
        // The header names the file, then OVL is picked, so the text file opens as OVL and keeps
        // its path.
        responder.answer("File Format", [](QWidget* widget) {
            auto* box = qobject_cast<ovqt::ItemBox*>(widget);
            QCOMPARE(box->header(), QString("<p style='white-space:pre;'>Select the format of file 'x.txt':</p>"));
            pick("Ovinta Language (OVL)")(widget);
        });
        window.openFile(text);
        QCOMPARE(window.filePath(), text);
        edit(window);
        QVERIFY(window.onSave());
        // Saving writes OVL back to x.txt; the suffix does not change the format chosen.
        QVERIFY(bytesOf(text).startsWith("Engine: heater\n"));
        QVERIFY(bytesOf(text).contains("InputVariable: edited"));

        // Cancel on the format box opens nothing, so after onNewEngine the path stays empty.
        responder.answer("File Format", Button::Cancel);
        window.onNewEngine();
        window.openFile(text);
        QCOMPARE(window.filePath(), QString());
    }

    void failedSaveKeepsTheEngineModified() {
        ovqt::QtOvinta window;
        window.openFile(_heater);
        edit(window);
        // The file's folder is gone.
        QVERIFY(QFile::remove(_heater));
        QVERIFY(QDir(_folder->path()).removeRecursively());
        ModalResponder responder;
        responder.answer("Error", Button::Ok);
        QVERIFY(!window.onSave());
        QCOMPARE(responder.seen().first().header, QString("<p style='white-space:pre;'>File could not be saved.</p>"));
        // The body names the file in angle brackets, followed by the write error.
        QVERIFY(responder.seen().first().body.startsWith(
            "File: <" + _heater + "> - Error: File could not be written.\n{at src/Operation"));
        QVERIFY(window.isWindowModified());
    }

    void saveAsCompletesTheName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // A bare name gains ".ovl". In these rows, a name that already has a suffix is kept as
        // chosen, whatever its case, even when it merely ends in "ovl".
        QTest::newRow("plain") << "model" << "model.ovl";
        QTest::newRow("capitals") << "model.OVL" << "model.OVL";
        QTest::newRow("ends with ovl") << "model.fovl" << "model.fovl";
    }
    void saveAsCompletesTheName() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        ovqt::QtOvinta window;
        window.openFile(_heater);
        // ScriptedFileDialogs answers each file dialog with the next pushed path and records what
        // was asked.
        ScriptedFileDialogs dialogs;
        dialogs.push(_folder->filePath(chosen));
        QVERIFY(window.onSaveAs());
        QCOMPARE(window.filePath(), _folder->filePath(written));
        QCOMPARE(bytesOf(_folder->filePath(written)), bytesOf(_heater));
        // The dialog proposes the current file's folder and name.
        QCOMPARE(dialogs.requests().first().directory, _folder->path() + "/heater.ovl");
        QCOMPARE(dialogs.requests().first().caption, QString("Save As"));
        QCOMPARE(ovqt::Settings().value("recentFiles").toStringList().first(), _folder->filePath(written));
    }

    void saveAsProposesTheFolderForAnUnnamedEngine() {
        ovqt::Settings().setValue("recentLocation", _folder->path());
        ovqt::QtOvinta window;
        window.onNewEngine();
        // A name of spaces gives no file name, so the dialog proposes the recent folder with a
        // trailing "/". The empty answer means cancel, so onSaveAs returns false.
        window.engineController()->engine()->setName("   ");
        ScriptedFileDialogs dialogs;
        dialogs.push(QString());
        QVERIFY(!window.onSaveAs());
        QCOMPARE(dialogs.requests().first().directory, _folder->path() + "/");
    }

    // The dialog agreed to "model"; the file written is model.ovl, which it never asked about.
    void saveAsAsksBeforeReplacingTheCompletedName() {
        const QString model = _folder->filePath("model.ovl");
        writeText(model, "old");
        ovqt::QtOvinta window;
        window.openFile(_heater);
        ScriptedFileDialogs dialogs;
        // The dialog agreed to "model", but the file written is model.ovl, which already exists,
        // so the window asks before replacing it.
        dialogs.push(_folder->filePath("model"));
        ModalResponder responder;
        responder.answer("Replace File", Button::No);
        QVERIFY(!window.onSaveAs());
        QCOMPARE(bytesOf(model), QByteArray("old"));
        QCOMPARE(window.filePath(), _heater);

        // Each onSaveAs uses up one pushed answer, so the name is pushed again.
        dialogs.push(_folder->filePath("model"));
        responder.answer("Replace File", Button::Yes);
        QVERIFY(window.onSaveAs());
        QCOMPARE(bytesOf(model), bytesOf(_heater));
    }

    void reload() {
        ovqt::QtOvinta window;
        window.openFile(_heater);
        edit(window);
        ModalResponder responder;
        // No keeps the edits and the mark.
        responder.answer("Reload Engine", Button::No);
        window.onReload();
        QVERIFY(window.isWindowModified());

        responder.answer("Reload Engine", Button::Yes);
        window.onReload();
        QVERIFY(!window.isWindowModified());
        // Yes reads heater.ovl again, dropping the added variable; the one input variable comes
        // from the file.
        QCOMPARE(window.engineController()->engine()->numberOfInputVariables(), std::size_t(1));
    }

    // A reload that fails keeps the reference copy, and so the modified mark.
    void failedReloadKeepsTheMark() {
        ovqt::QtOvinta window;
        window.openFile(_heater);
        edit(window);
        // Overwrites the file with invalid OVL, so the reload fails to import.
        writeText(_heater, "Engine: x\nInputVariable: a\n  range: 0 1 2 3\n");
        ModalResponder responder;
        responder.answer("Reload Engine", Button::Yes);
        responder.answer("Error reading file", Button::Ok);
        window.onReload();
        QCOMPARE(responder.pending(), 0);
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.filePath(), _heater);

        // With the file gone, a "Reload file" box reports it. The window drops the path and
        // becomes untitled with reload disabled, and it stays modified.
        QVERIFY(QFile::remove(_heater));
        responder.answer("Reload file", Button::Ok);
        window.onReload();
        QCOMPARE(window.filePath(), QString());
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.windowTitle(), "[*]untitled" + dash);
        QVERIFY(!window.menuToolBar()->reloadAction()->isEnabled());
    }

    void recentFiles() {
        const QString a = _folder->filePath("a.ovl");
        const QString b = _folder->filePath("b & c.ovl");
        QVERIFY(QFile::copy(_heater, a));
        QVERIFY(QFile::copy(_heater, b));
        ovqt::QtOvinta window;
        window.addRecentFile(a);
        window.addRecentFile(b);
        window.addRecentFile(a);
        // Adding a again moves it to the front without a duplicate: newest first, each path once.
        QCOMPARE(ovqt::Settings().value("recentFiles").toStringList(), (QStringList{a, b}));

        QMenu* menu = window.menuToolBar()->openRecentMenu();
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 2);
        // '&' is doubled in the action text so Qt shows it literally and not as a mnemonic.
        QCOMPARE(menu->actions().at(1)->text(), _folder->filePath("b && c.ovl"));
        menu->actions().at(1)->trigger();
        QCOMPARE(window.filePath(), b);

        // Opening the menu again prunes files that no longer exist from the setting.
        QVERIFY(QFile::remove(a));
        emit menu->aboutToShow();
        QCOMPARE(ovqt::Settings().value("recentFiles").toStringList(), QStringList{b});

        // With a maximum of 0, the menu holds a single disabled "(empty)" entry.
        ovqt::Settings().setValue("maxRecentFiles", 0);
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QString("(empty)"));
        QVERIFY(!menu->actions().first()->isEnabled());
    }

    void drops() {
        const QString second = _folder->filePath("second.ovl");
        QVERIFY(QFile::copy(_heater, second));
        DropTarget window;
        window.onNewEngine();

        QMimeData one;
        one.setUrls({QUrl::fromLocalFile(_heater)});
        // The event is built by hand and passed to dropEvent, as the desktop would deliver it.
        QDropEvent dropOne(QPointF(5, 5), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
        window.dropEvent(&dropOne);
        QCOMPARE(window.filePath(), _heater);

        QMimeData three;
        three.setUrls({QUrl::fromLocalFile(_folder->filePath("x.ovl")), QUrl::fromLocalFile(second),
                       QUrl::fromLocalFile(_heater)});
        ModalResponder responder;
        // With several URLs, an "Open File" box lists entries as "name - folder", and the pick
        // opens second.ovl.
        responder.answer("Open File", pick("second.ovl - " + _folder->path()));
        QDropEvent dropThree(QPointF(5, 5), Qt::CopyAction, &three, Qt::LeftButton, Qt::NoModifier);
        window.dropEvent(&dropThree);
        QCOMPARE(window.filePath(), second);
    }

    void pastedImport() {
        ovqt::QtOvinta window;
        window.onNewEngine();
        ModalResponder responder;
        // The pasted heater text imports as a new engine that is named but untitled and not
        // modified.
        responder.answer("Import from Ovinta Language (OVL)", [this](QWidget* widget) {
            auto* imex = qobject_cast<ovqt::ImEx*>(widget);
            imex->editor()->setPlainText(QString::fromUtf8(bytesOf(_heater)));
            imex->button(Button::Ok)->click();
        });
        window.onImportFromOvl();
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(window.engineController()->engine()->getName(), std::string("heater"));
        QVERIFY(!window.isWindowModified());
        QCOMPARE(window.windowTitle(), "[*]untitled" + dash);
    }

    // A pasted text that does not import is reported, and the same window comes back with the same text.
    void badPastedFisComesBack() {
        ovqt::QtOvinta window;
        window.onNewEngine();
        const QString bad = "[System]\nName=\n[Rules]\n1 1, 1 (1) : 1\n";
        // QPointer keeps the first window so the second answer can check that the same object came
        // back.
        QPointer<QWidget> first;
        ModalResponder responder;
        responder.answer("Import from Fuzzy Inference System (FIS)", [&](QWidget* widget) {
            first = widget;
            auto* imex = qobject_cast<ovqt::ImEx*>(widget);
            imex->editor()->setPlainText(bad);
            imex->button(Button::Ok)->click();
        });
        responder.answer("Error", Button::Ok);
        responder.answer("Import from Fuzzy Inference System (FIS)", [&](QWidget* widget) {
            QCOMPARE(widget, first.data());
            QCOMPARE(qobject_cast<ovqt::ImEx*>(widget)->text(), bad);
            // Escape dismisses the window, leaving the new engine with no input variables.
            QTest::keyClick(widget, Qt::Key_Escape);
        });
        window.onImportFromFis();
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().at(1).header,
                 QString("<p style='white-space:pre;'>Engine could not be imported.</p>"));
        QCOMPARE(window.engineController()->engine()->numberOfInputVariables(), std::size_t(0));
    }

    void picture_data() {
        QTest::addColumn<QString>("position");
        QTest::newRow("left") << "left";
        QTest::newRow("top") << "top";
    }
    void picture() {
        QFETCH(QString, position);
        // The position is set before the window is built, and each row saves one screenshot.
        ovqt::Settings().setValue("toolBarPosition", position);
        ovqt::QtOvinta window;
        window.resize(800, 600);
        window.openFile(_heater);
        window.show();
        // Waits until the window is exposed, so the screenshot has content.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ovqt::test::saveScreenshot(&window, "MainWindow-" + position);
    }

private:
    // Fresh temporary folder for each test, deleted when replaced or at the end.
    std::unique_ptr<QTemporaryDir> _folder;
    // Path of the heater.ovl copy in that folder.
    QString _heater;
};

OVQT_TEST_MAIN(QtOvintaTest)
#include "QtOvintaTest.moc"
