/*
 * Fetches a JSON map of product names to latest versions over HTTP and shows it as a table beside
 * the running application's and library's versions. request starts a GET that a single-shot timer
 * and a size cap can both abort, each marking the reply first; onReceive, which the manager's
 * finished signal reaches for every reply, aborted ones too, turns marks, network errors and
 * unreadable JSON into a red failure headline, or else builds the table through versionTable.
 * checkNow shows the dialog at once, while checkQuiet shows it only when the answer brings news.
 * accept stores the startup check box.
 */
#include "SoftwareUpdate.h"

#include "Application.h"
#include "Links.h"
#include "Operation.h"
#include "Settings.h"

#include "ov/Operation.h"
#include "ov/ov.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLabel>
#include <QMap>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantMap>

namespace ovqt {

namespace {

// Marks on a reply that this dialog cut short, so its evaluation tells why instead of "Operation canceled".
const char* const oversizedMark = "ovqtOversized";
const char* const timedOutMark = "ovqtTimedOut";

// One text for oversized answers, blank bodies and JSON that does not parse.
const char* const corruptedData = "Retrieved corrupted data";

QString failureHeadline() {
    return "<font style='color:" + Operation::redColor().name() +
           "; font-weight:bold;'>Unable to check for updates.</font>";
}

QString newsHeadline() {
    return "<font style='color:" + Operation::greenColor().name() +
           "; font-weight: bold'>NEW Ovinta products are available!</font>";
}

}  // namespace

// The URL starts as defaultUrl and can be changed with setUrl before a check; the manager is a
// child of the dialog, and its finished signal is the only way answers come back.
SoftwareUpdate::SoftwareUpdate(QWidget* parent) : MessageBox(parent), _url(defaultUrl()) {
    Operation::removeContextHelpButton(this);
    setModal(false);
    setType(Information);
    setTitle("Software Update");

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    auto* statusFrame = new QFrame(body);
    statusFrame->setFrameShape(QFrame::Box);
    statusFrame->setFrameShadow(QFrame::Sunken);
    auto* statusLayout = new QHBoxLayout(statusFrame);
    _status = new QLabel("Checking for updates ", statusFrame);
    _status->setObjectName("lbl_status");
    _status->setTextFormat(Qt::RichText);
    _status->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    _progress = new QLabel(statusFrame);
    _progress->setObjectName("lbl_progress");
    _progress->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Ignored);
    _animation = new QMovie(":/progress.gif", "GIF", this);
    _progress->setMovie(_animation);
    _animation->start();
    statusLayout->addWidget(_status);
    statusLayout->addWidget(_progress);

    _browser = new QTextBrowser(body);
    _browser->setObjectName("txt_versions");
    _browser->setFont(Operation::monospaceFont());
    _browser->setAcceptRichText(true);
    _browser->setReadOnly(true);
    _browser->setOpenExternalLinks(true);
    _browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                      Qt::LinksAccessibleByKeyboard);

    _checkAtStartup = new QCheckBox("Check for updates at startup", body);
    _checkAtStartup->setObjectName("chx_checkForUpdates");
    // The stored setting, true when none is stored.
    _checkAtStartup->setChecked(Settings().valueOrStoreDefault("checkForUpdates", true).toBool());

    bodyLayout->addWidget(statusFrame);
    bodyLayout->addWidget(_browser);
    bodyLayout->addWidget(_checkAtStartup);
    setBodyWidget(body);
    setSizeFixed(true);

    _manager = new QNetworkAccessManager(this);
    connect(_manager, &QNetworkAccessManager::finished, this, &SoftwareUpdate::onReceive);
}

SoftwareUpdate::~SoftwareUpdate() {
    // Replies still in flight are aborted with the manager; their answers must not reach a dialog half gone.
    _manager->disconnect(this);
    delete _manager;
}

QUrl SoftwareUpdate::defaultUrl() { return QUrl(QString(links::updateHost) + "/versions.json.php"); }
QUrl SoftwareUpdate::url() const { return _url; }
void SoftwareUpdate::setUrl(const QUrl& url) { _url = url; }

int SoftwareUpdate::timeout() const { return _timeout; }
// A negative value becomes 0, and a timer of 0 fires on the next turn of the event loop, so then
// any reply not finished by that turn is aborted.
void SoftwareUpdate::setTimeout(int milliseconds) { _timeout = qMax(0, milliseconds); }

bool SoftwareUpdate::isQuiet() const { return _quiet; }

// Clearing _quiet makes failures and up-to-date answers visible too; the request goes out before
// exec, because exec blocks until the dialog closes and the answer arrives inside its loop.
void SoftwareUpdate::checkNow(bool modal) {
    _quiet = false;
    setModal(modal);
    request();
    if (modal) {
        exec();
    } else {
        show();
    }
}

// Shows nothing by itself: onReceive opens the dialog only when the table reports news.
void SoftwareUpdate::checkQuiet() {
    _quiet = true;
    request();
}

