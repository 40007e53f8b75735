// Peers of the simulation's sockets that misbehave, shared by the server's and the client's tests.
#pragma once

#include "SocketConnection.h"
#include "support/Waits.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <functional>

namespace ovqt {
namespace test {

// Rows: what a peer writes in one go, and the text that must arrive from it (all messages joined). A peer
// marked closeAtOnce connects and closes without writing.
inline void addHostilePeerRows() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("closeAtOnce");
    const int burst = 10 * 1024 * 1024;
    QTest::newRow("10 MB burst in one write") << QByteArray(burst, 'x') << QString(burst, QLatin1Char('x')) << false;
    QTest::newRow("zero bytes cut the message") << QByteArray("1 2\0 3 4\0", 9) << "1 2" << false;
    QTest::newRow("invalid byte") << QByteArray(
                                         "\xff"
                                         "1 2")
                                  << QString::fromUtf8(
                                         "\xef\xbf\xbd"
                                         "1 2")
                                  << false;
    QTest::newRow("lone continuation bytes")
        << QByteArray("1\x80\x80 2") << QString::fromUtf8("1\xef\xbf\xbd\xef\xbf\xbd 2") << false;
    QTest::newRow("cut sequence") << QByteArray("1 2 \xe2\x82") << QStringLiteral("1 2 \ufffd\ufffd") << false;
    QTest::newRow("CR-only line ends") << QByteArray("1 2\r3 4\r") << "1 2\n3 4" << false;
    QTest::newRow("connect and close at once") << QByteArray() << QString() << true;
}

// The messages that arrived joined as they were, for a text that may have come in several reads.
inline QString joined(const QStringList& messages) { return messages.join(QString()); }

// Writes the row's bytes from the peer and checks that exactly the row's text arrives, in messages of at most
// 64 KiB, and that a normal row still arrives afterwards.
inline void checkHostilePeer(QTcpSocket& peer, const QStringList& messages) {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, received);
    peer.write(bytes);
    int length = 0;
    QVERIFY(waitFor(
        [&]() {
            length = 0;
            for (const QString& message : messages) length += message.size();
            return length >= received.size() && !messages.isEmpty();
        },
        [&]() { return qint64(messages.size()); }));
    for (const QString& message : messages) QVERIFY(message.size() <= 64 * 1024);
    const QString all = joined(messages);
    QCOMPARE(all.size(), received.size());
    QVERIFY(all == received);
    const int before = messages.size();
    peer.write("5,6");
    QVERIFY(waitFor([&]() { return messages.size() > before; }));
    QCOMPARE(messages.last(), QStringLiteral("5 6"));
}

// Writes far more than the receiving side holds back while this thread hands nothing on, checks that the text
// waiting for this thread stays bounded, then that all of it arrives once this thread takes messages again, also
// after the peer has closed. Meanwhile whileFull may have other peers write: their messages, which must read
// "5 6", are left out of the comparison.
inline void checkBackPressure(QTcpSocket& peer, const QStringList& messages,
                              const std::function<qint64()>& pendingBytes,
                              const std::function<void()>& whileFull = {}) {
    const int size = 16 * 1024 * 1024;
    // Letters in a cycle that no read size divides: a lost, doubled or reordered piece shows.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char('a' + i % 23);
    const int before = messages.size();
    peer.write(bytes);
    // Serves no events meanwhile: the peer writes only as fast as the other side reads.
    while (peer.bytesToWrite() > 0 && peer.waitForBytesWritten(300)) {
    }
    QThread::msleep(100);
    // At most one message of 64 KiB characters beyond the limit, and what a message costs besides its text.
    const qint64 bound = detail::MessageInbox::pendingLimit + 2 * 64 * 1024 + 1024;
    QVERIFY2(pendingBytes() <= bound, qPrintable(QString::number(pendingBytes())));
    if (whileFull) whileFull();
    peer.disconnectFromHost();
    int length = 0;
    QVERIFY(waitFor(
        [&]() {
            length = 0;
            for (int i = before; i < messages.size(); ++i) {
                if (messages[i] != QLatin1String("5 6")) length += messages[i].size();
            }
            return length >= size;
        },
        [&]() { return qint64(messages.size()); }));
    QString all;
    for (int i = before; i < messages.size(); ++i) {
        if (messages[i] != QLatin1String("5 6")) all += messages[i];
    }
    QCOMPARE(all.size(), size);
    QVERIFY(all == QString::fromLatin1(bytes));
    QCOMPARE(pendingBytes(), qint64(0));
}

