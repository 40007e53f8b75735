#include "SocketConnection.h"

#include "SocketTranslator.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace ovqt {

namespace detail {

MessageInbox::MessageInbox(QObject* parent) : QObject(parent) {}

MessageInbox::~MessageInbox() = default;

qint64 MessageInbox::costOf(const QString& message, qint64 bytesRead) {
    return std::max(bytesRead, message.size() * qint64(sizeof(QChar))) + messageOverhead;
}

void MessageInbox::post(const QString& message, qint64 bytesRead) {
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const qint64 cost = costOf(message, bytesRead);
        _messages.push_back({message, cost});
        _pendingBytes += cost;
        post = !_deliveryPosted;
        _deliveryPosted = true;
    }
    // One delivery takes every message waiting, so only the first of them needs to ask for one.
    if (post) QMetaObject::invokeMethod(this, &MessageInbox::deliver, Qt::QueuedConnection);
}

void MessageInbox::deliver() {
    // Bounded in time, whatever the receiver does with each message: the rest follow in a later turn.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Message message;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_messages.empty()) {
                _deliveryPosted = false;
                return;
            }
            if (clock.elapsed() >= deliverySlice) break;
            message = std::move(_messages.front());
            _messages.pop_front();
        }
        emit received(message.text);
        // Counted until handed on: a slow receiver holds back the sockets while it still works through the batch.
        std::lock_guard<std::mutex> lock(_mutex);
        _pendingBytes -= message.cost;
    }
    QMetaObject::invokeMethod(this, &MessageInbox::deliver, Qt::QueuedConnection);
}

qint64 MessageInbox::pendingBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _pendingBytes;
}

void MessageInbox::setReceiverBacklog(qint64 bytes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _receiverBacklog = bytes;
}

bool MessageInbox::isFull() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _pendingBytes + _receiverBacklog >= pendingLimit;
}

SocketHandler::SocketHandler(const SocketTranslator* translator, MessageInbox* inbox,
                             const QString& missingTranslatorError)
    : _translator(translator), _inbox(inbox), _missingTranslatorError(missingTranslatorError), _socket(new QTcpSocket) {
    // A peer that sends faster than we read waits in its own buffers instead of ours.
    _socket->setReadBufferSize(readBufferLimit);
    connect(_socket.get(), &QTcpSocket::disconnected, this, &SocketHandler::socketDisconnected);
    connect(_socket.get(), &QTcpSocket::readyRead, this, &SocketHandler::socketReadyRead);
    _resumeTimer.setSingleShot(true);
    _resumeTimer.setInterval(resumeInterval);
    connect(&_resumeTimer, &QTimer::timeout, this, &SocketHandler::socketReadyRead);
}

SocketHandler::~SocketHandler() {
    // No notification of a socket torn down here may reach the half-destroyed handler.
    _socket->disconnect(this);
    _socket->abort();
}

void SocketHandler::exec() {
    if (_closing || _socket->state() != QAbstractSocket::ConnectedState) return;
    _loop.exec();
}

void SocketHandler::socketClose() {
    if (_endAfterReading) _loop.quit();
    if (_closing) return;
    _closing = true;
    _socket->disconnectFromHost();
    if (_socket->state() == QAbstractSocket::UnconnectedState) {
        _loop.quit();
        return;
    }
    // The peer may never read what is still unwritten: the close is bounded.
    QTimer::singleShot(closeWait, this, [this]() {
        _socket->abort();
        _loop.quit();
    });
}

void SocketHandler::queueMessage(const QByteArray& message) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(_outboxMutex);
        _outbox.emplace_back(message.constData(), message.size());
        first = _outbox.size() == 1;
    }
    if (first) QMetaObject::invokeMethod(this, &SocketHandler::sendMessages, Qt::QueuedConnection);
}

