// The settings file: its place, stored defaults, conversions and writes through short-lived objects.
#include "Settings.h"

#include "support/TestMain.h"

#include <QDir>
#include <QFile>

#include <limits>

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

    void emptiedFileGivesTheDefaults() {
        ovqt::Settings().setValue("decimals", 5);
        {
            QFile file(ovqt::test::settingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("decimals", 3).toInt(), 3);
    }
};

OVQT_TEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
