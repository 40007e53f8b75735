// A program that meets one fatal situation on purpose, so that a test can watch how the application's
// handlers end it: fatal signals, an exception on a worker thread or out of main, Qt messages.
#include "Application.h"
#include "Fatal.h"
#include "support/Kit.h"

#include "ov/ov.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

int main(int argc, char* argv[]) {
    ovqt::test::prepareEnvironment();
    Q_INIT_RESOURCE(ovqt);
    ovqt::installFatalHandlers();
    ovqt::Application application(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "";

    if (std::strcmp(mode, "segv") == 0) std::raise(SIGSEGV);
    if (std::strcmp(mode, "fpe") == 0) std::raise(SIGFPE);
    if (std::strcmp(mode, "thread") == 0) {
        std::thread worker([] { throw std::runtime_error("worker"); });
        worker.join();
    }
    if (std::strcmp(mode, "main") == 0) {
        ovqt::test::ModalResponder responder;
        responder.answer("Internal Error", [](QWidget* box) {
            std::printf("answered\n");
            std::fflush(stdout);
            box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        throw std::runtime_error("out of main");
    }
    if (std::strcmp(mode, "quiet") == 0) {
        qInstallMessageHandler(&ovqt::messageHandler);
        ov::setLogging(false);
        qWarning("a warning nobody should see");
        qCritical("a critical message nobody should see");
        return 0;
    }
    return 3;
}