void SocketHandler::sendMessages() {
    std::vector<QByteArray> messages;
    {
        std::lock_guard<std::mutex> lock(_outboxMutex);
        messages.swap(_outbox);
    }
    for (const QByteArray& message : messages) {
        if (_closing || _socket->state() != QAbstractSocket::ConnectedState) return;
        // A peer that does not read gets no more than the buffer holds: it cannot make us hold unbounded memory.
        if (_socket->bytesToWrite() > writeBufferLimit) return;
        _socket->write(message);
    }
}

void SocketHandler::socketDisconnected() {
    const bool closedByPeer = !_closing;
    if (closedByPeer) {
        _closing = true;
        emit lost();
    }
    // What the peer sent before it left stays readable and is still handed on, unless we close ourselves.
    if (closedByPeer && _resumeTimer.isActive()) {
        _endAfterReading = true;
        return;
    }
    _loop.quit();
}

void SocketHandler::socketReadyRead() {
    // Each read is one message of at most messageLimit bytes, decoded up to its first zero byte.
    while (_socket->bytesAvailable() > 0) {
        // A full inbox stops the reading: the bytes wait in the socket's bounded buffer, then in the peer's.
        if (_inbox->isFull()) {
            if (!_resumeTimer.isActive()) _resumeTimer.start();
            return;
        }
        QByteArray bytes = _socket->read(messageLimit);
        if (bytes.isEmpty()) break;
        // Counted as read, also the bytes after a zero byte that are dropped: what a peer pushes is held back by
        // what it sends, not by what is kept of it.
        const qint64 bytesRead = bytes.size();
        const int zero = bytes.indexOf('\0');
        if (zero >= 0) bytes.truncate(zero);
        if (_translator) {
            _inbox->post(_translator->translate(QString::fromUtf8(bytes)), bytesRead);
        } else {
            _inbox->post(_missingTranslatorError, bytesRead);
        }
    }
    if (_endAfterReading) _loop.quit();
}

bool ConnectionRegistry::admit(int limit) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_accepted >= limit) return false;
    ++_accepted;
    return true;
}

void ConnectionRegistry::leave() {
    std::lock_guard<std::mutex> lock(_mutex);
    --_accepted;
}

bool ConnectionRegistry::add(SocketHandler* handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_closing) return false;
    _handlers.push_back(handler);
    return true;
}

void ConnectionRegistry::remove(SocketHandler* handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    _handlers.erase(std::remove(_handlers.begin(), _handlers.end(), handler), _handlers.end());
}

void ConnectionRegistry::setClosing(bool closing) {
    std::lock_guard<std::mutex> lock(_mutex);
    _closing = closing;
}

void ConnectionRegistry::send(const QByteArray& message) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (SocketHandler* handler : _handlers) handler->queueMessage(message);
}

void ConnectionRegistry::close() {
    std::lock_guard<std::mutex> lock(_mutex);
    for (SocketHandler* handler : _handlers) {
        QMetaObject::invokeMethod(handler, &SocketHandler::socketClose, Qt::QueuedConnection);
    }
}

}  // namespace detail

SocketConnection::SocketConnection(qintptr socketDescriptor, SocketTranslator* translator, detail::MessageInbox* inbox,
                                   detail::ConnectionRegistry* registry)
    : _translator(translator), _socketDescriptor(socketDescriptor), _inbox(inbox), _registry(registry) {
    setAutoDelete(true);
}

SocketConnection::~SocketConnection() = default;

void SocketConnection::run() {
    serve();
    _translator.reset();
    // The last step of the task: closeConnections locks the registry once the pool is done.
    _registry->leave();
}

void SocketConnection::serve() {
    detail::SocketHandler handler(_translator.get(), _inbox,
                                  QStringLiteral("#Error: unable to determine format of socket"));
    QTcpSocket& socket = handler.socket();
    if (!socket.setSocketDescriptor(_socketDescriptor)) {
        _inbox->post(QStringLiteral("#Error: ") + socket.errorString());
        return;
    }
    if (!_registry->add(&handler)) return;  // the handler's destructor aborts the connection
    handler.exec();
    _registry->remove(&handler);
}

}  // namespace ovqt