void SoftwareUpdate::request() {
    QNetworkReply* reply = _manager->get(QNetworkRequest(_url));
    // The whole transfer is bounded, so a server that trickles bytes cannot hold the check open either.
    auto* timer = new QTimer(reply);
    // The timer is a child of the reply and the connection's context is the reply, so neither
    // outlives it; the finished check keeps a late timeout from marking an answer that already
    // arrived.
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply]() {
        if (reply->isFinished()) return;
        reply->setProperty(timedOutMark, true);
        reply->abort();
    });
    timer->start(_timeout);
    // Stop reading as soon as the answer is known to be too large, rather than buffering all of it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // A server that announces a length above the cap is cut at its first progress report; one
        // that announces none (total -1) is cut once received passes the cap.
        if (reply->isFinished() || (received <= maximumAnswerSize && total <= maximumAnswerSize)) return;
        reply->setProperty(oversizedMark, true);
        reply->abort();
    });
}

void SoftwareUpdate::onReceive(QNetworkReply* reply) {
    // Deleted later, not now, because the reply is still inside its own finished signal.
    reply->deleteLater();
    _animation->stop();
    _progress->hide();

    const auto fail = [this](const QString& text) {
        _status->setText(failureHeadline());
        _browser->setHtml(Operation::escapeHtml(text));
    };
    // The marks are checked before error(), since an aborted reply reports only a cancelled
    // operation.
    if (reply->property(oversizedMark).toBool()) return fail(corruptedData);
    if (reply->property(timedOutMark).toBool()) {
        // For example a timeout of 2500 ms reads "2.5 seconds".
        return fail(QString("The server did not answer within %1 seconds.").arg(_timeout / 1000.0));
    }
    if (reply->error() != QNetworkReply::NoError) return fail(reply->errorString());

    // One byte more than the cap is read so that a body of exactly the cap passes and anything
    // longer is caught.
    const QByteArray body = reply->read(maximumAnswerSize + 1);
    if (body.size() > maximumAnswerSize) return fail(corruptedData);
    const QString text = QString::fromUtf8(body);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (text.trimmed().isEmpty() || error.error != QJsonParseError::NoError) return fail(corruptedData);

    QString lines;
    // A document that is not an object gives an empty map, so the table has no rows; each member
    // becomes a "key:value" line for parseKeyValues.
    const QVariantMap versions = document.object().toVariantMap();
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        lines += it.key() + ":" + it.value().toString() + "\n";
    }
    const VersionTable table = versionTable(lines, Settings().valueOrStoreDefault("notifyAllUpdates", true).toBool());
    _status->setText(table.isNew ? newsHeadline() : QString("Ovinta products are <b>up to date</b>."));
    _browser->setHtml(table.html);
    // Failures never open a quiet check's dialog.
    if (table.isNew && _quiet) {
        show();
        activateWindow();
    }
}

// Known products are compared with their current versions and highlighted when newer; every name
// left in the map is listed after them, highlighted, with an empty current column. Example:
// current 1.2 and latest "1.3" gives a highlighted row with the latest in bold.
SoftwareUpdate::VersionTable SoftwareUpdate::versionTable(const QString& lines, bool notifyAllUpdates) {
    QMap<QString, QString> versions = Operation::parseKeyValues(lines, ":", Qt::SkipEmptyParts);
    VersionTable table;
    table.html = "<table width='100%'><tr><th/><th>Current</th><th>Latest</th></tr>";
    const QString highlighted = "<tr bgcolor='" + Operation::greenColor().lighter(150).name() + "'>";

    struct Product {
        QString name;
        QString current;
        double currentNumber;
        bool newerIsNews;
    };
    const QString library = QString::fromStdString(ov::libraryName);
    const QString libraryVersion = QString::fromStdString(ov::libraryVersion);
    const double libraryNumber = ov::Operation::toScalar(ov::libraryVersion);
    // The application counts as news whenever it is newer; the library and its j-prefixed twin
    // only when notifyAllUpdates is set.
    const Product products[] = {
        {Application::name(), Application::version(), Application::version().toDouble(), true},
        {library, libraryVersion, libraryNumber, notifyAllUpdates},
        {"j" + library, libraryVersion, libraryNumber, notifyAllUpdates},
    };
    for (const Product& product : products) {
        if (!versions.contains(product.name)) continue;
        // take removes the key, so the loop below lists only the names not matched here.
        const QString latest = versions.take(product.name);
        // A text that is no number (such as "6.0.1") reads as the current version, so it is never newer.
        const bool newer = ov::Operation::toScalar(latest.toStdString(), product.currentNumber) > product.currentNumber;
        if (newer && product.newerIsNews) table.isNew = true;
        const QString shown = Operation::escapeHtml(latest);
        table.html += (newer ? highlighted : QString("<tr>")) + "<td>" + Operation::escapeHtml(product.name) +
                      "</td><td align='center'>" + product.current + "</td><td align='center'>" +
                      (newer ? "<b>" + shown + "</b>" : shown) + "</td></tr>";
    }
    // QMap walks these in key order; each unknown product counts as news only when
    // notifyAllUpdates is set.
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        if (notifyAllUpdates) table.isNew = true;
        table.html += highlighted + "<td>" + Operation::escapeHtml(it.key()) + "</td><td/><td align='center'>" +
                      Operation::escapeHtml(it.value()) + "</td></tr>";
    }
    const QString site = Operation::escapeHtml(links::site);
    table.html +=
        "</table><p align='center'>For more information, please visit<br><a href='" + site + "'>" + site + "</a></p>";
    return table;
}

// The check box is stored only when the dialog is accepted, so closing it any other way leaves the
// setting as it was.
void SoftwareUpdate::accept() {
    MessageBox::accept();
    Settings().setValue("checkForUpdates", _checkAtStartup->isChecked());
}

}  // namespace ovqt
