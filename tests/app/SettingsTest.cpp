// The settings file: its place, stored defaults, conversions and writes through short-lived objects.
#include "Application.h"
#include "Benchmark.h"
#include "BenchmarkThread.h"
#include "Colors.h"
#include "MenuToolBar.h"
#include "Operation.h"
#include "QtOvinta.h"
#include "RScriptExporter.h"
#include "Settings.h"
#include "Skins.h"
#include "Surface.h"

#include "support/LongWork.h"
#include "support/TestMain.h"
#include "support/Waits.h"

#include <qplatformdefs.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include "ov/Engine.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace std::chrono_literals;
using ovqt::test::child;

namespace {

// Set in a child process that runs one row of this program.
const char* const kChildVariable = "OVQT_SETTINGS_ROW";

bool inChild() { return qEnvironmentVariableIsSet(kChildVariable); }

// A command that runs a program in a mount namespace of its own, where it may mount file systems no other program
// sees: as root, or as the root of a user namespace of its own. Empty, with the reason, where neither works.
QStringList mountNamespace(QString* reason) {
    for (const QStringList& command : {QStringList{"unshare", "-m"}, QStringList{"unshare", "-r", "-m"}}) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(command.first(), command.mid(1) << "true");
        const bool finished = probe.waitForFinished(30000);
        if (finished && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) return command;
        const QString told = QString::fromLocal8Bit(probe.readAll()).trimmed();
        *reason = "no mount namespace can be made here (" + command.join(' ') +
                  "): " + (told.isEmpty() ? probe.errorString() : told);
        probe.kill();
        probe.waitForFinished(5000);
    }
    return {};
}

// Runs the running row in a child process of this program, under the command given, with the variables set and in the
// working folder given (else this program's), and checks that it passed; the row does its work there. Returns why the
// child skipped the row, empty when it ran.
QString runRowInChild(const QStringList& command = {}, const QMap<QString, QString>& variables = {},
                      const QString& workingDirectory = QString()) {
    QProcess process;
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, "1");
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = command;
    arguments << QCoreApplication::applicationFilePath()
              << QString(QTest::currentTestFunction()) + ":" + QTest::currentDataTag();
    process.start(arguments.takeFirst(), arguments);
    const bool finished = process.waitForFinished(120000);
    if (!finished) process.kill();
    const QByteArray output = process.readAll();
    [&] {
        if (!finished) QFAIL(("the row's child did not end: " + ovqt::test::rowChildReport(output)).constData());
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            QFAIL(ovqt::test::rowChildReport(output).constData());
    }();
    const int skipped = output.indexOf("SKIP   : ");
    return skipped < 0 ? QString()
                       : QString::fromLocal8Bit(output.mid(skipped, output.indexOf('\n', skipped) - skipped));
}

