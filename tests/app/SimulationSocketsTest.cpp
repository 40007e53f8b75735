// The simulation window's TCP server and client, driven from the window against real loopback peers.
#include "EngineController.h"
#include "Settings.h"
#include "Simulation.h"

#include "SocketPeers.h"
#include "support/TestMain.h"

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
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>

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

// The process's resident memory in bytes, 0 when it cannot be read.
qint64 residentBytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toLongLong() * getpagesize() : 0;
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
            QVERIFY(peer->waitForConnected(2000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(window.child<QLabel>("lbl_connections")->text(), QString("2"), 3000);

        // Rows in the order of arrival, whichever peer sent them; one write may hold many rows.
        QPlainTextEdit* editor = window.editor();
        first.write("1 2\n3 4");
        QTRY_COMPARE(editor->toPlainText(), QString("1 2\n3 4"));
        second.write("5,6");
        QTRY_COMPARE(editor->toPlainText(), QString("1 2\n3 4\n5 6"));
        first.write("7 8");
        QTRY_COMPARE(editor->toPlainText(), QString("1 2\n3 4\n5 6\n7 8"));
        second.write(QByteArray("9 9\0 1 1", 8));
        QTRY_COMPARE(editor->toPlainText(), QString("1 2\n3 4\n5 6\n7 8\n9 9"));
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
        QTRY_COMPARE(first.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(second.state(), QAbstractSocket::UnconnectedState);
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
        QTRY_COMPARE(window.editor()->toPlainText(), QString("1 2\n3 4"));
        window.editor()->setPlainText(QString::fromUtf8("5 6\n\xc3\xbc"));
        const QByteArray sent = window.editor()->toPlainText().toUtf8();
        window.simulation->onClickSend();
        QCOMPARE(receive(*peer, sent.size()), sent);

        responder.answer("Connection Error", QDialogButtonBox::Ok);
        peer->close();
        QTRY_COMPARE(responder.pending(), 0);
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
            QTRY_COMPARE(window.action()->toolTip(), QString("start client"));
            window.action()->click();
        }
        QTRY_COMPARE(accepted, attempts);
        QTRY_COMPARE(window.action()->toolTip(), QString("start client"));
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
            QVERIFY(peer->waitForConnected(2000));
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
        const qint64 before = residentBytes();
        qint64 peak = before;
        qint64 longestPause = 0;
        QElapsedTimer clock;
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, &tick, [&]() {
            longestPause = std::max(longestPause, clock.restart());
            peak = std::max(peak, residentBytes());
        });
        clock.start();
        tick.start();
        peer->write(bytes);
        QVERIFY(waitFor([&]() { return peer->bytesToWrite() == 0; }, 30000));
        peer->disconnectFromHost();
        // Everything sent has been taken once the window has no connection left.
        if (source == "server") {
            auto* connections = window.child<QLabel>("lbl_connections");
            QVERIFY(waitFor([&]() {
                window.simulation->onEachSecond();
                return connections->text() == "0";
            }));
        } else {
            QVERIFY(waitFor([&]() { return responder.pending() == 0; }));
        }
        QCoreApplication::processEvents();
        tick.stop();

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
        QVERIFY2(longestPause < 3000, qPrintable(QString::number(longestPause)));
        // The editor's rows at about 500 bytes each and its text, and a margin for the peer's own copy of what it
        // sends, the 4 MiB queue of received text and the sockets' buffers. Unlimited, the process grew by some 80 MB.
        const qint64 margin = 32 * 1024 * 1024;
        const qint64 bound = limits.rows * 512 + limits.characters * 4 + margin;
        qInfo("resident memory grew by %lld bytes at most (bound %lld); the longest pause was %lld ms", peak - before,
              bound, longestPause);
        if (residentMemoryTells) QVERIFY2(peak - before <= bound, qPrintable(QString::number(peak - before)));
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
};

OVQT_TEST_MAIN(SimulationSocketsTest)
#include "SimulationSocketsTest.moc"
