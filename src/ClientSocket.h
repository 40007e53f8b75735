// The simulation's TCP client: a thread of its own that connects to a server and holds the connection.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace ovqt {

class SocketTranslator;
namespace detail {
class MessageInbox;
class SocketHandler;
}  // namespace detail

// Belongs to the GUI thread, where its signals are emitted and its operations are called; the socket exists
// only on the client's own thread, which the GUI thread reaches through queued calls.
class ClientSocket : public QThread {
    Q_OBJECT
public:
    explicit ClientSocket(QObject* parent = nullptr);
    // Stops the thread first. Never delete a client while connectToServer waits: use deleteLater.
    ~ClientSocket() override;

    // Takes the translator. Returns true when the connection stands; a failed attempt returns only after twice
    // "Simulation/clientConnectionWait" milliseconds, the events of the GUI thread but user input served meanwhile.
    bool connectToServer(const QString& host, int port, SocketTranslator* translator);
    // Sends the text as UTF-8 when connected, without waiting for it to be written.
    void send(const QString& message);
    bool isConnected() const;
    // The bytes of received text not yet handed on through receivedMessage.
    qint64 pendingBytes() const;
    // The bytes of received text that the receiver holds and has not yet taken in: the client stops reading while
    // this and the text waiting here together pass the inbox's limit (MessageInbox::costOf counts a message).
    void setReceiverBacklog(qint64 bytes);
    // Ends the connection and the thread, also one still connecting, and returns when the thread has finished.
    void stopThread();

signals:
    void receivedMessage(const QString& message);
    // The connection was made, or it was lost.
    void socketConnectionEvent();

protected:
    void run() override;

private:
    // Connects and serves the connection until it ends.
    void serve();

    std::unique_ptr<SocketTranslator> _translator;
    std::unique_ptr<detail::MessageInbox> _inbox;
    QString _host;
    int _port = 0;
    int _connectionWait = 1000;
    std::atomic<bool> _connected{false};
    // Guards the live handler and the stop request, which may come before the handler exists.
    std::mutex _mutex;
    detail::SocketHandler* _handler = nullptr;
    bool _stopping = false;
};

}  // namespace ovqt
