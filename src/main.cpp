// The program's entry: fatal handlers, the application object, its start routine and the event loop.
#include "Application.h"
#include "Fatal.h"
#include "Random.h"
#include "Settings.h"

#include <QDateTime>

#include <exception>

int main(int argc, char* argv[]) {
    // The resources live in a static library, whose unreferenced objects the linker would drop.
    Q_INIT_RESOURCE(ovqt);
    ovqt::Random::seed(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch() & 0xffffffffu));
    ovqt::installFatalHandlers();

    auto* application = new ovqt::Application(argc, argv);
    if (!ovqt::Settings().valueOrStoreDefault("logging", false).toBool()) {
        qInstallMessageHandler(&ovqt::messageHandler);
    }
    application->start();
    int exitCode = 0;
    try {
        exitCode = application->exec();
    } catch (const std::exception& exception) {
        application->onException(exception);
        exitCode = 1;
    }
    delete application;
    return exitCode;
}
