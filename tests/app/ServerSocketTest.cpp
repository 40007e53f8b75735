// The simulation's TCP server against real peers on the loopback interface.
#include "ServerSocket.h"

#include "SocketPeers.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <vector>

using ovqt::ServerSocket;
using ovqt::test::waitFor;

namespace {

// A server on a free loopback port that records every message it hands on.
struct Served {
    ServerSocket server;
    QStringList messages;

    Served() {
        QObject::connect(&server, &ServerSocket::receivedInputValues,
                         [this](const QString& message) { messages.append(message); });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }

    std::unique_ptr<QTcpSocket> connectPeer() {
        auto peer = std::make_unique<QTcpSocket>();
        peer->connectToHost(QHostAddress::LocalHost, server.serverPort());
        return peer->waitForConnected(5000) ? std::move(peer) : nullptr;
    }
    // Writes a text and waits until it has been handed on: the peer is then being served.
    bool say(QTcpSocket& peer, const QString& text) {
        peer.write(text.toUtf8());
        return waitFor([&]() { return messages.contains(text); });
    }
};

// A peer that stops reading after a few bytes, so that what is sent to it stays unwritten on the server.
void stopReading(QTcpSocket& peer) { peer.setReadBufferSize(1024); }

// Whether the peer has seen its connection end; it reads again to find out.
bool seesDisconnect(QTcpSocket& peer) {
    peer.setReadBufferSize(0);
    return waitFor([&]() {
        peer.readAll();
        return peer.state() == QAbstractSocket::UnconnectedState;
    });
}

}  // namespace

class ServerSocketTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    void servesTwoPeers() {
        Served s;
        QVERIFY(s.listen());
        auto first = s.connectPeer();
        auto second = s.connectPeer();
        QVERIFY(first && second);
        QVERIFY(s.say(*first, "1"));
        QVERIFY(s.say(*second, "2"));
        QVERIFY(s.say(*first, "3"));
        QCOMPARE(s.messages, QStringList({"1", "2", "3"}));
        QTRY_COMPARE_WITH_TIMEOUT(s.server.activeConnections(), 2, 2000);

        // One write of two lines is one message of two rows.
        QVERIFY(s.say(*second, "1 2\n3 4"));

        // Every peer gets the same bytes: the text in UTF-8, as it stands.
        const QString text = QString::fromUtf8("1 \xc3\xbc\n2 3");
        emit s.server.sendMessage(text);
        for (QTcpSocket* peer : {first.get(), second.get()}) {
            QVERIFY(waitFor([&]() { return peer->bytesAvailable() >= text.toUtf8().size(); }));
            QCOMPARE(peer->readAll(), text.toUtf8());
        }

        first->disconnectFromHost();
        QVERIFY(waitFor([&]() { return s.server.activeConnections() == 1; }));
    }

    void stopsWithinBound_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closeConnections") << false;
        QTest::newRow("destroying the listening server") << true;
    }
    void stopsWithinBound() {
        QFETCH(bool, destroy);
        auto s = std::make_unique<Served>();
        QVERIFY(s->listen());
        auto talking = s->connectPeer();
        auto silent = s->connectPeer();
        auto blocked = s->connectPeer();
        QVERIFY(talking && silent && blocked);
        QVERIFY(s->say(*talking, "1"));
        QVERIFY(waitFor([&]() { return s->server.activeConnections() == 3; }));
        // The blocked peer never reads: the text stays unwritten and its close must give up waiting.
        stopReading(*blocked);
        stopReading(*talking);
        emit s->server.sendMessage(QString(16 * 1024 * 1024, QLatin1Char('x')));
        QVERIFY(waitFor([&]() { return blocked->bytesAvailable() >= 1024 && talking->bytesAvailable() >= 1024; }));

        QElapsedTimer timer;
        timer.start();
        if (destroy) {
            s.reset();
        } else {
            s->server.closeConnections();
            QCOMPARE(s->server.activeConnections(), 0);
        }
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        for (QTcpSocket* peer : {talking.get(), silent.get(), blocked.get()}) QVERIFY(seesDisconnect(*peer));
    }

    void surplusPeerWaitsForAFreeThread() {
        Served s;
        QVERIFY(s.listen());
        const int threads = QThread::idealThreadCount();
        std::vector<std::unique_ptr<QTcpSocket>> served;
        for (int i = 0; i < threads; ++i) {
            served.push_back(s.connectPeer());
            QVERIFY(served.back());
            QVERIFY(s.say(*served.back(), QString::number(i)));
        }
        auto waiting = s.connectPeer();
        QVERIFY(waiting);
        waiting->write("late");
        // Text the served peers write after it arrives, the waiting peer's does not.
        for (int i = 0; i < threads; ++i) QVERIFY(s.say(*served[i], QString("again %1").arg(i)));
        QVERIFY(!s.messages.contains("late"));
        QCOMPARE(s.server.activeConnections(), threads);

        served.front()->disconnectFromHost();
        QVERIFY(waitFor([&]() { return s.messages.contains("late"); }));

        // A stop ends a peer still waiting in the queue too, unserved.
        auto queued = s.connectPeer();
        QVERIFY(queued);
        queued->write("never");
        QVERIFY(s.say(*waiting, "after"));
        s.server.closeConnections();
        QVERIFY(!s.messages.contains("never"));
        QCOMPARE(s.server.activeConnections(), 0);
        QVERIFY(seesDisconnect(*queued));
        QVERIFY(seesDisconnect(*waiting));
        for (std::size_t i = 1; i < served.size(); ++i) QVERIFY(seesDisconnect(*served[i]));
    }

    void hostilePeers_data() { ovqt::test::addHostilePeerRows(); }
    void hostilePeers() {
        QFETCH(bool, closeAtOnce);
        Served s;
        QVERIFY(s.listen());
        auto peer = s.connectPeer();
        QVERIFY(peer);
        if (closeAtOnce) {
            peer->abort();
            // A peer accepted after it has been taken over shows the server still serves.
            auto next = s.connectPeer();
            QVERIFY(next);
            QVERIFY(s.say(*next, "5 6"));
            next->disconnectFromHost();
            QVERIFY(waitFor([&]() { return s.server.activeConnections() == 0; }));
            QCOMPARE(s.messages, QStringList({"5 6"}));
            return;
        }
        ovqt::test::checkHostilePeer(*peer, s.messages);
    }

    void startStopCycles() {
        for (int cycle = 0; cycle < 50; ++cycle) {
            auto s = std::make_unique<Served>();
            QVERIFY(s->listen());
            auto served = s->connectPeer();
            QVERIFY(served);
            QVERIFY(s->say(*served, "1"));
            // This one arrives while the server stops.
            QTcpSocket late;
            late.connectToHost(QHostAddress::LocalHost, s->server.serverPort());
            QElapsedTimer timer;
            timer.start();
            s->server.closeConnections();
            s.reset();
            QVERIFY(timer.elapsed() < 2000);
            QVERIFY(seesDisconnect(*served));
        }
    }
};

OVQT_TEST_MAIN(ServerSocketTest)
#include "ServerSocketTest.moc"
