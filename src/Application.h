// The one application object: identity, style and term colours, and the barrier that shows every exception
// escaping a user action in the "Internal Error" dialog.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <exception>

class QMainWindow;

namespace ovqt {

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

    // The parent of the application's dialogs: the main window, or none while there is none.
    QMainWindow* mainWindow() const;
    void setMainWindow(QMainWindow* mainWindow);

    // Shows the "Internal Error" dialog for the exception; the program goes on afterwards.
    virtual void onException(const std::exception& exception);
    // Event dispatch inside an exception barrier: false after an exception.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QPointer<QMainWindow> _mainWindow;
};

}  // namespace ovqt
