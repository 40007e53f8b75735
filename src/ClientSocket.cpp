#include "ClientSocket.h"

#include "Settings.h"
#include "SocketConnection.h"
#include "SocketTranslator.h"

#include "ov/ov.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

namespace ovqt {

ClientSocket::ClientSocket(QObject* parent) : QThread(parent), _inbox(new detail::MessageInbox) {
    connect(_inbox.get(), &detail::MessageInbox::received, this, &ClientSocket::receivedMessage);
}

ClientSocket::~ClientSocket() { stopThread(); }

bool ClientSocket::connectToServer(const QString& host, int port, SocketTranslator* translator) {
    // The translator is read on the client's thread: never replace it while that thread runs.
    if (isRunning()) stopThread();
    _host = host;
    _port = port;
    _translator.reset(translator);
    // The window waits twice this long with user input held back; a wait too short for even a loopback peer
    // is of no use.
    _connectionWait = Settings().boundedInt("Simulation/clientConnectionWait", 1000, 100, 10000);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = false;
    }

    QEventLoop wait;
    // The event is emitted on this thread by a queued call, so it cannot come before the loop runs.
    connect(this, &ClientSocket::socketConnectionEvent, &wait, &QEventLoop::quit);
    start(QThread::currentThread()->priority());
    QTimer::singleShot(2 * _connectionWait, &wait, &QEventLoop::quit);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    QGuiApplication::restoreOverrideCursor();
    return isConnected();
}

void ClientSocket::send(const QString& message) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_handler) _handler->queueMessage(message.toUtf8());
}

bool ClientSocket::isConnected() const { return _connected.load(); }

qint64 ClientSocket::pendingBytes() const { return _inbox->pendingBytes(); }

void ClientSocket::setReceiverBacklog(qint64 bytes) { _inbox->setReceiverBacklog(bytes); }

void ClientSocket::stopThread() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        if (_handler) QMetaObject::invokeMethod(_handler, &detail::SocketHandler::socketClose, Qt::QueuedConnection);
    }
    wait();
    // Pairs with the last lock of run(): the thread's writes are seen here before anything is destroyed.
    std::lock_guard<std::mutex> lock(_mutex);
    _connected = false;
}

void ClientSocket::run() {
    serve();
    std::lock_guard<std::mutex> lock(_mutex);
    _handler = nullptr;
}

void ClientSocket::serve() {
    detail::SocketHandler handler(_translator.get(), _inbox.get(),
                                  QStringLiteral("#Error: unable to determine translator for socket"));
    // A lost connection drops the flag at once, on this thread; the event follows by a queued call on the GUI
    // thread, the client's own, where every signal of the client is emitted.
    connect(
        &handler, &detail::SocketHandler::lost, &handler, [this]() { _connected = false; }, Qt::DirectConnection);
    connect(&handler, &detail::SocketHandler::lost, this, &ClientSocket::socketConnectionEvent, Qt::QueuedConnection);
    if (!_translator && ov::isLogging()) {
        OV_LOG("src/ClientSocket", "#Error: unable to determine translator for socket");
    }

    QTcpSocket& socket = handler.socket();
    socket.connectToHost(_host, static_cast<quint16>(_port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (!socket.waitForConnected(_connectionWait)) return;  // the handler's destructor aborts the attempt
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) return;
        _handler = &handler;
    }
    _connected = true;
    QMetaObject::invokeMethod(this, &ClientSocket::socketConnectionEvent, Qt::QueuedConnection);
    handler.exec();
    _connected = false;
    std::lock_guard<std::mutex> lock(_mutex);
    _handler = nullptr;
}

}  // namespace ovqt
