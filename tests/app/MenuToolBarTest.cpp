// The main window's commands: each action reaches its slot by name, the menus and the tool bar hold them in
// order, the tool bar's size and place follow the settings, and a window missing a slot is named.
#include "MenuToolBar.h"
#include "Settings.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Exception.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSizePolicy>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <memory>

namespace {

// Stands in for the main window: the slots of the command table, each recording its name.
class ActionWindow : public QMainWindow {
    Q_OBJECT
public:
    // Names of the slots called so far, in call order; tests compare the whole list, so a missing,
    // extra or doubled call fails the check.
    QStringList calls;

public slots:
    // __func__ yields the bare function name, for example "onNewEngine", which is the same string
    // the test rows list as the expected slot.
    void onNewEngine() { calls << __func__; }
    void onOpen() { calls << __func__; }
    // onSave and onSaveAs return bool, unlike the other slots, so the connection to a slot with a
    // return value is exercised too; record appends the name and answers true.
    bool onSave() { return record(__func__); }
    bool onSaveAs() { return record(__func__); }
    void onReload() { calls << __func__; }
    void onImport() { calls << __func__; }
    void onExport() { calls << __func__; }
    void onTerms() { calls << __func__; }
    void onSurface() { calls << __func__; }
    void onBenchmark() { calls << __func__; }
    void onSimulation() { calls << __func__; }
    void onCode() { calls << __func__; }
    void onColors() { calls << __func__; }
    void onAbout() { calls << __func__; }
    void onAboutQt() { calls << __func__; }
    void onHelp() { calls << __func__; }
    void onDocumentation() { calls << __func__; }
    void onAskForHelp() { calls << __func__; }
    void onAcknowledgments() { calls << __func__; }
    void onUpdates() { calls << __func__; }
    void onQuit() { calls << __func__; }
    void onPreferences() { calls << __func__; }

private:
    // Shared by the bool slots: appends the given name to calls and returns true.
    bool record(const char* name) {
        calls << name;
        return true;
    }
};

// Adds the slots of the menus but the last export.
class AlmostWindow : public ActionWindow {
    Q_OBJECT
public slots:
    // With only ActionWindow's slots, createMenus stops on this name, as the "no menu slots" row
    // of missingSlotIsNamed expects.
    void onAboutToShowRecentFiles() { calls << __func__; }
    void onImportFromOvl() { calls << __func__; }
    void onImportFromFis() { calls << __func__; }
    void onImportFromFcl() { calls << __func__; }
    void onExportToOvl() { calls << __func__; }
    void onExportToCpp() { calls << __func__; }
    void onExportToJava() { calls << __func__; }
    void onExportToOvd() { calls << __func__; }
    void onExportToRScript() { calls << __func__; }
    void onExportToFis() { calls << __func__; }
};

// Every slot the commands name.
class RecordingWindow : public AlmostWindow {
    Q_OBJECT
public slots:
    // AlmostWindow lacks only this slot, so with it createMenus fails on this name, as the "last
    // export missing" row expects.
    void onExportToFcl() { calls << __func__; }
};

// Closes every pop-up menu as soon as it shows (a menu button's pop-up runs its own loop) and records it.
class PopupCloser : public QObject {
public:
    // Polls every 10 ms instead of reacting to a signal: a menu opened from a button or a window
    // context menu runs its own event loop, which keeps the test waiting until the menu goes away,
    // and the timer still fires inside that loop.
    PopupCloser() {
        _timer.setInterval(10);
        connect(&_timer, &QTimer::timeout, this, [this] {
            // activePopupWidget is the topmost open popup, or null when none is open, in which
            // case the tick does nothing.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                // Each popup is recorded before it is closed; the QPointer reads as null if the
                // widget is later deleted rather than dangling.
                seen << popup;
                popup->close();
            }
        });
        // Runs from construction until the closer is destroyed, so the closer must exist before
        // the step that opens a popup.
        _timer.start();
    }
    // Popups closed so far, in order; tests check both how many appeared and which menu the first
    // one was.
    QList<QPointer<QWidget>> seen;

private:
    QTimer _timer;
};

// Parents the commands to the window, so they are deleted with it; createActions then wires the
// actions to the window's slots, and missingSlotIsNamed shows that it throws ov::Exception when a
// slot is missing.
ovqt::MenuToolBar* build(QMainWindow& window) {
    auto* menuToolBar = new ovqt::MenuToolBar(&window);
    menuToolBar->createActions(&window);
    return menuToolBar;
}

