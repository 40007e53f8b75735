#include "ServerSocket.h"

#include "SocketTranslator.h"

namespace ovqt {

ServerSocket::ServerSocket(QObject* parent) : QTcpServer(parent) {
    // Received text is relayed on this thread, where the window appends it in the order of arrival.
    connect(&_inbox, &detail::MessageInbox::received, this, &ServerSocket::receivedInputValues);
    // Requests reach the connections as queued calls on their own threads, never as direct slot calls.
    connect(this, &ServerSocket::sendMessage, this,
            [this](const QString& message) { _registry.send(message.toUtf8()); });
    connect(this, &ServerSocket::disconnectClient, this, [this]() { _registry.close(); });
}

ServerSocket::~ServerSocket() {
    closeConnections();
    close();
}

void ServerSocket::closeConnections() {
    // A connection that starts while the others close ends at once, so the wait ends as soon as they wind up.
    _registry.setClosing(true);
    emit disconnectClient();
    _pool.waitForDone();
    _registry.setClosing(false);
}

int ServerSocket::activeConnections() const { return _pool.activeThreadCount(); }

qint64 ServerSocket::pendingBytes() const { return _inbox.pendingBytes(); }

void ServerSocket::setReceiverBacklog(qint64 bytes) { _inbox.setReceiverBacklog(bytes); }

void ServerSocket::incomingConnection(qintptr socketDescriptor) {
    if (!_registry.admit(_pool.maxThreadCount() + waitingLimit)) {
        QTcpSocket refused;
        if (refused.setSocketDescriptor(socketDescriptor)) refused.abort();
        return;
    }
    _pool.start(new SocketConnection(socketDescriptor, new PlainTextTranslator, &_inbox, &_registry));
}

}  // namespace ovqt