// The most that the system's own buffers of a local connection take in before its writer waits: the receive buffer
// at the largest its tuning grows to, and the writer's largest send buffer. Read from Linux's settings (they may be
// 32 MiB and more), else a generous guess.
inline qint64 systemSocketBuffers() {
    const auto largest = [](const char* path, qint64 guess) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly)) return guess;
        bool ok = false;
        const qint64 value = file.readAll().simplified().split(' ').last().toLongLong(&ok);
        return ok && value > 0 ? value : guess;
    };
    return largest("/proc/sys/net/ipv4/tcp_rmem", 32 * 1024 * 1024) +
           largest("/proc/sys/net/ipv4/tcp_wmem", 4 * 1024 * 1024);
}

// Writes tiny zero-ended messages, far more bytes than the receiving side and the system's buffers hold back, while
// this thread hands nothing on: the bytes read count, not the little text kept of them, so the peer cannot write
// them all. Once this thread takes messages again, everything is read, each message the text before its first zero
// byte.
inline void checkZeroEndedFlood(QTcpSocket& peer, const QStringList& messages,
                                const std::function<qint64()>& pendingBytes) {
    const qint64 heldBack = detail::MessageInbox::pendingLimit + detail::SocketHandler::readBufferLimit +
                            systemSocketBuffers();
    const QByteArray message("1 2\n\0", 5);
    const QByteArray bytes = message.repeated(int((heldBack + 8 * 1024 * 1024) / message.size()));
    const int before = messages.size();
    peer.write(bytes);
    while (peer.bytesToWrite() > 0 && peer.waitForBytesWritten(300)) {
    }
    QVERIFY2(peer.bytesToWrite() > 0,
             qPrintable(QStringLiteral("a peer of tiny messages wrote all its %1 bytes while nothing was handed on "
                                       "(the receiver and the system hold back at most %2)")
                            .arg(bytes.size())
                            .arg(heldBack)));
    const qint64 bound = detail::MessageInbox::pendingLimit + 2 * 64 * 1024 + 1024;
    QVERIFY2(pendingBytes() <= bound, qPrintable(QString::number(pendingBytes())));
    QVERIFY(waitFor([&]() { return peer.bytesToWrite() == 0; }, [&]() { return peer.bytesToWrite(); }));
    peer.disconnectFromHost();
    QVERIFY(waitFor([&]() { return pendingBytes() == 0; }, [&]() { return qint64(messages.size()); }));
    // Messages start wherever a read starts: whole messages or their ends, never two run together.
    static const QStringList pieces{"1 2", "1", "2", ""};
    QVERIFY(messages.size() > before);
    for (int i = before; i < messages.size(); ++i) QVERIFY2(pieces.contains(messages[i]), qPrintable(messages[i]));
}

// While the receiver says it holds as much as the inbox may, the peer's text waits unread; it arrives once the
// receiver has taken in what it held.
inline void checkReceiverBacklog(QTcpSocket& peer, const QStringList& messages,
                                 const std::function<void(qint64)>& setReceiverBacklog) {
    const int before = messages.size();
    setReceiverBacklog(detail::MessageInbox::pendingLimit);
    peer.write("1 2");
    QVERIFY(peer.waitForBytesWritten(int(kFrozenMilliseconds)));
    QTest::qWait(300);
    QCOMPARE(messages.size(), before);
    setReceiverBacklog(0);
    QVERIFY(waitFor([&]() { return messages.size() > before; }));
    QCOMPARE(messages.mid(before), QStringList({"1 2"}));
}

}  // namespace test
}  // namespace ovqt
