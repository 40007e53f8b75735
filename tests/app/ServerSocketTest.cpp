// The simulation's TCP server against real peers on the loopback interface.
#include "ServerSocket.h"

#include "SocketPeers.h"
#include "support/TestMain.h"
#include "support/Waits.h"

#include <QDir>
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
        return peer->waitForConnected(int(ovqt::test::kFrozenMilliseconds)) ? std::move(peer) : nullptr;
    }
    // Writes a text and waits until it has been handed on: the peer is then being served.
    bool say(QTcpSocket& peer, const QString& text) {
        peer.write(text.toUtf8());
        return waitFor([&]() { return messages.contains(text); });
    }
};

// A peer that stops reading after a few bytes, so that what is sent to it stays unwritten on the server.
void stopReading(QTcpSocket& peer) { peer.setReadBufferSize(1024); }

// The descriptors the process holds open.
int openDescriptors() { return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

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
        OVQT_TRY_COMPARE(s.server.activeConnections(), 2);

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

    void fastPeerWaitsForTheReceiver() {
        Served s;
        QVERIFY(s.listen());
        auto peer = s.connectPeer();
        QVERIFY(peer);
        auto leaving = s.connectPeer();
        QVERIFY(leaving);
        QVERIFY(s.say(*peer, "1"));
        QVERIFY(s.say(*leaving, "2"));
        // Another peer writes and leaves while the connections wait for room: its text still arrives.
        const auto writeAndLeave = [&]() {
            leaving->write("5,6");
            QVERIFY(leaving->waitForBytesWritten(int(ovqt::test::kFrozenMilliseconds)));
            leaving->disconnectFromHost();
            QThread::msleep(100);
        };
        ovqt::test::checkBackPressure(
            *peer, s.messages, [&]() { return s.server.pendingBytes(); }, writeAndLeave);
        QVERIFY(s.messages.contains("5 6"));
    }

    void zeroEndedFloodWaitsForTheReceiver() {
        Served s;
        QVERIFY(s.listen());
        auto peer = s.connectPeer();
        QVERIFY(peer);
        // Served first: a connection still waiting for its thread reads nothing, back-pressure or not.
        QVERIFY(s.say(*peer, "1"));
        ovqt::test::checkZeroEndedFlood(*peer, s.messages, [&]() { return s.server.pendingBytes(); });
    }

    void receiverBacklogHoldsReading() {
        Served s;
        QVERIFY(s.listen());
        auto peer = s.connectPeer();
        QVERIFY(peer);
        QVERIFY(s.say(*peer, "5 6"));
        ovqt::test::checkReceiverBacklog(*peer, s.messages, [&](qint64 bytes) { s.server.setReceiverBacklog(bytes); });
    }

    void nonReadingPeerGetsBoundedText() {
        Served s;
        QVERIFY(s.listen());
        auto peer = s.connectPeer();
        QVERIFY(peer);
        QVERIFY(s.say(*peer, "1"));
        stopReading(*peer);
        const int size = 1024 * 1024;
        const int count = 40;
        for (int i = 0; i < count; ++i) emit s.server.sendMessage(QString(size, QLatin1Char('x')));
        QTest::qWait(300);
        // Only what the buffers held arrives, in whole messages: the rest was never queued for the peer. Read until
        // one message or more has come whole, none in part, and then nothing for a while: a loaded machine may hold
        // the server's thread for longer than that while. A message cut short waits out the bound of a hang.
        peer->setReadBufferSize(0);
        qint64 received = 0;
        QElapsedTimer clock;
        clock.start();
        for (int quiet = 0; (quiet < 3 || received < size || received % size != 0) &&
                            clock.elapsed() < ovqt::test::kFrozenMilliseconds;) {
            QTest::qWait(100);
            const qint64 read = peer->readAll().size();
            received += read;
            quiet = read > 0 ? 0 : quiet + 1;
        }
        QVERIFY2(received >= size && received < qint64(count) * size / 2, qPrintable(QString::number(received)));
        QCOMPARE(received % size, qint64(0));
        // The connection still carries text.
        QVERIFY(s.say(*peer, "2"));
        emit s.server.sendMessage("3 4");
        QVERIFY(waitFor([&]() { return peer->bytesAvailable() >= 3; }));
        QCOMPARE(peer->readAll(), QByteArray("3 4"));
    }

    void connectionFloodIsBounded() {
        if (!QDir("/proc/self/fd").exists()) QSKIP("no /proc/self/fd");
        Served s;
        QVERIFY(s.listen());
        std::vector<std::unique_ptr<QTcpSocket>> served;
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            served.push_back(s.connectPeer());
            QVERIFY(served.back());
            QVERIFY(s.say(*served.back(), QString::number(i)));
        }
        const int before = openDescriptors();
        const int surplus = 100;
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (int i = 0; i < ServerSocket::waitingLimit + surplus; ++i) {
            flood.push_back(s.connectPeer());
            QVERIFY(flood.back());
            QCoreApplication::processEvents();  // the server accepts it
        }
        // The connections beyond the waiting ones end at once and hold no descriptor on either side.
        int ended = 0;
        QVERIFY(waitFor([&]() {
            ended = 0;
            for (auto& peer : flood) {
                peer->readAll();
                if (peer->state() == QAbstractSocket::UnconnectedState) ++ended;
            }
            return ended >= surplus;
        }));
        QTest::qWait(50);
        QCOMPARE(ended, surplus);
        const int held = openDescriptors() - before - ServerSocket::waitingLimit;
        QVERIFY2(held <= ServerSocket::waitingLimit + 4, qPrintable(QString::number(held)));

        // Once they leave, every descriptor is given back and the server serves again.
        served.clear();
        flood.clear();
        QVERIFY(waitFor([&]() { return s.server.activeConnections() == 0 && openDescriptors() <= before; }));
        auto next = s.connectPeer();
        QVERIFY(next);
        QVERIFY(s.say(*next, "after"));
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
