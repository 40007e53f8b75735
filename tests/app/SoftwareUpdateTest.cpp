// The update check against a loopback server: the version table, the headlines, when the dialog opens, the
// failures, and the check box stored by OK.
#include "Links.h"
#include "Settings.h"
#include "SoftwareUpdate.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QHostAddress>
#include <QLabel>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

using Button = QDialogButtonBox::StandardButton;
using ovqt::SoftwareUpdate;
using ovqt::test::ModalResponder;

namespace {

// Answers every request with one canned response, or with silence, and records the request lines.
class CannedServer : public QObject {
public:
    // Listens on loopback at a port the system picks (port 0), so each test gets its own port and
    // url() must be asked for the number.
    CannedServer() {
        QVERIFY(_server.listen(QHostAddress("127.0.0.1"), 0));
        connect(&_server, &QTcpServer::newConnection, this, &CannedServer::onConnection);
    }

    // Uses the same path as the default address, so the recorded request line can be compared with
    // requestLine.
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/versions.json.php").arg(_server.serverPort())); }

    // Builds the whole reply once, and every later request gets these same bytes. With withLength
    // false there is no Content-Length, so the body ends only when the connection closes. Calling
    // this also ends keepSilent.
    void answer(int status, const QByteArray& reason, const QByteArray& body, bool withLength = true) {
        _response = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" +
                    "Content-Type: application/json\r\nConnection: close\r\n";
        if (withLength) _response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        _response += "\r\n" + body;
        _silent = false;
    }
    // Requests are still recorded but never answered and their connections stay open, so only the
    // client's time-out ends the request.
    void keepSilent() { _silent = true; }

    const QStringList& requestLines() const { return _requestLines; }

private:
    // Each connection gets its own buffer, held by a shared_ptr so the copied lambda keeps it
    // alive between reads. Sockets are parented to the server object, so they go when it does.
    void onConnection() {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer]() {
                *buffer += socket->readAll();
                // A blank line ends the request headers. Until it has arrived, a partial read just
                // waits for the next readyRead.
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                // Keeps only the request's first line, for example "GET /versions.json.php
                // HTTP/1.1", and clears the buffer so a later request on the same socket starts
                // fresh.
                _requestLines.append(QString::fromLatin1(buffer->left(buffer->indexOf("\r\n"))));
                buffer->clear();
                if (_silent) return;
                socket->write(_response);
                // Closes once the reply has been written. The Connection: close header tells the
                // client that this close ends an unsized body.
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer _server;
    QByteArray _response;
    bool _silent = false;
    QStringList _requestLines;
};

// Widgets of the dialog, found by their object names. findChild gives null where a name is
// missing.
struct Parts {
    QLabel* status;
    QLabel* progress;
    QTextBrowser* browser;
    QCheckBox* check;
    QNetworkAccessManager* manager;
};

// The network manager is found by type alone, since it has no object name to search for.
Parts partsOf(SoftwareUpdate& dialog) {
    return {dialog.findChild<QLabel*>("lbl_status"), dialog.findChild<QLabel*>("lbl_progress"),
            dialog.findChild<QTextBrowser*>("txt_versions"), dialog.findChild<QCheckBox*>("chx_checkForUpdates"),
            dialog.findChild<QNetworkAccessManager*>()};
}

// The document the browser holds once it was given this HTML, for comparing shown tables.
QString shownHtml(const QTextBrowser* browser, const QString& html) {
    // toHtml writes out the document together with its default font. The expected HTML therefore
    // goes through the same round trip with the browser's font before the two are compared.
    QTextDocument document;
    document.setDefaultFont(browser->document()->defaultFont());
    document.setHtml(html);
    return document.toHtml();
}

// Headlines that are compared word for word with the status label.
const QString failure = "<font style='color:#ff0000; font-weight:bold;'>Unable to check for updates.</font>";
const QString news = "<font style='color:#00bf00; font-weight: bold'>NEW Ovinta products are available!</font>";
const QString requestLine = "GET /versions.json.php HTTP/1.1";
const QString upToDate = "Ovinta products are <b>up to date</b>.";

// Pieces of the exact version table.
const QString head = "<table width='100%'><tr><th/><th>Current</th><th>Latest</th></tr>";
// Opening tag of a highlighted row. Entries the table counts as newer use it.
const QString lit = "<tr bgcolor='#1fff1f'>";
const QString tail =
    "</table><p align='center'>For more information, please visit<br>"
    "<a href='https://ovinta.example'>https://ovinta.example</a></p>";

// One row for a product with a current version; the latest version is bold when it is newer. For
// example, known("ovinta", "6.0", "6.1", true) gives lit, then cells "ovinta", "6.0" and
// "<b>6.1</b>".
QString known(const QString& name, const QString& current, const QString& latest, bool newer) {
    return (newer ? lit : QString("<tr>")) + "<td>" + name + "</td><td align='center'>" + current +
           "</td><td align='center'>" + (newer ? "<b>" + latest + "</b>" : latest) + "</td></tr>";
}
// The application's own row always shows "6" as the current version.
QString app(const QString& latest, bool newer) { return known("QtOvinta", "6", latest, newer); }
// Products without a current version are always highlighted and get an empty current cell.
QString other(const QString& name, const QString& latest) {
    return lit + "<td>" + name + "</td><td/><td align='center'>" + latest + "</td></tr>";
}

// A JSON answer of exactly the size given, padded with trailing blanks.
QByteArray paddedAnswer(int size) {
    // The JSON is 17 bytes, so paddedAnswer(64 * 1024) appends 65519 blanks. Trailing blanks are
    // valid JSON, so only the size separates the 64 KiB row from the 65 KiB row.
    QByteArray body = "{\"QtOvinta\": \"7\"}";
    return body + QByteArray(size - body.size(), ' ');
}

}  // namespace

class SoftwareUpdateTest : public QObject {
    Q_OBJECT
private slots:
    // Lets QSignalSpy record the QNetworkReply* argument of QNetworkAccessManager::finished.
    void initTestCase() { qRegisterMetaType<QNetworkReply*>(); }
    // Runs before every test function and data row, so stored keys such as notifyAllUpdates and
    // checkForUpdates never carry over between rows.
    void init() { ovqt::test::resetSettings(); }

