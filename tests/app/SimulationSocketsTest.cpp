// The simulation window's TCP server and client, driven from the window against real loopback peers.
#include "EngineController.h"
#include "Settings.h"
#include "Simulation.h"

#include "ServerSocket.h"
#include "SocketPeers.h"
#include "support/LongWork.h"
#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using ovqt::Simulation;
using ovqt::test::ModalResponder;
using ovqt::test::waitFor;

namespace {

const char* const twoInputs = R"(Engine: two
InputVariable: a
  enabled: true
  range: 0.000 10.000
  lock-range: false
  term: low Triangle 0.000 2.500 5.000
InputVariable: b
  enabled: true
  range: 0.000 10.000
  lock-range: false
  term: low Triangle 0.000 2.500 5.000
OutputVariable: y
  enabled: true
  range: 0.000 1.000
  lock-range: false
  aggregation: Maximum
  defuzzifier: Centroid 100
  default: nan
  lock-previous: false
  term: low Triangle 0.000 0.250 0.500
RuleBlock: 
  enabled: true
  conjunction: Minimum
  disjunction: Maximum
  implication: Minimum
  activation: General
  rule: if a is low and b is low then y is low
)";

// Listens on a free port of the range the window offers, since the window's port box allows no other. The
// system's choice first, so that tests running side by side never pick the same port; the application's own
// generator would give every test process the same sequence.
bool listenOnFreePort(QTcpServer& server, const QHostAddress& address) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const quint16 port = attempt < 100 ? 0 : static_cast<quint16>(QRandomGenerator::global()->bounded(3550, 50001));
        if (!server.listen(address, port)) continue;
        if (server.serverPort() >= 3550 && server.serverPort() <= 50000) return true;
        server.close();
    }
    return false;
}

// A free port of the window's range on which nothing listens.
quint16 freePort() {
    QTcpServer probe;
    if (!listenOnFreePort(probe, QHostAddress::Any)) return 0;
    return probe.serverPort();
}

// Reads exactly what the peer is due to receive, however many reads it takes.
QByteArray receive(QTcpSocket& peer, int size) {
    QByteArray bytes;
    waitFor([&]() {
        bytes += peer.readAll();
        return bytes.size() >= size;
    });
    return bytes;
}

// The process's resident memory in bytes, -1 when it cannot be read.
qint64 residentBytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    bool ok = false;
    const qint64 resident = pages.size() > 1 ? pages[1].toLongLong(&ok) : 0;
    return ok && resident > 0 ? resident * getpagesize() : -1;
}

// Rows of consecutive numbers from 0, as many as make up the size.
QByteArray numberedRows(int size) {
    QByteArray bytes;
    bytes.reserve(size + 16);
    char row[16];
    for (int number = 0; bytes.size() < size; ++number) bytes.append(row, qsnprintf(row, sizeof row, "%d\n", number));
    return bytes;
}

// Sanitizers keep freed memory aside and map memory of their own: there the process's size tells nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool residentMemoryTells = false;
#else
const bool residentMemoryTells = true;
#endif

// Why the growth of the process's memory cannot be measured here, empty when it can.
QString cannotMeasureMemory() {
    if (!residentMemoryTells) return "the sanitizers' own memory hides the process's size";
    if (residentBytes() < 0) return "the process's resident memory cannot be read from /proc/self/statm";
    return QString();
}

// The most processor time that the window's thread may work between two events in a plain build: it takes events
// about every 50 ms, whatever a flood brings; a flood taken in at once takes seconds.
const qint64 eventGapMilliseconds = 1000;

// Watches the window's thread while a flood lasts, at the ticks of a 20 ms timer: the longest stretch between two
// ticks in the thread's own processor time, which other programs' load does not stretch, and on the clock, and the
// largest growth of the process's resident memory.
class Watch {
public:
    Watch() : _before(residentBytes()), _peak(_before) {
        _tick.setInterval(20);
        QObject::connect(&_tick, &QTimer::timeout, [this]() { tick(); });
        skipWait();
        _tick.start();
    }
    // The stretch up to now counts too: work that has not let the timer tick since is a wait all the same.
    void stop() {
        if (!_tick.isActive()) return;
        tick();
        _tick.stop();
    }
    // The longest wait in milliseconds of the thread's processor time, and on the clock.
    qint64 longestWork() const { return _longest.processor; }
    qint64 longestWait() const { return _longest.wall; }
    qint64 growth() const { return _peak - _before; }
    // The test held the window's thread on purpose until now: that wait does not count.
    void skipWait() { _last = ovqt::test::ThreadTime::now(); }
    // Empty while the window's thread took events within its bound of processor time, scaled for a sanitized build,
    // and the clock within what only a window frozen for good takes; else the failure message.
    QString beyondBounds() const {
        return ovqt::test::beyondBound(_longest, eventGapMilliseconds * ovqt::test::sanitizerSlowdown(),
                                       "the window's thread went without taking events");
    }

private:
    void tick() {
        const ovqt::test::ThreadTime now = ovqt::test::ThreadTime::now();
        const ovqt::test::ThreadTime wait = now - _last;
        _longest.processor = std::max(_longest.processor, wait.processor);
        _longest.wall = std::max(_longest.wall, wait.wall);
        _last = now;
        _peak = std::max(_peak, residentBytes());
    }

