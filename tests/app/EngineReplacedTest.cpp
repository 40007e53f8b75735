// An engine replaced while a handler's dialog, menu or box is open: the desktop's file-open event is handled
// inside the nested event loop, and the handler must drop its result once the loop returns.
#include "Application.h"
#include "EngineController.h"
#include "ImEx.h"
#include "ItemBox.h"
#include "QtOvinta.h"
#include "RuleBlockController.h"
#include "RuleBlocks.h"
#include "Settings.h"
#include "VariableController.h"
#include "Variables.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileOpenEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

using Button = QDialogButtonBox::StandardButton;
using ovqt::test::ModalResponder;

namespace {

// The engine a handler starts on, one with a single view per panel, the engine that replaces them, and
// another one announced right after it.
const char* const kOld = R"(Engine: old
InputVariable: a
  enabled: true
  range: 0.000 1.000
  lock-range: false
  term: low Triangle 0.000 0.250 0.500
InputVariable: b
  enabled: true
  range: 0.000 1.000
  lock-range: false
  term: low Triangle 0.000 0.250 0.500
OutputVariable: z
  enabled: true
  range: 0.000 1.000
  lock-range: false
  aggregation: Maximum
  defuzzifier: Centroid 100
  default: nan
  lock-previous: false
  term: high Triangle 0.500 0.750 1.000
RuleBlock: first
  enabled: true
  conjunction: Minimum
  disjunction: Maximum
  implication: Minimum
  activation: General
  rule: if a is low then z is high
RuleBlock: second
  enabled: true
  conjunction: Minimum
  disjunction: Maximum
  implication: Minimum
  activation: General
  rule: if b is low then z is high
)";

const char* const kSingle = R"(Engine: single
InputVariable: a
  enabled: true
  range: 0.000 1.000
  lock-range: false
  term: low Triangle 0.000 0.250 0.500
OutputVariable: z
  enabled: true
  range: 0.000 1.000
  lock-range: false
  aggregation: Maximum
  defuzzifier: Centroid 100
  default: nan
  lock-previous: false
  term: high Triangle 0.500 0.750 1.000
RuleBlock: only
  enabled: true
  conjunction: Minimum
  disjunction: Maximum
  implication: Minimum
  activation: General
  rule: if a is low then z is high
)";

const char* const kNew = R"(Engine: new
InputVariable: p
  enabled: true
  range: 0.000 10.000
  lock-range: false
  term: small Ramp 5.000 0.000
InputVariable: q
  enabled: true
  range: 0.000 10.000
  lock-range: false
  term: small Ramp 5.000 0.000
OutputVariable: r
  enabled: true
  range: 0.000 10.000
  lock-range: false
  aggregation: AlgebraicSum
  defuzzifier: MeanOfMaximum 100
  default: nan
  lock-previous: false
  term: big Ramp 5.000 10.000
RuleBlock: one
  enabled: true
  conjunction: AlgebraicProduct
  disjunction: AlgebraicSum
  implication: AlgebraicProduct
  activation: General
  rule: if p is small then r is big
RuleBlock: two
  enabled: true
  conjunction: AlgebraicProduct
  disjunction: AlgebraicSum
  implication: AlgebraicProduct
  activation: General
  rule: if q is small then r is big
)";

const char* const kLater = R"(Engine: later
InputVariable: u
  enabled: true
  range: 0.000 1.000
  lock-range: false
)";

ovqt::Application* application() { return static_cast<ovqt::Application*>(QCoreApplication::instance()); }
ovqt::QtOvinta* mainWindow() { return application()->mainWindow(); }
ovqt::EngineController* controller() { return mainWindow()->engineController(); }

QString ovlOf(const ov::Engine* engine) { return QString::fromStdString(ov::OvlExporter("  ", "\n").toString(engine)); }

// A handler of the table: it starts on the engine of `start`, and `run` calls it; the box, menu or file dialog
// it opens is answered by `answer` after the engine was replaced. The file dialogs are the toolkit's own.
enum class Loop { Box, Menu, FileDialog };
struct Handler {
    const char* name;
    const char* start;
    Loop loop;
    // The window title of the box or file dialog, or the menu entry chosen.
    QString target;
    std::function<void()> run;
    // Answers the box; unused for a menu, and a file dialog chooses the file the test names.
    std::function<void(QWidget*)> answer;
    // Acts on text of its own: the window outlives the views and saves what it shows.
    bool ownText = false;
};

ovqt::VariableController* inputView(std::size_t i) { return controller()->inputPanel()->controllers().at(i); }
ovqt::VariableController* outputView() { return controller()->outputPanel()->controllers().at(0); }
ovqt::RuleBlockController* blockView() { return controller()->ruleBlockPanel()->controllers().at(0); }

