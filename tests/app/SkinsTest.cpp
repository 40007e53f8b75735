// The colour-scheme chooser: presets, colour buttons, the opacity box and which signals each of them sends.
#include "Operation.h"
#include "Settings.h"
#include "Skins.h"

#include "support/TestMain.h"

#include <QColorDialog>
#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>

#include <memory>

using ovqt::test::ModalResponder;

namespace {

// The colour in the middle of the button's icon.
QColor iconColor(const QToolButton* button) {
    // Renders the icon at 16 by 16 and reads the centre pixel, (8, 8), so whatever the icon draws
    // away from its middle plays no part in the comparison.
    const QImage image = button->icon().pixmap(16, 16).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Equal but for the rounding of a colour that is not opaque in a premultiplied picture.
bool sameColor(const QColor& a, const QColor& b) {
    // Each colour channel may differ by one and alpha must match exactly. For example, red 90 at
    // alpha 77 is stored as 90*77/255 = 27.18, so 27, and reads back as 27*255/77 = 89.4, so 89.
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1 &&
           a.alpha() == b.alpha();
}

// Spies on every signal of the chooser.
struct Spies {
    // Each spy starts counting when it is constructed, so the tests build Spies after their setup
    // calls and count only what follows.
    explicit Spies(ovqt::Skins* skins)
        : minimum(skins, &ovqt::Skins::changedMinimum),
          maximum(skins, &ovqt::Skins::changedMaximum),
          active(skins, &ovqt::Skins::changedActive),
          colors(skins, &ovqt::Skins::changedColors) {}
    // Gives the counts in the order minimum, maximum, active, colors. For example, "0 0 0 1" means
    // only changedColors fired, once, and a failed comparison shows all four counts at once.
    QString counts() const {
        return QString("%1 %2 %3 %4").arg(minimum.count()).arg(maximum.count()).arg(active.count()).arg(colors.count());
    }
    QSignalSpy minimum;
    QSignalSpy maximum;
    QSignalSpy active;
    QSignalSpy colors;
};

}  // namespace

class SkinsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so settings written by one test, such as the opacity-box
    // flag, do not leak into the next.
    void init() { ovqt::test::resetSettings(); }

    void construction() {
        ovqt::Skins skins;
        // Without explicit flags the chooser has the same window flags as a plain QWidget.
        QCOMPARE(skins.windowFlags(), QWidget().windowFlags());
        QCOMPARE(skins.minimumColor(), ovqt::Operation::minimumColor());
        QCOMPARE(skins.maximumColor(), ovqt::Operation::maximumColor());
        QCOMPARE(skins.activeColor(), ovqt::Operation::selectedColor());
        auto* combo = skins.findChild<QComboBox*>("cbx_skins");
        QVERIFY(combo);
        const QStringList names{"combinations of colors",
                                "Ovinta (default)",
                                "Alpine",
                                "Desert",
                                "Lake",
                                "Mountain",
                                "Twilight",
                                "Volcano"};
        QCOMPARE(combo->count(), names.size());
        for (int i = 0; i < names.size(); ++i) QCOMPARE(combo->itemText(i), names[i]);
        // Index 0 is the prompt, so a new chooser shows no preset as selected.
        QCOMPARE(combo->currentIndex(), 0);
        // The prompt cannot be picked.
        const QStandardItem* prompt = qobject_cast<QStandardItemModel*>(combo->model())->item(0);
        // Both bits must be clear: the prompt is neither enabled nor selectable.
        QVERIFY(!(prompt->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable)));

