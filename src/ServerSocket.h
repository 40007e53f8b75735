// The simulation's TCP server: every accepted connection is served as a task of the server's own thread pool.
#pragma once

#include "SocketConnection.h"

#include <QString>
#include <QTcpServer>
#include <QThreadPool>

namespace ovqt {

// Lives on the GUI thread. Received text arrives translated through receivedInputValues on that thread; the
// pool serves as many connections at once as the machine has logical processors, further ones wait unread, up to
// waitingLimit of them.
class ServerSocket : public QTcpServer {
    Q_OBJECT
public:
    // The most connections waiting for a free thread; those accepted beyond them are closed at once, so that a
    // flood of connections cannot use up the process's descriptors.
    static constexpr int waitingLimit = 64;

    explicit ServerSocket(QObject* parent = nullptr);
    // Closes every connection first, then stops listening.
    ~ServerSocket() override;

    // Ends every connection, also those still waiting in the pool, and returns when none is left.
    void closeConnections();
    // The number of connections being served.
    int activeConnections() const;
    // The bytes of received text not yet handed on through receivedInputValues.
    qint64 pendingBytes() const;
    // The bytes of received text that the receiver holds and has not yet taken in: the connections stop reading
    // while this and the text waiting here together pass the inbox's limit (MessageInbox::costOf counts a message).
    void setReceiverBacklog(qint64 bytes);

signals:
    // Every connection sends the message, encoded as UTF-8.
    void sendMessage(QString message);
    void receivedInputValues(const QString& values);
    // Every live connection closes.
    void disconnectClient();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    // Both outlive the pool, whose destruction waits for every task.
    detail::ConnectionRegistry _registry;
    detail::MessageInbox _inbox;
    QThreadPool _pool;
};

}  // namespace ovqt
