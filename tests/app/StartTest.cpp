// The start routine: library settings, file associations, the first document and the files that the desktop
// announces while the splash screen shows.
#include "Application.h"
#include "AssociationStore.h"
#include "QtOvinta.h"
#include "Settings.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/ov.h"

#include <QFile>
#include <QFileOpenEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Records every change, in order, and keeps the values.
class RecordingStore final : public ovqt::AssociationStore {
public:
    // The store keeps a pointer to the caller's list and does not own it, so the list must outlive
    // the store, or the store must be replaced first; associations replaces it before its list
    // goes out of scope.
    explicit RecordingStore(QStringList* log) : _log(log) {}
    // Each change is logged as "key=value", in call order, and also kept so that value() can read
    // it back.
    void setValue(const QString& key, const QString& value) override {
        _log->append(key + "=" + value);
        _values.insert(key, value);
    }
    QString value(const QString& key) const override { return _values.value(key); }
    // remove only records the call as "remove key"; the kept value stays, so value() still returns
    // it afterwards.
    void remove(const QString& key) override { _log->append("remove " + key); }

private:
    QStringList* _log;
    QMap<QString, QString> _values;
};

ovqt::Application* application() { return static_cast<ovqt::Application*>(QCoreApplication::instance()); }

}  // namespace

class StartTest : public QObject {
    Q_OBJECT
private slots:
    // Each test function starts from emptied settings, so values stored by one cannot reach the
    // next.
    void init() { ovqt::test::resetSettings(); }

    // An announced path wins over any argument. A relative first argument is resolved against the
    // current folder, as "a.ovl" becomes here + "/a.ovl". An empty announcement with only the
    // program name gives an empty path.
    void firstDocument_data() {
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        const QString here = QDir::currentPath();
        QTest::newRow("nothing") << "" << QStringList{"qtovinta"} << "";
        QTest::newRow("argument") << "" << QStringList{"qtovinta", "a.ovl"} << here + "/a.ovl";
        QTest::newRow("announced wins") << "/x/b.fis" << QStringList{"qtovinta", "a.ovl"} << "/x/b.fis";
        // Only the first argument after the program name counts, and an absolute path comes back
        // unchanged.
        QTest::newRow("second argument ignored") << "" << QStringList{"qtovinta", "/a.ovl", "b"} << "/a.ovl";
    }
    void firstDocument() {
        QFETCH(QString, announced);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(ovqt::Application::firstDocument(announced, arguments), expected);
    }

    // Associating one extension writes four keys in a fixed order. Dissociating later removes only
    // the keys that still point at this program.
    void associations() {
        QStringList log;
        application()->setAssociationStore(std::make_unique<RecordingStore>(&log));
        application()->associateFile("Ovinta Language", ".ovl", 1);
        const QString exe = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        // Class name first, then its icon with index 1, then the open command quoting the
        // executable and "%1", and last the extension mapped to the class.
        QCOMPARE(log, (QStringList{"Software/Classes/QtOvinta.ovl/Default=Ovinta Language",
                                   "Software/Classes/QtOvinta.ovl/DefaultIcon/Default=" + exe + ",1",
                                   "Software/Classes/QtOvinta.ovl/shell/open/command/Default=\"" + exe + "\" \"%1\"",
                                   "Software/Classes/.ovl/Default=QtOvinta.ovl"}));

        QTemporaryDir folder;
        const QString ini = folder.filePath("registry.ini");
        // With the INI store, every association key lands in a temporary file that the test can
        // read and change.
        application()->setAssociationStore(ovqt::AssociationStore::iniFile(ini));
        application()->associateFiles();
        {
            // Another program takes ".fis" meanwhile.
            QSettings registry(ini, QSettings::IniFormat);
            registry.setValue("Software/Classes/.fis/Default", "Other.fis");
        }
        // ".fis" now names another class, so dissociation leaves it alone. Every key this program
        // wrote is removed, so that one foreign key is all that remains.
        application()->dissociateFiles();
        QSettings registry(ini, QSettings::IniFormat);
        QCOMPARE(registry.value("Software/Classes/.fis/Default").toString(), QString("Other.fis"));
        QVERIFY(!registry.contains("Software/Classes/.ovl/Default"));
        QVERIFY(!registry.contains("Software/Classes/QtOvinta.fis/Default"));
        QVERIFY(registry.allKeys().size() == 1);
        // The platform store is set back before the temporary INI file disappears with its folder.
        application()->setAssociationStore(ovqt::AssociationStore::platform());
    }