        const QList<QPair<QString, QString>> toolTips{{"btn_min_color", "minimum color"},
                                                      {"btn_max_color", "maximum color"},
                                                      {"btn_active_color", "active color"},
                                                      {"cbx_skins", "preset combinations of colors"},
                                                      {"sbx_opacity", "opacity"}};
        for (const auto& toolTip : toolTips) {
            auto* widget = skins.findChild<QWidget*>(toolTip.first);
            QVERIFY2(widget, qPrintable(toolTip.first));
            QCOMPARE(widget->toolTip(), toolTip.second);
        }
        QCOMPARE(skins.findChild<QSpinBox*>("sbx_opacity")->value(), ovqt::Operation::opacity());
    }

    void windowFlags() {
        ovqt::Skins skins(nullptr, Qt::Tool);
        // Only the window-type bits are compared, so extra hint flags that Qt may add do not
        // affect the result.
        QCOMPARE(skins.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    }

    void preset_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("minimum");
        QTest::addColumn<QColor>("maximum");
        QTest::addColumn<QColor>("active");
        QTest::newRow("Ovinta") << "Ovinta (default)" << QColor(255, 255, 0) << QColor(255, 0, 0) << QColor(0, 191, 0);
        QTest::newRow("Alpine") << "Alpine" << QColor("#f7f7f7") << QColor("#525252") << QColor(0, 191, 0);
        QTest::newRow("Desert") << "Desert" << QColor("#ffffd4") << QColor("#8c2d04") << QColor("#0166D6");
        QTest::newRow("Lake") << "Lake" << QColor("#eff3ff") << QColor("#084594") << QColor("#945129");
        QTest::newRow("Mountain") << "Mountain" << QColor("#edf8e9") << QColor("#005a32") << QColor("#8B3B89");
        QTest::newRow("Twilight") << "Twilight" << QColor("#f2f0f7") << QColor("#4a1486") << QColor("#616537");
        QTest::newRow("Volcano") << "Volcano" << QColor("#ffffb2") << QColor("#b10026") << QColor("#0272C3");
    }
    void preset() {
        QFETCH(QString, name);
        QFETCH(QColor, minimum);
        QFETCH(QColor, maximum);
        QFETCH(QColor, active);
        ovqt::Skins skins;
        auto* combo = skins.findChild<QComboBox*>("cbx_skins");
        Spies spies(&skins);
        // Choosing a preset through the combo box emits changedColors once and none of the three
        // per-colour signals, even though all three colours change.
        combo->setCurrentIndex(combo->findText(name));
        QCOMPARE(spies.counts(), QString("0 0 0 1"));
        QCOMPARE(skins.minimumColor(), minimum);
        QCOMPARE(skins.maximumColor(), maximum);
        QCOMPARE(skins.activeColor(), active);
        QCOMPARE(iconColor(skins.findChild<QToolButton*>("btn_min_color")), minimum);
        QCOMPARE(iconColor(skins.findChild<QToolButton*>("btn_max_color")), maximum);
        QCOMPARE(iconColor(skins.findChild<QToolButton*>("btn_active_color")), active);

        // The same preset again is no change of the combo box.
        combo->setCurrentIndex(combo->findText(name));
        // Setting the same index again does not change the combo box's current index, so the count
        // stays at one.
        QCOMPARE(spies.counts(), QString("0 0 0 1"));
    }

    void unknownPresetKeepsTheColours() {
        ovqt::Skins skins;
        Spies spies(&skins);
        const QColor minimum = skins.minimumColor();
        // Called directly with a name that is not in the list, the slot still emits changedColors
        // once but leaves the colours as they were.
        skins.onChangeSkin("Seaside");
        QCOMPARE(spies.counts(), QString("0 0 0 1"));
        QCOMPARE(skins.minimumColor(), minimum);
    }

    void settersEmitNothing() {
        ovqt::Skins skins;
        Spies spies(&skins);
        const QColor red(200, 10, 10), green(10, 200, 10), blue(10, 10, 200);
        // The setters update both the stored colour and the button icon without emitting anything.
        skins.setMinimumColor(red);
        skins.setMaximumColor(green);
        skins.setActiveColor(blue);
        QCOMPARE(spies.counts(), QString("0 0 0 0"));
        QCOMPARE(skins.minimumColor(), red);
        QCOMPARE(skins.maximumColor(), green);
        QCOMPARE(skins.activeColor(), blue);
        QCOMPARE(iconColor(skins.findChild<QToolButton*>("btn_min_color")), red);
        QCOMPARE(iconColor(skins.findChild<QToolButton*>("btn_max_color")), green);
        QCOMPARE(iconColor(skins.findChild<QToolButton*>("btn_active_color")), blue);
    }

    void colorButton_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("counts");
        QTest::newRow("minimum picked") << "btn_min_color" << true << "1 0 0 0";
        QTest::newRow("maximum picked") << "btn_max_color" << true << "0 1 0 0";
        QTest::newRow("active picked") << "btn_active_color" << true << "0 0 1 0";
        QTest::newRow("minimum cancelled") << "btn_min_color" << false << "0 0 0 0";
        QTest::newRow("maximum cancelled") << "btn_max_color" << false << "0 0 0 0";
        QTest::newRow("active cancelled") << "btn_active_color" << false << "0 0 0 0";
    }
    void colorButton() {
        QFETCH(QString, button);
        QFETCH(bool, accept);
        QFETCH(QString, counts);
        ovqt::Skins skins;
        // Gives each button a distinct starting colour, so the colour the dialog is offered and
        // the colour left after a cancel are both known.
        skins.setMinimumColor(QColor(1, 2, 3));
        skins.setMaximumColor(QColor(4, 5, 6));
        skins.setActiveColor(QColor(7, 8, 9));
        auto* clicked = skins.findChild<QToolButton*>(button);
        const QColor before = iconColor(clicked);
        // Alpha 77 is chosen so the test can check that transparency survives the dialog, which
        // must offer an alpha channel.
        const QColor picked(90, 120, 150, 77);
        QColor offered;
        bool alphaOffered = false;

        // Answers the modal window titled "Select Color". Any other kind of window with that title
        // is closed, so the click can return and the checks below fail instead of hanging.
        ModalResponder responder;
        responder.answer("Select Color", [&](QWidget* box) {
            auto* dialog = qobject_cast<QColorDialog*>(box);
            if (!dialog) {
                box->close();
                return;
            }
            // Records the dialog's starting colour and options before changing them, so the test
            // can check that it opened on the button's current colour.
            offered = dialog->currentColor();
            alphaOffered = dialog->testOption(QColorDialog::ShowAlphaChannel);
            dialog->setCurrentColor(picked);
            if (accept) {
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        Spies spies(&skins);
        QTest::mouseClick(clicked, Qt::LeftButton);
        // No pending answers means the responder ran, so the dialog really opened.
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(offered, before);
        QVERIFY(alphaOffered);
        QCOMPARE(spies.counts(), counts);

        // After a cancel the button keeps the colour it had before the click.
        const QColor expected = accept ? picked : before;
        // Compared with tolerance because the icon goes through a premultiplied pixmap; on failure
        // the ARGB hex of the icon colour is printed.
        QVERIFY2(sameColor(iconColor(clicked), expected), qPrintable(iconColor(clicked).name(QColor::HexArgb)));
        const QList<QPair<QString, QColor>> colors{{"btn_min_color", skins.minimumColor()},
                                                   {"btn_max_color", skins.maximumColor()},
                                                   {"btn_active_color", skins.activeColor()}};
        // Only the clicked button's colour is checked against the expected value.
        for (const auto& color : colors) {
            if (color.first == button) {
                QCOMPARE(color.second, expected);
                if (accept) {
                    // Picks the spy that matches the clicked button. Its first emission's first
                    // argument must carry the picked colour, including alpha 77.
                    QSignalSpy* spy = button == "btn_min_color"   ? &spies.minimum
                                      : button == "btn_max_color" ? &spies.maximum
                                                                  : &spies.active;
                    QCOMPARE(spy->first().first().value<QColor>(), picked);
                }
            }
        }
    }

    void opacityBoxVisibility_data() {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("visible");
        // An invalid QVariant marks the row where nothing is written, so the chooser sees the
        // setting as never set.
        QTest::newRow("default") << QVariant() << false;
        QTest::newRow("off") << QVariant(false) << false;
        QTest::newRow("on") << QVariant(true) << true;
    }
    void opacityBoxVisibility() {
        QFETCH(QVariant, setting);
        QFETCH(bool, visible);
        if (setting.isValid()) ovqt::Settings().setValue("controlColorOpacity", setting);
        ovqt::Skins skins;
        QCOMPARE(skins.findChild<QSpinBox*>("sbx_opacity")->isVisibleTo(&skins), visible);
        // After construction the stored flag reads back equal to the box's visibility: false both
        // when unset and when off.
        QCOMPARE(ovqt::Settings().value("controlColorOpacity").toBool(), visible);
    }

    void opacityStep() {
        // After the settings reset, the starting opacity is 200.
        QCOMPARE(ovqt::Operation::opacity(), 200);
        ovqt::Skins skins;
        auto* box = skins.findChild<QSpinBox*>("sbx_opacity");
        QCOMPARE(box->value(), 200);
        Spies spies(&skins);
        // One step moves the box by 5, from 200 to 205. The new value goes straight to Operation
        // and emits changedColors once.
        box->stepUp();
        QCOMPARE(box->value(), 205);
        QCOMPARE(ovqt::Operation::opacity(), 205);
        QCOMPARE(spies.counts(), QString("0 0 0 1"));

        // A value the box cannot show comes back as the one it shows.
        skins.onChangeOpacity(300);
        // 300 is above the box maximum of 255. The box clamps it, and Operation and a second
        // changedColors emission follow the clamped value.
        QCOMPARE(box->value(), 255);
        QCOMPARE(ovqt::Operation::opacity(), 255);
        QCOMPARE(spies.counts(), QString("0 0 0 2"));
    }

    void lowOpacityIsShownAsFive() {
        // 3 is below the box minimum of 5. The box shows 5, but building the chooser does not
        // write that 5 back to Operation, which keeps 3.
        ovqt::Operation::setOpacity(3);
        ovqt::Skins skins;
        QCOMPARE(skins.findChild<QSpinBox*>("sbx_opacity")->value(), 5);
        QCOMPARE(ovqt::Operation::opacity(), 3);
    }

    void screenshot() {
        // Turns the opacity box on so both screenshots include it.
        ovqt::Settings().setValue("controlColorOpacity", true);
        ovqt::Skins skins;
        skins.show();
        // Waits until the window is exposed, so the grab captures painted content.
        QVERIFY(QTest::qWaitForWindowExposed(&skins));
        ovqt::test::saveScreenshot(&skins, "Skins");
        auto* combo = skins.findChild<QComboBox*>("cbx_skins");
        // Switches to the Desert preset, so the second screenshot shows the new button colours.
        combo->setCurrentIndex(combo->findText("Desert"));
        ovqt::test::saveScreenshot(&skins, "Skins-Desert");
    }
};

// Expands to the main function that runs SkinsTest.
OVQT_TEST_MAIN(SkinsTest)
#include "SkinsTest.moc"
