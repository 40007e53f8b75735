#include "Kit.h"

#include "LongWork.h"

#include "MessageBox.h"
#include "Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace ovqt {
namespace test {

namespace {

// Set in the child of readInFreshProgram: the configuration folder that holds its settings file, and the keys.
const char* const kFreshFolder = "OVQT_FRESH_READ_FOLDER";
const char* const kFreshKeys = "OVQT_FRESH_READ_KEYS";
// The line of the child's answer: the values as a QVariantMap in Qt's data stream, in base 64.
const QByteArray kFreshAnswer = "fresh read: ";

}  // namespace

const char* const kGivenConfigFolder = "OVQT_GIVEN_CONFIG_FOLDER";

void prepareEnvironment() {
    static QTemporaryDir folder(QDir::tempPath() + "/ovqt-test-XXXXXX");
    QString given = qEnvironmentVariable(kFreshFolder);
    if (given.isEmpty()) given = qEnvironmentVariable(kGivenConfigFolder);
    qputenv("XDG_CONFIG_HOME", (given.isEmpty() ? folder.path() : given).toLocal8Bit());
    // The system's configuration folders, read after the user's, hold no settings of this machine's in a test.
    QDir(folder.path()).mkpath("system");
    qputenv("XDG_CONFIG_DIRS", (folder.path() + "/system").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString settingsPath() { return Settings::userFile(); }

void resetSettings() {
    if (qEnvironmentVariableIsSet(kGivenConfigFolder)) return;
    // Removed first: a test may leave a FIFO or a folder in its place, which the settings never touch; a failed
    // test must not leave it to the tests after it.
    if (!QFileInfo(settingsPath()).isSymLink()) QDir(settingsPath()).removeRecursively();
    QFile::remove(settingsPath());
    // The files read under the user's: the organisation's and the system folders'.
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Ovinta.ini");
    QDir(qEnvironmentVariable("XDG_CONFIG_DIRS")).removeRecursively();
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_DIRS"));
    Settings settings;
    settings.clear();
    settings.sync();
}

QString settingsText() {
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

QVariantMap freshlyRead(const QString& path) {
    QTemporaryDir folder;
    static int copies = 0;
    const QString copy = folder.filePath(QString("copy%1.ini").arg(++copies));
    if (!QFile::copy(path, copy)) return QVariantMap();
    QVariantMap values;
    const QSettings settings(copy, QSettings::IniFormat);
    for (const QString& key : settings.allKeys()) values.insert(key, settings.value(key));
    return values;
}

QVariantMap readInFreshProgram(const QByteArray& settingsBytes, const QStringList& keys) {
    QVariantMap values;
    QTemporaryDir folder;
    // The settings file's place under the child's configuration folder, as under this program's.
    const QString file =
        folder.filePath(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).relativeFilePath(settingsPath()));
    QDir().mkpath(QFileInfo(file).path());
    writeBytes(file, settingsBytes);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFreshFolder, folder.path());
    environment.insert(kFreshKeys, keys.join('\n'));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), QStringList());
    const bool finished = process.waitForFinished(60000);
    if (!finished) process.kill();
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    [&] {
        QVERIFY2(finished, ("the reading program did not end: " + errors).constData());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, errors.constData());
        const int at = output.lastIndexOf(kFreshAnswer);
        QVERIFY2(at >= 0, (output + errors).constData());
        const int end = output.indexOf('\n', at);
        QDataStream stream(
            QByteArray::fromBase64(output.mid(at + kFreshAnswer.size(), end - at - kFreshAnswer.size())));
        stream >> values;
        QVERIFY2(stream.status() == QDataStream::Ok, output.constData());
    }();
    return values;
}

