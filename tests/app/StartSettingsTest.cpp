// The start routine with the library's numbers as a user may leave them in the settings file: a typo, a value
// that Qt cannot decode, a value chosen beyond the usual. The program starts without an error box, the library
// takes the default or the chosen value, and the views work with it. The start runs once per program, so each
// row starts the application in a child process of this program.
#include "Application.h"
#include "EngineController.h"
#include "QtOvinta.h"
#include "ScalarSpinBox.h"
#include "Settings.h"
#include "VariableController.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/imex/OvlExporter.h"
#include "ov/ov.h"
#include "ov/variable/InputVariable.h"

#include <qplatformdefs.h>
#include <QDir>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using ovqt::test::ModalResponder;

namespace {

// Set in the child that runs one row.
const char* const kChildVariable = "OVQT_START_ROW";
// A list that claims 2^28 entries: decoding it, Qt throws std::bad_alloc.
const QByteArray kDamaged = "@Variant(\\0\\0\\0\\t\\x10\\0\\0\\0)";

ovqt::Application* application() { return static_cast<ovqt::Application*>(QCoreApplication::instance()); }

}  // namespace

class StartSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void start_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("macheps");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QByteArray>("after");
        // A value that Qt cannot decode goes from the file, and the key's default takes its place.
        const auto row = [](const char* tag, const QByteArray& line, int decimals, double macheps, int resolution) {
            const QByteArray after = !line.contains("=@")          ? line
                                     : line.startsWith("decimals") ? QByteArray("decimals=3")
                                     : line.startsWith("macheps")  ? QByteArray("macheps=1e-6")
                                                                   : QByteArray("defuzzifierResolution=100");
            QTest::newRow(tag) << line << decimals << macheps << resolution << after;
        };
        row("decimals text", "decimals=-7xyz", 3, 1e-6, 100);
        row("decimals damaged", "decimals=" + kDamaged, 3, 1e-6, 100);
        row("decimals 20", "decimals=20", 20, 1e-6, 100);
        row("decimals 323", "decimals=323", 323, 1e-6, 100);
        // More decimals add no digit a double has; they would only lengthen every number text.
        row("decimals 100000", "decimals=100000", 323, 1e-6, 100);
        row("decimals negative", "decimals=-7", 3, 1e-6, 100);
        row("macheps text", "macheps=1e-6x", 3, 1e-6, 100);
        row("macheps damaged", "macheps=" + kDamaged, 3, 1e-6, 100);
        row("macheps 0", "macheps=0", 3, 0.0, 100);
        row("macheps 0.5", "macheps=0.5", 3, 0.5, 100);
        row("macheps negative", "macheps=-0.5", 3, 1e-6, 100);
        row("macheps infinite", "macheps=inf", 3, 1e-6, 100);
        row("defuzzifierResolution text", "defuzzifierResolution=many", 3, 1e-6, 100);
        row("defuzzifierResolution damaged", "defuzzifierResolution=" + kDamaged, 3, 1e-6, 100);
        row("defuzzifierResolution 250", "defuzzifierResolution=250", 3, 1e-6, 250);
    }

    void start() {
        QFETCH(QByteArray, line);
        QFETCH(int, decimals);
        QFETCH(double, macheps);
        QFETCH(int, resolution);
        QFETCH(QByteArray, after);
        if (!qEnvironmentVariableIsSet(kChildVariable)) {
            runInChild();
            return;
        }
        if (qEnvironmentVariable(kChildVariable) != QTest::currentDataTag()) QSKIP("another child's row");

        // A damaged value hides every key of its section from Qt, "checkForUpdates" too: the update check
        // then meets a closed loopback port instead of the network.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1));
        ovqt::test::writeBytes(ovqt::test::settingsPath(),
                               "[General]\ncheckForUpdates=false\nconfirmQuit=false\n" + line + "\n");
        // Any box, an "Internal Error" above all, fails the row.
        ModalResponder responder;
        application()->start();

        QVERIFY(application()->mainWindow()->isVisible());
        QCOMPARE(ov::decimals(), decimals);
        QCOMPARE(ov::macheps(), macheps);
        QCOMPARE(ov::IntegralDefuzzifier::defaultResolution(), resolution);
        // A text stays for the user to mend.
        const QByteArray text = ovqt::test::settingsText().toUtf8();
        QVERIFY2(text.contains("\n" + after + "\n") && !text.contains("@Variant"), text.constData());

        // The views and the library work with the numbers taken.
        ovqt::QtOvinta* window = application()->mainWindow();
        window->openFile(ovqt::test::fixture("heater.ovl"));
        ov::Engine* engine = window->engineController()->engine();
        QCOMPARE(engine->numberOfInputVariables(), std::size_t(1));
        for (QSlider* slider : window->findChildren<QSlider*>("sld_horizontal"))
            slider->setValue(slider->maximum() / 3);
        QVERIFY(engine->getInputVariable(0)->getValue() > 13.0);
        // The range ends at 40, written with every decimal.
        const std::string ovl = ov::OvlExporter("  ", "\n").toString(engine);
        QVERIFY(ovl.find(" 40." + std::string(std::size_t(decimals), '0') + "\n") != std::string::npos);
        const QList<ovqt::ScalarSpinBox*> boxes = window->findChildren<ovqt::ScalarSpinBox*>();
        QVERIFY(!boxes.isEmpty());
        for (ovqt::ScalarSpinBox* box : boxes) {
            QCOMPARE(box->decimals(), decimals);
            QVERIFY(box->singleStep() > 0.0);
        }
        ovqt::test::saveScreenshot(window, QString("start-") + QTest::currentDataTag());
        QVERIFY2(responder.seen().isEmpty(), qPrintable(responder.seen().value(0).windowTitle));
    }

    // A settings file as a user may leave it: a damaged value in any form and section, a file that cannot be
    // written, a link to a FIFO that nobody writes. The program starts without a box, and every key it can read
    // keeps the user's value ("decimals", "checkForUpdates", a key beside the damage).
    void damagedFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("decimals");
        const QByteArray general = "[General]\ncheckForUpdates=false\nconfirmQuit=false\ndecimals=6\n";
        const QByteArray simulation = "[Simulation]\nclient.address=example.net\n";
        for (const auto& form : ovqt::test::damagedValueForms("macheps")) {
            QTest::addRow("macheps %s", qPrintable(form.first))
                << general + form.second + "\n" + simulation << "writable" << 6;
        }
        for (const auto& form : ovqt::test::damagedValueForms("server.port")) {
            QTest::addRow("Simulation/server.port %s", qPrintable(form.first))
                << general + simulation + form.second + "\n"
                << "writable" << 6;
        }
        QTest::newRow("not writable") << general + "macheps=\"" + kDamaged + "\"\n" + simulation << "read-only" << 6;
        QTest::newRow("link to a FIFO") << QByteArray() << "FIFO" << 3;
    }
    void damagedFile() {
        QFETCH(QByteArray, text);
        QFETCH(QString, kind);
        QFETCH(int, decimals);
        if (!qEnvironmentVariableIsSet(kChildVariable)) {
            const QByteArray output = runInChild();
            if (kind == "FIFO") QVERIFY2(output.contains("is not a regular file"), output.constData());
            return;
        }
        if (qEnvironmentVariable(kChildVariable) != QTest::currentDataTag()) QSKIP("another child's row");

        // Should an update check go out after all, it meets a closed loopback port instead of the network.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1));
        const QString path = ovqt::test::settingsPath();
        const QString fifo = path + ".fifo";
        if (kind == "FIFO") {
            QFile::remove(path);
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, path));
        } else {
            ovqt::test::writeBytes(path, text);
        }
        // Nobody may write the file: not even root, who passes over permissions, so the row drops to a user
        // without rights for the start, keeping the way back to clean up.
        const bool readOnly = kind == "read-only";
        const QStringList folders{QFileInfo(path).path(), QFileInfo(QFileInfo(path).path()).path()};
        const auto setModes = [&](mode_t file, mode_t folder) {
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), file), 0);
            for (const QString& name : folders) QCOMPARE(::chmod(QFile::encodeName(name).constData(), folder), 0);
        };
        const bool root = ::getuid() == 0;
        if (readOnly) {
            setModes(0444, 0555);
            if (root) {
                QCOMPARE(::setegid(65534), 0);
                QCOMPARE(::seteuid(65534), 0);
            }
        }

        ModalResponder responder;
        application()->start();
        ovqt::QtOvinta* window = application()->mainWindow();
        // No update check went out: the stored "checkForUpdates=false" was read.
        const int replies = window->findChildren<QNetworkReply*>().size();
        const QVariant address = ovqt::Settings().value("Simulation/client.address");
        if (readOnly) {
            if (root) {
                QCOMPARE(::seteuid(0), 0);
                QCOMPARE(::setegid(0), 0);
            }
            setModes(0600, 0700);
        }
        QVERIFY(window->isVisible());
        QVERIFY2(responder.seen().isEmpty(), qPrintable(responder.seen().value(0).windowTitle));
        QCOMPARE(ov::decimals(), decimals);
        QCOMPARE(ov::macheps(), 1e-6);
        if (kind == "FIFO") {
            QT_STATBUF status;
            QCOMPARE(QT_STAT(QFile::encodeName(fifo).constData(), &status), 0);
            QVERIFY(S_ISFIFO(status.st_mode));
            QVERIFY(QFileInfo(path).isSymLink());
            return;
        }
        QCOMPARE(replies, 0);
        QCOMPARE(address.toString(), QString("example.net"));
        const QByteArray after = ovqt::test::bytesOf(path);
        if (readOnly) {
            QCOMPARE(after, text);
        } else {
            QVERIFY2(!after.contains("Variant") && after.contains("decimals=6\n") &&
                         after.contains("client.address=example.net\n"),
                     after.constData());
        }
    }

    // Values of Qt's "@" forms cost a start a few readings of them: the file is read once and the section Qt's writer
    // makes of them is read back once, whatever else the start reads and writes. Counted, not timed: 10,000 of them
    // add a few runs of Qt's reader and a few times 10,000 values decoded, where decoded one by one they add 10,000
    // runs, and read anew at every write, some 10,000 values a write.
    void manyDecodedValues() {
        if (!qEnvironmentVariableIsSet(kChildVariable)) {
            QVector<qint64> runs;
            QVector<qint64> values;
            for (const char* tag : {"none", "10000"}) {
                const QByteArray output = runInChild(QByteArray("many decoded values ") + tag);
                const int at = output.indexOf("start ran ");
                QVERIFY2(at >= 0, output.constData());
                // "start ran <n> readers over <n> values"
                const QList<QByteArray> words = output.mid(at).split(' ');
                runs.append(words.value(2).toLongLong());
                values.append(words.value(5).toLongLong());
            }
            const qint64 addedRuns = runs[1] - runs[0];
            const qint64 addedValues = values[1] - values[0];
            const QString measured = QString(
                                         "10,000 values added %1 runs of Qt's reader to a start of %2, and %3 "
                                         "values decoded to %4")
                                         .arg(addedRuns)
                                         .arg(runs[0])
                                         .arg(addedValues)
                                         .arg(values[0]);
            qInfo("%s", qPrintable(measured));
            QVERIFY2(addedValues >= 10000, qPrintable(measured));
            QVERIFY2(addedRuns <= 100, qPrintable(measured));
            QVERIFY2(addedValues <= 50000, qPrintable(measured));
            return;
        }
        const QByteArray row = qgetenv(kChildVariable);
        if (!row.startsWith("many decoded values ")) QSKIP("another child's row");
        QByteArray text = "[General]\ncheckForUpdates=false\nconfirmQuit=false\n";
        if (row.endsWith("10000")) {
            text += "[Places]\n";
            for (int i = 0; i < 10000; ++i)
                text += QByteArray("place%1=@Rect(%1 %1 10 10)\n").replace("%1", QByteArray::number(i));
        }
        ovqt::test::writeBytes(ovqt::test::settingsPath(), text);
        ModalResponder responder;
        const quint64 runs = ovqt::detail::settingsReaderRuns();
        const quint64 values = ovqt::detail::settingsValuesDecoded();
        application()->start();
        std::printf("start ran %llu readers over %llu values\n",
                    static_cast<unsigned long long>(ovqt::detail::settingsReaderRuns() - runs),
                    static_cast<unsigned long long>(ovqt::detail::settingsValuesDecoded() - values));
        QVERIFY(application()->mainWindow()->isVisible());
        QCOMPARE(ovqt::Settings().value("Places/place9999"),
                 row.endsWith("10000") ? QVariant(QRect(9999, 9999, 10, 10)) : QVariant());
    }

private:
    // Runs the row in a child process and hands back what it printed.
    QByteArray runInChild(const QByteArray& row = QTest::currentDataTag()) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The row is named in the environment: a command-line argument would be the start's first document.
        environment.insert(kChildVariable, row);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        const bool finished = process.waitForFinished(120000);
        const QByteArray output = process.readAll();
        [&] {
            QVERIFY2(finished, ("the start did not end: " + output).constData());
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());
        }();
        return output;
    }
};

OVQT_TEST_MAIN(StartSettingsTest)
#include "StartSettingsTest.moc"
