/*
 * Builds the main window's commands from rows of a command table. createActions turns each row
 * into a QAction whose triggered signal goes to a main-window slot looked up by name, then calls
 * createMenus and createToolBar. Those two place the same actions into the File, Tools and Help
 * menus and onto the tool bar. The Open Recent, Import From and Export To menus are made once and
 * shared with tool buttons, so the tool bar must be built after the menus. Settings give the icon
 * size when the tool bar is built and its area when placeToolBar runs.
 */
#include "MenuToolBar.h"

#include "Settings.h"

#include "ov/Exception.h"

#include <QAbstractButton>
#include <QAction>
#include <QByteArray>
#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMetaObject>
#include <QSize>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>

#include <string>

namespace ovqt {

namespace {

// Connects by the slot's name, so the main window needs no header of ours and a test may stand in for it.
void connectToSlot(QObject* sender, const QMetaMethod& signal, QObject* receiver, const char* slot,
                   const char* function) {
    const QMetaObject* meta = receiver->metaObject();
    // The slot name gets "()" appended and is normalized before the lookup, so only a
    // parameterless slot matches: "onOpen" is looked up as "onOpen()".
    const QByteArray signature = QMetaObject::normalizedSignature((QByteArray(slot) + "()").constData());
    const int index = meta->indexOfSlot(signature.constData());
    // A missing slot (index -1) and a connection Qt refuses end in the same exception, which names
    // the slot and uses the caller's function name as the location.
    if (index < 0 || !QObject::connect(sender, signal, receiver, meta->method(index))) {
        throw ov::Exception("[menu error] main window has no slot <" + std::string(slot) + ">",
                            OV_AT("src/MenuToolBar", function));
    }
}

void connectTriggered(QAction* action, QObject* receiver, const char* slot, const char* function) {
    // The signal's checked flag is dropped, because the slots looked up here take no arguments.
    connectToSlot(action, QMetaMethod::fromSignal(&QAction::triggered), receiver, slot, function);
}

// One row of the command table. The key is either a standard one or a text; UnknownKey without text is none.
struct Command {
    // Menu text with its & mnemonic; it also becomes the action's object name and icon text.
    const char* text;
    const char* toolTip;
    const char* icon;
    QKeySequence::StandardKey standardKey;
    // A key in Qt's portable text form, translated before use; null when the row has no text key.
    const char* keyText;
    const char* slot;
};

constexpr QKeySequence::StandardKey noStandardKey = QKeySequence::UnknownKey;

// The action is parented to the MenuToolBar, not to the window. Its object name keeps the &, as in
// "&Open...".
QAction* createAction(MenuToolBar* owner, QMainWindow* mainWindow, const Command& command) {
    auto* action = new QAction(owner);
    const QString text = QString::fromUtf8(command.text);
    action->setObjectName(text);
    action->setText(text);
    action->setIconText(text);
    action->setIcon(QIcon(QString::fromUtf8(command.icon)));
    action->setToolTip(QString::fromUtf8(command.toolTip));
    // A standard key wins over a key text: setShortcuts installs every binding the platform lists
    // for it, while a key text gives a single shortcut.
    if (command.standardKey != noStandardKey) {
        action->setShortcuts(command.standardKey);
    } else if (command.keyText) {
        // The translated text is parsed, so a translator's key choice takes effect.
        action->setShortcut(QKeySequence(MenuToolBar::tr(command.keyText), QKeySequence::NativeText));
    }
    // A failure is reported under createActions, the public entry point, not under this helper.
    connectTriggered(action, mainWindow, command.slot, "ovqt::MenuToolBar::createActions");
    return action;
}

// A submenu entry: text only, connected like the commands.
void addEntry(QMenu* menu, const char* text, QMainWindow* mainWindow, const char* slot) {
    // menu->addAction makes an action owned by the menu, so submenu entries need no member of
    // their own.
    connectTriggered(menu->addAction(QString::fromUtf8(text)), mainWindow, slot, "ovqt::MenuToolBar::createMenus");
}

// A tool button that drops a submenu down at once, standing for an action placed nowhere else.
QToolButton* createMenuButton(QToolBar* toolBar, const QString& name, const QAction* action, QMenu* menu) {
    // With InstantPopup any press opens the menu, so the button needs no connection of its own. It
    // copies the action's icon and tool tip, so later changes to the action do not reach it.
    auto* button = new QToolButton(toolBar);
    button->setObjectName(name);
    button->setIcon(action->icon());
    button->setToolTip(action->toolTip());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

// The icon side the setting asks for, or 0 for the style's own.
int iconSide(const QString& toolBarSize) {
    // Named sizes map to fixed sides. Otherwise a decimal number from 8 to 64 is taken as it is:
    // "30" gives 30, while "7", "100" or "big" give 0 and leave the style's size.
    if (toolBarSize == "small") return 12;
    if (toolBarSize == "medium") return 18;
    if (toolBarSize == "large") return 24;
    bool ok = false;
    const int side = toolBarSize.toInt(&ok, 10);
    return ok && side >= 8 && side <= 64 ? side : 0;
}

}  // namespace

MenuToolBar::MenuToolBar(QObject* parent) : QObject(parent) {}

MenuToolBar::~MenuToolBar() {
    // Deleting through a guarded pointer does nothing once the main window has destroyed that bar;
    // a bar still in the window is taken out of it by its deletion.
    delete _menuBar.data();
    delete _toolBar.data();
}

QMenuBar* MenuToolBar::menuBar() const { return _menuBar; }

QToolBar* MenuToolBar::toolBar() const { return _toolBar; }

void MenuToolBar::createActions(QMainWindow* mainWindow) {
    // Kept for createMenus and createToolBar, which parent their bars to it and connect to its
    // slots.
    _mainWindow = mainWindow;
    QMainWindow* w = mainWindow;
    const auto none = noStandardKey;
    // The shortcut texts are marked for translation: a language may need other keys.
    _newEngine = createAction(this, w, {"&New", "New", ":/new.png", QKeySequence::New, nullptr, "onNewEngine"});
    _open = createAction(this, w, {"&Open...", "Open...", ":/open.png", QKeySequence::Open, nullptr, "onOpen"});
    _save = createAction(this, w, {"&Save", "Save", ":/save.png", QKeySequence::Save, nullptr, "onSave"});
    _saveAs = createAction(
        this, w, {"Save &As...", "Save as...", ":/save-as.png", none, QT_TR_NOOP("Ctrl+Shift+S"), "onSaveAs"});
    _reload = createAction(this, w, {"&Reload", "Reload", ":/reload.png", none, QT_TR_NOOP("Ctrl+R"), "onReload"});
    // Import and export are offered through their submenus; these two lend the menu buttons their look.
    _import = createAction(
        this, w, {"&Import from...", "Import from...", ":/import.png", none, QT_TR_NOOP("Ctrl+I"), "onImport"});
    _export = createAction(this, w,
                           {"&Export to...", "Export to...", ":/export.png", none, QT_TR_NOOP("Ctrl+E"), "onExport"});
    _terms = createAction(this, w, {"&Terms", "Terms", ":/terms.png", none, QT_TR_NOOP("Ctrl+T"), "onTerms"});
    _surface = createAction(this, w, {"Sur&face", "Surface", ":/surface.png", none, QT_TR_NOOP("Ctrl+F"), "onSurface"});
    _benchmark = createAction(
        this, w, {"&Benchmark", "Benchmark", ":/benchmark.png", none, QT_TR_NOOP("Ctrl+B"), "onBenchmark"});
    _simulation = createAction(
        this, w, {"Si&mulation", "Simulation", ":/simulation.png", none, QT_TR_NOOP("Ctrl+M"), "onSimulation"});
    _code = createAction(this, w, {"Co&de", "Code", ":/code.png", none, QT_TR_NOOP("Ctrl+D"), "onCode"});
    _colors = createAction(this, w, {"&Colors", "Colors", ":/colors.png", none, QT_TR_NOOP("Ctrl+L"), "onColors"});
    _about = createAction(
        this, w, {"&About QtOvinta", "About QtOvinta", ":/QtOvinta-22x22.png", none, QT_TR_NOOP("Ctrl+?"), "onAbout"});
    _aboutQt = createAction(this, w, {"About Qt", "About Qt", ":/Qt-22x22.png", none, nullptr, "onAboutQt"});
    _help = createAction(this, w, {"QtOvinta &Help", "QtOvinta Help", ":/help.png", none, QT_TR_NOOP("F1"), "onHelp"});
    // Placed nowhere, so its shortcut (the same F1 on most desktops) never competes with Help's.
    _documentation = createAction(this, w,
                                  {"Online &Documentation", "Online Documentation", ":/documentation.png",
                                   QKeySequence::HelpContents, nullptr, "onDocumentation"});
    _askForHelp = createAction(
        this, w, {"Online &Forums", "Online Forums", ":/online-forums.png", none, nullptr, "onAskForHelp"});
    _acknowledgments = createAction(
        this, w, {"Ac&knowledgments", "Acknowledgments", ":/acknowledgments.png", none, nullptr, "onAcknowledgments"});
    _updates = createAction(
        this, w, {"Software &Update", "Software Update", ":/updates.png", none, QT_TR_NOOP("Ctrl+U"), "onUpdates"});
    _quit = createAction(this, w, {"&Quit", "Quit", ":/quit.png", QKeySequence::Quit, nullptr, "onQuit"});
    _preferences = createAction(
        this, w,
        {"&Preferences", "Preferences", ":/preferences.png", QKeySequence::Preferences, nullptr, "onPreferences"});

    // Menus must come before the tool bar, which reuses the Open Recent, Import From and Export To
    // menus that createMenus makes.
    createMenus();
    createToolBar();
}

void MenuToolBar::createMenus() {
    const char* const function = "ovqt::MenuToolBar::createMenus";
    // Parented to the main window, so the window owns it even before setMenuBar.
    _menuBar = new QMenuBar(_mainWindow);
    _menuBar->setDefaultUp(false);
    // Asks for the platform's own menu bar where there is one; elsewhere the bar shows inside the
    // window.
    _menuBar->setNativeMenuBar(true);

    auto* file = new QMenu("&File", _menuBar);
    file->addAction(_newEngine);
    file->addSeparator();
    file->addAction(_open);
    _openRecent = new QMenu("Open Recent", file);
    _openRecent->setIcon(QIcon(":/open.png"));
    connectToSlot(_openRecent, QMetaMethod::fromSignal(&QMenu::aboutToShow), _mainWindow, "onAboutToShowRecentFiles",
                  function);
    file->addMenu(_openRecent);
    file->addSeparator();
    file->addAction(_save);
    file->addAction(_saveAs);
    file->addSeparator();
    file->addAction(_reload);
    file->addSeparator();

    // Kept as a member, as is the export menu, because createToolBar hands both to the import and
    // export menu buttons.
    _importFrom = new QMenu("&Import From", file);
    _importFrom->setIcon(QIcon(":/import.png"));
    addEntry(_importFrom, "&Ovinta Language (OVL)", _mainWindow, "onImportFromOvl");
    addEntry(_importFrom, "Fuzzy Inference &System (FIS)", _mainWindow, "onImportFromFis");
    addEntry(_importFrom, "Fuzzy Control &Language (FCL)", _mainWindow, "onImportFromFcl");
    file->addMenu(_importFrom);

    _exportTo = new QMenu("&Export To", file);
    _exportTo->setIcon(QIcon(":/export.png"));
    addEntry(_exportTo, "&Ovinta Language (OVL)", _mainWindow, "onExportToOvl");
    _exportTo->addSeparator();
    addEntry(_exportTo, "ovinta (&C++)", _mainWindow, "onExportToCpp");
    addEntry(_exportTo, "jovinta (&Java)", _mainWindow, "onExportToJava");
    _exportTo->addSeparator();
    addEntry(_exportTo, "Ovinta &Dataset (OVD)", _mainWindow, "onExportToOvd");
    addEntry(_exportTo, "&R Surface Script (R)", _mainWindow, "onExportToRScript");
    _exportTo->addSeparator();
    addEntry(_exportTo, "Fuzzy Inference &System (FIS)", _mainWindow, "onExportToFis");
    addEntry(_exportTo, "Fuzzy Control &Language (FCL)", _mainWindow, "onExportToFcl");
    file->addMenu(_exportTo);
    file->addSeparator();
    file->addAction(_preferences);
    file->addSeparator();
    file->addAction(_quit);
    _menuBar->addMenu(file);

    auto* tools = new QMenu("&Tools", _menuBar);
    // The Tools menu and the tool bar hold the same six action objects, so enabling or disabling
    // one shows in both places.
    tools->addActions({_terms, _surface, _benchmark, _simulation, _code, _colors});
    tools->addSeparator();
    tools->addAction(_updates);
    _menuBar->addMenu(tools);

    auto* help = new QMenu("&Help", _menuBar);
    help->addActions({_help, _askForHelp});
    help->addSeparator();
    help->addAction(_acknowledgments);
    help->addSeparator();
    help->addActions({_aboutQt, _about});
    _menuBar->addMenu(help);

    // The window takes ownership here; the guarded _menuBar notices if the window deletes it.
    _mainWindow->setMenuBar(_menuBar);
    // Without it, a right click on the bars would offer to hide the tool bar, with no way to bring it back.
    _mainWindow->setContextMenuPolicy(Qt::NoContextMenu);
}

void MenuToolBar::createToolBar() {
    _toolBar = new QToolBar(_mainWindow);
    // The setting is read, and "large" is stored when it is missing; a value iconSide rejects
    // leaves the style's icon size.
    const int side = iconSide(Settings().valueOrStoreDefault("toolBarSize", "large").toString());
    if (side > 0) _toolBar->setIconSize(QSize(side, side));
    // Movable among all four areas but never floating, so the bar always sits in an area that
    // toolBarPosition can name.
    _toolBar->setMovable(true);
    _toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    _toolBar->setFloatable(false);

    _toolBar->addAction(_newEngine);
    // Its main part opens a file, its arrow the recent ones.
    _openButton = new QToolButton(_toolBar);
    _openButton->setIcon(_open->icon());
    _openButton->setToolTip(_open->toolTip());
    _openButton->setMenu(_openRecent);
    _openButton->setPopupMode(QToolButton::MenuButtonPopup);
    // This button needs its own connection, unlike the import and export buttons: with
    // MenuButtonPopup a press on the main part emits clicked instead of opening the menu.
    connectToSlot(_openButton, QMetaMethod::fromSignal(&QAbstractButton::clicked), _mainWindow, "onOpen",
                  "ovqt::MenuToolBar::createToolBar");
    _toolBar->addWidget(_openButton);
    _toolBar->addActions({_save, _saveAs, _reload});
    _toolBar->addSeparator();
    // The two menu buttons get fixed object names; the actions whose look they borrow stay out of
    // the tool bar.
    _toolBar->addWidget(createMenuButton(_toolBar, "ov::importMenu", _import, _importFrom));
    _toolBar->addWidget(createMenuButton(_toolBar, "ov::exportMenu", _export, _exportTo));
    _toolBar->addSeparator();
    _toolBar->addActions({_terms, _surface, _benchmark, _simulation, _code, _colors});
    _toolBar->addSeparator();
    _toolBar->addAction(_preferences);
    // Its size policy is set by placeToolBar once the orientation is known; until then it keeps
    // QFrame's default.
    _spacer = new QFrame(_toolBar);
    _spacer->setFrameStyle(QFrame::NoFrame);
    _toolBar->addWidget(_spacer);
    _toolBar->addActions({_help, _about});
}

void MenuToolBar::placeToolBar() {
    // An unknown text lands at the top through toolBarArea.
    const Qt::ToolBarArea area = toolBarArea(Settings().valueOrStoreDefault("toolBarPosition", "left").toString());
    _mainWindow->addToolBar(area, _toolBar);
    // Top and bottom bars are horizontal, left and right ones vertical. If the bar is moved to an
    // area of the other orientation, the spacer keeps its old policy unless orientSpacer is called
    // again.
    const bool vertical = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
    orientSpacer(_spacer, vertical ? Qt::Vertical : Qt::Horizontal);
}

Qt::ToolBarArea MenuToolBar::toolBarArea(const QString& position) {
    if (position == "left") return Qt::LeftToolBarArea;
    if (position == "right") return Qt::RightToolBarArea;
    if (position == "bottom") return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}

// For the four single areas toolBarArea(toolBarPosition(a)) gives back a; combined areas or no
// area come out as "top".
QString MenuToolBar::toolBarPosition(Qt::ToolBarArea area) {
    switch (area) {
        case Qt::LeftToolBarArea:
            return "left";
        case Qt::BottomToolBarArea:
            return "bottom";
        case Qt::RightToolBarArea:
            return "right";
        default:
            return "top";
    }
}

// Ignored across lets the spacer shrink to nothing in the bar's thickness, so it never widens a
// vertical bar or heightens a horizontal one; Expanding along takes the spare length.
void MenuToolBar::orientSpacer(QWidget* spacer, Qt::Orientation orientation) {
    if (orientation == Qt::Horizontal) {
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    } else {
        spacer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    }
}

}  // namespace ovqt