// Texts in order, "|" for each separator; a widget on the tool bar shows as its tool tip, the spacer as "<spacer>".
QStringList layoutOf(const QList<QAction*>& actions) {
    // Mnemonic ampersands are kept, so a menu of New, a separator and Open gives {"&New", "|",
    // "&Open..."}.
    QStringList texts;
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            texts << "|";
        } else if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
            // Widgets on a tool bar come wrapped in QWidgetActions: a QToolButton is shown by its
            // tool tip, and any other widget is shown as the spacer.
            QWidget* widget = widgetAction->defaultWidget();
            texts << (qobject_cast<QToolButton*>(widget) ? widget->toolTip() : QString("<spacer>"));
        } else {
            texts << action->text();
        }
    }
    return texts;
}

// Matches the title exactly, mnemonic included, so "&File" finds the File menu and "File" would
// not; returns nullptr when no action carrying a submenu matches.
QMenu* menuTitled(const QList<QAction*>& actions, const QString& title) {
    for (QAction* action : actions) {
        if (action->menu() && action->text() == title) return action->menu();
    }
    return nullptr;
}

// Searches every QToolButton under the tool bar, including the ones Qt makes for plain actions,
// and returns the first whose menu is the given one, or nullptr.
QToolButton* buttonWithMenu(QToolBar* toolBar, QMenu* menu) {
    for (QToolButton* button : toolBar->findChildren<QToolButton*>()) {
        if (button->menu() == menu) return button;
    }
    return nullptr;
}

// Renders the icon at 32 pixels so two icons can be compared pixel by pixel; a missing resource
// gives a null image.
QImage imageOf(const QIcon& icon) { return icon.pixmap(32).toImage(); }

// The filled central widget gives the window a real body to lay the bars around, and 800x600
// leaves room for the whole tool bar; waiting for exposure makes geometry and clicks meaningful.
void showWindow(QMainWindow& window) {
    window.setCentralWidget(new QWidget);
    window.centralWidget()->setAutoFillBackground(true);
    window.centralWidget()->setBackgroundRole(QPalette::Base);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

using Keys = QList<QKeySequence>;

}  // namespace

