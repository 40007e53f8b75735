// The application object: identity, style and colours from the settings, resources, and the barrier that
// shows exceptions of user actions in the "Internal Error" dialog.
#include "Application.h"
#include "Operation.h"
#include "Settings.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Exception.h"

#include <QDirIterator>
#include <QMovie>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

using ovqt::test::ModalResponder;

// Style and colours are applied to the whole application, so a slot that changes them puts them
// back before it ends; init clears the settings before each slot.
class ApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    void identity() {
        QCOMPARE(ovqt::Application::nameAndVersion(), QString("QtOvinta 6"));
        QCOMPARE(QCoreApplication::organizationName(), QString("Ovinta"));
        QCOMPARE(QCoreApplication::applicationName(), QString("QtOvinta"));
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    // Each row gives the style name stored beforehand (null: no key written) and the lower-cased
    // object name of the style then in use; an unknown name falls back to Fusion.
    void style_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("used");
        QTest::newRow("missing") << QString() << "fusion";
        QTest::newRow("unknown") << "Nope" << "fusion";
        QTest::newRow("letter case counts") << "fusion" << "fusion";
        QTest::newRow("available") << "Windows" << "windows";
    }
    void style() {
        QFETCH(QString, stored);
        QFETCH(QString, used);
        if (!stored.isNull()) ovqt::Settings().setValue("style", stored);
        ovqt::Application::applyStyle();
        QCOMPARE(QApplication::style()->objectName().toLower(), used);
        // A stored name is kept as written, even when it is unknown; only a missing key gets
        // "Fusion" written.
        QCOMPARE(ovqt::Settings().value("style").toString(), stored.isNull() ? QString("Fusion") : stored);
        ovqt::Application::storeStylesAvailable();
        // The names written under stylesAvailable are QStyleFactory's keys, in their order.
        QCOMPARE(ovqt::Settings().value("stylesAvailable").toStringList(), QStyleFactory::keys());
        // Puts Fusion back, because the application's style outlives this slot while its settings
        // do not.
        ovqt::Settings().setValue("style", "Fusion");
        ovqt::Application::applyStyle();
    }

    // Each row gives the value stored for the minimum colour (invalid: none written) and the
    // colour then used; a missing or unparsable value gives yellow.
    void termColors_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QColor>("minimum");
        QTest::newRow("missing") << QVariant() << QColor(255, 255, 0);
        QTest::newRow("black") << QVariant("#000000") << QColor(0, 0, 0);
        QTest::newRow("colour name") << QVariant("navy") << QColor(0, 0, 128);
        QTest::newRow("junk") << QVariant("junk") << QColor(255, 255, 0);
    }
    void termColors() {
        QFETCH(QVariant, stored);
        QFETCH(QColor, minimum);
        if (stored.isValid()) ovqt::Settings().setValue("GraphicVariable/minimumColor", stored);
        ovqt::Application::applyTermColors();
        // The colour in use carries the operation opacity as its alpha, so the expected colour
        // gets the same alpha before the comparison.
        minimum.setAlpha(ovqt::Operation::opacity());
        QCOMPARE(ovqt::Operation::minimumColor(), minimum);
        // What is written back is the #rrggbb name, so "navy" is stored as "#000080" and "junk" is
        // replaced by "#ffff00".
        QCOMPARE(ovqt::Settings().value("GraphicVariable/minimumColor").toString(), minimum.name());
        QCOMPARE(ovqt::Operation::maximumColor().name(), QString("#ff0000"));
        QCOMPARE(ovqt::Operation::selectedColor().name(), QString("#00bf00"));
    }

    void resourcesLoadAtTheirSizes() {
        const QList<QPair<QString, QSize>> named{{":/QtOvinta-64x64.png", {64, 64}},
                                                 {":/QtOvinta-128x128.png", {128, 128}},
                                                 {":/QtOvinta-22x22.png", {22, 22}},
                                                 {":/Qt-22x22.png", {22, 22}}};
        for (const auto& entry : named) QCOMPARE(QPixmap(entry.first).size(), entry.second);
        int images = 0;
        // Every PNG anywhere in the resources must decode, and more than 40 must be found, so a
        // dropped image makes this fail.
        for (QDirIterator it(":/"); it.hasNext();) {
            const QString path = it.next();
            if (path.endsWith(".png")) {
                QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
                ++images;
            }
        }
        QVERIFY(images > 40);
        QMovie movie(":/progress.gif");
        QVERIFY(movie.isValid());
        QVERIFY(movie.frameCount() > 1);
        movie.start();
        // A frame number above 0 after start shows that the GIF really animates.
        OVQT_TRY_VERIFY(movie.currentFrameNumber() > 0);
        QFile license(":/license.txt");
        QVERIFY(license.open(QIODevice::ReadOnly) && license.size() > 0);
    }

    void exceptionOfAUserActionShowsInternalError() {
        QPushButton button("Act");
        int clicks = 0;
        bool fail = true;
        // The slot throws out of the click's signal; the application must catch the exception
        // there and show "Internal Error" instead of ending.
        connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            if (fail) throw ov::Exception("[test error] boom", "src/Test", 1, "f");
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        ModalResponder responder;
        responder.answer("Internal Error", [](QWidget* box) {
            ovqt::test::saveScreenshot(box, "InternalError");
            box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(responder.seen().size(), 1);
        const auto& seen = responder.seen().first();
        QCOMPARE(seen.windowTitle, QString("Error"));
        const std::string backtrace = ov::Exception::backtrace();
        // The body is the message, then its location in braces, then a backtrace section only when
        // ov::Exception::backtrace() returns one, so the comparison also holds in builds without
        // backtraces.
        const QString expected = QString("[test error] boom\n{at src/Test::f() [line:1]}") +
                                 (backtrace.empty() ? QString() : "\n\nBACKTRACE:\n" + QString::fromStdString(backtrace));
        QCOMPARE(seen.body, expected);
        QVERIFY(seen.header.startsWith("<p style='white-space:pre;'>Apologies for this embarrassing error."));
        QVERIFY(seen.header.contains("mailto:"));

        // The program goes on: the next click works.
        fail = false;
        // A second click without a throw must reach the slot and open no further box.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(responder.seen().size(), 1);
    }

    void foreignExceptionIsUnexpected() {
        QPushButton button("Throw");
        // An int, which does not derive from std::exception, is still caught and reported as
        // "[unexpected exception]" at Application::notify().
        connect(&button, &QPushButton::clicked, [] { throw 42; });
        button.show();
        ModalResponder responder;
        responder.answer("Internal Error", QDialogButtonBox::Ok);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(responder.seen().size(), 1);
        QVERIFY(responder.seen().first().body.startsWith(
            "[unexpected exception]\n{at src/Application::ovqt::Application::notify()"));
    }
};

OVQT_TEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