bool answerFreshRead() {
    if (!qEnvironmentVariableIsSet(kFreshFolder)) return false;
    QVariantMap values;
    for (const QString& key : qEnvironmentVariable(kFreshKeys).split('\n', Qt::SkipEmptyParts)) {
        const Settings settings;
        if (settings.contains(key)) values.insert(key, settings.value(key));
    }
    QByteArray answer;
    QDataStream stream(&answer, QIODevice::WriteOnly);
    stream << values;
    std::printf("%s%s\n", kFreshAnswer.constData(), answer.toBase64().constData());
    std::fflush(stdout);
    return true;
}

namespace {

// Set in the child of runRowInChild.
const char* const kRowChild = "OVQT_TEST_ROW_CHILD";

}  // namespace

bool inRowChild() { return qEnvironmentVariableIsSet(kRowChild); }

QString runRowInChild(const QMap<QString, QString>& variables) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kRowChild, "1");
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const QString row = QTest::currentTestFunction() + (tag.isEmpty() ? QString() : ":" + tag);
    process.start(QCoreApplication::applicationFilePath(), {row});
    // The child starts the application before the row: its own start on a loaded machine under a sanitizer.
    const bool finished = process.waitForFinished(int(2 * kFrozenMilliseconds));
    if (!finished) {
        process.kill();
        process.waitForFinished(int(kFrozenMilliseconds));
    }
    const QByteArray output = process.readAll();
    [&] {
        if (!finished)
            QFAIL(qPrintable(QString("the row's child did not end within %1 ms; it said:\n%2")
                                 .arg(2 * kFrozenMilliseconds)
                                 .arg(QString::fromLocal8Bit(rowChildReport(output)))));
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            QFAIL(rowChildReport(output).constData());
    }();
    const int skipped = output.indexOf("SKIP   : ");
    return skipped < 0 ? QString()
                       : QString::fromLocal8Bit(output.mid(skipped, output.indexOf('\n', skipped) - skipped));
}

QByteArray rowChildReport(const QByteArray& output) {
    std::fprintf(stderr, "The row's child said:\n%s\n", output.constData());
    std::fflush(stderr);
    // QtTest's failure: "FAIL!  : Class::function(row) message", lines of the message, "   Loc: [file(line)]".
    const int failed = output.indexOf("FAIL!  : ");
    if (failed < 0) return output;
    const int located = output.indexOf("   Loc: ", failed);
    const int end = located < 0 ? -1 : output.indexOf('\n', located);
    if (end < 0) return output.mid(failed) + "\n" + output.left(failed);
    const QByteArray location = output.mid(located + 3, end - located - 3);
    const QByteArray message = output.mid(failed, located - failed).trimmed();
    return "the child's first failure, " + location + ":\n" + message + "\n\nall it said:\n" + output;
}

QMap<QString, QString> failingReadsVariables(const QString& probe) {
    // Preloaded ahead of a sanitizer's runtime, which a sanitized program links itself.
    return {{"LD_PRELOAD", probe},
            {"ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0"}};
}

FailingReads::FailingReads(const QString& path, qint64 after) {
    // The probe compares the descriptor's file by its path with links resolved.
    qputenv("OVQT_FAILING_FILE", QFile::encodeName(QFileInfo(path).canonicalFilePath()));
    qputenv("OVQT_FAILING_AFTER", QByteArray::number(after));
}

FailingReads::~FailingReads() {
    qunsetenv("OVQT_FAILING_FILE");
    qunsetenv("OVQT_FAILING_AFTER");
}

QList<QPair<QString, QByteArray>> damagedValueForms(const QByteArray& key) {
    const QByteArray damaged = "@Variant(\\0\\0\\0\\t\\x10\\0\\0\\0)";
    return {
        {"plain", key + "=" + damaged},
        {"quoted", key + "=\"" + damaged + "\""},
        {"in a list", key + "=1e-6, " + damaged},
        {"on a continued line", key + "=1e-6, \\\n" + damaged},
        {"escaped at sign", key + "=\\x40" + damaged.mid(1)},
    };
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(OVQT_SCREENSHOT_DIR);
    const QString path = QString(OVQT_SCREENSHOT_DIR) + "/" + name + ".png";
    widget->grab().save(path, "PNG");
    return path;
}

