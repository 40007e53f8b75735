// The about box: names and versions, the logo's link, the default button and the licence agreement.
#include "About.h"
#include "Links.h"
#include "MessageBox.h"
#include "Operation.h"

#include "support/TestMain.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>

using Button = QDialogButtonBox::StandardButton;
using ovqt::test::ModalResponder;
using ovqt::test::UrlRecorder;

// Each slot builds its own About with no parent on the stack, so the dialog and anything it opened
// go when the slot returns; init runs before every slot.
class AboutTest : public QObject {
    Q_OBJECT
private slots:
    // Settings are cleared before each slot, so a value stored by one case cannot change what the
    // next one sees.
    void init() { ovqt::test::resetSettings(); }

    void namesAndVersions() {
        ovqt::About about(nullptr);
        auto* names = about.findChild<QLabel*>("lblQtOvinta");
        QCOMPARE(names->text(), QString("QtOvinta 6<br>ovinta 6.0"));
        QCOMPARE(names->textFormat(), Qt::RichText);
        const QFont monospace = ovqt::Operation::monospaceFont();
        QCOMPARE(names->font().family(), monospace.family());
        // The names label uses the shared monospace family at two points above that font's size.
        QCOMPARE(names->font().pointSize(), monospace.pointSize() + 2);
        QCOMPARE(about.windowTitle(), QString("About QtOvinta"));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Fixed size: the layout decides.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        ovqt::test::saveScreenshot(&about, "About");
    }

    void returnClosesThroughOk() {
        ovqt::About about(nullptr);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QPushButton* ok = about.findChild<QDialogButtonBox*>("buttonBox")->button(Button::Ok);
        QVERIFY(ok->isDefault());
        QVERIFY(ok->autoDefault());
        // Ok must hold the focus once the dialog is shown, so Return typed there reaches Ok and
        // accepts the dialog.
        QCOMPARE(about.focusWidget(), ok);
        QTest::keyClick(about.focusWidget(), Qt::Key_Return);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void logoOpensTheSite() {
        // UrlRecorder collects the URLs the program asks to open; the click must ask for exactly
        // the site link, once, and leave the about box open.
        UrlRecorder recorder;
        ovqt::About about(nullptr);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* logo = about.findChild<QLabel*>("lblLogo");
        QTest::mouseClick(logo, Qt::LeftButton, Qt::NoModifier, logo->rect().center());
        QCOMPARE(recorder.urls(), QList<QUrl>{QUrl(ovqt::links::site)});
        QVERIFY(about.isVisible());
    }

    void licenseAgreement() {
        QFile file(":/license.txt");
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString license = QTextStream(&file).readAll();
        ovqt::About about(nullptr);
        about.show();
        ModalResponder responder;
        // This answer runs while the click below blocks in the modal box; pending() back at 0
        // afterwards shows that the box came, and its body must equal the licence resource
        // exactly.
        responder.answer("End User License Agreement", [&](QWidget* widget) {
            auto* box = qobject_cast<ovqt::MessageBox*>(widget);
            QCOMPARE(box->parentWidget(), &about);
            QCOMPARE(box->windowTitle(), QString("Information"));
            QCOMPARE(box->body(), license);
            QVERIFY(box->width() >= 640 && box->height() >= 480);
            QVERIFY(!box->isSizeFixed());
            // The box starts at no less than 640 by 480 and is not fixed, so a resize to 760 by
            // 560 must take effect.
            box->resize(760, 560);
            QCOMPARE(box->size(), QSize(760, 560));
            ovqt::test::saveScreenshot(box, "License");
            box->button(Button::Ok)->click();
        });
        QTest::mouseClick(about.findChild<QPushButton*>("btn_license"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        QVERIFY(about.isVisible());
    }
};

OVQT_TEST_MAIN(AboutTest)
#include "AboutTest.moc"