void click(QWidget* box, Button button) {
    auto* buttons = box->findChild<QDialogButtonBox*>();
    if (buttons != nullptr && buttons->button(button) != nullptr) buttons->button(button)->click();
}

// Moves the first row to the end and selects every row, so an order applied to the new engine would show.
void reorderAndSelectAll(QWidget* box) {
    QListWidget* list = qobject_cast<ovqt::ItemBox*>(box)->listWidget();
    list->addItem(list->takeItem(0));
    list->selectAll();
}

// Chooses a top-level entry, or triggers the entry of a submenu ("submenu/entry") and closes the menu.
void choose(QMenu* menu, const QString& path) {
    const QStringList parts = path.split('/');
    if (parts.size() == 1) {
        ovqt::test::chooseEntry(menu, path);
        return;
    }
    for (QAction* action : menu->actions()) {
        if (action->menu() == nullptr || action->text() != parts[0]) continue;
        if (QAction* entry = ovqt::test::menuEntry(action->menu(), parts[1])) entry->trigger();
    }
    menu->close();
}

Handler box(const char* name, const char* start, const QString& title, std::function<void(QWidget*)> answer,
            std::function<void()> run) {
    return {name, start, Loop::Box, title, std::move(run), std::move(answer)};
}

Handler menu(const char* name, const QString& entry, std::function<void()> run) {
    return {name, kOld, Loop::Menu, entry, std::move(run), {}};
}

Handler fileDialog(const char* name, const QString& caption, bool ownText, std::function<void()> run) {
    return {name, kOld, Loop::FileDialog, caption, std::move(run), {}, ownText};
}

std::vector<Handler> handlers() {
    const auto rename = [](QWidget* box) {
        // An edit the result would carry into the new engine.
        if (auto* name = box->findChild<QLineEdit*>("led_name")) name->setText("renamed");
        click(box, Button::Ok);
    };
    const auto sort = [](QWidget* box) {
        reorderAndSelectAll(box);
        click(box, Button::YesToAll);
    };
    const auto removeAll = [](QWidget* box) {
        qobject_cast<ovqt::ItemBox*>(box)->listWidget()->selectAll();
        click(box, Button::Ok);
    };
    const auto yes = [](QWidget* box) { click(box, Button::Yes); };
    return {
        box("variable view: edit", kOld, "Editor: Input Variable", rename, [] { inputView(0)->onRequestEdit(); }),
        menu("variable view: actions", "enable", [] { inputView(0)->onClickActions(); }),
        menu("variable view: aggregation", "aggregation/EinsteinSum", [] { outputView()->onClickActions(); }),
        menu("variable view: options", "view: ordinal", [] { inputView(0)->onClickOptions(); }),
        fileDialog("variable view: save view as", "Save view as", false,
                   [] { inputView(0)->onChooseOption("save view as..."); }),
        fileDialog("variable view: its OVL window saved", "Save to file", true,
                   [] {
                       ovqt::ImEx* window =
                           ovqt::ImEx::showOvl(inputView(0), controller()->engine()->getInputVariable(0));
                       window->findChild<QDialogButtonBox*>()->button(Button::Save)->click();
                   }),
        menu("input panel: actions", "disable", [] { controller()->inputPanel()->onClickActions(); }),
        menu("output panel: defuzzifier", "defuzzifier/Bisector",
             [] { controller()->outputPanel()->onClickActions(); }),
        box("input panel: add", kOld, "Editor: Input Variable", rename,
            [] { controller()->inputPanel()->onClickAdd(); }),
        box("input panel: sort", kOld, "Edit Input Variables", sort, [] { controller()->inputPanel()->onClickEdit(); }),
        box("input panel: remove several", kOld, "Remove Input Variables", removeAll,
            [] { controller()->inputPanel()->onClickRemove(); }),
        box("output panel: remove one", kSingle, "Remove Output Variable", yes,
            [] { controller()->outputPanel()->onClickRemove(); }),
        menu("rule block view: actions", "enable", [] { blockView()->onClickActions(); }),
        menu("rule block view: activation", "activation/Highest", [] { blockView()->onClickActions(); }),
        box("rule block view: edit", kOld, "Editor: Rule Block", rename, [] { blockView()->onRequestEdit(); }),
        menu("rule blocks panel: actions", "disable",
             [] { controller()->ruleBlockPanel()->onClickRuleBlockActions(); }),
        menu("rule blocks panel: conjunction", "conjunction/Minimum",
             [] { controller()->ruleBlockPanel()->onClickRuleBlockActions(); }),
        box("rule blocks panel: add", kOld, "Editor: Rule Block", rename,
            [] { controller()->ruleBlockPanel()->onClickAdd(); }),
        box("rule blocks panel: sort", kOld, "Edit Rule Blocks", sort,
            [] { controller()->ruleBlockPanel()->onClickEdit(); }),
        box("rule blocks panel: remove several", kOld, "Remove Rule Blocks", removeAll,
            [] { controller()->ruleBlockPanel()->onClickRemove(); }),
        box("rule blocks panel: remove one", kSingle, "Remove Rule Block", yes,
            [] { controller()->ruleBlockPanel()->onClickRemove(); }),
        menu("engine controller: actions", "disable", [] { controller()->onClickActions(); }),
        fileDialog("main window: save as", "Save As", false, [] { mainWindow()->onSaveAs(); }),
    };
}

}  // namespace

class EngineReplacedTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ovqt::test::resetSettings();
        ovqt::Settings().setValue("checkForUpdates", false);
        // File-open events reach the main window only once the start routine has made it. It opens this file
        // first, not the test's command-line arguments.
        _first.reset(new QTemporaryDir);
        ovqt::Application::fileToOpen = _first->filePath("first.ovl");
        ovqt::test::writeBytes(ovqt::Application::fileToOpen, QByteArray(kSingle));
        application()->start();
        QVERIFY(mainWindow() != nullptr);
        mainWindow()->hide();
    }

    void init() {
        _folder = std::make_unique<QTemporaryDir>();
        _new = write("new.ovl", kNew);
        _newText = ovlOf(std::unique_ptr<ov::Engine>(load(kNew)).get());
    }

    void handlerDropsItsResult_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("settle");
        const std::vector<Handler> table = handlers();
        for (int i = 0; i < static_cast<int>(table.size()); ++i) {
            // Settled: the old views are deleted before the answer; else they may still wait for deletion.
            QTest::addRow("%s, settled", table[static_cast<std::size_t>(i)].name) << i << true;
            QTest::addRow("%s, at once", table[static_cast<std::size_t>(i)].name) << i << false;
        }
    }
    void handlerDropsItsResult() {
        QFETCH(int, index);
        QFETCH(bool, settle);
        const Handler handler = handlers().at(static_cast<std::size_t>(index));
        const QString start = write("start.ovl", handler.start);
        mainWindow()->openFile(start);
        QCOMPARE(mainWindow()->filePath(), start);
        const QString written = _folder->filePath("written.ovl");

        ModalResponder responder;
        // A window that outlived the replacement reports its save.
        responder.setFailOnUnexpected(!handler.ownText);
        bool answered = false;
        const auto replaceThenAnswer = [&](QWidget* target, const std::function<void(QWidget*)>& answer) {
            const QPointer<QWidget> alive(target);
            replace(settle);
            answered = true;
            // A dialog that was a child of an old view went with it.
            if (alive) answer(alive);
        };
        QTimer poll;
        switch (handler.loop) {
            case Loop::Box:
                responder.answer(handler.target, [&](QWidget* box) { replaceThenAnswer(box, handler.answer); });
                break;
            case Loop::Menu:
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    if (menu == nullptr || answered) return;
                    replaceThenAnswer(menu, [&](QWidget* open) { choose(static_cast<QMenu*>(open), handler.target); });
                });
                poll.start(10);
                break;
            case Loop::FileDialog:
                responder.answer(handler.target, [&](QWidget* box) {
                    replaceThenAnswer(box, [&](QWidget* dialog) {
                        // Typed as the user would: selectFile leaves alone a name field that has the focus.
                        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                        QVERIFY(name);
                        name->setText(written);
                        QMetaObject::invokeMethod(dialog, "accept");
                    });
                });
                break;
        }
        handler.run();
        OVQT_TRY_VERIFY(answered);
        // Whatever the old views still had queued runs now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        QCOMPARE(mainWindow()->filePath(), _new);
        QCOMPARE(ovlOf(controller()->engine()), _newText);
        QVERIFY(!mainWindow()->isEngineModified());
        if (handler.ownText) {
            // The window outlived the views, and saved the text it showed, not the new engine's.
            QVERIFY(ovqt::test::bytesOf(written).startsWith("InputVariable: a\n"));
        } else {
            QVERIFY(!QFile::exists(written));
            QVERIFY2(responder.unexpected().isEmpty(), qPrintable(responder.unexpected().join("; ")));
        }
        QCOMPARE(responder.pending(), 0);
    }

    // Editing the selected variables: the engine replaced under the first editor ends the series.
    void seriesOfEditorsStops() {
        mainWindow()->openFile(write("start.ovl", kOld));
        ModalResponder responder;
        responder.answer("Edit Input Variables", [](QWidget* box) {
            qobject_cast<ovqt::ItemBox*>(box)->listWidget()->selectAll();
            click(box, Button::Yes);
        });
        responder.answer("Editor: Input Variable", [this](QWidget* box) {
            const QPointer<QWidget> alive(box);
            replace(true);
            if (alive) click(alive, Button::Ok);
        });
        controller()->inputPanel()->onClickEdit();
        QCOMPARE(responder.pending(), 0);
        QVERIFY2(responder.unexpected().isEmpty(), qPrintable(responder.unexpected().join("; ")));
        QCOMPARE(ovlOf(controller()->engine()), _newText);
    }

    // The question to save was about the engine that another file replaced: the command that asked is dropped.
    void saveChangesAskedOfAnotherEngine() {
        const QString start = write("start.ovl", kOld);
        mainWindow()->openFile(start);
        controller()->engine()->setName("edited");
        mainWindow()->updateDecoration();
        const QByteArray before = ovqt::test::bytesOf(start);

        ModalResponder responder;
        responder.answer("Save Changes", [this](QWidget* outer) {
            // Opening the new file asks the same question first, from a loop of its own: the changes are given
            // up there.
            QTimer inner;
            QObject::connect(&inner, &QTimer::timeout, [outer] {
                QWidget* box = QApplication::activeModalWidget();
                if (box != nullptr && box != outer) click(box, Button::No);
            });
            inner.start(10);
            QCoreApplication::postEvent(application(), new QFileOpenEvent(_new));
            QVERIFY(ovqt::test::waitFor([this] { return mainWindow()->filePath() == _new; }));
            click(outer, Button::Yes);
        });
        mainWindow()->onNewEngine();
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(mainWindow()->filePath(), _new);
        QCOMPARE(ovlOf(controller()->engine()), _newText);
        QCOMPARE(ovqt::test::bytesOf(start), before);
    }

    // A file announced while another loads finds the engine still shown beside its own path: saving that engine
    // there never writes over the file that is loading.
    void fileLoadingMeanwhileIsNotOverwritten() {
        const QString start = write("start.ovl", kOld);
        mainWindow()->openFile(start);
        controller()->engine()->setName("edited");
        mainWindow()->updateDecoration();
        const QString loading = write("loading.ovl", kLater);
        ModalResponder responder;
        // The changes are given up for the file that loads; the file announced while it loads asks again, and
        // they are saved then.
        responder.answer("Save Changes", [this](QWidget* box) {
            QObject::connect(box, &QObject::destroyed,
                             [this] { QCoreApplication::postEvent(application(), new QFileOpenEvent(_new)); });
            click(box, Button::No);
        });
        responder.answer("Save Changes", Button::Yes);
        mainWindow()->openFile(loading);
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(mainWindow()->filePath(), _new);
        QCOMPARE(ovlOf(controller()->engine()), _newText);
        QCOMPARE(ovqt::test::bytesOf(loading), QByteArray(kLater));
        QVERIFY(ovqt::test::bytesOf(start).startsWith("Engine: edited\n"));
    }

    // Two files announced at once: the second opens while the first is loading, and stays with its own path.
    void laterFileWins() {
        mainWindow()->openFile(write("start.ovl", kOld));
        const QString later = write("later.ovl", kLater);
        QCoreApplication::postEvent(application(), new QFileOpenEvent(_new));
        QCoreApplication::postEvent(application(), new QFileOpenEvent(later));
        OVQT_TRY_COMPARE(mainWindow()->filePath(), later);
        QCoreApplication::processEvents();
        QCOMPARE(mainWindow()->filePath(), later);
        QCOMPARE(controller()->engine()->getName(), std::string("later"));
        QVERIFY(!mainWindow()->isEngineModified());
    }

private:
    QString write(const QString& name, const char* text) {
        const QString path = _folder->filePath(name);
        ovqt::test::writeBytes(path, QByteArray(text));
        return path;
    }

    static ov::Engine* load(const char* text) { return ov::OvlImporter("\n").fromString(text); }

    // Posts the file-open event of the new engine as the desktop does. Settled, it waits until the new engine
    // is shown and the old views are deleted; else only the event is handled, and the old views stay queued
    // for deletion.
    void replace(bool settle) {
        QCoreApplication::postEvent(application(), new QFileOpenEvent(_new));
        if (settle) {
            QVERIFY(ovqt::test::waitFor([this] { return mainWindow()->filePath() == _new; }));
        } else {
            QCoreApplication::sendPostedEvents(application(), QEvent::FileOpen);
            QCOMPARE(mainWindow()->filePath(), _new);
        }
    }

    std::unique_ptr<QTemporaryDir> _first;
    std::unique_ptr<QTemporaryDir> _folder;
    QString _new;
    QString _newText;
};

OVQT_TEST_MAIN(EngineReplacedTest)
#include "EngineReplacedTest.moc"
