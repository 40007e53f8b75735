// The application's main window: the engine controller in its centre, the document (the working engine, its
// file and the reference copy that tells whether it is modified), the recent files and dropped files.
#pragma once

#include "ov/imex/OvlExporter.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace ov {
class Engine;
}

namespace ovqt {

class Colors;
class EngineController;
class ImEx;
class MenuToolBar;
class Simulation;
class SoftwareUpdate;

class QtOvinta : public QMainWindow {
    Q_OBJECT
public:
    QtOvinta();
    ~QtOvinta() override;

    // Takes the engine over as the reference copy and loads a copy of it into the engine controller. False
    // when a file opened by the desktop meanwhile took its place: the engine is then deleted unused.
    bool setEngine(ov::Engine* engine);
    // Whether the working engine's text differs from the reference copy's.
    bool isEngineModified();
    // True when the working engine may be replaced: not modified, saved, or its changes discarded.
    bool confirmSaveChanges();
    // Opens any engine file by its suffix (or a format the user picks); failures are reported in boxes.
    void openFile(const QString& path);
    void addRecentFile(const QString& path);

    EngineController* engineController() const { return _engineController; }
    MenuToolBar* menuToolBar() const { return _menuToolBar; }
    SoftwareUpdate* softwareUpdate() const { return _softwareUpdate; }
    const ov::Engine* referenceEngine() const { return _referenceEngine.get(); }
    // Null until first opened, and again once deleted.
    ImEx* codeWindow() const;
    Colors* colorsWindow() const;
    Simulation* simulationWindow() const;
    QString filePath() const { return _filePath; }

    // The stored geometry and state, or a rectangle centred on the screen under the cursor, cut to that screen.
    void restoreWindowGeometry();
    // The geometry and state while "windowSaveGeometry" is true, and always the tool bar's side.
    void saveWindowGeometry();

public slots:
    void updateDecoration();
    void onNewEngine();
    void onOpen();
    void onAboutToShowRecentFiles();
    void onTriggerOpenRecentFile();
    // True when the file was written and its engine is the one shown: a file opened while the saved copy
    // loaded may have taken its place.
    bool onSave();
    bool onSaveAs();
    void onReload();
    void onFileChanged();
    void onImportFromOvl();
    void onImportFromFis();
    void onImportFromFcl();
    void onUpdates();
    void onAsyncUpdates();

    void onChangeToolBar(Qt::Orientation orientation);
    void onCode();
    void onImport();
    void onExport();
    void onExportToOvl();
    void onExportToOvd();
    void onExportToCpp();
    void onExportToJava();
    void onExportToRScript();
    void onExportToFis();
    void onExportToFcl();
    void onTerms();
    void onSurface();
    void onBenchmark();
    void onSimulation();
    void onColors();
    void onForceRedraw();
    void onAbout();
    void onAboutQt();
    void onHelp();
    void onAskForHelp();
    void onDocumentation();
    void onAcknowledgments();
    void onPreferences();
    void onQuit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Offers to save a modified engine, then asks to quit; either refused, the window stays open and nothing is
    // stored.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Opens the file; askToSave false when the caller has already settled the working engine's changes.
    void openFile(const QString& path, bool askToSave);
    void importFromText(int language);
    void storeRecentLocation(const QString& path);
    // Pops the tool bar's menu up beside its button and returns at once.
    void popUpMenu(const QString& buttonName);
    // Tells the settings where the window stands, where that came of defaults taken while they could not be read.
    void notePlaceTaken();

    MenuToolBar* _menuToolBar = nullptr;
    EngineController* _engineController = nullptr;
    SoftwareUpdate* _softwareUpdate = nullptr;
    // The one code, simulation and colours window; guarded, since each may be gone when the next command comes.
    QPointer<ImEx> _codeWindow;
    QPointer<Simulation> _simulationWindow;
    QPointer<Colors> _colorsWindow;
    ov::OvlExporter _exporter;
    QString _filePath;
    // Empty from the start, so that edits made after a first file failed to open still count.
    std::unique_ptr<ov::Engine> _referenceEngine;
};

}  // namespace ovqt