    qint64 _before;
    qint64 _peak;
    ovqt::test::ThreadTime _last;
    ovqt::test::ThreadTime _longest;
    QTimer _tick;
};

// A peer on a thread of its own that writes with the system's calls as fast as the other side reads, so that none
// of its work falls on the window's thread. It writes what next gives until it gives nothing, the time is over or it
// is stopped, and then closes its end. Without a time it writes for as long as the other side reads, which a loaded
// machine may stretch to minutes.
class FloodingPeer {
public:
    FloodingPeer(int descriptor, std::function<QByteArray()> next, int milliseconds = -1)
        : _thread([this, descriptor, next, milliseconds]() { flood(descriptor, next, milliseconds); }) {}
    ~FloodingPeer() { stop(); }
    // Ends the peer, should it still write, and waits for its thread.
    void stop() {
        _stopped = true;
        if (_thread.joinable()) _thread.join();
    }
    // A write failed: the other side closed the connection.
    bool cutOff() const { return _cutOff; }
    // It has written all it would and closed its end.
    bool done() const { return _done; }
    // The bytes it has written so far.
    qint64 sent() const { return _sent; }

private:
    void flood(int descriptor, const std::function<QByteArray()>& next, int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        const auto due = [&]() { return !_stopped && (milliseconds < 0 || std::chrono::steady_clock::now() < end); };
        while (due() && !_cutOff) {
            const QByteArray bytes = next();
            if (bytes.isEmpty()) break;
            const char* data = bytes.constData();
            qint64 left = bytes.size();
            while (left > 0 && due() && !_cutOff) {
                pollfd writable{descriptor, POLLOUT, 0};
                if (::poll(&writable, 1, 50) <= 0) continue;
                const ssize_t written = ::send(descriptor, data, size_t(left), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (written < 0) {
                    _cutOff = errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                    continue;
                }
                data += written;
                left -= written;
                _sent += written;
            }
        }
        ::close(descriptor);
        _done = true;
    }

    std::atomic<bool> _stopped{false};
    std::atomic<bool> _cutOff{false};
    std::atomic<bool> _done{false};
    std::atomic<qint64> _sent{0};
    std::thread _thread;
};

// The bytes that the peers have written so far.
qint64 sentBy(const std::vector<std::unique_ptr<FloodingPeer>>& peers) {
    qint64 total = 0;
    for (const auto& peer : peers) total += peer->sent();
    return total;
}

// Holds the window's thread for the given time, as a window busy with other work does, while the peers go on
// sending; returns how many bytes they sent meanwhile. Once that passes the bound, the test has failed: it holds
// no longer.
qint64 sentWhileStill(const std::vector<std::unique_ptr<FloodingPeer>>& peers, int milliseconds, qint64 bound) {
    const qint64 before = sentBy(peers);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds && sentBy(peers) - before <= bound) QThread::msleep(5);
    return sentBy(peers) - before;
}

