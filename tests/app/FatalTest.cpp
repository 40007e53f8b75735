// How the program ends when something fatal happens, watched from outside in separate processes.
#include "support/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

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
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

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
        QVERIFY(process.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QSettings(ini, QSettings::IniFormat).value("recentFiles").toStringList() ==
                                     QStringList{heater},
                                 10000);
        process.kill();
        process.waitForFinished(5000);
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
