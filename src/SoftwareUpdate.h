// The update check: asks the maker's server for the latest versions of its products and shows them beside
// the versions of this build. It only displays; it downloads and runs nothing.
#pragma once

#include "MessageBox.h"

#include <QString>
#include <QUrl>

class QCheckBox;
class QLabel;
class QMovie;
class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

namespace ovqt {

class SoftwareUpdate : public MessageBox {
    Q_OBJECT
public:
    // Answers larger than this are refused as corrupted: a list of versions is a few hundred bytes.
    static constexpr qint64 maximumAnswerSize = 64 * 1024;
    static constexpr int defaultTimeout = 30000;

    // The HTML of the versions and whether it has news for the user.
    struct VersionTable {
        QString html;
        bool isNew = false;
    };

    // Builds the dialog, hidden; sends nothing.
    explicit SoftwareUpdate(QWidget* parent);
    ~SoftwareUpdate() override;

    // The update host's list of versions.
    static QUrl defaultUrl();
    QUrl url() const;
    void setUrl(const QUrl& url);
    // Milliseconds a whole transfer may take before it counts as a network failure.
    int timeout() const;
    void setTimeout(int milliseconds);
    // Whether the last check started was the quiet one.
    bool isQuiet() const;

    // The table of the lines "name:version" read back from an answer; every text of the answer is escaped.
    // With notifyAllUpdates false only a newer application counts as news.
    static VersionTable versionTable(const QString& lines, bool notifyAllUpdates);

public slots:
    // Evaluates a finished answer; the reply is deleted later.
    void onReceive(QNetworkReply* reply);
    // OK: hides the dialog and stores the check box into "checkForUpdates".
    void accept() override;
    // Shows the dialog at once; with modal true it returns only after the dialog was closed.
    void checkNow(bool modal);
    // The dialog opens only when the answer has news.
    void checkQuiet();

private:
    void request();

    bool _quiet = false;
    QUrl _url;
    int _timeout = defaultTimeout;
    QNetworkAccessManager* _manager;
    QLabel* _status;
    QLabel* _progress;
    QMovie* _animation;
    QTextBrowser* _browser;
    QCheckBox* _checkAtStartup;
};

}  // namespace ovqt
