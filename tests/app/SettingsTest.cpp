// The settings file: its place, stored defaults, conversions and writes through short-lived objects.
#include "Settings.h"

#include "support/TestMain.h"

#include <QDir>
#include <QFile>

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

    void valuesOfTheWrongFormReadAsZero() {
        ovqt::Settings().setValue("maxRecentFiles", "abc");
        QCOMPARE(ovqt::Settings().valueOrStoreDefault("maxRecentFiles", 10).toInt(), 0);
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
