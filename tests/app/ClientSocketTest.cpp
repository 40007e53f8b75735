// The simulation's TCP client against a real server on the loopback interface.
#include "ClientSocket.h"
#include "Settings.h"
#include "SocketTranslator.h"

#include "SocketPeers.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

using ovqt::ClientSocket;
using ovqt::test::waitFor;

namespace {

// A client connected to a server of the test's own, with the server's end of the connection.
struct Connected {
    // Listens on a port that the system picks when connect() asks for port 0, so tests never
    // collide on a fixed port.
    QTcpServer server;
    ClientSocket client;
    // Each string that the client's receivedMessage signal carries, in order of arrival. The
    // lambda set up in the constructor appends to it.
    QStringList messages;
    // The server's end of the connection. Members are destroyed in reverse order, so this socket
    // goes before the client and the server.
    std::unique_ptr<QTcpSocket> peer;

    // The signal is hooked up before any connection is made, so no message that arrives early is
    // missed.
    Connected() {
        QObject::connect(&client, &ClientSocket::receivedMessage,
                         [this](const QString& message) { messages.append(message); });
    }
    // Returns false at the first step that fails: listening on a system-chosen port, the client's
    // own connect, or the server never seeing the connection within waitFor's limit. The default
    // host and address are both IPv4 loopback.
    bool connect(const QString& host = "127.0.0.1", const QHostAddress& address = QHostAddress::LocalHost) {
        if (!server.listen(address, 0)) return false;
        if (!client.connectToServer(host, server.serverPort(), new ovqt::PlainTextTranslator)) return false;
        if (!waitFor([&]() { return server.hasPendingConnections(); })) return false;
        peer.reset(server.nextPendingConnection());
        // The server is the accepted socket's parent, so detaching it leaves the unique_ptr as its
        // only owner and avoids a second delete.
        peer->setParent(nullptr);
        return true;
    }
};

// A port on which nothing listens.
quint16 refusedPort() {
    // The server takes a free port and closes it again when it is destroyed on return. That leaves
    // a port number on which nothing listens.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

}  // namespace

class ClientSocketTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so a setting such as clientConnectionWait written by one
    // test does not carry into the next.
    void init() { ovqt::test::resetSettings(); }

    void receivesSendsAndLosesTheServer() {
        Connected c;
        QSignalSpy events(&c.client, &ClientSocket::socketConnectionEvent);
        QVERIFY(c.connect());
        QVERIFY(c.client.isConnected());
        // Exactly one connection event is expected once the connection is made.
        QCOMPARE(events.count(), 1);

        // The test expects this raw line to reach the client as "1 2\n3": the text before the
        // colon dropped, commas turned into blanks and semicolons into line ends.
        c.peer->write("InputValues: 1,2;3");
        QVERIFY(waitFor([&]() { return !c.messages.isEmpty(); }));
        QCOMPARE(c.messages, QStringList({"1 2\n3"}));

        // The text holds a non-ASCII character, so the peer must receive exactly its UTF-8 bytes,
        // not some other encoding.
        const QString text = QString::fromUtf8("1 \xc3\xbc\n2 3");
        c.client.send(text);
        // Waits until at least as many bytes as the UTF-8 form have arrived, then compares them
        // byte for byte.
        QVERIFY(waitFor([&]() { return c.peer->bytesAvailable() >= text.toUtf8().size(); }));
        QCOMPARE(c.peer->readAll(), text.toUtf8());

        // The server closing its end must produce exactly one more event, two in all. The 50 ms
        // wait checks that no third event follows.
        c.peer->disconnectFromHost();
        QVERIFY(waitFor([&]() { return events.count() == 2; }));
        QVERIFY(!c.client.isConnected());
        QTest::qWait(50);
        QCOMPARE(events.count(), 2);
        // Sending with no connection must return without effect or crash.
        c.client.send("after");  // nothing to send on
    }