    // A dialog that was just built and not yet shown already reads as checking, with its movie
    // running and a time-out of 30000 ms.
    void defaults() {
        SoftwareUpdate dialog(nullptr);
        QCOMPARE(SoftwareUpdate::defaultUrl(), QUrl(QString(ovqt::links::updateHost) + "/versions.json.php"));
        QCOMPARE(dialog.url().scheme(), QString("https"));
        QCOMPARE(dialog.url().path(), QString("/versions.json.php"));
        QCOMPARE(dialog.timeout(), 30000);
        QCOMPARE(dialog.windowTitle(), QString("Information"));
        QCOMPARE(dialog.title(), QString("Software Update"));
        QCOMPARE(dialog.buttons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
        const Parts parts = partsOf(dialog);
        QCOMPARE(parts.status->text(), QString("Checking for updates "));
        QCOMPARE(parts.check->text(), QString("Check for updates at startup"));
        QVERIFY(parts.check->isChecked());
        QVERIFY(parts.progress->movie() && parts.progress->movie()->state() == QMovie::Running);
        QVERIFY(!dialog.isVisible());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ovqt::test::saveScreenshot(&dialog, "SoftwareUpdate-Checking");
    }

    // Every answer is checked twice: quietly (the dialog opens only for news), then interactively.
    void answer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("notifyAll");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("html");

        // The application comes first, then ovinta, then jovinta, whatever their order in the
        // JSON.
        QTest::newRow("current versions")
            << QByteArray(R"({"jovinta": "6.0", "ovinta": "6.0", "QtOvinta": "6"})") << true << upToDate
            << head + app("6", false) + known("ovinta", "6.0", "6.0", false) + known("jovinta", "6.0", "6.0", false) +
                   tail;
        QTest::newRow("newer application")
            << QByteArray(R"({"QtOvinta": "6.1"})") << true << news << head + app("6.1", true) + tail;
        QTest::newRow("newer application, notify only it")
            << QByteArray(R"({"QtOvinta": "6.1"})") << false << news << head + app("6.1", true) + tail;
        // With notifyAll false, a newer library row is still highlighted, but the headline stays
        // up to date.
        QTest::newRow("newer library, notify only the application")
            << QByteArray(R"({"ovinta": "6.1"})") << false << upToDate
            << head + known("ovinta", "6.0", "6.1", true) + tail;
        QTest::newRow("newer library") << QByteArray(R"({"ovinta": "6.1"})") << true << news
                                       << head + known("ovinta", "6.0", "6.1", true) + tail;
        QTest::newRow("newer java port") << QByteArray(R"({"jovinta": "7"})") << true << news
                                         << head + known("jovinta", "6.0", "7", true) + tail;
        // Products outside the known three follow them in name order; here alpha comes before
        // zeta.
        QTest::newRow("other products, notify only the application")
            << QByteArray(R"({"zeta": "1.0", "QtOvinta": "6", "alpha": "2"})") << false << upToDate
            << head + app("6", false) + other("alpha", "2") + other("zeta", "1.0") + tail;
        QTest::newRow("other product") << QByteArray(R"({"zeta": "1.0"})") << true << news
                                       << head + other("zeta", "1.0") + tail;
        // Per these rows, "6.0.1", "abc", "" and "nan" are not newer than "6", while "inf" and the
        // number 7 are.
        QTest::newRow("three numbers") << QByteArray(R"({"QtOvinta": "6.0.1"})") << true << upToDate
                                       << head + app("6.0.1", false) + tail;
        QTest::newRow("word") << QByteArray(R"({"QtOvinta": "abc"})") << true << upToDate
                              << head + app("abc", false) + tail;
        QTest::newRow("empty version") << QByteArray(R"({"QtOvinta": ""})") << true << upToDate
                                       << head + app("", false) + tail;
        QTest::newRow("inf") << QByteArray(R"({"QtOvinta": "inf"})") << true << news << head + app("inf", true) + tail;
        QTest::newRow("nan") << QByteArray(R"({"QtOvinta": "nan"})") << true << upToDate
                             << head + app("nan", false) + tail;
        QTest::newRow("json number") << QByteArray(R"({"QtOvinta": 7})") << true << news
                                     << head + app("7", true) + tail;
        // An array or an empty object is not a failure: the headline says up to date and the table
        // has no rows.
        QTest::newRow("array") << QByteArray(R"(["QtOvinta", "7"])") << true << upToDate << head + tail;
        QTest::newRow("empty object") << QByteArray("{}") << true << upToDate << head + tail;
        // Markup in names and versions is escaped. "7&" does not count as newer.
        QTest::newRow("markup in names and versions")
            << QByteArray(R"({"<b>x</b>": "<img src='y'>", "QtOvinta": "7&"})") << true << news
            << head + app("7&amp;", false) + other("&lt;b&gt;x&lt;/b&gt;", "&lt;img src='y'&gt;") + tail;
        QTest::newRow("answer of 64 KiB") << paddedAnswer(64 * 1024) << true << news << head + app("7", true) + tail;

        // For failing answers the browser shows this plain text instead of a table, and it is
        // compared through the same shownHtml round trip.
        const QString corrupted = "Retrieved corrupted data";
        QTest::newRow("empty") << QByteArray() << true << failure << corrupted;
        QTest::newRow("blanks") << QByteArray(" \n\t ") << true << failure << corrupted;
        QTest::newRow("html") << QByteArray("<html><body>Not here</body></html>") << true << failure << corrupted;
        // The same valid JSON at 65 KiB is rejected, so the size limit lies between the two padded
        // rows.
        QTest::newRow("answer of 65 KiB") << paddedAnswer(65 * 1024) << true << failure << corrupted;
    }
    void answer() {
        QFETCH(QByteArray, body);
        QFETCH(bool, notifyAll);
        QFETCH(QString, headline);
        QFETCH(QString, html);
        // Written before the dialog exists, so whatever the dialog reads for its news decision
        // already holds this row's value.
        ovqt::Settings().setValue("notifyAllUpdates", notifyAll);
        CannedServer server;
        server.answer(200, "OK", body);
        SoftwareUpdate dialog(nullptr);
        dialog.setUrl(server.url());
        const Parts parts = partsOf(dialog);
        // Counts finished requests. The TRY comparisons below wait on this count, because the
        // reply arrives through the event loop.
        QSignalSpy answered(parts.manager, &QNetworkAccessManager::finished);

        // A quiet check does not show the dialog up front; whether it opens later depends on the
        // answer.
        dialog.checkQuiet();
        QVERIFY(dialog.isQuiet());
        QVERIFY(!dialog.isVisible());
        OVQT_TRY_COMPARE(answered.count(), 1);
        QCOMPARE(server.requestLines(), QStringList{requestLine});
        QCOMPARE(parts.status->text(), headline);
        QCOMPARE(parts.browser->toHtml(), shownHtml(parts.browser, html));
        // Once the answer is handled, the progress label is hidden and its movie stopped, whatever
        // the outcome.
        QVERIFY(!parts.progress->isVisibleTo(&dialog));
        QCOMPARE(parts.progress->movie()->state(), QMovie::NotRunning);
        // Only news opens the dialog after a quiet check.
        QCOMPARE(dialog.isVisible(), headline == news);
        if (dialog.isVisible()) OVQT_TRY_VERIFY(dialog.isActiveWindow());

        // Hiding the dialog and clearing the status means the second check's headline must come
        // from the new answer, not from the first one.
        dialog.hide();
        parts.status->clear();
        // With false, the call returns while the request is still pending: the next line finds the
        // dialog shown and the answer is awaited afterwards.
        dialog.checkNow(false);
        QVERIFY(!dialog.isQuiet());
        QVERIFY(dialog.isVisible());
        OVQT_TRY_COMPARE(answered.count(), 2);
        QCOMPARE(parts.status->text(), headline);
        QCOMPARE(parts.browser->toHtml(), shownHtml(parts.browser, html));
        QVERIFY(dialog.isVisible());
        // Replies are deleted some time after they are handled, so this waits until none is left
        // under the manager.
        OVQT_TRY_VERIFY(parts.manager->findChildren<QNetworkReply*>().isEmpty());
    }

