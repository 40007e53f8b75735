// The start routine with the library's numbers as a user may leave them in the settings file: a typo, a value
// that Qt cannot decode, a value chosen beyond the usual. The program starts without an error box, the library
// takes the default or the chosen value, and the views work with it. The start runs once per program, so each
// row starts the application in a child process of this program.
#include "Application.h"
#include "EngineController.h"
#include "QtOvinta.h"
#include "ScalarSpinBox.h"
#include "VariableController.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/imex/OvlExporter.h"
#include "ov/ov.h"
#include "ov/variable/InputVariable.h"

#include <QNetworkProxy>
#include <QProcess>
#include <QSlider>

#include <string>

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

private:
    void runInChild() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The row is named in the environment: a command-line argument would be the start's first document.
        environment.insert(kChildVariable, QTest::currentDataTag());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(process.waitForFinished(120000));
        const QByteArray output = process.readAll();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());
    }
};

OVQT_TEST_MAIN(StartSettingsTest)
#include "StartSettingsTest.moc"
