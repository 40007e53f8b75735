// The main window's commands: its actions, menu bar and tool bar, each command connected by name to a slot of
// the main window. The commands' behaviour is the main window's; this class only builds and lays them out.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <Qt>

class QAction;
class QFrame;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace ovqt {

class MenuToolBar : public QObject {
    Q_OBJECT
public:
    // Builds nothing yet: call createActions.
    explicit MenuToolBar(QObject* parent = nullptr);
    // Deletes the menu bar and the tool bar, wherever they stand.
    ~MenuToolBar() override;
    MenuToolBar(const MenuToolBar&) = delete;
    MenuToolBar& operator=(const MenuToolBar&) = delete;

    // Keeps the main window (not owned), creates every action, then the menus and the tool bar. Throws
    // ov::Exception "[menu error] main window has no slot <name>" when the window lacks a slot a command needs.
    void createActions(QMainWindow* mainWindow);
    // Builds the menu bar and installs it in the main window, which then shows no context menu.
    // Needs the actions and the main window of createActions; throws as createActions does.
    void createMenus();
    // Builds the tool bar, a child of the main window but not yet in one of its areas (see placeToolBar).
    // Needs the actions and the menus; throws as createActions does.
    void createToolBar();

    // Puts the tool bar into the main window's area named by the setting "toolBarPosition" (stored as "left" when
    // missing) and stretches the spacer along it. Once, after createActions.
    void placeToolBar();

    // Null until built.
    QMenuBar* menuBar() const;
    QToolBar* toolBar() const;
    // The main window enables it only while its engine has a file.
    QAction* reloadAction() const { return _reload; }
    // Built empty: the main window fills it each time before it opens.
    QMenu* openRecentMenu() const { return _openRecent; }
    // The frame before the tool bar's last buttons, which pushes them to the far end.
    QFrame* spacer() const { return _spacer; }

    // "left", "right" and "bottom" name their areas (letter case counts); any other text is the top.
    static Qt::ToolBarArea toolBarArea(const QString& position);
    // The setting's text for the area: "left", "bottom", "right", or "top" for any other area.
    static QString toolBarPosition(Qt::ToolBarArea area);
    // Lets the spacer grow along a tool bar of that orientation and take no room across it.
    static void orientSpacer(QWidget* spacer, Qt::Orientation orientation);

private:
    QMainWindow* _mainWindow = nullptr;
    // The main window owns both once they are in it, yet either may go first: guarded, so neither is deleted twice.
    QPointer<QMenuBar> _menuBar;
    QPointer<QToolBar> _toolBar;

    QAction* _newEngine = nullptr;
    QAction* _open = nullptr;
    QAction* _save = nullptr;
    QAction* _saveAs = nullptr;
    QAction* _reload = nullptr;
    QAction* _import = nullptr;
    QAction* _export = nullptr;
    QAction* _terms = nullptr;
    QAction* _surface = nullptr;
    QAction* _benchmark = nullptr;
    QAction* _simulation = nullptr;
    QAction* _code = nullptr;
    QAction* _colors = nullptr;
    QAction* _about = nullptr;
    QAction* _aboutQt = nullptr;
    QAction* _help = nullptr;
    QAction* _documentation = nullptr;
    QAction* _askForHelp = nullptr;
    QAction* _acknowledgments = nullptr;
    QAction* _updates = nullptr;
    QAction* _quit = nullptr;
    QAction* _preferences = nullptr;

    QMenu* _openRecent = nullptr;
    QMenu* _importFrom = nullptr;
    QMenu* _exportTo = nullptr;
    QToolButton* _openButton = nullptr;
    QFrame* _spacer = nullptr;
};

}  // namespace ovqt