// Each test builds its own window and commands; init resets the settings first, so a toolBarSize
// or toolBarPosition written by an earlier row cannot carry into the next one.
class MenuToolBarTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    // One row per action: the text also serves as the object name used in the lookup, the tool tip
    // drops the ampersand (for Save As it also lowercases "as"), and placed tells whether any menu
    // or tool bar shows the action.
    void actionReachesItsSlot_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<Keys>("shortcuts");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("placed");
        // Platform bindings for a standard key can hold several sequences or none, so the expected
        // list is asked of Qt rather than written as a fixed key.
        const auto standard = [](QKeySequence::StandardKey key) { return QKeySequence::keyBindings(key); };
        const auto key = [](int code) { return Keys{QKeySequence(code)}; };
        // Modifiers combine with key codes by bitwise or, e.g. ctrl | Qt::Key_R for Ctrl+R and
        // ctrl | Qt::SHIFT | Qt::Key_S for Ctrl+Shift+S.
        const int ctrl = Qt::CTRL;
        QTest::newRow("new") << "&New"
                             << "New"
                             << ":/new.png" << standard(QKeySequence::New) << "onNewEngine" << true;
        QTest::newRow("open") << "&Open..."
                              << "Open..."
                              << ":/open.png" << standard(QKeySequence::Open) << "onOpen" << true;
        QTest::newRow("save") << "&Save"
                              << "Save"
                              << ":/save.png" << standard(QKeySequence::Save) << "onSave" << true;
        QTest::newRow("save as") << "Save &As..."
                                 << "Save as..."
                                 << ":/save-as.png" << key(ctrl | Qt::SHIFT | Qt::Key_S) << "onSaveAs" << true;
        QTest::newRow("reload") << "&Reload"
                                << "Reload"
                                << ":/reload.png" << key(ctrl | Qt::Key_R) << "onReload" << true;
        QTest::newRow("terms") << "&Terms"
                               << "Terms"
                               << ":/terms.png" << key(ctrl | Qt::Key_T) << "onTerms" << true;
        QTest::newRow("surface") << "Sur&face"
                                 << "Surface"
                                 << ":/surface.png" << key(ctrl | Qt::Key_F) << "onSurface" << true;
        QTest::newRow("benchmark") << "&Benchmark"
                                   << "Benchmark"
                                   << ":/benchmark.png" << key(ctrl | Qt::Key_B) << "onBenchmark" << true;
        QTest::newRow("simulation") << "Si&mulation"
                                    << "Simulation"
                                    << ":/simulation.png" << key(ctrl | Qt::Key_M) << "onSimulation" << true;
        QTest::newRow("code") << "Co&de"
                              << "Code"
                              << ":/code.png" << key(ctrl | Qt::Key_D) << "onCode" << true;
        QTest::newRow("colors") << "&Colors"
                                << "Colors"
                                << ":/colors.png" << key(ctrl | Qt::Key_L) << "onColors" << true;
        QTest::newRow("about") << "&About QtOvinta"
                               << "About QtOvinta"
                               << ":/QtOvinta-22x22.png" << key(ctrl | Qt::Key_Question) << "onAbout" << true;
        // An empty Keys() means the action must carry no shortcut at all.
        QTest::newRow("about qt") << "About Qt"
                                  << "About Qt"
                                  << ":/Qt-22x22.png" << Keys() << "onAboutQt" << true;
        QTest::newRow("help") << "QtOvinta &Help"
                              << "QtOvinta Help"
                              << ":/help.png" << key(Qt::Key_F1) << "onHelp" << true;
        QTest::newRow("forums") << "Online &Forums"
                                << "Online Forums"
                                << ":/online-forums.png" << Keys() << "onAskForHelp" << true;
        QTest::newRow("acknowledgments") << "Ac&knowledgments"
                                         << "Acknowledgments"
                                         << ":/acknowledgments.png" << Keys() << "onAcknowledgments" << true;
        QTest::newRow("updates") << "Software &Update"
                                 << "Software Update"
                                 << ":/updates.png" << key(ctrl | Qt::Key_U) << "onUpdates" << true;
        QTest::newRow("quit") << "&Quit"
                              << "Quit"
                              << ":/quit.png" << standard(QKeySequence::Quit) << "onQuit" << true;
        QTest::newRow("preferences") << "&Preferences"
                                     << "Preferences"
                                     << ":/preferences.png" << standard(QKeySequence::Preferences) << "onPreferences"
                                     << true;
        // Built like the others but placed nowhere.
        QTest::newRow("import") << "&Import from..."
                                << "Import from..."
                                << ":/import.png" << key(ctrl | Qt::Key_I) << "onImport" << false;
        // Import and export actions stay unplaced because the menus and the tool bar show submenus
        // and buttons under other texts instead.
        QTest::newRow("export") << "&Export to..."
                                << "Export to..."
                                << ":/export.png" << key(ctrl | Qt::Key_E) << "onExport" << false;
        QTest::newRow("documentation") << "Online &Documentation"
                                       << "Online Documentation"
                                       << ":/documentation.png" << standard(QKeySequence::HelpContents)
                                       << "onDocumentation" << false;
    }
    void actionReachesItsSlot() {
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, icon);
        QFETCH(Keys, shortcuts);
        QFETCH(QString, slot);
        QFETCH(bool, placed);
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        // Looks among the direct children of the commands only, by an object name equal to the
        // action's text, so an action of the same name owned by a menu does not match.
        auto* action = menuToolBar->findChild<QAction*>(text, Qt::FindDirectChildrenOnly);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        // The icon text keeps the full text with its mnemonic, unlike the tool tip.
        QCOMPARE(action->iconText(), text);
        QCOMPARE(action->toolTip(), toolTip);
        // No status tip is set, so hovering leaves the status bar empty.
        QCOMPARE(action->statusTip(), QString());
        QCOMPARE(action->shortcuts(), shortcuts);
        QVERIFY(!action->icon().isNull());
        const QImage expected = imageOf(QIcon(icon));
        QVERIFY(!expected.isNull());
        // Compares rendered pixels against the resource named in the row; the isNull check just
        // before keeps two empty images from comparing equal.
        QCOMPARE(imageOf(action->icon()), expected);
        QVERIFY(action->isEnabled());
        QVERIFY(!action->isCheckable());
        // associatedWidgets is empty exactly for the rows with placed false, since no menu or tool
        // bar holds those actions.
        QCOMPARE(action->associatedWidgets().isEmpty(), !placed);
        // Sender and window share a thread, so the slot runs inside trigger and calls holds
        // exactly one name right after.
        action->trigger();
        QCOMPARE(window.calls, QStringList{slot});
    }

    // Checks that the commands install their menu bar as the window's menu widget, and that each
    // menu lists its entries and separators in order, with the submenus by title.
    void menusInOrder() {
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        QMenuBar* menuBar = menuToolBar->menuBar();
        QVERIFY(menuBar);
        QCOMPARE(window.menuWidget(), menuBar);
        // Not default-up means the menus drop down from the bar.
        QVERIFY(!menuBar->isDefaultUp());
        QCOMPARE(layoutOf(menuBar->actions()), (QStringList{"&File", "&Tools", "&Help"}));
        QCOMPARE(layoutOf(menuTitled(menuBar->actions(), "&File")->actions()),
                 (QStringList{"&New", "|", "&Open...", "Open Recent", "|", "&Save", "Save &As...", "|", "&Reload", "|",
                              "&Import From", "&Export To", "|", "&Preferences", "|", "&Quit"}));
        QCOMPARE(layoutOf(menuTitled(menuBar->actions(), "&Tools")->actions()),
                 (QStringList{"&Terms", "Sur&face", "&Benchmark", "Si&mulation", "Co&de", "&Colors", "|",
                              "Software &Update"}));
        QCOMPARE(layoutOf(menuTitled(menuBar->actions(), "&Help")->actions()),
                 (QStringList{"QtOvinta &Help", "Online &Forums", "|", "Ac&knowledgments", "|", "About Qt",
                              "&About QtOvinta"}));
        // The Open Recent submenu reached through File must be the same object that openRecentMenu
        // returns, so the window fills the menu that is actually shown.
        QCOMPARE(menuTitled(menuTitled(menuBar->actions(), "&File")->actions(), "Open Recent"),
                 menuToolBar->openRecentMenu());
        // reloadAction hands out the very action named "&Reload".
        QCOMPARE(menuToolBar->reloadAction(), menuToolBar->findChild<QAction*>("&Reload"));
        // Screenshots of the File and Help menus are saved for the documentation of the layout.
        ovqt::test::saveScreenshot(menuTitled(menuBar->actions(), "&File"), "MenuToolBar-file-menu");
        ovqt::test::saveScreenshot(menuTitled(menuBar->actions(), "&Help"), "MenuToolBar-help-menu");
    }

    // Open Recent is expected empty, since its entries are filled by the window, so both of its
    // lists are empty here.
    void submenuEntriesReachTheirSlots_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("slotNames");
        QTest::newRow("open recent") << "Open Recent"
                                     << ":/open.png" << QStringList() << QStringList();
        QTest::newRow("import") << "&Import From"
                                << ":/import.png"
                                << QStringList{"&Ovinta Language (OVL)", "Fuzzy Inference &System (FIS)",
                                               "Fuzzy Control &Language (FCL)"}
                                << QStringList{"onImportFromOvl", "onImportFromFis", "onImportFromFcl"};
        // The ten export entries include three separators, leaving seven entries that map in order
        // to the seven slot names.
        QTest::newRow("export") << "&Export To"
                                << ":/export.png"
                                << QStringList{"&Ovinta Language (OVL)",
                                               "|",
                                               "ovinta (&C++)",
                                               "jovinta (&Java)",
                                               "|",
                                               "Ovinta &Dataset (OVD)",
                                               "&R Surface Script (R)",
                                               "|",
                                               "Fuzzy Inference &System (FIS)",
                                               "Fuzzy Control &Language (FCL)"}
                                << QStringList{"onExportToOvl",     "onExportToCpp", "onExportToJava", "onExportToOvd",
                                               "onExportToRScript", "onExportToFis", "onExportToFcl"};
    }
    void submenuEntriesReachTheirSlots() {
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, slotNames);
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        QMenu* submenu = menuTitled(menuTitled(menuToolBar->menuBar()->actions(), "&File")->actions(), title);
        QVERIFY(submenu);
        // Each submenu shows the same icon as its counterpart action, for example the import icon
        // on "&Import From".
        QCOMPARE(imageOf(submenu->icon()), imageOf(QIcon(icon)));
        QCOMPARE(layoutOf(submenu->actions()), entries);
        // Separators are skipped; each entry must have no icon and no shortcut, and triggering it
        // appends one name, so calls ends up in entry order.
        for (QAction* entry : submenu->actions()) {
            if (entry->isSeparator()) continue;
            QVERIFY(entry->icon().isNull());
            QVERIFY(entry->shortcut().isEmpty());
            entry->trigger();
        }
        QCOMPARE(window.calls, slotNames);
    }

    // popup emits aboutToShow before the menu appears, so the window's slot has already run when
    // popup returns; the closer then shuts the menu once events are processed.
    void openRecentAsksTheWindowBeforeItOpens() {
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        PopupCloser closer;
        menuToolBar->openRecentMenu()->popup(QPoint(10, 10));
        QCOMPARE(window.calls, QStringList{"onAboutToShowRecentFiles"});
        OVQT_TRY_COMPARE(closer.seen.size(), 1);
        QCOMPARE(closer.seen.first().data(), menuToolBar->openRecentMenu());
    }

    // window picks the class: 0 a bare QMainWindow, 1 ActionWindow, 2 AlmostWindow. Each stops one
    // slot earlier than the full set, and function names the method where the failing lookup
    // happens.
    void missingSlotIsNamed_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("function");
        QTest::newRow("no slots at all") << 0 << "onNewEngine"
                                         << "ovqt::MenuToolBar::createActions";
        QTest::newRow("no menu slots") << 1 << "onAboutToShowRecentFiles"
                                       << "ovqt::MenuToolBar::createMenus";
        QTest::newRow("last export missing") << 2 << "onExportToFcl"
                                             << "ovqt::MenuToolBar::createMenus";
    }
    void missingSlotIsNamed() {
        QFETCH(int, window);
        QFETCH(QString, slot);
        QFETCH(QString, function);
        std::unique_ptr<QMainWindow> mainWindow;
        if (window == 0) mainWindow = std::make_unique<QMainWindow>();
        if (window == 1) mainWindow = std::make_unique<ActionWindow>();
        if (window == 2) mainWindow = std::make_unique<AlmostWindow>();
        // The window is the parent, so the commands are deleted with the window when the
        // unique_ptr is released at the end of the row.
        auto* menuToolBar = new ovqt::MenuToolBar(mainWindow.get());
        // createActions is expected to throw; if it returns normally, QFAIL ends the row.
        try {
            menuToolBar->createActions(mainWindow.get());
            QFAIL("no exception");
        } catch (const ov::Exception& e) {
            // what() carries the whole message, e.g. "[menu error] main window has no slot
            // <onExportToFcl>" followed by a newline, and a location part naming the throwing
            // function and a line.
            const QString message = QString::fromStdString(e.what());
            QVERIFY2(message.startsWith("[menu error] main window has no slot <" + slot + ">\n"), qPrintable(message));
            QVERIFY2(message.contains("{at src/MenuToolBar::" + function + "() [line:"), qPrintable(message));
        }
    }

    // Before placeToolBar the tool bar already exists as a child of the window but sits in no
    // area.
    void toolBarHoldsItsButtonsInOrder() {
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        QToolBar* toolBar = menuToolBar->toolBar();
        QVERIFY(toolBar);
        QCOMPARE(toolBar->parentWidget(), &window);
        // Placing it is the window's call.
        QCOMPARE(window.toolBarArea(toolBar), Qt::NoToolBarArea);
        // The user may move the bar between areas but may not tear it off into a floating window.
        QVERIFY(toolBar->isMovable());
        QVERIFY(!toolBar->isFloatable());
        QCOMPARE(toolBar->allowedAreas(), Qt::AllToolBarAreas);
        // The tool bar shows a subset of the menus: Open, Import and Export appear as buttons
        // under their tool tips, and the spacer sits between Preferences and the Help and About
        // pair.
        QCOMPARE(
            layoutOf(toolBar->actions()),
            (QStringList{"&New",           "Open...",        "&Save",   "Save &As...", "&Reload",      "|",
                         "Import from...", "Export to...",   "|",       "&Terms",      "Sur&face",     "&Benchmark",
                         "Si&mulation",    "Co&de",          "&Colors", "|",           "&Preferences", "<spacer>",
                         "QtOvinta &Help", "&About QtOvinta"}));
        // The spacer is a frameless QFrame on the tool bar, so it takes up room without drawing
        // anything.
        QFrame* spacer = menuToolBar->spacer();
        QVERIFY(spacer);
        QCOMPARE(spacer->parentWidget(), toolBar);
        QCOMPARE(spacer->frameShape(), QFrame::NoFrame);
    }

    // side is the expected icon edge: small, medium and large give 12, 18 and 24, whole numbers
    // from 8 to 64 are taken as pixels, and 7, 65, 16.5, an empty value or a word in other case
    // give 0, meaning the style's own size; a missing key acts like large.
    void toolBarSize_data() {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("side");  // 0: the style's own size
        QTest::newRow("missing") << false << "large" << 24;
        QTest::newRow("small") << true << "small" << 12;
        QTest::newRow("medium") << true << "medium" << 18;
        QTest::newRow("large") << true << "large" << 24;
        QTest::newRow("Large") << true << "Large" << 0;
        QTest::newRow("other word") << true << "huge" << 0;
        QTest::newRow("empty") << true << "" << 0;
        QTest::newRow("7") << true << "7" << 0;
        QTest::newRow("8") << true << "8" << 8;
        QTest::newRow("64") << true << "64" << 64;
        QTest::newRow("65") << true << "65" << 0;
        QTest::newRow("fraction") << true << "16.5" << 0;
    }
    void toolBarSize() {
        QFETCH(bool, set);
        QFETCH(QString, value);
        QFETCH(int, side);
        // Written before build, since the icon size is already applied when the commands are
        // created, as the check before placeToolBar shows.
        if (set) ovqt::Settings().setValue("toolBarSize", value);
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        QToolBar* toolBar = menuToolBar->toolBar();
        // The style's tool bar icon size for this bar is what an unset size shows before
        // placement.
        const int styleSide = toolBar->style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, toolBar);
        QCOMPARE(toolBar->iconSize(), side > 0 ? QSize(side, side) : QSize(styleSide, styleSide));
        // A size left unset follows the window's; the style's own (24) equals "large", so this tells them apart.
        menuToolBar->placeToolBar();
        // QMainWindow passes its icon size on only to tool bars whose size was never set
        // explicitly; 37 matches no row, so rows with side 0 now show 37 and the rest keep their
        // own side.
        window.setIconSize(QSize(37, 37));
        QCOMPARE(toolBar->iconSize(), side > 0 ? QSize(side, side) : QSize(37, 37));
        // The setting is only read: an invalid value such as "huge" stays stored as written.
        QCOMPARE(ovqt::Settings().value("toolBarSize").toString(), value);
    }

    // A missing key places the bar on the left; matching is exact, and any other name falls back
    // to top, so "TOP" lands on top only through that fallback, just as "Left" and "x" do.
    void toolBarPosition_data() {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Qt::ToolBarArea>("area");
        QTest::newRow("missing") << false << "left" << Qt::LeftToolBarArea;
        QTest::newRow("left") << true << "left" << Qt::LeftToolBarArea;
        QTest::newRow("right") << true << "right" << Qt::RightToolBarArea;
        QTest::newRow("bottom") << true << "bottom" << Qt::BottomToolBarArea;
        QTest::newRow("top") << true << "top" << Qt::TopToolBarArea;
        QTest::newRow("TOP") << true << "TOP" << Qt::TopToolBarArea;
        QTest::newRow("Left") << true << "Left" << Qt::TopToolBarArea;
        QTest::newRow("x") << true << "x" << Qt::TopToolBarArea;
    }
    void toolBarPosition() {
        QFETCH(bool, set);
        QFETCH(QString, value);
        QFETCH(Qt::ToolBarArea, area);
        // Written before build so placeToolBar finds it.
        if (set) ovqt::Settings().setValue("toolBarPosition", value);
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        // placeToolBar adds the bar to the window in the area read from the settings.
        menuToolBar->placeToolBar();
        QCOMPARE(window.toolBarArea(menuToolBar->toolBar()), area);
        // Left and right areas make the bar vertical, top and bottom horizontal.
        const bool vertical = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
        QCOMPARE(menuToolBar->toolBar()->orientation(), vertical ? Qt::Vertical : Qt::Horizontal);
        // The spacer expands along the bar and is ignored across it, e.g. on the left it stretches
        // in height and gives up its width.
        const QSizePolicy policy = menuToolBar->spacer()->sizePolicy();
        QCOMPARE(policy.horizontalPolicy(), vertical ? QSizePolicy::Ignored : QSizePolicy::Expanding);
        QCOMPARE(policy.verticalPolicy(), vertical ? QSizePolicy::Expanding : QSizePolicy::Ignored);
        QCOMPARE(ovqt::Settings().value("toolBarPosition").toString(), value);
    }

    // NoToolBarArea has no name of its own and is written as "top".
    void positionNames_data() {
        QTest::addColumn<Qt::ToolBarArea>("area");
        QTest::addColumn<QString>("position");
        QTest::newRow("left") << Qt::LeftToolBarArea << "left";
        QTest::newRow("right") << Qt::RightToolBarArea << "right";
        QTest::newRow("bottom") << Qt::BottomToolBarArea << "bottom";
        QTest::newRow("top") << Qt::TopToolBarArea << "top";
        QTest::newRow("none") << Qt::NoToolBarArea << "top";
    }
    void positionNames() {
        QFETCH(Qt::ToolBarArea, area);
        QFETCH(QString, position);
        QCOMPARE(ovqt::MenuToolBar::toolBarPosition(area), position);
        // Every name maps back to its area except the one for none, whose "top" reads back as the
        // top area.
        QCOMPARE(ovqt::MenuToolBar::toolBarArea(position), area == Qt::NoToolBarArea ? Qt::TopToolBarArea : area);
    }

    // What the window does when the user docks the bar elsewhere: the spacer turns with the bar.
    void spacerFollowsTheBarsOrientation() {
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        // With no setting the bar starts on the left, so it is vertical before the moves below.
        menuToolBar->placeToolBar();
        QFrame* spacer = menuToolBar->spacer();
        // orientSpacer is static and takes the spacer and the new orientation, so whoever owns the
        // bar can hook it to orientationChanged as done here.
        connect(menuToolBar->toolBar(), &QToolBar::orientationChanged, spacer,
                [spacer](Qt::Orientation orientation) { ovqt::MenuToolBar::orientSpacer(spacer, orientation); });
        // Moving from the left to the bottom turns the bar horizontal, so the signal fires and the
        // spacer now expands sideways.
        window.addToolBar(Qt::BottomToolBarArea, menuToolBar->toolBar());
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
        // Moving to the right turns it vertical again, and the two policies swap back.
        window.addToolBar(Qt::RightToolBarArea, menuToolBar->toolBar());
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }

    // The window's context menu policy must be NoContextMenu once the commands have been placed,
    // so right-clicking either bar opens nothing.
    void barsOfferNoContextMenu() {
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        menuToolBar->placeToolBar();
        showWindow(window);
        QCOMPARE(window.contextMenuPolicy(), Qt::NoContextMenu);
        const auto rightClick = [](QWidget* widget) {
            // The event carries both the local point (2, 2) and the same point mapped to the
            // screen, as a real right-click would.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(widget, &event);
        };
        // Created before the clicks so that any popup which did open would be caught and closed
        // instead of waiting forever.
        PopupCloser closer;
        rightClick(menuToolBar->toolBar());
        rightClick(menuToolBar->menuBar());
        // Nothing opened, so no popup is active after both clicks.
        QVERIFY(!QApplication::activePopupWidget());
        // The same click on a window left with its default would offer to hide the tool bar.
        window.setContextMenuPolicy(Qt::DefaultContextMenu);
        rightClick(menuToolBar->toolBar());
        // Under the default policy the same click does open the window's menu, which the closer
        // sees exactly once; so the silence earlier came from the policy.
        OVQT_TRY_COMPARE(closer.seen.size(), 1);
    }

    // The Open button is a split button: its main part triggers Open and its arrow drops Open
    // Recent. The top position keeps the bar horizontal, so the arrow sits at the button's right
    // edge.
    void openButtonOpensOrDropsTheRecentFiles() {
        ovqt::Settings().setValue("toolBarPosition", "top");
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        menuToolBar->placeToolBar();
        showWindow(window);
        QToolButton* open = buttonWithMenu(menuToolBar->toolBar(), menuToolBar->openRecentMenu());
        QVERIFY(open);
        QCOMPARE(open->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(open->toolTip(), QString("Open..."));
        QCOMPARE(imageOf(open->icon()), imageOf(QIcon(":/open.png")));
        // Four pixels in from the left at mid-height hits the main part of the button.
        QTest::mouseClick(open, Qt::LeftButton, Qt::NoModifier, QPoint(4, open->height() / 2));
        QCOMPARE(window.calls, QStringList{"onOpen"});

        // Cleared so the second check sees only what the arrow click causes.
        window.calls.clear();
        PopupCloser closer;
        // Three pixels from the right edge hits the arrow; the menu's own loop blocks mouseClick
        // until the closer shuts it, so the count can be checked without waiting.
        QTest::mouseClick(open, Qt::LeftButton, Qt::NoModifier, QPoint(open->width() - 3, open->height() / 2));
        QCOMPARE(closer.seen.size(), 1);
        QCOMPARE(closer.seen.first().data(), menuToolBar->openRecentMenu());
        // Opening the menu asks the window to fill it, but Open itself does not run.
        QCOMPARE(window.calls, QStringList{"onAboutToShowRecentFiles"});
    }

    // name is the button's object name; menu is the title of the File submenu the button must
    // drop.
    void importExportButtonsDropTheirMenu_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("menu");
        QTest::newRow("import") << "ov::importMenu"
                                << ":/import.png"
                                << "Import from..."
                                << "&Import From";
        QTest::newRow("export") << "ov::exportMenu"
                                << ":/export.png"
                                << "Export to..."
                                << "&Export To";
    }
    void importExportButtonsDropTheirMenu() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, toolTip);
        QFETCH(QString, menu);
        ovqt::Settings().setValue("toolBarPosition", "top");
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        menuToolBar->placeToolBar();
        showWindow(window);
        auto* button = menuToolBar->toolBar()->findChild<QToolButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), toolTip);
        QCOMPARE(imageOf(button->icon()), imageOf(QIcon(icon)));
        // InstantPopup makes the whole button open the menu, so clicking it triggers no action and
        // calls stays empty.
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QMenu* submenu = menuTitled(menuTitled(menuToolBar->menuBar()->actions(), "&File")->actions(), menu);
        QCOMPARE(button->menu(), submenu);
        PopupCloser closer;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QCOMPARE(closer.seen.size(), 1);
        QCOMPARE(closer.seen.first().data(), submenu);
        QCOMPARE(window.calls, QStringList());
    }

    // Deleting the commands takes the menu bar and tool bar with them; each QPointer reads null
    // once its widget is destroyed, and the window keeps no menu widget or tool bar.
    void deletingItRemovesTheBars() {
        RecordingWindow window;
        ovqt::MenuToolBar* menuToolBar = build(window);
        menuToolBar->placeToolBar();
        showWindow(window);
        const QPointer<QMenuBar> menuBar = menuToolBar->menuBar();
        const QPointer<QToolBar> toolBar = menuToolBar->toolBar();
        delete menuToolBar;
        QVERIFY(menuBar.isNull());
        QVERIFY(toolBar.isNull());
        QVERIFY(!window.menuWidget());
        QVERIFY(window.findChildren<QToolBar*>().isEmpty());
        // The resize and short wait make the window lay out and repaint without the bars.
        window.resize(640, 480);
        QTest::qWait(10);
    }

    // The window deletes the bars with itself; the commands then must not delete them again.
    void outlivingItsWindowDeletesNothingTwice() {
        // Built without a parent on the stack, so it outlives the window of the inner scope.
        ovqt::MenuToolBar menuToolBar;
        {
            RecordingWindow window;
            // Wired to a window that is destroyed at the closing brace together with the bars it
            // owns.
            menuToolBar.createActions(&window);
            menuToolBar.placeToolBar();
        }
        // The accessors report null once the window has destroyed the bars, before the commands'
        // own destructor runs at the end of the test.
        QVERIFY(!menuToolBar.menuBar());
        QVERIFY(!menuToolBar.toolBar());
    }

    void pictures_data() {
        QTest::addColumn<QString>("position");
        QTest::newRow("left") << "left";
        QTest::newRow("top") << "top";
    }
    // Both positions are shown at 800x600; each is saved as a screenshot and checked for fit and
    // for the spacer's push.
    void pictures() {
        QFETCH(QString, position);
        ovqt::Settings().setValue("toolBarPosition", position);
        RecordingWindow window;
        window.setWindowTitle("QtOvinta");
        ovqt::MenuToolBar* menuToolBar = build(window);
        menuToolBar->placeToolBar();
        showWindow(window);
        QToolBar* toolBar = menuToolBar->toolBar();
        ovqt::test::saveScreenshot(&window, "MenuToolBar-" + position);
        // Every button fits: no extension arrow hides the last ones.
        auto* extension = toolBar->findChild<QToolButton*>("qt_toolbar_ext_button");
        // The extension button may be absent or present but hidden; either way it is not shown.
        QVERIFY(!extension || !extension->isVisible());
        // The spacer pushes Help and About to the far end.
        const QRect about = toolBar->widgetForAction(menuToolBar->findChild<QAction*>("&About QtOvinta"))->geometry();
        const QRect spacer = menuToolBar->spacer()->geometry();
        if (position == "left") {
            // On the left the bar is vertical, so About's lower edge must lie within 12 pixels of
            // the bar's end, and the spacer must have taken some height.
            QVERIFY2(about.bottom() >= toolBar->height() - 12, qPrintable(QString::number(about.bottom())));
            QVERIFY2(spacer.height() > 0, qPrintable(QString::number(spacer.height())));
        } else {
            // On top the bar is horizontal, so About's right edge must lie within 12 pixels of the
            // end, and the spacer must be wider than 40 pixels.
            QVERIFY2(about.right() >= toolBar->width() - 12, qPrintable(QString::number(about.right())));
            QVERIFY2(spacer.width() > 40, qPrintable(QString::number(spacer.width())));
        }
    }
};

OVQT_TEST_MAIN(MenuToolBarTest)
#include "MenuToolBarTest.moc"
