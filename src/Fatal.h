// The program's last resorts: fatal signals, uncaught exceptions and the Qt message handler.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ovqt {

// Writes "[signal n]" to standard error and ends the process with exit code 1; only async-signal-safe calls.
void signalHandler(int signal);
// An uncaught exception: on the GUI thread the "Internal Error" dialog shows it first; then "[unexpected
// exception]" goes to standard error and the process ends with exit code 1.
[[noreturn]] void terminate();
// Drops Qt's messages, except fatal ones while the library logs.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
// Installs the terminate handler and the handlers of SIGSEGV, SIGABRT, SIGILL and SIGFPE, and a handler of SIGXFSZ
// that does nothing, so that a write past the file-size limit fails instead of ending the program.
// The application object installs them when it is built; main does so before, for its own first steps.
void installFatalHandlers();

}  // namespace ovqt