QString fixture(const QString& name) { return QString(OV_SOURCE_DIR) + "/tests/fixtures/" + name; }

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void writeSparseDataset(const QString& path, qint64 bytes, qint64 lineBytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(bytes));
    if (lineBytes <= 0) return;
    for (qint64 line = 0; line + lineBytes <= bytes; line += lineBytes) {
        QVERIFY(file.seek(line));
        QCOMPARE(file.write("#", 1), qint64(1));
        QVERIFY(file.seek(line + lineBytes - 1));
        QCOMPARE(file.write("\n", 1), qint64(1));
    }
}

namespace {

// The field of /proc/self/status in bytes, -1 when it is not there.
qint64 statusBytes(const QByteArray& field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(field + ":")) continue;
        // "VmHWM:     123456 kB"
        const QList<QByteArray> words = line.mid(field.size() + 1).simplified().split(' ');
        bool ok = false;
        const qint64 kib = words.value(0).toLongLong(&ok);
        return ok ? kib * 1024 : -1;
    }
    return -1;
}

qint64 residentAtReset = -1;

}  // namespace

bool resetPeakMemory(QString* reason) {
    QFile clear("/proc/self/clear_refs");
    // "5" resets the peak to the resident memory of now.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1 || !clear.flush()) {
        *reason = "the peak of resident memory cannot be reset here (no writable /proc/self/clear_refs)";
        return false;
    }
    residentAtReset = statusBytes("VmRSS");
    if (residentAtReset < 0 || statusBytes("VmHWM") < 0) {
        *reason = "/proc/self/status tells no resident memory here";
        return false;
    }
    return true;
}

qint64 peakMemoryGrowth() { return statusBytes("VmHWM") - residentAtReset; }

QString shownText(const QString& toolTip) {
    if (!Qt::mightBeRichText(toolTip)) return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

QAction* menuEntry(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->text() == text) return action;
    }
    return nullptr;
}

void chooseEntry(QMenu* menu, const QString& text) {
    QAction* action = menuEntry(menu, text);
    if (action == nullptr) {
        menu->close();
        QFAIL(qPrintable("no entry " + text));
    }
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
}

void withPopupMenu(QAbstractButton* button, const std::function<void(QMenu*)>& action) {
    // Polled, because the menu's own event loop runs inside the click.
    QTimer poll;
    bool handled = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || handled) return;
        handled = true;
        const QPointer<QMenu> open(menu);
        action(menu);
        // As for a box: a failed check inside the action leaves no menu open.
        if (open && open->isVisible() && QTest::currentTestFailed()) open->close();
    });
    poll.start(10);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(handled);
}

void closeBox(QWidget* box) {
    if (auto* progress = qobject_cast<QProgressDialog*>(box))
        progress->cancel();
    else if (auto* dialog = qobject_cast<QDialog*>(box))
        dialog->reject();
    else
        box->close();
}

void cancelProgressDialogs() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* progress = qobject_cast<QProgressDialog*>(widget)) progress->cancel();
    }
}

void cancelProgress(QWidget* box, const std::function<bool(const QProgressDialog&)>& ready,
                    const std::function<void(QProgressDialog&)>& atCancel) {
    auto* dialog = qobject_cast<QProgressDialog*>(box);
    if (dialog == nullptr) {
        closeBox(box);
        return;
    }
    // Polled while the work takes its events; it goes with the dialog.
    auto* poll = new QTimer(dialog);
    auto still = std::make_shared<ProgressStill>();
    still->start();
    const auto cancelOnceReady = [dialog, poll, still, ready, atCancel] {
        if (!poll->isActive()) return;
        if (ready && !ready(*dialog) && still->look(*dialog) < kFrozenMilliseconds) return;
        poll->stop();
        poll->deleteLater();
        if (atCancel) atCancel(*dialog);
        if (auto* cancel = dialog->findChild<QPushButton*>())
            cancel->click();
        else
            dialog->cancel();
    };
    QObject::connect(poll, &QTimer::timeout, dialog, cancelOnceReady);
    poll->start(10);
    cancelOnceReady();
}