// A loopback connection to the port made with the system's calls; -1 when none could be made.
int connectTo(quint16 port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    if (descriptor < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Keeps the descriptors of accepted connections raw, for peers that write with the system's calls.
class RawServer : public QTcpServer {
public:
    std::vector<int> accepted;

protected:
    void incomingConnection(qintptr descriptor) override { accepted.push_back(int(descriptor)); }
};

// Slows every append to the editor by a millisecond, as a window busy with other work is, so that it takes rows in
// more slowly than a loopback peer sends them; records the most received text that waited for the editor at an
// append.
class SlowEditor {
public:
    SlowEditor(const Simulation* simulation, QPlainTextEdit* editor) {
        _connection =
            QObject::connect(editor->document(), &QTextDocument::contentsChange, editor, [this, simulation]() {
                _mostWaiting = std::max(_mostWaiting, simulation->receivedBacklog());
                QThread::usleep(1000);
            });
    }
    ~SlowEditor() { stop(); }
    void stop() { QObject::disconnect(_connection); }
    qint64 mostWaiting() const { return _mostWaiting; }

private:
    QMetaObject::Connection _connection;
    qint64 _mostWaiting = 0;
};

// The rows that a peer floods the window with up to its limit.
const int rowsPerPeer = 400000;

// What a flooding peer writes, again and again: the peer's number tells peers apart in the rows that arrive.
std::function<QByteArray()> floodOf(const QString& kind, int peer) {
    if (kind == "zero-ended messages") {
        // Each zero byte ends a message: a read keeps its text up to the first of them.
        QByteArray messages;
        for (int i = 0; i < 1024; ++i) messages += peer == 0 ? QByteArray("1 2\n\0", 5) : QByteArray("3 4\n\0", 5);
        return [messages]() { return messages; };
    }
    if (kind == "random bytes") {
        auto random = std::make_shared<QRandomGenerator>(quint32(1234 + peer));
        return [random]() {
            QByteArray bytes(64 * 1024, Qt::Uninitialized);
            random->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            return bytes;
        };
    }
    // Rows counted from 0, in digits for the first peer and in the letters a to j for the second, so that every
    // piece of a row shows whose it is: more than the limit from each peer.
    auto number = std::make_shared<int>(0);
    return [number, peer]() {
        QByteArray rows;
        for (int i = 0; i < 1000 && *number < rowsPerPeer; ++i, ++*number) {
            QByteArray row = QByteArray::number(*number);
            if (peer == 1) {
                for (char& digit : row) digit = char('a' + (digit - '0'));
            }
            rows += row + '\n';
        }
        return rows;
    };
}

// The rows of one peer's flood to the limit, as floodOf writes them, joined without line ends.
QString rowsOfPeer(int peer, int count) {
    QString rows;
    for (int number = 0; number < count; ++number) {
        QString row = QString::number(number);
        if (peer == 1) {
            for (QChar& digit : row) digit = QChar('a' + (digit.unicode() - '0'));
        }
        rows += row;
    }
    return rows;
}

// A controller with a two-input engine and a simulation window bound to it.
struct Window {
    Window() : simulation(new Simulation) {
        controller.createWidgets();
        const std::unique_ptr<ov::Engine> engine(ov::OvlImporter("\n").fromString(twoInputs));
        controller.setEngine(engine.get());
        simulation->setEngineController(&controller);
    }
    ~Window() { delete simulation; }
    template <class T>
    T* child(const char* name) {
        T* found = simulation->findChild<T*>(name);
        if (!found) qFatal("no %s", name);
        return found;
    }
    QPlainTextEdit* editor() { return child<QPlainTextEdit>("pteInputs"); }
    QToolButton* action() { return child<QToolButton>("btn_action"); }
    QLabel* led() { return child<QLabel>("lbl_led"); }
    QSpinBox* port() { return child<QSpinBox>("sbx_port"); }
    QLineEdit* address() { return child<QLineEdit>("led_address"); }
    double value(int input) { return controller.engine()->getInputVariable(input)->getValue(); }
    void choose(const QString& source, quint16 port, const QString& address = QString()) {
        child<QComboBox>("cbx_datasource")->setCurrentText(source);
        this->port()->setValue(port);
        if (!address.isEmpty()) this->address()->setText(address);
    }

    ovqt::EngineController controller;
    QPointer<Simulation> simulation;
};

// Shows the window and starts its server with a peer connected to it, or its client connected to the raw server;
// the peer's end of the connection goes to descriptor.
void startWithPeer(Window& window, const QString& source, RawServer& server, int* descriptor) {
    window.simulation->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.simulation));
    if (source == "server") {
        const quint16 port = freePort();
        QVERIFY(port != 0);
        window.choose("server", port);
        window.action()->click();
        QCOMPARE(window.action()->toolTip(), QString("stop server"));
        *descriptor = connectTo(port);
    } else {
        QVERIFY(listenOnFreePort(server, QHostAddress::LocalHost));
        window.choose("client", server.serverPort(), "127.0.0.1");
        window.action()->click();
        QCOMPARE(window.action()->toolTip(), QString("stop client"));
        QVERIFY2(waitFor([&]() { return !server.accepted.empty(); }), "the client's connection was not accepted");
        *descriptor = server.accepted.front();
    }
    QVERIFY(*descriptor >= 0);
}

}  // namespace

class SimulationSocketsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ovqt::test::resetSettings(); }

    void serverWithTwoPeers() {
        ModalResponder responder;
        Window window;
        window.simulation->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.simulation));
        const quint16 port = freePort();
        QVERIFY(port != 0);
        window.choose("server", port);
        window.action()->click();
        QCOMPARE(window.action()->toolTip(), QString("stop server"));
        QCOMPARE(window.led()->toolTip(), QString("server is up"));
        QVERIFY(!window.port()->isEnabled());
        QCOMPARE(ovqt::Settings().value("Simulation/server.port").toInt(), int(port));

        QTcpSocket first;
        QTcpSocket second;
        for (QTcpSocket* peer : {&first, &second}) {
            peer->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(peer->waitForConnected(int(ovqt::test::kFrozenMilliseconds)));
        }
        OVQT_TRY_COMPARE(window.child<QLabel>("lbl_connections")->text(), QString("2"));

        // Rows in the order of arrival, whichever peer sent them; one write may hold many rows.
        QPlainTextEdit* editor = window.editor();
        first.write("1 2\n3 4");
        OVQT_TRY_COMPARE(editor->toPlainText(), QString("1 2\n3 4"));
        second.write("5,6");
        OVQT_TRY_COMPARE(editor->toPlainText(), QString("1 2\n3 4\n5 6"));
        first.write("7 8");
        OVQT_TRY_COMPARE(editor->toPlainText(), QString("1 2\n3 4\n5 6\n7 8"));
        second.write(QByteArray("9 9\0 1 1", 8));
        OVQT_TRY_COMPARE(editor->toPlainText(), QString("1 2\n3 4\n5 6\n7 8\n9 9"));
        // The cursor went along with the appended rows, so the last of them is applied.
        QCOMPARE(window.value(0), 9.0);
        QCOMPARE(window.value(1), 9.0);
        ovqt::test::saveScreenshot(window.simulation, "simulation-server-two-peers");

        editor->setPlainText(QString::fromUtf8("1 2\n3 4\n# caf\xc3\xa9 \xe2\x82\xac"));
        const QByteArray sent = editor->toPlainText().toUtf8();
        QVERIFY(!sent.endsWith('\n'));
        window.simulation->onClickSend();
        QCOMPARE(receive(first, sent.size()), sent);
        QCOMPARE(receive(second, sent.size()), sent);

        window.action()->click();
        QCOMPARE(window.action()->toolTip(), QString("start server"));
        QCOMPARE(window.led()->toolTip(), QString("server is down"));
        QVERIFY(window.port()->isEnabled());
        OVQT_TRY_COMPARE(first.state(), QAbstractSocket::UnconnectedState);
        OVQT_TRY_COMPARE(second.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(responder.seen().isEmpty());
    }

    void serverOnAPortInUse() {
        QTcpServer occupant;
        QVERIFY(listenOnFreePort(occupant, QHostAddress::Any));
        QTcpServer probe;
        QVERIFY(!probe.listen(QHostAddress::Any, occupant.serverPort()));

        ModalResponder responder;
        responder.answer("Server Error", QDialogButtonBox::Ok);
        Window window;
        window.choose("server", occupant.serverPort());
        window.action()->click();
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY(responder.seen().first().header.contains("Server could not be started."));
        QCOMPARE(responder.seen().first().body, probe.errorString());
        QCOMPARE(window.action()->toolTip(), QString("start server"));
        QVERIFY(window.port()->isEnabled());
        // Nothing was sent: the server that failed has no connection.
        window.simulation->onClickSend();
        QCOMPARE(responder.seen().size(), 1);
    }

    void clientUntilTheServerCloses() {
        QTcpServer server;
        QVERIFY(listenOnFreePort(server, QHostAddress::LocalHost));
        ModalResponder responder;
        Window window;
        window.choose("client", server.serverPort(), "127.0.0.1");
        window.action()->click();
        QCOMPARE(window.action()->toolTip(), QString("stop client"));
        QCOMPARE(window.led()->toolTip(), QString("connected to server"));
        QVERIFY(!window.address()->isEnabled());
        QCOMPARE(ovqt::Settings().value("Simulation/client.address").toString(), QString("127.0.0.1"));
        QCOMPARE(ovqt::Settings().value("Simulation/client.port").toInt(), int(server.serverPort()));
        QVERIFY(waitFor([&]() { return server.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        peer->setParent(nullptr);

        peer->write("InputValues: 1 2; 3 4");
        OVQT_TRY_COMPARE(window.editor()->toPlainText(), QString("1 2\n3 4"));
        window.editor()->setPlainText(QString::fromUtf8("5 6\n\xc3\xbc"));
        const QByteArray sent = window.editor()->toPlainText().toUtf8();
        window.simulation->onClickSend();
        QCOMPARE(receive(*peer, sent.size()), sent);

        responder.answer("Connection Error", QDialogButtonBox::Ok);
        peer->close();
        OVQT_TRY_COMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY(responder.seen().first().header.contains("The simulation is no longer connected to the server."));
        QCOMPARE(window.action()->toolTip(), QString("start client"));
        QCOMPARE(window.led()->toolTip(), QString("disconnected from server"));
        QVERIFY(window.address()->isEnabled());
    }

    void clientAgainstAServerThatClosesAtOnce() {
        // A failed attempt waits out twice this, so it stays short.
        ovqt::Settings().setValue("Simulation/clientConnectionWait", 300);
        QTcpServer server;
        QVERIFY(listenOnFreePort(server, QHostAddress::LocalHost));
        int accepted = 0;
        connect(&server, &QTcpServer::newConnection, [&]() {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++accepted;
                socket->close();
                socket->deleteLater();
            }
        });
        // The connection may be lost during the wait or after it: either box may come, or both.
        ModalResponder responder;
        responder.setFailOnUnexpected(false);
        Window window;
        window.choose("client", server.serverPort(), "127.0.0.1");
        const int attempts = 20;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            OVQT_TRY_COMPARE(window.action()->toolTip(), QString("start client"));
            window.action()->click();
        }
        OVQT_TRY_COMPARE(accepted, attempts);
        OVQT_TRY_COMPARE(window.action()->toolTip(), QString("start client"));
        window.choose("editor", 3550);
        QVERIFY(responder.seen().size() >= attempts);
        for (const ModalResponder::Seen& seen : responder.seen()) {
            QVERIFY2(seen.header.contains("The simulation is no longer connected to the server.") ||
                         seen.header.contains("Unable to connect to the given server and port."),
                     qPrintable(seen.header));
        }
    }

    void floodingPeer_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("server") << "server";
        QTest::newRow("client") << "client";
    }

    void floodingPeer() {
        QFETCH(QString, source);
        ModalResponder responder;
        responder.answer("Simulation Error", QDialogButtonBox::Ok);
        Window window;
        // Lowered, so that a few MiB reach them; memory at the limits is small beside what the peer sends.
        Simulation::Limits limits;
        limits.characters = 1024 * 1024;
        limits.rows = 10000;
        window.simulation->setLimits(limits);

        QTcpServer server;
        std::unique_ptr<QTcpSocket> peer;
        if (source == "server") {
            const quint16 port = freePort();
            QVERIFY(port != 0);
            window.choose("server", port);
            window.action()->click();
            peer.reset(new QTcpSocket);
            peer->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(peer->waitForConnected(int(ovqt::test::kFrozenMilliseconds)));
        } else {
            QVERIFY(listenOnFreePort(server, QHostAddress::LocalHost));
            window.choose("client", server.serverPort(), "127.0.0.1");
            window.action()->click();
            QCOMPARE(window.action()->toolTip(), QString("stop client"));
            QVERIFY(waitFor([&]() { return server.hasPendingConnections(); }));
            peer.reset(server.nextPendingConnection());
            peer->setParent(nullptr);
            // The peer leaves at the end: the window says so.
            responder.answer("Connection Error", QDialogButtonBox::Ok);
        }

        // Some 300000 rows, thirty times the limit.
        static const QByteArray bytes = numberedRows(2 * 1024 * 1024);
        Watch watch;
        peer->write(bytes);
        QVERIFY2(waitFor([&]() { return peer->bytesToWrite() == 0; }, [&]() { return peer->bytesToWrite(); }),
                 qPrintable(QString("the peer still had %1 bytes to write, none written for %2 s")
                                .arg(peer->bytesToWrite())
                                .arg(ovqt::test::kFrozenMilliseconds / 1000)));
        // The window takes received rows in over several turns: it has reached the limits once it says so. The peer
        // leaves only then, so that the client's window tells of the limits before it tells of the peer's leaving.
        QVERIFY2(waitFor([&]() { return !responder.seen().isEmpty(); },
                         [&]() { return qint64(window.editor()->blockCount()); }),
                 qPrintable(QString("the window did not tell of its limits; its editor holds %1 rows")
                                .arg(window.editor()->blockCount())));
        peer->disconnectFromHost();
        QElapsedTimer sinceLeaving;
        sinceLeaving.start();
        // Everything sent has been read once the window has no connection left.
        if (source == "server") {
            auto* connections = window.child<QLabel>("lbl_connections");
            QVERIFY2(waitFor([&]() {
                         window.simulation->onEachSecond();
                         return connections->text() == "0";
                     }),
                     "the server's connection did not end after the peer left");
        }
        QVERIFY2(waitFor([&]() { return responder.pending() == 0; }), "the window did not tell of the peer's leaving");
        qInfo("what the peer sent was read and its leaving told %lld ms after it left (bound %lld ms)",
              sinceLeaving.elapsed(), ovqt::test::kFrozenMilliseconds);
        QCoreApplication::processEvents();
        watch.stop();

        // The rows before the limit are all there, in order; a row split over two reads counts as two.
        QPlainTextEdit* editor = window.editor();
        QCOMPARE(editor->blockCount(), int(limits.rows));
        QString kept = editor->toPlainText();
        kept.remove('\n');
        QString sent = QString::fromLatin1(bytes);
        sent.remove('\n');
        QVERIFY(sent.startsWith(kept));
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().size(), source == "server" ? 1 : 2);
        QVERIFY(responder.seen().first().header.contains("Simulation data reached its limits"));
        const QString waitedTooLong = watch.beyondBounds();
        QVERIFY2(waitedTooLong.isEmpty(), qPrintable(waitedTooLong));
        // The editor's rows at about 500 bytes each and its text, and a margin for the peer's own copy of what it
        // sends, the 4 MiB queue of received text and the sockets' buffers. Unlimited, the process grew by some 80 MB.
        const qint64 margin = 32 * 1024 * 1024;
        const qint64 bound = limits.rows * 512 + limits.characters * 4 + margin;
        qInfo(
            "resident memory grew by %lld bytes at most (bound %lld); the longest wait was %lld ms of processor time, "
            "%lld ms on the clock",
            watch.growth(), bound, watch.longestWork(), watch.longestWait());
        if (!cannotMeasureMemory().isEmpty()) QSKIP(qPrintable("memory not measured: " + cannotMeasureMemory()));
        QVERIFY2(watch.growth() <= bound, qPrintable(QString::number(watch.growth())));
    }

    void floodingPeers_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("kind");
        for (const char* source : {"server", "client"}) {
            for (const char* kind : {"zero-ended messages", "random bytes", "rows to the limit"}) {
                QTest::newRow(qPrintable(QString("%1, %2").arg(source, kind))) << QString(source) << QString(kind);
            }
        }
    }

    // Peers that send as fast as they can, two at the server and one at the client, each on a thread of its own:
    // the window keeps answering, memory stays bounded, the peers wait while the window stands still, the
    // connections stay open and the rows within the limits arrive in order.
    void floodingPeers() {
        QFETCH(QString, source);
        QFETCH(QString, kind);
        ModalResponder responder;
        responder.setFailOnUnexpected(false);
        Window window;
        // Lowered, yet with room for more rows than the sockets hold back at once.
        Simulation::Limits limits;
        limits.characters = 4 * 1024 * 1024;
        limits.rows = 250000;
        window.simulation->setLimits(limits);
        window.simulation->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.simulation));

        RawServer server;
        std::vector<int> descriptors;
        if (source == "server") {
            const quint16 port = freePort();
            QVERIFY(port != 0);
            window.choose("server", port);
            window.action()->click();
            QCOMPARE(window.action()->toolTip(), QString("stop server"));
            for (int peer = 0; peer < 2; ++peer) descriptors.push_back(connectTo(port));
        } else {
            QVERIFY(listenOnFreePort(server, QHostAddress::LocalHost));
            window.choose("client", server.serverPort(), "127.0.0.1");
            window.action()->click();
            QCOMPARE(window.action()->toolTip(), QString("stop client"));
            QVERIFY(waitFor([&]() { return !server.accepted.empty(); }));
            descriptors = server.accepted;
        }
        for (int descriptor : descriptors) QVERIFY(descriptor >= 0);

        // Rows to the limit go until all are sent; the other floods last two seconds.
        const int milliseconds = kind == "rows to the limit" ? -1 : 2000;
        std::vector<std::unique_ptr<FloodingPeer>> peers;
        Watch watch;
        for (std::size_t peer = 0; peer < descriptors.size(); ++peer) {
            peers.emplace_back(new FloodingPeer(descriptors[peer], floodOf(kind, int(peer)), milliseconds));
        }
        if (source == "server") {
            auto* connections = window.child<QLabel>("lbl_connections");
            QVERIFY(waitFor([&]() {
                window.simulation->onEachSecond();
                return connections->text() == "2";
            }));
        }
        // While the window stands still, the peers wait for it: they send no more than the queue of received
        // text and the sockets' buffers on both sides take in, some 10 MB, and some 40 MB where the system lets a
        // loopback receive buffer grow to 32 MiB. Reading on regardless, the sockets would take in hundreds of
        // megabytes a second, of text that waits for the window.
        const qint64 stillBound = 64 * 1024 * 1024;
        const qint64 sentStill = sentWhileStill(peers, 500, stillBound);
        watch.skipWait();
        // The peers end by themselves, the window's thread serving its events meanwhile as it would.
        QVERIFY2(waitFor(
                     [&]() {
                         return std::all_of(peers.begin(), peers.end(), [](const auto& peer) { return peer->done(); });
                     },
                     [&]() { return sentBy(peers); }),
                 "the flooding peers did not end");
        for (auto& peer : peers) peer->stop();
        if (kind == "rows to the limit") {
            QVERIFY2(waitFor([&]() { return window.editor()->blockCount() >= int(limits.rows); },
                             [&]() { return qint64(window.editor()->blockCount()); }),
                     qPrintable(QString("the editor holds %1 rows, not the limit's %2")
                                    .arg(window.editor()->blockCount())
                                    .arg(limits.rows)));
        }
        // Whatever the sockets still held is taken in meanwhile.
        QTest::qWait(300);
        ovqt::test::saveScreenshot(window.simulation, "simulation-flooded-" + source + "-" + kind.section(' ', 0, 0));
        watch.stop();
        const qint64 growth = watch.growth();

        for (auto& peer : peers) QVERIFY2(!peer->cutOff(), "the window closed a flooding peer's connection");
        QVERIFY2(sentStill <= stillBound,
                 qPrintable(QString("the peers sent %1 bytes while the window stood still").arg(sentStill)));
        const QString waitedTooLong = watch.beyondBounds();
        QVERIFY2(waitedTooLong.isEmpty(), qPrintable(waitedTooLong));
        const QStringList rows = window.editor()->toPlainText().split('\n');
        QVERIFY(rows.size() <= limits.rows);
        if (kind == "zero-ended messages") {
            // Whole messages or the pieces of them that reads cut off, never two run together.
            static const QRegularExpression piece("^(1 2|1|2|3 4|3|4|)$");
            for (const QString& row : rows) QVERIFY2(piece.match(row).hasMatch(), qPrintable(row));
            QVERIFY(rows.size() > 1);
        } else if (kind == "rows to the limit") {
            QCOMPARE(rows.size(), int(limits.rows));
            // Each peer's rows are the first it sent, in order; a row split over two reads counts as two.
            for (std::size_t peer = 0; peer < peers.size(); ++peer) {
                static const QRegularExpression digits("^[0-9]+$");
                static const QRegularExpression letters("^[a-j]+$");
                QString kept;
                for (const QString& row : rows) {
                    const bool ofPeer = (peer == 0 ? digits : letters).match(row).hasMatch();
                    QVERIFY2(ofPeer || (peer == 0 ? letters : digits).match(row).hasMatch(), qPrintable(row));
                    if (ofPeer) kept += row;
                }
                QVERIFY(!kept.isEmpty());
                QVERIFY2(rowsOfPeer(int(peer), rowsPerPeer).startsWith(kept), qPrintable(kept.right(40)));
            }
            int limitMessages = 0;
            for (const ModalResponder::Seen& seen : responder.seen()) {
                if (seen.header.contains("Simulation data reached its limits")) ++limitMessages;
            }
            QCOMPARE(limitMessages, 1);
        }
        for (const ModalResponder::Seen& seen : responder.seen()) {
            QVERIFY2(seen.header.contains("Simulation data reached its limits") ||
                         (source == "client" && seen.header.contains("no longer connected to the server")),
                     qPrintable(seen.header));
        }

        // The editor's rows and text at the limits, the messages waiting to be taken in, and a margin for the
        // sockets' buffers and the peers' own data.
        const qint64 bound =
            limits.rows * 512 + limits.characters * 4 + 4 * ovqt::detail::MessageInbox::pendingLimit + 32 * 1024 * 1024;
        qInfo(
            "the longest wait was %lld ms of processor time, %lld ms on the clock; resident memory grew by %lld "
            "bytes at most (bound %lld); %lld bytes were sent while the window stood still",
            watch.longestWork(), watch.longestWait(), growth, bound, sentStill);
        if (!cannotMeasureMemory().isEmpty()) QSKIP(qPrintable("memory not measured: " + cannotMeasureMemory()));
        QVERIFY2(growth <= bound, qPrintable(QString::number(growth)));
    }

    void slowWindowHoldsThePeerBack_data() { floodingPeer_data(); }

    // A window that takes rows in more slowly than its peer sends them, far from its limits: the sockets' own queue
    // empties into the window's turn after turn, so only what waits in the window can hold the peer back. However
    // long the window stays behind, what waits for it stays within what the sockets hold back and one message, and
    // every row it takes in is the peer's next.
    void slowWindowHoldsThePeerBack() {
        QFETCH(QString, source);
        ModalResponder responder;
        Window window;
        RawServer server;
        int descriptor = -1;
        startWithPeer(window, source, server, &descriptor);
        if (QTest::currentTestFailed()) return;

        QPlainTextEdit* editor = window.editor();
        SlowEditor slow(window.simulation, editor);
        // Rows of digits only, so that a row cut between two reads still joins to the text sent; the peer writes
        // until the connection is closed, or the test ends.
        const auto row = [](int number) { return QByteArray::number(number).rightJustified(20, '0'); };
        auto number = std::make_shared<int>(0);
        FloodingPeer peer(descriptor, [number, row]() {
            QByteArray rows;
            for (int i = 0; i < 1000; ++i) rows += row(++*number) + '\n';
            return rows;
        });
        // Until the window has taken in twice what the sockets hold back, its characters counted as they cost, so
        // that they have read on while it stayed behind; at once should too much wait for it.
        const qint64 bound = ovqt::detail::MessageInbox::pendingLimit + 2 * ovqt::detail::SocketHandler::messageLimit +
                             ovqt::detail::MessageInbox::messageOverhead;
        const int enough = int(ovqt::detail::MessageInbox::pendingLimit);
        QElapsedTimer clock;
        clock.start();
        const bool tookEnough =
            waitFor([&]() { return editor->document()->characterCount() > enough || slow.mostWaiting() > bound; },
                    [&]() { return qint64(editor->document()->characterCount()); });
        // The source stopped while the window is behind: the connection closes and the rows still waiting go.
        window.action()->click();
        slow.stop();
        const bool peerEnded = waitFor([&]() { return peer.done(); });
        peer.stop();
        QCoreApplication::processEvents();
        qInfo("the window took in %d characters in %lld ms; at most %lld bytes waited for it",
              editor->document()->characterCount(), clock.elapsed(), slow.mostWaiting());

        QVERIFY2(tookEnough, qPrintable(QString("the window took in %1 characters, then no more for %2 s, %3 bytes "
                                                "waiting at most")
                                            .arg(editor->document()->characterCount())
                                            .arg(ovqt::test::kFrozenMilliseconds / 1000)
                                            .arg(slow.mostWaiting())));
        QVERIFY2(peerEnded, "the peer did not end when the connection closed");
        QVERIFY2(slow.mostWaiting() <= bound,
                 qPrintable(QString("%1 bytes of received text waited for the window, beyond the %2 that the sockets "
                                    "hold back and one message")
                                .arg(slow.mostWaiting())
                                .arg(ovqt::detail::MessageInbox::pendingLimit)));
        QVERIFY2(slow.mostWaiting() >= ovqt::detail::MessageInbox::pendingLimit / 2,
                 qPrintable(
                     QString("the window never fell behind: %1 bytes waited for it at most").arg(slow.mostWaiting())));
        QString kept = editor->toPlainText();
        kept.remove('\n');
        QByteArray sent;
        for (int number = 1; sent.size() < kept.size(); ++number) sent += row(number);
        QVERIFY2(QString::fromLatin1(sent).startsWith(kept), "the rows taken in are not the peer's rows in order");
        QCOMPARE(window.simulation->receivedBacklog(), qint64(0));
        QVERIFY(responder.seen().isEmpty());
    }

    void receivedMessagesBecomeRows_data() {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("rows");
        QTest::newRow("each message its own rows") << QStringList({"1 2", "3 4\n5 6", "7 8"}) << "1 2\n3 4\n5 6\n7 8";
        QTest::newRow("an empty message an empty row") << QStringList({"1 2", "", "3 4"}) << "1 2\n\n3 4";
        QTest::newRow("an empty message first") << QStringList({"", "1 2"}) << "\n1 2";
        QString many;
        for (int row = 0; row < 6000; ++row) many += "1 2 3 4\n";
        many += "5 6";
        QTest::newRow("a message of many rows") << QStringList({many, "7 8"}) << many + "\n7 8";
        const QString longRow(60000, QLatin1Char('9'));
        QTest::newRow("rows longer than the editor takes at once")
            << QStringList({"1 2\n" + longRow, longRow, "3 4"}) << "1 2\n" + longRow + "\n" + longRow + "\n3 4";
    }

    // However the messages are taken in, the editor gets the rows that appending them one by one gives, and the
    // last of them is applied.
    void receivedMessagesBecomeRows() {
        QFETCH(QStringList, messages);
        QFETCH(QString, rows);
        ModalResponder responder;
        Window window;
        for (const QString& message : messages) window.simulation->onReceiveMessage(message);
        OVQT_TRY_COMPARE(window.editor()->toPlainText().size(), rows.size());
        QVERIFY(window.editor()->toPlainText() == rows);
        const int count = rows.count('\n') + 1;
        QCOMPARE(window.child<QLabel>("lbl_position")->text(), QString("%1/%1").arg(count));
        QVERIFY(responder.seen().isEmpty());
    }

    void stopDuringTheConnectionWait_data() {
        QTest::addColumn<QString>("stop");
        QTest::newRow("window closed") << "close";
        QTest::newRow("source changed") << "source";
        QTest::newRow("window deleted") << "delete";
    }

    void stopDuringTheConnectionWait() {
        QFETCH(QString, stop);
        // Nothing listens, so the wait lasts its whole 600 ms and the stop comes in the middle of it.
        ovqt::Settings().setValue("Simulation/clientConnectionWait", 300);
        const quint16 port = freePort();
        QVERIFY(port != 0);
        ModalResponder responder;
        Window window;
        window.choose("client", port, "127.0.0.1");
        QTimer::singleShot(100, [&]() {
            if (stop == "close") window.simulation->close();
            if (stop == "source") window.child<QComboBox>("cbx_datasource")->setCurrentText("server");
            if (stop == "delete") delete window.simulation;
        });
        window.simulation->onClickAction();
        // The client is deleted once its wait is over; the stop has already said all there is to say.
        QTest::qWait(0);
        QVERIFY(responder.seen().isEmpty());
        if (stop == "delete") {
            QVERIFY(!window.simulation);
            return;
        }
        QCOMPARE(window.action()->toolTip(), stop == "close" ? QString("start client") : QString("start server"));
        QCOMPARE(window.led()->toolTip(), QString("disconnected from server"));
    }

    void stoppedSourceSendsNoMoreRows_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("stop");
        for (const char* source : {"server", "client"}) {
            for (const char* stop : {"action button", "source editor"}) {
                QTest::newRow(qPrintable(QString("%1, %2").arg(source, stop))) << QString(source) << QString(stop);
            }
        }
    }

    // A peer floods the window until it is stopped while the window is behind, then the editor is cleared: the
    // rows taken in before the stop stay until the clear, and none of the stopped source come after it.
    void stoppedSourceSendsNoMoreRows() {
        QFETCH(QString, source);
        QFETCH(QString, stop);
        ModalResponder responder;
        Window window;
        RawServer server;
        int descriptor = -1;
        startWithPeer(window, source, server, &descriptor);
        if (QTest::currentTestFailed()) return;

        // Rows without end: the peer writes until the connection is closed, or the test ends.
        auto number = std::make_shared<int>(0);
        FloodingPeer peer(descriptor, [number]() {
            QByteArray rows;
            for (int i = 0; i < 1000; ++i) rows += QByteArray::number(++*number) + " 1\n";
            return rows;
        });
        QPlainTextEdit* editor = window.editor();
        // Stopped as soon as the window holds the peer's rows and has more of them waiting, with no event between.
        const bool behind =
            waitFor([&]() { return editor->blockCount() > 1 && window.simulation->receivedBacklog() > 0; });
        if (stop == "action button") window.action()->click();
        if (stop == "source editor") window.child<QComboBox>("cbx_datasource")->setCurrentText("editor");
        const qint64 backlogAfterStop = window.simulation->receivedBacklog();
        const QString rowsAtStop = editor->toPlainText();
        QTest::qWait(300);
        const QString rowsAfterStop = editor->toPlainText();

        window.child<QToolButton>("btn_clear")->click();
        // The editor is watched while the window serves events as it would, the peer ending meanwhile.
        int mostRows = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            mostRows = std::max(mostRows, editor->document()->isEmpty() ? 0 : editor->blockCount());
        }
        const bool peerEnded = waitFor([&]() { return peer.done(); });
        peer.stop();
        QCoreApplication::processEvents();
        ovqt::test::saveScreenshot(window.simulation, "simulation-stopped-" + source + "-" +
                                                          stop.section(QLatin1Char(' '), 0, 0) + "-cleared");

        QVERIFY2(behind, "the window never held the peer's rows with more of them waiting");
        QVERIFY2(peerEnded, "the peer did not end");
        QVERIFY2(peer.cutOff(), "the peer was not sending when the connection was closed");
        QVERIFY2(rowsAfterStop == rowsAtStop, qPrintable(QString("%1 rows at the stop, %2 rows 300 ms later")
                                                             .arg(rowsAtStop.count('\n') + 1)
                                                             .arg(rowsAfterStop.count('\n') + 1)));
        QVERIFY2(mostRows == 0,
                 qPrintable(QString("%1 rows of the stopped %2 after the clear").arg(mostRows).arg(source)));
        QVERIFY(editor->document()->isEmpty());
        QCOMPARE(backlogAfterStop, qint64(0));
        QCOMPARE(window.simulation->receivedBacklog(), qint64(0));
        QCOMPARE(window.action()->toolTip(),
                 stop == "action button" ? "start " + source : QString("load simulation data from file..."));
        QVERIFY(responder.seen().isEmpty());
    }
};

OVQT_TEST_MAIN(SimulationSocketsTest)
#include "SimulationSocketsTest.moc"
