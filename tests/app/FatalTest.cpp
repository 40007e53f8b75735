// How the program ends when something fatal happens, watched from outside in separate processes.
#include "support/TestMain.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <csignal>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForFinished(int(ovqt::test::kFrozenMilliseconds))) {
        process.kill();
        process.waitForFinished(1000);
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// A process whose files may grow to a limit, with the signal of a write past it at the system's default: the
// program itself must decide what happens then, not a disposition inherited from this test.
class FileSizeLimitedProcess : public QProcess {
public:
    explicit FileSizeLimitedProcess(rlim_t limit) : _limit(limit) {}

protected:
    void setupChildProcess() override {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = _limit;
        setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    rlim_t _limit;
};

QProcessEnvironment offscreen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

}  // namespace

class FatalTest : public QObject {
    Q_OBJECT
private slots:
    void probes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("out");
        QTest::newRow("segmentation fault") << "segv" << "[signal 11]" << "";
        QTest::newRow("arithmetic error") << "fpe" << "[signal 8]" << "";
        QTest::newRow("exception on a worker thread") << "thread" << "[unexpected exception]" << "";
        QTest::newRow("exception out of main") << "main" << "[unexpected exception]" << "answered";
    }
    void probes() {
        QFETCH(QString, mode);
        QFETCH(QString, err);
        QFETCH(QString, out);
        const Outcome outcome = run(OVQT_PROBE, {mode}, offscreen());
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains(err), qPrintable(outcome.err));
        QCOMPARE(outcome.out.trimmed(), out);
    }

    void noQtMessageWhileNotLogging() {
        const Outcome outcome = run(OVQT_PROBE, {"quiet"}, offscreen());
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(!outcome.err.contains("nobody"), qPrintable(outcome.err));
        QVERIFY(!outcome.out.contains("nobody"));
    }

    void programOpensTheFileItIsGiven() {
        QTemporaryDir config;
        QDir().mkpath(config.filePath("Ovinta"));
        const QString ini = config.filePath("Ovinta/QtOvinta.ini");
        {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue("checkForUpdates", false);
        }
        QProcessEnvironment environment = offscreen();
        environment.insert("XDG_CONFIG_HOME", config.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        const QString heater = ovqt::test::fixture("heater.ovl");
        process.start(OVQT_EXECUTABLE, {heater});
        QVERIFY(process.waitForStarted(int(ovqt::test::kFrozenMilliseconds)));
        OVQT_TRY_VERIFY(ovqt::test::freshlyRead(ini).value("recentFiles").toStringList() == QStringList{heater});
        process.kill();
        process.waitForFinished(5000);
    }

    // The real program, under a file-size limit smaller than the engine it saves with Ctrl+S: a box says the file
    // could not be saved, the program runs on with the engine shown, and the file is unchanged.
    void realProgramSavesPastTheFileSizeLimit() {
        QTemporaryDir folder;
        const QString engine = folder.filePath("engine.ovl");
        QVERIFY(QFile::copy(ovqt::test::fixture("heater.ovl"), engine));
        const QByteArray old = ovqt::test::bytesOf(engine);
        QVERIFY(old.size() > 400);
        QDir().mkpath(folder.filePath("config/Ovinta"));
        {
            QSettings settings(folder.filePath("config/Ovinta/QtOvinta.ini"), QSettings::IniFormat);
            settings.setValue("checkForUpdates", false);
        }
        QProcessEnvironment environment = offscreen();
        environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        environment.insert("LD_PRELOAD", OVQT_SAVE_DRIVER);
        environment.insert("OVQT_DRIVER_FILE", "engine.ovl");
        // The driver is preloaded ahead of a sanitizer's runtime, which the sanitized program links itself.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        FileSizeLimitedProcess process(400);
        process.setProcessEnvironment(environment);
        process.start(OVQT_EXECUTABLE, {engine});
        // Starting, saving and quitting may take long on a loaded machine: the bound is that of a program that hangs.
        const bool finished = process.waitForFinished(int(ovqt::test::kFrozenMilliseconds));
        if (!finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(finished, qPrintable("the program did not end: " + out + err));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(out + err + QString::number(process.exitCode())));
        QVERIFY2(out.contains("saving\nbox: Error\n") && out.contains("File could not be saved.") &&
                     out.endsWith("running: engine.ovl\n"),
                 qPrintable(out));
        QCOMPARE(out.count("box: "), 1);
        QCOMPARE(ovqt::test::bytesOf(engine), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"engine.ovl"});
    }

    // The program outlives a write past the file-size limit, yet a program it starts (the desktop's opener of a
    // link) does not inherit that: it gets the signal's default, as started from a shell.
    void startedProgramGetsTheDefaultFileSizeSignal() {
        struct sigaction action {};
        QCOMPARE(sigaction(SIGXFSZ, nullptr, &action), 0);
        QVERIFY2(action.sa_handler != SIG_IGN && action.sa_handler != SIG_DFL, "the program must outlive the signal");
        const Outcome outcome = run("grep", {"^SigIgn:", "/proc/self/status"}, offscreen());
        QCOMPARE(outcome.exitCode, 0);
        bool ok = false;
        const qulonglong ignored = outcome.out.section(':', 1).trimmed().toULongLong(&ok, 16);
        QVERIFY2(ok, qPrintable(outcome.out));
        QVERIFY2((ignored & (1ULL << (SIGXFSZ - 1))) == 0, qPrintable(outcome.out));
    }

    void runScriptWithoutDisplayAdvises() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
        const Outcome outcome =
            run("bash", {QString(OV_SOURCE_DIR) + "/scripts/run.sh", "model.ovl"}, environment);
        QVERIFY(outcome.exitCode != 0 && outcome.exitCode != -1);
        QVERIFY2(outcome.err.contains("xvfb-run -a bash scripts/run.sh"), qPrintable(outcome.err));
        QVERIFY(outcome.err.contains("apt-get install xvfb"));
    }
};

OVQT_TEST_MAIN(FatalTest)
#include "FatalTest.moc"