namespace {

// How long work may go on after a watchdog stopped it before the test program ends.
constexpr int kWatchdogGrace = 20000;

}  // namespace

struct Watchdog::Hard {
    std::mutex mutex;
    std::condition_variable disarmed;
    bool armed = true;
    std::thread thread;
};

Watchdog::Watchdog(const QString& message, std::function<void()> stop)
    : _message(message), _hard(std::make_unique<Hard>()) {
    const int milliseconds = int(kFrozenMilliseconds);
    _timer.setSingleShot(true);
    QObject::connect(&_timer, &QTimer::timeout, [this, stop = std::move(stop)] {
        _fired = true;
        if (stop) stop();
    });
    _timer.start(milliseconds);
    // Work that takes no events at all never lets the timer fire: a thread of its own ends the program then.
    // Worded here, so that the thread reads nothing of the test's.
    const QByteArray last = QString(
                                "FAIL!  : %1(%2) %3: still running %4 ms after its bound of %5 ms; the test "
                                "program ends here\n")
                                .arg(QTest::currentTestFunction(), QTest::currentDataTag(), message)
                                .arg(kWatchdogGrace)
                                .arg(milliseconds)
                                .toLocal8Bit();
    Hard* hard = _hard.get();
    const auto bound = std::chrono::milliseconds(milliseconds + kWatchdogGrace);
    _hard->thread = std::thread([hard, bound, last] {
        std::unique_lock<std::mutex> lock(hard->mutex);
        if (hard->disarmed.wait_for(lock, bound, [hard] { return !hard->armed; })) return;
        std::fputs(last.constData(), stderr);
        std::fflush(stderr);
        std::abort();
    });
}

Watchdog::~Watchdog() { disarm(); }

void Watchdog::disarm() {
    _timer.stop();
    {
        const std::lock_guard<std::mutex> lock(_hard->mutex);
        _hard->armed = false;
    }
    _hard->disarmed.notify_all();
    if (_hard->thread.joinable()) _hard->thread.join();
}

QString Watchdog::message() const {
    return QString("%1 (stopped by the test after %2 ms)").arg(_message).arg(kFrozenMilliseconds);
}

ModalResponder::ModalResponder() {
    _timer.setInterval(10);
    connect(&_timer, &QTimer::timeout, this, &ModalResponder::poll);
    _timer.start();
}

ModalResponder::~ModalResponder() = default;

void ModalResponder::answer(const QString& title, QDialogButtonBox::StandardButton button, const QString& tick) {
    answer(title, [button, tick](QWidget* box) {
        if (!tick.isEmpty()) {
            for (QCheckBox* check : box->findChildren<QCheckBox*>()) {
                if (check->text() == tick) check->setChecked(true);
            }
        }
        auto* buttons = box->findChild<QDialogButtonBox*>();
        QAbstractButton* push = buttons ? buttons->button(button) : nullptr;
        if (!push) {
            QTest::qFail(qPrintable("the box has no such button"), __FILE__, __LINE__);
            box->close();
            return;
        }
        push->click();
    });
}

void ModalResponder::answer(const QString& title, Action action) { _answers.append({title, std::move(action)}); }

