#include "Application.h"

#include "AssociationStore.h"
#include "Fatal.h"
#include "Links.h"
#include "MessageBox.h"
#include "Operation.h"
#include "QtOvinta.h"
#include "Random.h"
#include "Settings.h"

#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/ov.h"

#include <QColor>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QIcon>
#include <QPixmap>
#include <QSplashScreen>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ovqt {

namespace {

// The most decimals Qt's spin boxes take, and more than any double needs: its smallest value has 323 zeros
// after the point before its first digit.
constexpr double kMaximumDecimals = DBL_MAX_10_EXP + DBL_DIG;

}  // namespace

bool Application::starting = false;
bool Application::quitting = false;
QString Application::fileToOpen;

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), _associations(AssociationStore::platform()) {
    // Whatever builds the application, the program or a test of it, runs with the program's own handlers.
    installFatalHandlers();
    applyIdentity();
    applyStyle();
    storeStylesAvailable();
    applyTermColors();
}

Application::~Application() {
    delete _mainWindow;
    _mainWindow = nullptr;
}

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

void Application::applyLibrarySettings() {
    // Up to Qt's own limit of decimals (that of its spin boxes), which shows every digit a double can hold; a
    // huge count would only make every number text exhaust memory. A negative count is no count of digits: cut
    // to 0, it would round every later save to integers, so it reads as the default.
    const double decimals = Settings().number("decimals", 3);
    ov::setDecimals(decimals < 0.0 ? 3 : static_cast<int>(std::lround(std::min(decimals, kMaximumDecimals))));
    // Any finite tolerance is a choice (0 compares exactly); a negative, infinite or unreadable one is none.
    const double macheps = ov::Operation::toScalar(
        Settings().valueOrStoreDefault("macheps", "1e-6").toString().toStdString(), std::nan(""));
    ov::setMacheps(std::isfinite(macheps) && macheps >= 0.0 ? macheps : 1e-6);
    // The range of the variable editor's resolution box.
    ov::IntegralDefuzzifier::setDefaultResolution(Settings().boundedInt("defuzzifierResolution", 100, 10, 10000000));
    ov::setLogging(Settings().valueOrStoreDefault("logging", false).toBool());
    ov::setDebugging(Settings().valueOrStoreDefault("debugging", false).toBool());
}

QtOvinta* Application::mainWindow() const { return _mainWindow; }

void Application::setAssociationStore(std::unique_ptr<AssociationStore> store) { _associations = std::move(store); }

void Application::start() {
    starting = true;
    _mainWindow = new QtOvinta();
    if (Settings().valueOrStoreDefault("associateFiles", true).toBool()) {
        associateFiles();
    } else {
        dissociateFiles();
    }
    QSplashScreen splash(QPixmap(":/QtOvinta-128x128.png"));
    splash.show();

    applyLibrarySettings();

    // File-open events of the desktop arrive during this wait.
    QEventLoop wait;
    QTimer::singleShot(1500, &wait, &QEventLoop::quit);
    wait.exec();

    try {
        _mainWindow->show();
        splash.finish(_mainWindow);
        const QString first = firstDocument(fileToOpen, arguments());
        if (first.isEmpty()) {
            _mainWindow->onNewEngine();
        } else {
            _mainWindow->openFile(first);
        }
        if (Settings().valueOrStoreDefault("checkForUpdates", true).toBool()) _mainWindow->onAsyncUpdates();
    } catch (const std::exception& exception) {
        onException(exception);
    }
    starting = false;
}

QString Application::firstDocument(const QString& fileToOpen, const QStringList& arguments) {
    if (!fileToOpen.isEmpty()) return QFileInfo(fileToOpen).absoluteFilePath();
    if (arguments.size() < 2) return QString();
    return QFileInfo(arguments.at(1)).absoluteFilePath();
}

bool Application::event(QEvent* event) {
    if (event->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent*>(event)->file();
        if (QFileInfo::exists(path)) {
            // Before the main window can take it, the path waits for the start routine.
            if (starting || !_mainWindow) {
                fileToOpen = path;
            } else {
                _mainWindow->openFile(path);
            }
        }
    }
    return QApplication::event(event);
}

void Application::associateFiles() {
    associateFile("Ovinta Language", ".ovl", 1);
    associateFile("Fuzzy Inference System", ".fis", 2);
    associateFile("Fuzzy Control Language", ".fcl", 3);
}

void Application::dissociateFiles() {
    dissociateFile(".ovl");
    dissociateFile(".fis");
    dissociateFile(".fcl");
}

void Application::associateFile(const QString& description, const QString& extension, int iconIndex) {
    const QString progId = name() + extension;
    const QString exe = QDir::toNativeSeparators(applicationFilePath());
    _associations->setValue("Software/Classes/" + progId + "/Default", description);
    _associations->setValue("Software/Classes/" + progId + "/DefaultIcon/Default", QString("%1,%2").arg(exe).arg(iconIndex));
    _associations->setValue("Software/Classes/" + progId + "/shell/open/command/Default",
                            "\"" + exe + "\" \"%1\"");
    _associations->setValue("Software/Classes/" + extension + "/Default", progId);
}

void Application::dissociateFile(const QString& extension) {
    const QString progId = name() + extension;
    _associations->remove("Software/Classes/" + progId);
    // An extension that another program has taken since stays with it.
    if (_associations->value("Software/Classes/" + extension + "/Default") == progId) {
        _associations->remove("Software/Classes/" + extension);
    }
}

void Application::logRandomTest() {
    if (ov::isLogging()) OV_LOG("src/Application", "Random: " + std::to_string(Random::next()));
}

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
    MessageBox box(_mainWindow, MessageBox::Error, "Internal Error", Operation::preformatted(header), body,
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