    // The start routine runs once per program; this is its one run.
    void start() {
        // The copies give two openable documents and one missing name.
        QTemporaryDir folder;
        const QString a = folder.filePath("a.ovl");
        const QString b = folder.filePath("b.ovl");
        QVERIFY(QFile::copy(ovqt::test::fixture("heater.ovl"), a));
        QVERIFY(QFile::copy(ovqt::test::fixture("takagi_sugeno.ovl"), b));
        // "macheps" holds text that is not a number. The library keeps 1e-6 while the text stays
        // in the file for the user.
        ovqt::Settings().setValue("checkForUpdates", false);
        ovqt::Settings().setValue("decimals", 4);
        ovqt::Settings().setValue("macheps", "abc");
        ovqt::Settings().setValue("defuzzifierResolution", 250);
        // The library values are global to the process, so they are saved here and restored at the
        // end.
        const int decimals = ov::decimals();
        const double macheps = ov::macheps();
        const int resolution = ov::IntegralDefuzzifier::defaultResolution();
        const bool logging = ov::isLogging();

        // Each call gives a callable that posts a file-open event to the application, as the
        // desktop would.
        const auto announce = [](const QString& path) {
            return [path] { QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(path)); };
        };
        // What the application object wrote when it was built, before this test emptied the settings.
        ovqt::Application::applyStyle();
        ovqt::Application::storeStylesAvailable();
        ovqt::Application::applyTermColors();
        // All three announcements arrive while start() runs. The last file that exists, b, becomes
        // the one to open, and the missing one is ignored.
        QTimer::singleShot(100, announce(a));
        QTimer::singleShot(200, announce(b));
        QTimer::singleShot(300, announce(folder.filePath("missing.ovl")));
        application()->start();

        QVERIFY(!ovqt::Application::starting);
        QCOMPARE(ovqt::Application::fileToOpen, b);
        QCOMPARE(application()->mainWindow()->filePath(), b);
        // Only b was opened, so a never reached the recent files.
        QCOMPARE(ovqt::Settings().value("recentFiles").toStringList(), QStringList{b});
        QCOMPARE(ov::decimals(), 4);
        QCOMPARE(ov::macheps(), 1e-6);
        QCOMPARE(ov::IntegralDefuzzifier::defaultResolution(), 250);
        QVERIFY(!ov::isLogging());
        QVERIFY(application()->mainWindow()->isVisible());

        // Each key must be in the settings text after the start, the ones it took from this test
        // as well as those it wrote itself.
        const QString text = ovqt::test::settingsText();
        for (const char* key : {"style=", "stylesAvailable=", "minimumColor=", "maximumColor=", "selectedColor=",
                                "associateFiles=true", "decimals=4", "macheps=abc", "defuzzifierResolution=250",
                                "logging=false", "debugging=false", "toolBarSize=large", "toolBarPosition=left"}) {
            QVERIFY2(text.contains(key), key);
        }

        // After the start a file-open event opens at once; a missing file is ignored.
        QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(folder.filePath("none.ovl")));
        // The missing file is posted first; only a is expected to end up open.
        QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(a));
        OVQT_TRY_COMPARE(application()->mainWindow()->filePath(), a);

        // Restores the values saved before the start so that they do not leak into other tests in
        // the process.
        ov::setDecimals(decimals);
        ov::setMacheps(macheps);
        ov::IntegralDefuzzifier::setDefaultResolution(resolution);
        ov::setLogging(logging);
    }
};

OVQT_TEST_MAIN(StartTest)
#include "StartTest.moc"