void ModalResponder::escape(const QString& title) {
    answer(title, [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
}

void ModalResponder::poll() {
    // A box that was hidden and is shown again (a dialog reused by its owner) is answered anew.
    const auto gone = [](const QPointer<QWidget>& handled) { return !handled || !handled->isVisible(); };
    _handled.erase(std::remove_if(_handled.begin(), _handled.end(), gone), _handled.end());
    _passing.erase(std::remove_if(_passing.begin(), _passing.end(), gone), _passing.end());
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible()) return;
    for (const QPointer<QWidget>& handled : _handled) {
        if (handled == box) return;
    }

    Seen seen;
    seen.windowTitle = box->windowTitle();
    if (auto* message = qobject_cast<MessageBox*>(box)) {
        seen.title = message->title();
        seen.header = message->header();
        seen.body = message->body();
    } else if (auto* progress = qobject_cast<QProgressDialog*>(box)) {
        seen.body = progress->labelText();
    }
    const auto named = std::find_if(_answers.cbegin(), _answers.cend(), [&seen](const Answer& answer) {
        return answer.title == seen.windowTitle || (!seen.title.isEmpty() && answer.title == seen.title);
    });
    // A progress passed over is looked at again while it shows: its work may name it only now (a dataset's reading
    // titles its dialog after the dialog was made), or the test may ask for it later.
    const bool passing = _passing.contains(box);
    if (named == _answers.cend() && qobject_cast<QProgressDialog*>(box) != nullptr) {
        if (!passing) {
            _passing.append(box);
            _passed.append({seen, box});
        }
        return;
    }
    if (passing) {
        _passing.removeAll(box);
        _passed.erase(
            std::remove_if(_passed.begin(), _passed.end(), [box](const Passed& passed) { return passed.box == box; }),
            _passed.end());
    }
    _handled.append(box);
    _seen.append(seen);
    checkNoProgressBehind(box, seen);

    if (named != _answers.cend()) {
        const Action action = _answers.takeAt(int(named - _answers.cbegin())).action;
        const QPointer<QWidget> answered(box);
        action(box);
        // A check that failed inside the answer returned before the box was closed: closed here, the test fails
        // instead of waiting for good on a box that no answer will close.
        if (answered && answered->isVisible() && QTest::currentTestFailed()) closeBox(answered);
        return;
    }
    const QString what = "unexpected box \"" + seen.windowTitle + "\" / \"" + seen.title + "\": " + seen.header;
    _unexpected.append(what);
    if (_failOnUnexpected) QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    if (auto* dialog = qobject_cast<QDialog*>(box)) {
        dialog->reject();
    }
    box->close();
}

void ModalResponder::checkNoProgressBehind(QWidget* box, const Seen& seen) {
    // A box that offers a choice may ask before the work goes on; one that only tells (a single button) tells how
    // the work ended, and the work's progress is gone by then.
    const auto* message = qobject_cast<MessageBox*>(box);
    if (message == nullptr) return;
    const auto buttons = static_cast<unsigned>(message->buttons());
    if (buttons != 0 && (buttons & (buttons - 1)) != 0) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto* progress = qobject_cast<QProgressDialog*>(window);
        if (progress == nullptr || !progress->isVisible()) continue;
        const QString what = "the progress \"" + progress->windowTitle() + "\" (" +
                             QString(progress->labelText()).replace('\n', " / ") + ") still shows behind the box \"" +
                             seen.windowTitle + "\" / \"" + seen.title + "\": " + seen.header;
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        return;
    }
}

ScriptedFileDialogs::ScriptedFileDialogs() {
    FileDialogs::setHandler([this](const FileDialogs::Request& request) {
        _requests.append(request);
        if (_answers.isEmpty()) {
            QTest::qFail("a file dialog opened that no answer was scripted for", __FILE__, __LINE__);
            return QString();
        }
        return _answers.takeFirst();
    });
}

ScriptedFileDialogs::~ScriptedFileDialogs() { FileDialogs::setHandler(nullptr); }

void ScriptedFileDialogs::push(const QString& answer) { _answers.append(answer); }

UrlRecorder::UrlRecorder() {
    for (const char* scheme : {"http", "https", "mailto", "file"}) {
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
    }
}

UrlRecorder::~UrlRecorder() {
    for (const char* scheme : {"http", "https", "mailto", "file"}) QDesktopServices::unsetUrlHandler(scheme);
}

void UrlRecorder::openUrl(const QUrl& url) { _urls.append(url); }

}  // namespace test
}  // namespace ovqt