// A file system in memory mounted on the folder for this process's mount namespace alone, unmounted when it goes.
class Mounted {
public:
    Mounted(const std::string& folder, const char* options) : _folder(folder) {
        _mounted = ::mount("tmpfs", _folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
        if (!_mounted) _error = folder + " could not be mounted: " + std::strerror(errno);
    }
    ~Mounted() {
        if (_mounted) ::umount2(_folder.c_str(), MNT_DETACH);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    bool mounted() const { return _mounted; }
    const char* error() const { return _error.c_str(); }

private:
    std::string _folder;
    bool _mounted = false;
    std::string _error;
};

// Set in the child of a row that runs as in a container without /proc.
const char* const kNoProcVariable = "OVQT_SETTINGS_NO_PROC";
// There /proc is hidden before the program starts, as Qt looks for it once; shown again before the program ends, as
// a sanitizer's leak check needs it.
std::unique_ptr<Mounted> procHidden =
    std::getenv(kNoProcVariable) != nullptr ? std::make_unique<Mounted>("/proc", "size=4k") : nullptr;

constexpr qint64 kPage = 4096;

// Fills the folder's file system until exactly that many pages stay free; false, with what is free, otherwise.
bool leaveFreePages(const QString& folder, qint64 pages, QString* told) {
    const auto freeBytes = [&folder] {
        struct statvfs status = {};
        return ::statvfs(QFile::encodeName(folder).constData(), &status) == 0
                   ? qint64(status.f_bavail) * qint64(status.f_frsize)
                   : qint64(-1);
    };
    QFile filler(folder + "/filler");
    if (!filler.open(QIODevice::WriteOnly)) return false;
    const QByteArray zeros(int(kPage), '\0');
    for (qint64 left = freeBytes() / kPage - pages; left > 0; --left) {
        if (filler.write(zeros) != zeros.size() || !filler.flush()) break;
    }
    filler.close();
    *told = QString("%1 bytes free, %2 pages asked").arg(freeBytes()).arg(pages);
    return freeBytes() == pages * kPage;
}

// A user's settings file of about that many bytes: many keys in [General], and a [Simulation] section after it when
// asked.
QByteArray userText(int bytes, bool simulation) {
    const QByteArray tail = simulation ? "\n[Simulation]\nclient.address=example.net\nclient.port=4321\n" : "";
    QByteArray text = "[General]\ndecimals=6\nrecentLocation=/home/user/engines\n";
    for (int i = 0; text.size() + tail.size() < bytes; ++i)
        text += QByteArray("engine%1=/home/user/engines/controller %1.ovl\n").replace("%1", QByteArray::number(i));
    return text + tail;
}

// Qt's INI writer's text of the values where the settings' writer makes it first: in a file of the temporary folder.
// Under a fault of that folder, what the fault left of it.
QByteArray textMadeInTemporaryFolder(const QVariantMap& values) {
    QTemporaryFile file(QDir::tempPath() + "/made-XXXXXX.ini");
    if (!file.open()) return QByteArray();
    file.close();
    {
        QSettings writer(file.fileName(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it) writer.setValue(it.key(), it.value());
    }
    return ovqt::test::bytesOf(file.fileName());
}

// The user's text with the name of its first engine lengthened, so that Qt's text of its values, with the key set to
// the value, ends a line right at the cut: cut there, the text still ends its last line, and reads back as fewer keys
// with their values. The values are left in values. Fails the running test when no such text comes of it.
QByteArray cutAfterWholeLine(const QByteArray& text, const QString& key, const QVariant& value, int cut,
                             QVariantMap* values) {
    const auto made = [&](const QByteArray& candidate) {
        ovqt::test::writeBytes(ovqt::test::settingsPath(), candidate);
        *values = ovqt::test::freshlyRead(ovqt::test::settingsPath());
        values->insert(key, value);
        return textMadeInTemporaryFolder(*values);
    };
    const QByteArray whole = made(text);
    // Each byte added to a line before the cut moves the ends of the lines after it by one.
    QByteArray padded = text;
    padded.insert(padded.indexOf(".ovl\n"), QByteArray(cut - 1 - whole.lastIndexOf('\n', cut - 1), '0'));
    const QByteArray paddedWhole = made(padded);
    [&] {
        QVERIFY2(paddedWhole.size() > cut && paddedWhole.at(cut - 1) == '\n',
                 qPrintable(QString("Qt's text of the padded values ends no line at byte %1:\n").arg(cut) +
                            QString::fromUtf8(paddedWhole)));
    }();
    return padded;
}

// The variables that preload the probe into a row's child: ahead of a sanitizer's runtime too, which the sanitized
// program links itself.
QMap<QString, QString> preloading(const char* probe) {
    return {{"LD_PRELOAD", probe},
            {"ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0"}};
}

// What a preloaded probe tells of the faults it put in while this object lives: a line for each call it failed or cut.
class ProbeReport {
public:
    ProbeReport() : _path(_folder.filePath("report")) { qputenv(kVariable, QFile::encodeName(_path)); }
    ~ProbeReport() { stop(); }
    ProbeReport(const ProbeReport&) = delete;
    ProbeReport& operator=(const ProbeReport&) = delete;
    // Ends the report; what the probe does later is not told.
    void stop() { qunsetenv(kVariable); }
    QByteArray told() const { return ovqt::test::bytesOf(_path); }

private:
    static constexpr const char* kVariable = "OVQT_PROBE_REPORT";
    QTemporaryDir _folder;
    QString _path;
};

// After one write of the key that ended with the status: the file holds every other key it held before with its
// value, and the key written with its new one; or the write was refused (AccessError) and the file is byte for byte as
// before.
void checkKeptOrRefused(const QByteArray& before, QSettings::Status status, const QString& key, const QVariant& value) {
    const QByteArray after = ovqt::test::bytesOf(ovqt::test::settingsPath());
    if (status == QSettings::AccessError) {
        QVERIFY2(after == before, ("the write was refused, yet the file now holds:\n" + after).constData());
        return;
    }
    QCOMPARE(status, QSettings::NoError);
    QTemporaryDir folder;
    ovqt::test::writeBytes(folder.filePath("before.ini"), before);
    const QVariantMap old = ovqt::test::freshlyRead(folder.filePath("before.ini"));
    const QVariantMap now = ovqt::test::freshlyRead(ovqt::test::settingsPath());
    QVERIFY(!old.isEmpty());
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        if (it.key() == key) continue;
        QVERIFY2(now.value(it.key()) == it.value(),
                 qPrintable("the key " + it.key() + " was lost; the file holds:\n" + QString::fromUtf8(after)));
    }
    QCOMPARE(now.value(key).toString(), value.toString());
}

// Leaves that many descriptors free below this process's limit while it lives.
class FreeDescriptors {
public:
    explicit FreeDescriptors(int count) {
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &_limit), 0);
        const auto isFree = [](int fd) { return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF; };
        int fd = 0;
        for (int found = 0;; ++fd) {
            if (isFree(fd) && found++ == count) break;
        }
        struct rlimit tight = _limit;
        tight.rlim_cur = static_cast<rlim_t>(fd);
        _set = ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
        QVERIFY(_set);
    }
    ~FreeDescriptors() {
        if (_set) ::setrlimit(RLIMIT_NOFILE, &_limit);
    }
    FreeDescriptors(const FreeDescriptors&) = delete;
    FreeDescriptors& operator=(const FreeDescriptors&) = delete;

private:
    struct rlimit _limit = {};
    bool _set = false;
};

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    void fileLivesInTheConfigFolder() {
        const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Ovinta/QtOvinta.ini";
        QCOMPARE(QDir::cleanPath(ovqt::test::settingsPath()), QDir::cleanPath(expected));
    }

    void missingKeyIsStoredAndReturned() {
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("decimals", 3).toInt(), 3);
        QVERIFY(ovqt::test::settingsText().contains("decimals=3"));
        // A stored value wins over another default.
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("decimals", 7).toInt(), 3);

        QSettings plain(ovqt::test::settingsPath(), QSettings::IniFormat);
        QCOMPARE(ovqt::Settings::valueOrStoreDefault(plain, "Surface/width", 256).toInt(), 256);
        plain.sync();
        QVERIFY(ovqt::test::settingsText().contains("width=256"));
    }

    void valuesOfTheWrongFormReadAsTheDefault() {
        ovqt::Settings().setValue("maxRecentFiles", "abc");
        // The plain read hands the text over as it is; a number read takes the key's default for it.
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("maxRecentFiles", 10).toString(), QString("abc"));
        QCOMPARE(ovqt::Settings().boundedInt("maxRecentFiles", 10, 5, 20), 10);
        QCOMPARE(ovqt::Settings().number("maxRecentFiles", 10), 10.0);
    }

    // A value that Qt cannot decode (a list that claims 2^28 entries) reads as missing, and it hides neither the
    // other keys of its section nor any later write.
    void damagedValueReadsAsMissing() {
        ovqt::test::writeBytes(ovqt::test::settingsPath(),
                               "[General]\ndecimals=@Variant(\\0\\0\\0\\t\\x10\\0\\0\\0)\nmacheps=0.5\n");
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("decimals", 3).toInt(), 3);
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("macheps", "1e-6").toString(), QString("0.5"));
        ovqt::Settings().setValue("windowWidth", 900);
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("windowWidth", 1024).toInt(), 900);
        const QString text = ovqt::test::settingsText();
        QVERIFY2(!text.contains("@Variant") && text.contains("decimals=3\n") && text.contains("windowWidth=900\n"),
                 qPrintable(text));
    }

    // In every form Qt's reader takes, in any section, whether it was there when the program started or came in
    // while it runs, with or without a byte-order mark: the damaged key reads as missing, every other key as set (the
    // key beside the damage, the keys of the first section, text beyond ASCII as the whole file's encoding says), and
    // later writes land and keep them so.
    void damagedFormsReadAsMissing_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<bool>("marked");
        for (const bool marked : {false, true}) {
            for (const bool appended : {false, true}) {
                for (const QByteArray section : {"General", "Simulation"}) {
                    const QByteArray key = section == "General" ? "macheps" : "server.port";
                    for (const auto& form : ovqt::test::damagedValueForms(key)) {
                        QTest::addRow("%s, %s, %s%s", qPrintable(form.first), section.constData(),
                                      appended ? "appended while running" : "in the file",
                                      marked ? ", byte-order mark" : "")
                            << section << form.second << appended << marked;
                    }
                }
            }
        }
    }
    void damagedFormsReadAsMissing() {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, lines);
        QFETCH(bool, appended);
        QFETCH(bool, marked);
        const QByteArray general = "[General]\ndecimals=6\nwindowWidth=900\nrecentLocation=/home/jos\xc3\xa9\n";
        const QByteArray simulation = "[Simulation]\nclient.address=ex\xc3\xa4mple.net\nclient.port=4321\n";
        // The damaged section comes last, so that an appended line lands in it, beside a key of its own.
        const QByteArray kept = QByteArray(marked ? "\xEF\xBB\xBF" : "") +
                                (section == "General" ? simulation + "\n" + general : general + "\n" + simulation);
        const QByteArray damaged = lines + "\n";
        const QString key = section == "General" ? "macheps" : "Simulation/server.port";
        const QVariant fallback = section == "General" ? QVariant("1e-6") : QVariant(3550);
        // Qt reads text beyond ASCII as UTF-8 after a byte-order mark, else as Latin-1.
        const auto text = [marked](const char* bytes) {
            return marked ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        };
        const QString location = text("/home/jos\xc3\xa9");
        const QString address = text("ex\xc3\xa4mple.net");
        if (appended) {
            ovqt::test::writeBytes(ovqt::test::settingsPath(), kept);
            QCOMPARE(ovqt::Settings().valueOrStoreDefault("decimals", 3).toInt(), 6);
            QFile file(ovqt::test::settingsPath());
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(damaged), qint64(damaged.size()));
        } else {
            ovqt::test::writeBytes(ovqt::test::settingsPath(), kept + damaged);
        }

        QCOMPARE(ovqt::Settings().valueOrStoreDefault(key, fallback), fallback);
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("decimals", 3).toInt(), 6);
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("windowWidth", 1024).toInt(), 900);
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("recentLocation", ".").toString(), location);
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("Simulation/client.address", "localhost").toString(), address);
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("Simulation/client.port", 3550).toInt(), 4321);
        ovqt::Settings().setValue("confirmQuit", false);
        QCOMPARE(ovqt::Settings().value("confirmQuit").toBool(), false);
        const QString written = ovqt::test::settingsText();
        QVERIFY2(
            !written.contains("Variant") && written.contains("confirmQuit=false\n") && written.contains("decimals=6\n"),
            qPrintable(written));
        // Written back as read, each key in its own section.
        const QVariantMap plain = ovqt::test::freshlyRead(ovqt::test::settingsPath());
        QCOMPARE(plain.value("recentLocation").toString(), location);
        QCOMPARE(plain.value("Simulation/client.address").toString(), address);
        QCOMPARE(plain.value("Simulation/client.port").toInt(), 4321);
        QVERIFY2(!plain.contains("client.port") && !plain.contains("client.address"), qPrintable(written));
    }

    // The user's keys read when no temporary file can be made (the temporary folder missing, full or closed), and
    // the first write once one can be made leaves the file as Qt's own writer leaves it after the same write.
    void readsWithoutATemporaryFolder() {
        const QByteArray text =
            "[General]\ndecimals=6\nrecentFiles=/a.ovl, /b.ovl\n\n[Simulation]\n"
            "server.port=4321\nclient.address=example.net\n";
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text);
        const QByteArray temporary = qgetenv("TMPDIR");
        // A folder that no one can write in, root included.
        qputenv("TMPDIR", "/proc");
        const bool made = QTemporaryFile(QDir::tempPath() + "/probe-XXXXXX").open();
        const QVariant decimals = ovqt::Settings().value("decimals");
        const QVariant port = ovqt::Settings().value("Simulation/server.port");
        const QVariant recent = ovqt::Settings().value("recentFiles");
        if (temporary.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", temporary);
        }
        QVERIFY2(!made, "a temporary file could be made");
        QCOMPARE(decimals.toInt(), 6);
        QCOMPARE(port.toInt(), 4321);
        QCOMPARE(recent.toStringList(), QStringList({"/a.ovl", "/b.ovl"}));

        ovqt::Settings().setValue("recentLocation", "/home/user");
        QTemporaryDir folder;
        const QString copy = folder.filePath("qt.ini");
        ovqt::test::writeBytes(copy, text);
        QSettings(copy, QSettings::IniFormat).setValue("recentLocation", "/home/user");
        const QVariantMap mine = ovqt::test::freshlyRead(ovqt::test::settingsPath());
        const QVariantMap qt = ovqt::test::freshlyRead(copy);
        QCOMPARE(mine.keys(), qt.keys());
        for (const QString& key : qt.keys()) QCOMPARE(mine.value(key), qt.value(key));
    }

    // A file that could not be read is never written over: Qt takes it as read and empty, and would replace it with
    // this session's keys alone. The session's values stay in use, the refusal is told once on standard error, and
    // once the file reads again a write keeps its keys.
    void unreadFileIsNeverWritten() {
        const QByteArray text = "[General]\ndecimals=6\n\n[Simulation]\nserver.port=4321\n";
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text);
        QVariant decimals;
        {
            // Room for Qt's own descriptor of the file and no other: the reader can make no file to decode in.
            const FreeDescriptors limit(1);
            const ovqt::Settings settings;
            decimals = settings.value("decimals");
        }
        QVERIFY2(!decimals.isValid(), "the file was read: the descriptor limit did not hold");

        QTemporaryFile log;
        QVERIFY(log.open());
        std::fflush(stderr);
        const int standardError = ::dup(STDERR_FILENO);
        ::dup2(log.handle(), STDERR_FILENO);
        ovqt::Settings().setValue("decimals", 9);
        ovqt::Settings settings;
        settings.setValue("windowWidth", 900);
        settings.sync();
        const QSettings::Status status = settings.status();
        const int sessionDecimals = ovqt::Settings().value("decimals").toInt();
        std::fflush(stderr);
        ::dup2(standardError, STDERR_FILENO);
        ::close(standardError);
        QCOMPARE(status, QSettings::AccessError);
        QCOMPARE(sessionDecimals, 9);
        QCOMPARE(ovqt::test::bytesOf(ovqt::test::settingsPath()), text);
        const QByteArray told = ovqt::test::bytesOf(log.fileName());
        QCOMPARE(told.count("could not be read"), 1);
        QVERIFY2(told.contains(QFile::encodeName(ovqt::test::settingsPath())), told.constData());

        // Once the file reads again it is written, with what the session changes from then on; what it changed
        // before lasts for the session only, as it told.
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text + "client.port=5000\n");
        ovqt::Settings().setValue("confirmQuit", false);
        const QVariantMap plain = ovqt::test::freshlyRead(ovqt::test::settingsPath());
        QCOMPARE(plain.value("Simulation/server.port").toInt(), 4321);
        QCOMPARE(plain.value("Simulation/client.port").toInt(), 5000);
        QCOMPARE(plain.value("decimals").toInt(), 6);
        QVERIFY(!plain.contains("windowWidth"));
        QCOMPARE(plain.value("confirmQuit").toBool(), false);
        QCOMPARE(ovqt::Settings().value("decimals").toInt(), 9);
        // A key changed again once the file read is written.
        ovqt::Settings().setValue("decimals", 8);
        QCOMPARE(ovqt::test::freshlyRead(ovqt::test::settingsPath()).value("decimals").toInt(), 8);
    }

    // A read that Qt's reader could not make (no descriptor left for it, a disk failing partway) is no read of an
    // empty file: the session holds none of the file's keys, and its write is refused, the file byte for byte. One
    // that can be made another way (no /proc to open the text in memory by: a temporary file) reads every key, and a
    // write lands beside them.
    void readThatQtCouldNotMakeCostsNoKey_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("free");
        // Whether the reader still reads the file: then the write lands, else it is refused.
        QTest::addColumn<bool>("read");
        // The read takes three: Qt's of the user's file, one for the text in memory and one for Qt's reader to open
        // that text by its name.
        for (const int free : {1, 2, 3, 4})
            QTest::addRow("%d descriptors free", free) << "descriptors" << free << (free >= 3);
        // The text then goes to Qt's reader through a temporary file.
        QTest::newRow("/proc missing") << "no /proc" << 0 << true;
        QTest::newRow("/proc missing, a stand-in") << "no /proc, stand-in" << 0 << true;
        QTest::newRow("the disk failing partway") << "failing disk" << 0 << false;
    }
    void readThatQtCouldNotMakeCostsNoKey() {
        QFETCH(QString, fault);
        QFETCH(int, free);
        QFETCH(bool, read);
        if (!inChild()) {
            QString reason;
            const QStringList command = fault == "no /proc" ? mountNamespace(&reason) : QStringList();
            if (fault == "no /proc" && command.isEmpty()) QSKIP(qPrintable(reason));
            // A sanitizer checks a virtual call's object through a pipe of its own, which a process without free
            // descriptors cannot make: it would report the row's first such calls as calls on no object.
            if (free > 0 && ovqt::test::sanitizerSlowdown() > 1) QSKIP("the sanitizers need descriptors of their own");
            QMap<QString, QString> variables;
            if (fault == "no /proc") variables.insert(kNoProcVariable, "1");
            if (fault == "no /proc, stand-in") variables = preloading(OVQT_NO_PROC_PROBE);
            if (fault == "failing disk") variables = preloading(OVQT_READ_FAILURE);
            const QString skipped = runRowInChild(command, variables);
            if (!skipped.isEmpty()) QSKIP(qPrintable(skipped));
            return;
        }
        const QByteArray text = userText(600, true);
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text);
        const QString canonicalPath = QFileInfo(ovqt::test::settingsPath()).canonicalFilePath();
        if (fault == "no /proc")
            QVERIFY2(procHidden && procHidden->mounted(), procHidden ? procHidden->error() : "not asked");
        if (fault.startsWith("no /proc")) QVERIFY2(!QFileInfo::exists("/proc/self/fd"), "/proc is there");
        QVariant decimals;
        ProbeReport report;
        {
            std::unique_ptr<FreeDescriptors> limit;
            if (fault == "descriptors") limit = std::make_unique<FreeDescriptors>(free);
            // The disk fails past the first section.
            if (fault == "failing disk") {
                qputenv("OVQT_FAILING_FILE", QFile::encodeName(canonicalPath));
                qputenv("OVQT_FAILING_AFTER", QByteArray::number(text.indexOf("\n[Simulation]")));
            }
            decimals = ovqt::Settings().value("decimals");
            qunsetenv("OVQT_FAILING_FILE");
            report.stop();
        }
        const QByteArray told = report.told();
        // The fault was there when the file was read: the reader met it.
        if (fault == "failing disk") {
            QVERIFY2(told.contains("failed a read of " + QFile::encodeName(canonicalPath)),
                     ("the disk did not fail: " + told).constData());
        }
        if (fault == "no /proc, stand-in")
            QVERIFY2(told.contains("hid /proc/self/fd/"), ("the reader met no missing /proc: " + told).constData());
        ovqt::Settings settings;
        settings.setValue("windowWidth", 900);
        settings.sync();
        const QSettings::Status status = settings.status();
        procHidden.reset();
        qInfo("decimals read: %s; the write's status: %d", qPrintable(decimals.toString()), int(status));
        checkKeptOrRefused(text, status, "windowWidth", 900);
        if (QTest::currentTestFailed()) return;
        if (read) {
            QCOMPARE(decimals.toInt(), 6);
            QCOMPARE(status, QSettings::NoError);
        } else {
            QVERIFY2(!decimals.isValid(), "the file was read");
            QCOMPARE(status, QSettings::AccessError);
        }
    }

    // A text that Qt's writer cut short in a nearly full folder, or under a file-size limit, and reported written
    // never replaces the user's file: after one write it holds every key it held, or it is byte for byte and the
    // write said it failed. A full temporary folder costs nothing: the text is made beside the settings file.
    void nearlyFullFolderNeverCutsTheFile_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("way");
        // Whether the text is padded so that the cut falls right after a whole line, as it may on any disk: the text
        // cut short then ends its last line, and only the keys it reads back as tell it from the whole.
        QTest::addColumn<bool>("afterLine");
        // Whether the write must be refused; else it must land.
        QTest::addColumn<bool>("refused");
        // A file system of so few pages mounted on the folder, where privileges allow it: the lock file that Qt's
        // writer makes beside its file takes one of them, so no text of 3 to 4 pages is made whole there.
        for (int pages = 0; pages <= 4; ++pages)
            QTest::addRow("TMPDIR with %d pages free", pages) << "TMPDIR" << pages << "mounted" << false << false;
        for (int pages = 0; pages <= 4; ++pages) {
            QTest::addRow("settings folder with %d pages free", pages)
                << "settings folder" << pages << "mounted" << false << true;
        }
        QTest::newRow("TMPDIR with 2 pages free, the cut after a whole line")
            << "TMPDIR" << 2 << "mounted" << true << false;
        // The same on any machine: a stand-in preloaded gives each file in the folder that many pages, a lock file
        // as much as any other, so the text lands in the settings folder with 4.
        for (int pages = 0; pages <= 4; ++pages) {
            QTest::addRow("TMPDIR with room for %d pages, a stand-in", pages)
                << "TMPDIR" << pages << "stand-in" << false << false;
        }
        for (int pages = 0; pages <= 4; ++pages) {
            QTest::addRow("settings folder with room for %d pages, a stand-in", pages)
                << "settings folder" << pages << "stand-in" << false << (pages < 4);
        }
        QTest::newRow("TMPDIR with room for 1 page, a stand-in, the cut after a whole line")
            << "TMPDIR" << 1 << "stand-in" << true << false;
        // Without privileges: the limit cuts any file, the one section that Qt's writer makes, or the settings file
        // whose changed section is small. A text of fewer bytes than the save file's buffer, so that only the last
        // flush can fail. The limit is below the size of every text this write makes.
        for (int pages = 0; pages <= 3; ++pages)
            QTest::addRow("limit of %d pages, one section", pages) << "section" << pages << "limit" << false << true;
        for (int pages = 0; pages <= 3; ++pages) {
            QTest::addRow("limit of %d pages, a small section changed", pages)
                << "file" << pages << "limit" << false << true;
        }
        QTest::newRow("limit of 1 page, one section, the cut after a whole line")
            << "section" << 1 << "limit" << true << true;
    }
    void nearlyFullFolderNeverCutsTheFile() {
        QFETCH(QString, place);
        QFETCH(int, pages);
        QFETCH(QString, way);
        QFETCH(bool, afterLine);
        QFETCH(bool, refused);
        if (!inChild()) {
            QString reason;
            const QStringList command = way == "mounted" ? mountNamespace(&reason) : QStringList();
            if (way == "mounted" && command.isEmpty()) QSKIP(qPrintable(reason));
            const QString skipped = runRowInChild(
                command, way == "stand-in" ? preloading(OVQT_FULL_FOLDER_PROBE) : QMap<QString, QString>());
            if (!skipped.isEmpty()) QSKIP(qPrintable(skipped));
            return;
        }
        const QString key = place == "file" ? "Simulation/client.port" : "windowWidth";
        QByteArray text = userText(14000, place != "section" && !afterLine);
        // The values that Qt's writer is given, and its whole text of them.
        QVariantMap values;
        QByteArray whole;
        if (afterLine) {
            text = cutAfterWholeLine(text, key, 900, int(kPage), &values);
            if (QTest::currentTestFailed()) return;
            whole = textMadeInTemporaryFolder(values);
        }
        QVERIFY(text.size() > 3 * kPage && text.size() < 4 * kPage);
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text);
        QCOMPARE(ovqt::Settings().value("decimals").toInt(), 6);
        if (place == "file") {
            // Written once in full, so that the large section is Qt's text already and only the small one is made.
            ovqt::Settings settings;
            settings.setValue("Simulation/server.port", 5000);
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        const QByteArray before = ovqt::test::bytesOf(ovqt::test::settingsPath());

        QTemporaryDir temporary;
        const QString small =
            place == "TMPDIR" ? temporary.filePath("small") : QFileInfo(ovqt::test::settingsPath()).path();
        std::unique_ptr<Mounted> mounted;
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        ProbeReport report;
        if (way == "mounted") {
            QVERIFY(QDir().mkpath(small));
            // Mounted on the settings folder, the new file system hides the file, which is written into it anew.
            mounted = std::make_unique<Mounted>(QFile::encodeName(small).toStdString(), "size=256k");
            QVERIFY2(mounted->mounted(), mounted->error());
            if (place != "TMPDIR") ovqt::test::writeBytes(ovqt::test::settingsPath(), before);
            QString told;
            QVERIFY2(leaveFreePages(small, pages, &told), qPrintable(told));
        }
        if (way == "stand-in") {
            QVERIFY(QDir().mkpath(small));
            qputenv("OVQT_FULL_FOLDER", QFile::encodeName(QFileInfo(small).canonicalFilePath()));
            qputenv("OVQT_FULL_ROOM", QByteArray::number(pages * kPage));
        }
        if (place == "TMPDIR") qputenv("TMPDIR", QFile::encodeName(small));
        QSettings::Status status = QSettings::NoError;
        QByteArray made;
        {
            struct rlimit old = {};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
            if (way == "limit") {
                struct rlimit tight = old;
                tight.rlim_cur = static_cast<rlim_t>(pages * kPage);
                QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
            }
            if (afterLine) made = textMadeInTemporaryFolder(values);
            ovqt::Settings settings;
            settings.setValue(key, 900);
            settings.sync();
            status = settings.status();
            ::setrlimit(RLIMIT_FSIZE, &old);
        }
        qunsetenv("OVQT_FULL_FOLDER");
        report.stop();
        if (oldTemporary.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", oldTemporary);
        }
        // The fault was in place: where the writer makes its text first, a whole line ends it, one page in.
        if (afterLine) {
            QVERIFY2(made == whole.left(int(kPage)),
                     qPrintable(QString("the fault left %1 of the %2 bytes of Qt's text in the temporary folder")
                                    .arg(made.size())
                                    .arg(whole.size())));
        }
        // The stand-in cut exactly the texts it had too little room for, each of 3 to 4 pages.
        if (way == "stand-in") {
            const QByteArray told = report.told();
            QVERIFY2(told.contains("cut a write") == (pages * kPage < text.size()),
                     ("the stand-in told: " + told).constData());
        }
        checkKeptOrRefused(before, status, key, 900);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(status, refused ? QSettings::AccessError : QSettings::NoError);
    }

    // The files Qt's user scope reads after the user's own are read as before: the organisation's file beside it and
    // the system folders' files, where an administrator puts defaults. The user's keys win, and only the user's file
    // is written.
    void systemFilesAreReadUnderTheUsers() {
        const QString system = qEnvironmentVariable("XDG_CONFIG_DIRS");
        QVERIFY(QDir(system).mkpath("Ovinta"));
        ovqt::test::writeBytes(system + "/Ovinta/QtOvinta.ini",
                               "[General]\ncheckForUpdates=false\ndecimals=4\nstyle=Windows\nmacheps=0.5\n");
        ovqt::test::writeBytes(system + "/Ovinta.ini", "[General]\nmacheps=0.25\nlogging=true\n");
        ovqt::test::writeBytes(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Ovinta.ini", "[General]\nstyle=Fusion\n");
        ovqt::test::writeBytes(ovqt::test::settingsPath(), "[General]\ndecimals=6\n");

        QCOMPARE(ovqt::Settings().valueOrStoreDefault("checkForUpdates", true).toBool(), false);
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("decimals", 3).toInt(), 6);
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("style", "Plastique").toString(), QString("Fusion"));
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("macheps", "1e-6").toString(), QString("0.5"));
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("logging", false).toBool(), true);
        ovqt::Settings().setValue("windowWidth", 900);
        QCOMPARE(ovqt::test::settingsText(), QString("[General]\ndecimals=6\nwindowWidth=900\n"));
        QCOMPARE(QString::fromUtf8(ovqt::test::bytesOf(system + "/Ovinta.ini")),
                 QString("[General]\nmacheps=0.25\nlogging=true\n"));
    }

    // The file holds the text Qt's own INI writer gives the same keys, so that other programs and the user read it
    // as before, also when writes change one section of several.
    void fileHoldsQtsText() {
        const QList<QPair<QString, QVariant>> keys = {
            {"zeta", 1},
            {"alpha", "x, y"},
            {"B/k", 2},
            {"a/b/c", QRect(1, 2, 3, 4)},
            {"General/g", "in the group named General"},
            {"%/x", QStringList{"a", "b c"}},
            {"a/k", " spaced \"quoted\" ;semicolon"},
            {QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                               "e/\xce\xbc"),
             QByteArray("\0\x01"
                        "bytes",
                        7)},
            {"recentFiles", QVariant()},
            {"B/k", 3},
            {"B/k", 1.0},
            {"B/k", "1.0"},
        };
        QTemporaryDir folder;
        QSettings qt(folder.filePath("qt.ini"), QSettings::IniFormat);
        for (const auto& key : keys) {
            ovqt::Settings().setValue(key.first, key.second);
            qt.setValue(key.first, key.second);
            qt.sync();
            QCOMPARE(ovqt::test::settingsText(), QString::fromUtf8(ovqt::test::bytesOf(qt.fileName())));
        }
        // Read back by a program that never wrote them, as Qt's own reader reads them.
        QStringList names;
        for (const auto& key : keys) names.append(key.first);
        const QVariantMap mine = ovqt::test::readInFreshProgram(ovqt::test::bytesOf(ovqt::test::settingsPath()), names);
        const QVariantMap theirs = ovqt::test::freshlyRead(qt.fileName());
        QCOMPARE(mine.keys(), theirs.keys());
        for (const QString& key : theirs.keys()) QCOMPARE(mine.value(key), theirs.value(key));
    }

    // A settings path that is no regular file is neither opened, which would block on a FIFO nobody writes, nor
    // replaced: the settings of this run stay in memory and a file of its own.
    void pathThatIsNoRegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "FIFO";
        QTest::newRow("link to a FIFO") << "link";
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO in the system folder") << "system";
    }
    void pathThatIsNoRegularFile() {
        QFETCH(QString, kind);
        const QString user = ovqt::test::settingsPath();
        const QString system = qEnvironmentVariable("XDG_CONFIG_DIRS") + "/Ovinta.ini";
        const QString path = kind == "system" ? system : user;
        QFile::remove(path);
        const QString fifo = kind == "link" ? path + ".fifo" : path;
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        }
        if (kind == "link") QVERIFY(QFile::link(fifo, path));
        // Should the path be opened after all, writers come after a while, so that the test fails, not hangs.
        std::atomic<bool> opened{false};
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            for (int waited = 0; !done; waited += 10) {
                std::this_thread::sleep_for(10ms);
                if (waited < 5000 || kind == "folder") continue;
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened = true;
                    ::close(fd);
                }
            }
        });
        ovqt::Settings().setValue("decimals", 6);
        const int decimals = ovqt::Settings().valueOrStoreDefault("decimals", 3).toInt();
        const QString inUse = ovqt::Settings().fileName();
        done = true;
        watchdog.join();
        QVERIFY2(!opened, "the settings path was opened");
        QCOMPARE(decimals, 6);
        QVERIFY(inUse != user);
        if (kind == "system") QVERIFY2(!QFileInfo::exists(user), "the user's file was written");
        const QFileInfo link(path);
        QCOMPARE(link.isSymLink(), kind == "link");
        QCOMPARE(link.isDir(), kind == "folder");
        if (kind != "folder") {
            QT_STATBUF status;
            QCOMPARE(QT_STAT(QFile::encodeName(fifo).constData(), &status), 0);
            QVERIFY(S_ISFIFO(status.st_mode));
        }
        QFile::remove(path);
        QFile::remove(fifo);
        QDir(path).removeRecursively();
    }

    // Numbers beyond either end are cut, whatever their form; text and NaN read as the default.
    void boundedRead_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("integer");
        QTest::addColumn<double>("real");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("missing") << QVariant() << 7 << 7.0;
        QTest::newRow("inside") << QVariant(12) << 12 << 12.0;
        QTest::newRow("inside, as text") << QVariant(" 12 ") << 12 << 12.0;
        QTest::newRow("fraction") << QVariant("12.6") << 13 << 12.6;
        QTest::newRow("lowest") << QVariant(-20) << -20 << -20.0;
        QTest::newRow("highest") << QVariant(20) << 20 << 20.0;
        QTest::newRow("INT_MAX") << QVariant(std::numeric_limits<int>::max()) << 20 << 20.0;
        QTest::newRow("INT_MIN") << QVariant(std::numeric_limits<int>::min()) << -20 << -20.0;
        QTest::newRow("past the integers") << QVariant("2147483648") << 20 << 20.0;
        QTest::newRow("1e300") << QVariant("1e300") << 20 << 20.0;
        QTest::newRow("-1e300") << QVariant(-1e300) << -20 << -20.0;
        QTest::newRow("inf") << QVariant("inf") << 20 << 20.0;
        QTest::newRow("-inf") << QVariant(-inf) << -20 << -20.0;
        QTest::newRow("nan") << QVariant("nan") << 7 << 7.0;
        QTest::newRow("text") << QVariant("abc") << 7 << 7.0;
        QTest::newRow("typo of a number") << QVariant("-7xyz") << 7 << 7.0;
        QTest::newRow("empty") << QVariant("") << 7 << 7.0;
    }
    void boundedRead() {
        QFETCH(QVariant, stored);
        QFETCH(int, integer);
        QFETCH(double, real);
        if (stored.isValid()) ovqt::Settings().setValue("key", stored);
        QCOMPARE(ovqt::Settings().boundedInt("key", 7, -20, 20), integer);
        QCOMPARE(ovqt::Settings().boundedReal("key", 7, -20.0, 20.0), real);
        // The stored text stays for the user to see and mend.
        QCOMPARE(ovqt::Settings().value("key").toString(), (stored.isValid() ? stored : QVariant(7)).toString());
    }

    void nullDefaultReadsAsEmptyList() {
        QVERIFY(ovqt::Settings().valueOrStoreDefault("recentFiles", QVariant()).toStringList().isEmpty());
        QVERIFY(ovqt::Settings().contains("recentFiles"));
        QVERIFY(ovqt::Settings().valueOrStoreDefault("recentFiles", QVariant()).toStringList().isEmpty());
    }

    void writersInTurnBothLand() {
        ovqt::Settings().setValue("confirmQuit", false);
        ovqt::Settings().setValue("GraphicVariable/opacity", 120);
        const QString text = ovqt::test::settingsText();
        QVERIFY(text.contains("confirmQuit=false"));
        QVERIFY(text.contains("[GraphicVariable]"));
        QVERIFY(text.contains("opacity=120"));
    }

    // A value that Qt decodes as unequal to itself (a NaN of a float, which only a file written by hand or by another
    // program holds) is written back as it was read, and hinders no write.
    void valueUnequalToItselfIsKept() {
        QTemporaryDir folder;
        const QString other = folder.filePath("other.ini");
        QSettings(other, QSettings::IniFormat).setValue("ratio", std::numeric_limits<float>::quiet_NaN());
        const QByteArray text = ovqt::test::bytesOf(other) + "decimals=6\n";
        QVERIFY2(text.contains("ratio=@Variant("), text.constData());
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text);
        ovqt::Settings settings;
        settings.setValue("windowWidth", 900);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
        const QVariantMap read = ovqt::test::freshlyRead(ovqt::test::settingsPath());
        QCOMPARE(read.value("windowWidth").toInt(), 900);
        QCOMPARE(read.value("decimals").toInt(), 6);
        QCOMPARE(read.value("ratio").userType(), int(QMetaType::Float));
        QVERIFY(std::isnan(read.value("ratio").toFloat()));
    }

    // A file that could not be read and was emptied or removed since holds no key to lose: Qt reads neither, so no
    // read comes to end the refusal, and the session's next write lands.
    void unreadFileEmptiedOrRemovedIsWritten_data() {
        QTest::addColumn<bool>("removed");
        QTest::newRow("emptied") << false;
        QTest::newRow("removed") << true;
    }
    void unreadFileEmptiedOrRemovedIsWritten() {
        QFETCH(bool, removed);
        ovqt::test::writeBytes(ovqt::test::settingsPath(), "[General]\ndecimals=6\n");
        QVariant decimals;
        {
            const FreeDescriptors limit(1);
            decimals = ovqt::Settings().value("decimals");
        }
        QVERIFY2(!decimals.isValid(), "the file was read: the descriptor limit did not hold");
        if (removed) {
            QVERIFY(QFile::remove(ovqt::test::settingsPath()));
        } else {
            ovqt::test::writeBytes(ovqt::test::settingsPath(), "");
        }
        ovqt::Settings settings;
        settings.setValue("windowWidth", 900);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(ovqt::test::freshlyRead(ovqt::test::settingsPath()).value("windowWidth").toInt(), 900);
    }

    void emptiedFileGivesTheDefaults() {
        ovqt::Settings().setValue("decimals", 5);
        {
            QFile file(ovqt::test::settingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("decimals", 3).toInt(), 3);
    }

    // What the session took while the file could not be read (the defaults of the keys it found missing, values set
    // from them) never replaces the user's values, once the file reads again and is written: with Qt's own open of the
    // file failing (no descriptor left), with our reader failing (one or two), and with the disk failing partway.
    void defaultsTakenWhileUnreadNeverReachTheFile_data() {
        QTest::addColumn<int>("free");
        for (const int free : {0, 1, 2}) QTest::addRow("%d descriptors free", free) << free;
        QTest::newRow("the disk failing partway") << -1;
    }
    void defaultsTakenWhileUnreadNeverReachTheFile() {
        QFETCH(int, free);
        if (!inChild()) {
            if (free >= 0 && ovqt::test::sanitizerSlowdown() > 1) QSKIP("the sanitizers need descriptors of their own");
            QMap<QString, QString> variables;
            if (free < 0) {
                variables.insert("LD_PRELOAD", OVQT_READ_FAILURE);
                variables.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
            }
            runRowInChild({}, variables);
            return;
        }
        const QByteArray text =
            "[General]\ncheckForUpdates=false\ndecimals=6\n\n[Surface]\ncontourSize=9\ncontours=7\n";
        // Read whole at the start; then changed from outside, so that the session reads it again.
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text + "; as it was at the start\n");
        QCOMPARE(ovqt::Settings().value("decimals").toInt(), 6);
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text);
        int decimals = 0;
        int contours = 0;
        {
            std::unique_ptr<FreeDescriptors> limit;
            if (free >= 0) limit = std::make_unique<FreeDescriptors>(free);
            if (free < 0) {
                qputenv("OVQT_FAILING_FILE",
                        QFile::encodeName(QFileInfo(ovqt::test::settingsPath()).canonicalFilePath()));
                qputenv("OVQT_FAILING_AFTER", QByteArray::number(text.indexOf("[Surface]")));
            }
            // As the program takes them at its start and as a window keeps what it shows.
            ovqt::Settings settings;
            decimals = settings.boundedInt("decimals", 3, 0, 20);
            settings.valueOrStoreDefault("checkForUpdates", true);
            contours = settings.boundedInt("Surface/contours", 3, 0, 99);
            settings.setValue("Surface/contourSize", 256);
        }
        qunsetenv("OVQT_FAILING_FILE");
        QVERIFY2(decimals == 3 && contours == 3, "the file was read: its fault was not in place");
        QCOMPARE(ovqt::test::bytesOf(ovqt::test::settingsPath()), text);

        // The file changes from outside (an editor, the Preferences dialog), and reads again.
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text + "\n[Extra]\nadded=1\n");
        QSettings::Status status = QSettings::NoError;
        {
            ovqt::Settings settings;
            QCOMPARE(settings.boundedInt("decimals", 3, 0, 20), 6);
            settings.setValue("windowWidth", 900);
            settings.sync();
            status = settings.status();
        }
        QCOMPARE(status, QSettings::NoError);
        const QVariantMap read = ovqt::test::freshlyRead(ovqt::test::settingsPath());
        const QVariantMap expected{{"checkForUpdates", "false"}, {"decimals", "6"},    {"Surface/contourSize", "9"},
                                   {"Surface/contours", "7"},    {"Extra/added", "1"}, {"windowWidth", "900"}};
        QCOMPARE(read, expected);
        // The session goes on with what it set, as it told.
        QCOMPARE(ovqt::Settings().value("Surface/contourSize").toInt(), 256);
    }

    // The settings layer holds back, for every key and every caller, each value the session held while the file could
    // not be read (stored, removed with its group, or a default made of one), and the file's own value: set again once
    // the file reads, neither replaces what the file holds, whatever its type. Another value, or a removal, ends the
    // hold.
    void valuesHeldWhileUnreadStayHeldOnceItReads() {
        const QByteArray text =
            "[General]\ndecimals=6\nmacheps=0.5\n\n[Simulation]\nclient.port=4321\nserver.port=4000\n\n"
            "[Surface]\nheight=120\nwidth=100\n";
        const QString path = ovqt::test::settingsPath();
        ovqt::test::writeBytes(path, text);
        {
            // Room for Qt's own descriptor of the file and no other: the reader can make no file to decode in.
            const FreeDescriptors limit(1);
            ovqt::Settings settings;
            QVERIFY2(!settings.value("decimals").isValid(), "the file was read: the descriptor limit did not hold");
            settings.setValue("Surface/width", 256);
            settings.setValue("Surface/width", 300);
            settings.setValue("decimals", 9);
            settings.remove("Simulation");
            // As the start takes the library's tolerance.
            settings.valueOrStoreDefault("macheps", "1e-6");
        }
        // The file reads again, changed from outside.
        ovqt::test::writeBytes(path, text + "\n[Extra]\nadded=1\n");
        {
            ovqt::Settings settings;
            settings.setValue("Surface/width", 256);
            settings.setValue("decimals", 6);
            settings.setValue("decimals", 9);
            settings.setValue("Simulation/client.port", 5000);
            // A default made of a value held, as the benchmark's tolerance starts as the library's, is held too: taken
            // and stored, it stays out of the file.
            settings.noteDefaultMadeOf("Benchmark/tolerance", 1e-6, "macheps");
            settings.boundedReal("Benchmark/tolerance", 1e-6, 0.0, 1.0);
        }
        QVariantMap expected{{"decimals", "6"},
                             {"macheps", "0.5"},
                             {"Surface/width", "100"},
                             {"Surface/height", "120"},
                             {"Extra/added", "1"},
                             {"Simulation/server.port", "4000"},
                             {"Simulation/client.port", "5000"}};
        QVERIFY2(ovqt::test::freshlyRead(path) == expected, ovqt::test::bytesOf(path).constData());

        // Ended by another value, the hold does not come back with a value held before.
        {
            ovqt::Settings settings;
            settings.setValue("Surface/width", 64);
            settings.setValue("Surface/width", 300);
            settings.remove("decimals");
            settings.remove("Simulation/server.port");
        }
        expected.insert("Surface/width", "300");
        expected.remove("decimals");
        expected.remove("Simulation/server.port");
        QVERIFY2(ovqt::test::freshlyRead(path) == expected, ovqt::test::bytesOf(path).constData());
    }

    // What the session held while the file could not be read (its first read failing partway, or a FIFO at its path,
    // from the program's start on) is no choice of the user's: the main window's state, a tool window's values, the
    // term colours the start fell back to. Once the file reads again and is changed from outside, closing the window,
    // generating a surface (in a second window too), opening the Colors window and running the benchmark (its
    // tolerance made of the library's) leave every key of the user's file with its value, and the outside key. What the
    // user changes after the file reads again lands, and so does what a window stores once the file was emptied, as
    // "Restore defaults" empties it. The configuration folder may come spelled with a trailing "/"
    // (XDG_CONFIG_HOME=$HOME/.config/) or relative to the folder the program starts in (XDG_CONFIG_HOME=../cfg): it
    // names the same file.
    void windowStateTakenWhileUnreadKeepsTheUsers_data() {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("folder");  // how the configuration folder is spelled: "", "ending in /", "relative"
        QTest::addColumn<QString>("change");
        for (const bool fifo : {false, true}) {
            for (const QString& folder : fifo ? QStringList{"", "ending in /", "relative"} : QStringList{""}) {
                for (const char* change : {"nothing", "tool bar moved", "window resized", "surface width",
                                           "surface width and back", "second surface", "R script exporter opened",
                                           "colors opened", "colour picked", "benchmark run", "file emptied"}) {
                    QTest::addRow("%s%s, %s", fifo ? "a FIFO at the path" : "the read failing partway",
                                  folder.isEmpty() ? "" : qPrintable(", the folder " + folder), change)
                        << fifo << folder << QString(change);
                }
            }
        }
    }
    void windowStateTakenWhileUnreadKeepsTheUsers() {
        QFETCH(bool, fifo);
        QFETCH(QString, folder);
        QFETCH(QString, change);
        // Longer than the part a failing disk gives, with a window state, term colours and a surface size other than
        // the defaults.
        QByteArray text =
            "[General]\nconfirmQuit=false\ncheckForUpdates=false\ndecimals=6\ntoolBarPosition=right\n"
            "windowHeight=502\nwindowState=0\nwindowWidth=700\nwindowX=40\nwindowY=30\n\n[GraphicVariable]\n"
            "maximumColor=#abcdef\nminimumColor=#123456\nselectedColor=#00ff99\n\n[Surface]\nheight=120\n"
            "width=100\n\n[Recent]\n";
        for (int i = 0; text.size() < 1000; ++i) text += QByteArray::number(i) + "=/home/user/controller.ovl\n";
        if (!inChild()) {
            // The program starts on the fault: its own start takes what it cannot read as defaults.
            QTemporaryDir temporary;
            // Spelled relative, the configuration folder lies beside the folder the program starts in.
            const QString config = temporary.filePath("cfg");
            const QString start = temporary.filePath("start");
            QVERIFY(QDir().mkpath(start));
            const QString path = QDir(config).filePath(
                QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).relativeFilePath(ovqt::test::settingsPath()));
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            const QString given = folder == "relative" ? "../cfg" : folder == "ending in /" ? config + "/" : config;
            QMap<QString, QString> variables{{ovqt::test::kGivenConfigFolder, given}};
            if (fifo) {
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else {
                ovqt::test::writeBytes(path, text);
                variables.insert(preloading(OVQT_READ_FAILURE));
                variables.insert("OVQT_FAILING_FILE", QFileInfo(path).canonicalFilePath());
                variables.insert("OVQT_FAILING_AFTER", "400");
            }
            runRowInChild({}, variables, start);
            return;
        }
        const QString path = ovqt::test::settingsPath();
        ovqt::test::ModalResponder responder;
        // As the program's start takes the library's settings ("macheps" among them) before its window shows.
        ovqt::Application::applyLibrarySettings();
        ov::Engine engine;
        engine.addInputVariable(new ov::InputVariable("a", 0, 1));
        engine.addInputVariable(new ov::InputVariable("b", 0, 1));
        engine.addOutputVariable(new ov::OutputVariable("z", 0, 1));
        ovqt::QtOvinta window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ovqt::Surface surface;
        surface.setEngine(&engine);
        QToolBar* bar = window.menuToolBar()->toolBar();
        QVERIFY2(window.toolBarArea(bar) == Qt::LeftToolBarArea && window.width() != 700 &&
                     child<QSpinBox>(surface, "sbx_width")->value() == 256 &&
                     ovqt::Operation::minimumColor().name() == "#ffff00",
                 "the file was read: its fault was not in place");

        // The disk recovers, or the file is put back, and another program adds a key.
        qunsetenv("OVQT_FAILING_FILE");
        if (fifo) QVERIFY(QFile::remove(path));
        ovqt::test::writeBytes(path, text + "\n[Extra]\nadded=1\n");
        QVariantMap expected = ovqt::test::freshlyRead(path);
        std::unique_ptr<ovqt::Surface> second;
        // The tool windows' own colours start as the term colours: made of the colours the session fell back to, they
        // stay out of a file that has none.
        QStringList absent{"Surface/minimumColor",
                           "Surface/maximumColor",
                           "Surface/contourColor",
                           "ImEx/RScriptExporter.minimumColor",
                           "ImEx/RScriptExporter.maximumColor",
                           "ImEx/RScriptExporter.contourColor"};
        if (change == "tool bar moved") {
            window.addToolBar(Qt::TopToolBarArea, bar);
            expected.insert("toolBarPosition", "top");
        } else if (change == "window resized") {
            window.resize(720, 540);
            expected.insert("windowWidth", "720");
            expected.insert("windowHeight", "540");
        } else if (change == "surface width") {
            child<QSpinBox>(surface, "sbx_width")->setValue(16);
            expected.insert("Surface/width", "16");
        } else if (change == "surface width and back") {
            // The first change ends the hold: the default chosen again is the user's.
            child<QSpinBox>(surface, "sbx_width")->setValue(16);
            child<QPushButton>(surface, "btn_generate")->click();
            child<QSpinBox>(surface, "sbx_width")->setValue(256);
            expected.insert("Surface/width", "256");
        } else if (change == "second surface") {
            second = std::make_unique<ovqt::Surface>();
            second->setEngine(&engine);
            QCOMPARE(child<QSpinBox>(*second, "sbx_width")->value(), 100);
            QCOMPARE(child<QSpinBox>(*second, "sbx_height")->value(), 120);
            child<QPushButton>(*second, "btn_generate")->click();
        } else if (change == "R script exporter opened") {
            // Its colours start as the term colours, which the session fell back to.
            ovqt::RScriptExporter exporter;
            exporter.show();
        } else if (change == "colors opened" || change == "colour picked") {
            window.onColors();
            QVERIFY(window.colorsWindow());
            if (change == "colour picked") {
                auto* skins = window.colorsWindow()->findChild<ovqt::Skins*>("skins");
                QVERIFY(skins);
                skins->setButtonColor(window.colorsWindow()->findChild<QToolButton*>("btn_min_color"),
                                      QColor("#224466"));
                expected.insert("GraphicVariable/minimumColor", "#224466");
            }
        } else if (change.startsWith("benchmark run")) {
            // Its tolerance starts as the library's, which the start took of the "macheps" it fell back to.
            ovqt::Benchmark benchmark;
            benchmark.setEngine(&engine);
            bool finished = false;
            QObject context;
            QObject::connect(benchmark.thread(), &QThread::finished, &context, [&finished] { finished = true; });
            child<QPushButton>(benchmark, "btn_start")->click();
            QVERIFY2(ovqt::test::waitFor([&finished] { return finished; }), "the benchmark did not end");
            absent.append("Benchmark/tolerance");
        } else if (change == "file emptied") {
            ovqt::Operation::writeFile(path, QString());
            expected = {{"Surface/width", "256"}, {"Surface/height", "256"}};
            // The defaults ask before quitting.
            responder.answer("Quit", QDialogButtonBox::Yes);
        }
        child<QPushButton>(surface, "btn_generate")->click();
        if (change == "file emptied") expected.insert("windowWidth", QString::number(window.geometry().width()));
        QVERIFY(window.close());

        const QVariantMap read = ovqt::test::freshlyRead(path);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(read.value(it.key()) == it.value(),
                     qPrintable(it.key() + " is " + read.value(it.key()).toString() + ", not " + it.value().toString() +
                                "; the file holds:\n" + QString::fromUtf8(ovqt::test::bytesOf(path))));
        }
        if (change == "file emptied") return;
        for (const QString& key : absent) {
            QVERIFY2(!read.contains(key),
                     qPrintable(key + " is in the file:\n" + QString::fromUtf8(ovqt::test::bytesOf(path))));
        }
    }

    // A key written by hand that Qt's writer names otherwise than its lookup ("a//b", "/lead", a key of no name, a key
    // under a header such as "[/Surface]"...) stops no write and loses no value: the file is written as Qt's own
    // QSettings writes it, every line as that writer gives it.
    void keysQtNamesAnewAreWritten_data() {
        QTest::addColumn<QByteArray>("line");
        for (const char* line :
             {"a//b=1", "/lead=1", "c\\\\d=1", "a/=1", "=orphan", "x%2F%2Fy=1", "see http://x.org = docs", "end\\=1",
              "a/b=5\na//b=1", "lead=2\n/lead=1", "caf\xe9=au lait", "w//=\"one, two\"",
              "a//b=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x18"
              "QVariantList\\0\\0\\0\\0\\x1\\0)"})
            QTest::newRow(line) << QByteArray(line);
        // Sections whose header Qt's writer names apart, with plain keys, and with a key as odd as its header.
        for (const char* header : {"[/Surface]", "[Simulation//old]", "[a//b]", "[Surface/]", "[/User//x/]"})
            QTest::newRow(header) << QByteArray(header) + "\ncontours=7\nport=4321";
        QTest::newRow("[/User//x/] a//b") << QByteArray("[/User//x/]\na//b=1\nport=4321");
    }
    void keysQtNamesAnewAreWritten() {
        QFETCH(QByteArray, line);
        const QByteArray text =
            "[General]\ndecimals=6\nrecentLocation=/home/user\n" + line + "\n\n[Simulation]\nclient.port=4321\n";
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text);
        QTemporaryDir folder;
        const QString plainPath = folder.filePath("plain.ini");
        ovqt::test::writeBytes(plainPath, text);
        {
            QSettings plain(plainPath, QSettings::IniFormat);
            plain.setValue("windowWidth", 900);
        }
        QSettings::Status status = QSettings::NoError;
        {
            ovqt::Settings settings;
            settings.setValue("windowWidth", 900);
            settings.sync();
            status = settings.status();
        }
        QCOMPARE(status, QSettings::NoError);
        // Every line in its section as Qt's writer gave it, whatever the order.
        const auto linesOf = [](const QByteArray& bytes) {
            QMap<QByteArray, QList<QByteArray>> sections;
            QByteArray section;
            for (const QByteArray& each : bytes.split('\n')) {
                if (each.startsWith('[')) {
                    section = each;
                } else if (!each.isEmpty()) {
                    sections[section].append(each);
                }
            }
            for (QList<QByteArray>& lines : sections) std::sort(lines.begin(), lines.end());
            return sections;
        };
        const QByteArray written = ovqt::test::bytesOf(ovqt::test::settingsPath());
        // No value that Qt could decode is lost, as Qt's writer loses none.
        if (!line.contains("@Variant")) QVERIFY2(!written.contains("@Invalid()"), written.constData());
        QVERIFY2(
            linesOf(written) == linesOf(ovqt::test::bytesOf(plainPath)),
            ("the file holds:\n" + written + "\nQt's writer gives:\n" + ovqt::test::bytesOf(plainPath)).constData());
        QCOMPARE(ovqt::test::freshlyRead(ovqt::test::settingsPath()), ovqt::test::freshlyRead(plainPath));
    }
};

OVQT_TEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
