#include "Application.h"

#include "Links.h"
#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"

#include "ov/Exception.h"

#include <QColor>
#include <QIcon>
#include <QMainWindow>
#include <QStyleFactory>

namespace ovqt {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    applyIdentity();
    applyStyle();
    storeStylesAvailable();
    applyTermColors();
}

Application::~Application() = default;

QString Application::name() { return QStringLiteral("QtOvinta"); }
QString Application::version() { return QStringLiteral("6"); }
QString Application::nameAndVersion() { return name() + " " + version(); }

void Application::applyIdentity() {
    setOrganizationName("Ovinta");
    setOrganizationDomain(links::domain);
    setApplicationName(name());
    setWindowIcon(QIcon(":/QtOvinta-64x64.png"));
}

void Application::applyStyle() {
    QString style = Settings().valueOrStoreDefault("style", "Fusion").toString();
    if (!QStyleFactory::keys().contains(style, Qt::CaseSensitive)) style = "Fusion";
    setStyle(style);
}

void Application::storeStylesAvailable() { Settings().setValue("stylesAvailable", QStyleFactory::keys()); }

void Application::applyTermColors() {
    const auto colorOf = [](const char* key, const QColor& fallback) {
        const QColor color(Settings().valueOrStoreDefault(key, "").toString());
        return color.isValid() ? color : fallback;
    };
    Operation::setMinimumColor(colorOf("GraphicVariable/minimumColor", QColor(255, 255, 0)));
    Operation::setMaximumColor(colorOf("GraphicVariable/maximumColor", QColor(255, 0, 0)));
    Operation::setSelectedColor(colorOf("GraphicVariable/selectedColor", QColor(0, 191, 0)));
}

QMainWindow* Application::mainWindow() const { return _mainWindow.data(); }

void Application::setMainWindow(QMainWindow* mainWindow) { _mainWindow = mainWindow; }

void Application::onException(const std::exception& exception) {
    processEvents();
    QString body = QString::fromUtf8(exception.what());
    const std::string backtrace = ov::Exception::backtrace();
    if (!backtrace.empty()) body += "\n\nBACKTRACE:\n" + QString::fromStdString(backtrace);

    const QString forum = QString("<a href='%1'>%1</a>").arg(links::forum);
    const QString mail = QString("<a href='mailto:%1'>%1</a>").arg(links::mail);
    const QString header =
        "Apologies for this embarrassing error.<br><br><b>QtOvinta</b> will attempt to continue its operation, but "
        "you are advised to save your work in progress and restart the application.<br><br>Please, report the "
        "following details in the appropriate forum at " +
        forum + " or in an email to " + mail +
        ".<br><br>Your report will contribute to make <b>QtOvinta</b> an even better fuzzy logic control "
        "application.<br><br>Thank you very much for your help!";
    MessageBox box(mainWindow(), MessageBox::Error, "Internal Error", Operation::preformatted(header), body,
                   QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    box.exec();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& exception) {
        onException(exception);
    } catch (...) {
        onException(ov::Exception("[unexpected exception]", "src/Application", __LINE__, "ovqt::Application::notify"));
    }
    return false;
}

}  // namespace ovqt
