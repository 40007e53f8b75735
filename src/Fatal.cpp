#include "Fatal.h"

#include "Application.h"

#include "ov/Exception.h"
#include "ov/ov.h"

#include <QThread>

#include <csignal>
#include <exception>
#include <iostream>
#include <unistd.h>

namespace ovqt {

namespace {

void writeError(const char* text, std::size_t size) {
    // Nothing to do when standard error is gone: the exit code still tells.
    while (size > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, size);
        if (written <= 0) return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void signalHandler(int signal) {
    // A widget cannot be shown from a signal handler: the state it would draw is what just failed.
    char message[48] = "[signal ";
    std::size_t size = 8;
    char digits[16];
    std::size_t count = 0;
    unsigned value = signal < 0 ? 0u : static_cast<unsigned>(signal);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < sizeof(digits));
    while (count > 0) message[size++] = digits[--count];
    for (const char c : {']', ' ', '\n'}) message[size++] = c;
    writeError(message, size);
    ::_exit(1);
}

void terminate() {
    static const char message[] = "[unexpected exception]\n";
    auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    if (application && QThread::currentThread() == application->thread()) {
        application->onException(
            ov::Exception("[unexpected exception]", "src/main", __LINE__, "ovqt::terminate"));
    }
    writeError(message, sizeof(message) - 1);
    ::_exit(1);
}

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg && ov::isLogging()) {
        std::cout << "src/main (" << __LINE__ << "):qFatal: " << message.toStdString() << std::endl;
    }
}

void installFatalHandlers() {
    std::set_terminate(&terminate);
    for (const int signal : {SIGSEGV, SIGABRT, SIGILL, SIGFPE}) std::signal(signal, &signalHandler);
#ifdef SIGXFSZ
    // A write past the file-size limit then fails with EFBIG and the save reports it, where the signal's default
    // would end the program and lose the unsaved work. Caught rather than ignored: a program started from here
    // (the desktop's opener of links) gets the default back when it is executed, where it would inherit an
    // ignored signal.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
#endif
}

}  // namespace ovqt
