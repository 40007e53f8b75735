// The one application object: identity, style and term colours, and the barrier that shows every exception
// escaping a user action in the "Internal Error" dialog.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>

class QMainWindow;

namespace ovqt {

class AssociationStore;
class QtOvinta;

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The identity; they need no application object.
    static QString name();
    static QString version();
    static QString nameAndVersion();

    // The steps of construction, callable again so that changed settings can be applied.
    static void applyIdentity();
    // The "style" setting, or "Fusion" when no available style has that name; the setting is left as it is.
    static void applyStyle();
    static void storeStylesAvailable();
    // The three term colours from their settings, each falling back to its default.
    static void applyTermColors();
    // The start routine's step that copies "decimals", "macheps", "defuzzifierResolution", "logging" and
    // "debugging" into the library's settings, each number within what the application can use.
    static void applyLibrarySettings();

    // The start routine, called once before the event loop: main window, associations, splash screen,
    // library settings, first document, quiet update check.
    void start();
    // The path to open first: the file the desktop announced, else command-line argument 1 (absolute), else
    // the empty text for a new engine.
    static QString firstDocument(const QString& fileToOpen, const QStringList& arguments);

    // The main window, owned here; null until the start routine creates it.
    QtOvinta* mainWindow() const;

    // True while the start routine runs; the file-open event that arrived meanwhile (the last one wins).
    static bool starting;
    static QString fileToOpen;
    // Set once the main window has accepted its close: the program ends, and long work that takes events
    // between its steps (a surface being generated, an export) stops as its own stop or Cancel would.
    static bool quitting;

    // The desktop's file associations of ".ovl", ".fis" and ".fcl".
    void associateFiles();
    void dissociateFiles();
    void associateFile(const QString& description, const QString& extension, int iconIndex);
    void dissociateFile(const QString& extension);
    // Replaces the platform's store of associations (tests use an INI file).
    void setAssociationStore(std::unique_ptr<AssociationStore> store);

    // Shows the "Internal Error" dialog for the exception; the program goes on afterwards.
    virtual void onException(const std::exception& exception);
    // Event dispatch inside an exception barrier: false after an exception.
    bool notify(QObject* receiver, QEvent* event) override;
    // Opens the files announced by the desktop, or keeps them for the start routine.
    bool event(QEvent* event) override;

public slots:
    void logRandomTest();

private:
    QtOvinta* _mainWindow = nullptr;
    std::unique_ptr<AssociationStore> _associations;
};

}  // namespace ovqt