    // The exact HTML: nothing of the answer reaches it unescaped, and the known products come first.
    void versionTable_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("notifyAll");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("html");
        // With notifyAll false, the newer ovinta row is highlighted but does not make the table
        // new; "a" comes after the known products.
        QTest::newRow("known products first") << "a:1\njovinta:6.0\novinta:6.5\nQtOvinta:6\n"
                                              << false << false
                                              << head + app("6", false) + known("ovinta", "6.0", "6.5", true) +
                                                     known("jovinta", "6.0", "6.0", false) + other("a", "1") + tail;
        // With notifyAll true, the unknown product x makes the table new. The application's
        // "<b>9</b>" is escaped and does not count as newer.
        QTest::newRow("markup") << "<b>x</b>:<i>1</i>\nQtOvinta:<b>9</b>\n"
                                << true << true
                                << head + app("&lt;b&gt;9&lt;/b&gt;", false) +
                                       other("&lt;b&gt;x&lt;/b&gt;", "&lt;i&gt;1&lt;/i&gt;") + tail;
        QTest::newRow("nothing") << "" << true << false << head + tail;
    }
    void versionTable() {
        QFETCH(QString, lines);
        QFETCH(bool, notifyAll);
        QFETCH(bool, isNew);
        QFETCH(QString, html);
        const SoftwareUpdate::VersionTable table = SoftwareUpdate::versionTable(lines, notifyAll);
        QCOMPARE(table.html, html);
        QCOMPARE(table.isNew, isNew);
    }

    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << "refused"
                                 << "Connection refused";
        QTest::newRow("server error") << "500"
                                      << "server replied: <b>Broken</b>";
        QTest::newRow("silence") << "silence"
                                 << "The server did not answer within 0.2 seconds.";
        QTest::newRow("65 KiB without length") << "unsized"
                                               << "Retrieved corrupted data";
    }
    // Each kind of failure must give the failure headline and put the given text into the browser,
    // both after a quiet check and after an interactive one.
    void failures() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        auto server = std::make_unique<CannedServer>();
        const QUrl url = server->url();
        // The URL is taken before the server is destroyed, so the "refused" request goes to a port
        // whose listener is gone.
        if (kind == "refused") server.reset();
        // The reason phrase contains markup. The browser's plain text must contain it literally,
        // so the reason is shown as text and not rendered.
        if (kind == "500") server->answer(500, "<b>Broken</b>", R"({"QtOvinta": "7"})");
        if (kind == "silence") server->keepSilent();
        // Without Content-Length, the size only becomes known as the data arrives, and the answer
        // must still be rejected.
        if (kind == "unsized") server->answer(200, "OK", paddedAnswer(65 * 1024), false);
        SoftwareUpdate dialog(nullptr);
        dialog.setUrl(url);
        // Only the silent server waits for the time-out; a loaded machine may take longer than it for others.
        if (kind == "silence") dialog.setTimeout(200);
        const Parts parts = partsOf(dialog);
        QSignalSpy answered(parts.manager, &QNetworkAccessManager::finished);

        dialog.checkQuiet();
        OVQT_TRY_COMPARE(answered.count(), 1);
        // After a quiet check, a failure leaves the dialog hidden; after checkNow it is shown.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(parts.status->text(), failure);
        QVERIFY2(parts.browser->toPlainText().contains(text), qPrintable(parts.browser->toPlainText()));

        dialog.checkNow(false);
        OVQT_TRY_COMPARE(answered.count(), 2);
        QVERIFY(dialog.isVisible());
        QCOMPARE(parts.status->text(), failure);
        QVERIFY2(parts.browser->toPlainText().contains(text), qPrintable(parts.browser->toPlainText()));
        // Skipped for "refused", where no server is left. Otherwise each check made exactly one
        // request.
        if (server) QCOMPARE(server->requestLines(), (QStringList{requestLine, requestLine}));
        OVQT_TRY_VERIFY(parts.manager->findChildren<QNetworkReply*>().isEmpty());
    }

    // The application's own check: modal, with the table filled in while it waits; OK stores the check box.
    void interactiveCheck() {
        CannedServer server;
        server.answer(200, "OK", R"({"QtOvinta": "6.1", "jovinta": "6.0", "ovinta": "6.0", "Qt Sheep": "1.2"})");
        SoftwareUpdate dialog(nullptr);
        dialog.setUrl(server.url());
        const Parts parts = partsOf(dialog);
        // When the modal window titled "Software Update" appears, the responder runs this callback
        // inside its event loop. The callback waits for the news headline, unticks the box and
        // presses OK.
        ModalResponder responder;
        responder.answer("Software Update", [&](QWidget*) {
            OVQT_TRY_COMPARE(parts.status->text(), news);
            // The fixed-size dialog grows to the new headline once its layout has run.
            OVQT_TRY_VERIFY(parts.status->width() >= parts.status->sizeHint().width());
            ovqt::test::saveScreenshot(&dialog, "SoftwareUpdate");
            parts.check->setChecked(false);
            dialog.button(Button::Ok)->click();
        });
        // With true, the call blocks until the modal dialog closes. pending() being zero
        // afterwards shows that the callback ran.
        dialog.checkNow(true);
        QCOMPARE(responder.pending(), 0);
        QVERIFY(!dialog.isVisible());
        // OK closed the dialog, and the unticked box was stored as false.
        QCOMPARE(dialog.result(), int(Button::Ok));
        QCOMPARE(ovqt::Settings().value("checkForUpdates").toBool(), false);
        QCOMPARE(server.requestLines(), QStringList{requestLine});
    }

    void okStoresTheCheckBoxEscapeNothing_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("expected");
        // The stored value is clicked to its opposite. OK stores the new state and Escape keeps
        // the old one; for example, true is clicked to false, and OK stores false.
        QTest::newRow("untick, OK") << true << true << false;
        QTest::newRow("tick, OK") << false << true << true;
        QTest::newRow("untick, Escape") << true << false << true;
        QTest::newRow("tick, Escape") << false << false << false;
    }
    void okStoresTheCheckBoxEscapeNothing() {
        QFETCH(bool, stored);
        QFETCH(bool, ok);
        QFETCH(bool, expected);
        ovqt::Settings().setValue("checkForUpdates", stored);
        SoftwareUpdate dialog(nullptr);
        const Parts parts = partsOf(dialog);
        QCOMPARE(parts.check->isChecked(), stored);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A real click on the exposed dialog, so the toggle goes through the check box's own
        // handling.
        QTest::mouseClick(parts.check, Qt::LeftButton);
        QCOMPARE(parts.check->isChecked(), !stored);
        // This snapshot of all settings lets Escape be shown to write nothing at all, not just to
        // leave checkForUpdates alone.
        const QString before = ovqt::test::settingsText();
        if (ok) {
            QTest::mouseClick(dialog.button(Button::Ok), Qt::LeftButton);
        } else {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QCOMPARE(ovqt::test::settingsText(), before);
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ovqt::Settings().value("checkForUpdates").toBool(), expected);
    }
};

OVQT_TEST_MAIN(SoftwareUpdateTest)
#include "SoftwareUpdateTest.moc"