    void refusedPortWaitsOutTheTimer() {
        // With a wait of 300 ms, the refused attempt must take at least 600 ms before
        // connectToServer returns false. That is at least twice the configured wait.
        ovqt::Settings().setValue("Simulation/clientConnectionWait", 300);
        ClientSocket client;
        QSignalSpy events(&client, &ClientSocket::socketConnectionEvent);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!client.connectToServer("127.0.0.1", refusedPort(), new ovqt::PlainTextTranslator));
        QVERIFY2(timer.elapsed() >= 600, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!client.isConnected());
        // No event is emitted because no connection was ever made.
        QCOMPARE(events.count(), 0);
        client.send("1 2");  // does nothing
        client.stopThread();
        QVERIFY(client.isFinished());
    }

    // The address column holds a QHostAddress::SpecialAddress as an int, turned back at fetch
    // time. The "name" row listens on Any so that "localhost" can reach the server whether it
    // resolves to IPv4 or IPv6.
    void hosts_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("address");
        QTest::newRow("name") << "localhost" << int(QHostAddress::Any);
        QTest::newRow("IPv4") << "127.0.0.1" << int(QHostAddress::LocalHost);
        QTest::newRow("IPv6") << "::1" << int(QHostAddress::LocalHostIPv6);
    }
    void hosts() {
        QFETCH(QString, host);
        QFETCH(int, address);
        const auto special = QHostAddress::SpecialAddress(address);
        // Machines without an IPv6 loopback cannot listen on ::1, so the row is skipped rather
        // than failed.
        if (special == QHostAddress::LocalHostIPv6) {
            QTcpServer probe;
            if (!probe.listen(special, 0)) QSKIP("no IPv6 loopback");
        }
        Connected c;
        QVERIFY(c.connect(host, special));
        c.peer->write("1 2");
        QVERIFY(waitFor([&]() { return c.messages == QStringList({"1 2"}); }));
    }

    void hostileServers_data() { ovqt::test::addHostilePeerRows(); }
    void hostileServers() {
        QFETCH(bool, closeAtOnce);
        Connected c;
        QSignalSpy events(&c.client, &ClientSocket::socketConnectionEvent);
        QVERIFY(c.connect());
        // An abort resets the connection at once. The client must see both the connect and the
        // loss event and report itself unconnected.
        if (closeAtOnce) {
            c.peer->abort();
            QVERIFY(waitFor([&]() { return events.count() == 2; }));
            QVERIFY(!c.client.isConnected());
            return;
        }
        ovqt::test::checkHostilePeer(*c.peer, c.messages);
    }

    void fastServerWaitsForTheReceiver() {
        Connected c;
        QVERIFY(c.connect());
        // The lambda lets the shared helper read how many bytes the client still holds unread.
        ovqt::test::checkBackPressure(*c.peer, c.messages, [&]() { return c.client.pendingBytes(); });
    }

    void zeroEndedFloodWaitsForTheReceiver() {
        Connected c;
        QVERIFY(c.connect());
        ovqt::test::checkZeroEndedFlood(*c.peer, c.messages, [&]() { return c.client.pendingBytes(); });
    }

    void receiverBacklogHoldsReading() {
        Connected c;
        QVERIFY(c.connect());
        // The lambda lets the helper set the receiver's backlog on the client while it drives the
        // peer.
        ovqt::test::checkReceiverBacklog(*c.peer, c.messages,
                                         [&](qint64 bytes) { c.client.setReceiverBacklog(bytes); });
    }

    void stopWhileConnecting() {
        // A stop that comes while the thread still connects ends it as soon as the attempt is over.
        ovqt::Settings().setValue("Simulation/clientConnectionWait", 300);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        ClientSocket client;
        // A zero-time single shot runs only once the event loop turns. The test relies on
        // connectToServer turning it while it waits, so the stop arrives mid-attempt.
        QTimer::singleShot(0, &client, [&]() { client.stopThread(); });
        // The return value is not checked. Either outcome is acceptable as long as the thread has
        // finished and no connection remains.
        client.connectToServer("127.0.0.1", server.serverPort(), new ovqt::PlainTextTranslator);
        QVERIFY(client.isFinished());
        QVERIFY(!client.isConnected());
    }

    void connectStopCycles() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Fifty cycles of connect and destroy. Odd cycles call stopThread first, even cycles rely
        // on destruction alone.
        for (int cycle = 0; cycle < 50; ++cycle) {
            auto client = std::make_unique<ClientSocket>();
            QVERIFY(client->connectToServer("127.0.0.1", server.serverPort(), new ovqt::PlainTextTranslator));
            QVERIFY(waitFor([&]() { return server.hasPendingConnections(); }));
            std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
            peer->setParent(nullptr);
            if (cycle % 2) client->stopThread();
            client.reset();
            // readAll drains any bytes still pending, so the peer can notice the close and reach
            // UnconnectedState.
            QVERIFY(waitFor([&]() {
                peer->readAll();
                return peer->state() == QAbstractSocket::UnconnectedState;
            }));
        }
    }
};

OVQT_TEST_MAIN(ClientSocketTest)
#include "ClientSocketTest.moc"
