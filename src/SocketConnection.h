// One accepted connection of the simulation's TCP server, served as a task of the server's thread pool.
#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ovqt {

class SocketTranslator;

namespace detail {

// Carries received messages from socket threads to the thread it lives on, in the order in which they arrive.
// They pass under a mutex rather than as arguments of queued signals, so ThreadSanitizer sees the hand-over.
class MessageInbox : public QObject {
    Q_OBJECT
public:
    explicit MessageInbox(QObject* parent = nullptr);
    ~MessageInbox() override;

    // Beyond this many bytes of text waiting to be handed on, or handed on and not yet taken in by the receiver,
    // the sockets stop reading: the peers then wait in their own buffers, however slowly the receiver takes the
    // messages.
    static constexpr qint64 pendingLimit = 4 * 1024 * 1024;
    // What a message costs beyond its text: the receiver's work and memory for one more message, so that a flood
    // of tiny messages is held back as one of large ones.
    static constexpr qint64 messageOverhead = 1024;
    // How long one turn of the inbox's thread hands on messages before it lets other events in.
    static constexpr int deliverySlice = 20;

    // The bytes that a message costs while it waits, at least the bytes read for it.
    static qint64 costOf(const QString& message, qint64 bytesRead = 0);

    // Called on any thread, never blocking; the message is emitted through received on the inbox's own thread.
    void post(const QString& message, qint64 bytesRead = 0);
    // The bytes of the messages posted and not yet handed on; called on any thread.
    qint64 pendingBytes() const;
    // The bytes that the receiver has been handed and still holds, counted against the limit with the inbox's own
    // until the receiver says it has taken them in; set on any thread.
    void setReceiverBacklog(qint64 bytes);
    // Whether reading waits: what waits here and what the receiver holds reach the limit together.
    bool isFull() const;

signals:
    void received(const QString& message);

private:
    struct Message {
        QString text;
        qint64 cost = 0;
    };
    void deliver();

    mutable std::mutex _mutex;
    std::deque<Message> _messages;
    qint64 _pendingBytes = 0;
    qint64 _receiverBacklog = 0;
    bool _deliveryPosted = false;
};

// Owns a socket and the event loop that serves it, both on the thread that creates the handler; other threads
// reach it only through queued calls. Shared by the server's connections and the client.
class SocketHandler : public QObject {
    Q_OBJECT
public:
    // Largest message handed on at once, and the most that the socket buffers before the peer must wait.
    static constexpr qint64 messageLimit = 64 * 1024;
    static constexpr qint64 readBufferLimit = 1024 * 1024;
    // Beyond this many unwritten bytes a peer that does not read gets no further text.
    static constexpr qint64 writeBufferLimit = 4 * 1024 * 1024;
    // How often a handler that stopped reading looks again whether the inbox has room.
    static constexpr int resumeInterval = 10;
    // How long a close lets the unwritten bytes go out before the connection is aborted.
    static constexpr int closeWait = 500;

    // The translator and the inbox stay owned by the caller and must outlive the handler; without a translator,
    // every message is replaced by the given error text.
    SocketHandler(const SocketTranslator* translator, MessageInbox* inbox, const QString& missingTranslatorError);
    ~SocketHandler() override;

    QTcpSocket& socket() { return *_socket; }
    // Serves the socket until it is closed, by either side.
    void exec();

    // Called on any thread: the handler's thread writes a copy of the message, without reporting the outcome.
    void queueMessage(const QByteArray& message);

signals:
    // The peer closed the connection or the network failed; not emitted after a close of our own.
    void lost();

public slots:
    // Lets unwritten bytes go out for a short while, then aborts.
    void socketClose();

private slots:
    // Writes the queued messages and returns to the loop.
    void sendMessages();
    void socketDisconnected();
    void socketReadyRead();

private:
    const SocketTranslator* _translator;
    MessageInbox* _inbox;
    QString _missingTranslatorError;
    std::unique_ptr<QTcpSocket> _socket;
    QEventLoop _loop;
    // Runs while the inbox is full and reading waits.
    QTimer _resumeTimer;
    bool _closing = false;
    // The peer has gone while reading waited: the loop ends once its last bytes are handed on.
    bool _endAfterReading = false;
    // Messages pass under a mutex, each a copy of its own, so the threads share no data that ThreadSanitizer
    // cannot see them hand over.
    std::mutex _outboxMutex;
    std::vector<QByteArray> _outbox;
};

// The live connections of a server and whether they are being closed, under one mutex, so that a close never
// misses a connection that is just starting and no call reaches a handler that has ended.
class ConnectionRegistry {
public:
    // False while the connections are being closed: the handler must end at once.
    bool add(SocketHandler* handler);
    void remove(SocketHandler* handler);
    void setClosing(bool closing);
    // Counts a connection accepted and not yet ended, unless the given number of them is reached already.
    bool admit(int limit);
    // The last step of a connection's task: uncounts it, and the lock shows whatever the thread did to the thread
    // that locks the mutex next, which a thread pool's own waiting does not show to ThreadSanitizer.
    void leave();
    // Queued calls to every live handler.
    void send(const QByteArray& message);
    void close();

private:
    std::mutex _mutex;
    std::vector<SocketHandler*> _handlers;
    int _accepted = 0;
    bool _closing = false;
};

}  // namespace detail

// A runnable deleted by the pool when it ends; its socket and loop exist only inside run(), on the pool's thread.
class SocketConnection : public QRunnable {
public:
    // Takes the translator; the inbox and the registry must outlive the task, which the server's destructor
    // ensures.
    SocketConnection(qintptr socketDescriptor, SocketTranslator* translator, detail::MessageInbox* inbox,
                     detail::ConnectionRegistry* registry);
    ~SocketConnection() override;

    void run() override;

private:
    void serve();

    std::unique_ptr<SocketTranslator> _translator;
    qintptr _socketDescriptor;
    detail::MessageInbox* _inbox;
    detail::ConnectionRegistry* _registry;
};

}  // namespace ovqt
