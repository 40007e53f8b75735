// The message box, the item box, the choice of an image format and the question before replacing a file.
#include "FileDialogs.h"
#include "ItemBox.h"
#include "MessageBox.h"
#include "Operation.h"

#include "support/TestMain.h"

#include "ov/variable/InputVariable.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

using Button = QDialogButtonBox::StandardButton;
using ovqt::test::ModalResponder;
// Registering the flags type lets it serve as a data column in setType_data and be read back with
// QFETCH; without it the column declaration would not compile.
Q_DECLARE_METATYPE(QDialogButtonBox::StandardButtons)

namespace {

using StaticCall = int (*)(QWidget*, const QString&, const QString&, const QString&,
                           QDialogButtonBox::StandardButtons, QDialogButtonBox::StandardButton);

// The colour of the title bar's background, read from a picture of the box.
QColor titleBackground(ovqt::MessageBox& box) {
    // The label is looked up by its object name, so renaming it in the box's form makes this
    // return null and the grab below crash.
    auto* title = box.findChild<QLabel*>("lbl_title");
    // Grabbing renders the label as it is currently painted, so this checks the pixels and not
    // only the palette entries.
    const QImage picture = title->grab().toImage();
    // The pixel three columns in from the right edge at half height is the one sampled; setType
    // compares only its rgb(), so alpha in the grab does not matter.
    return picture.pixelColor(picture.width() - 3, picture.height() / 2);
}

}  // namespace

// Each slot drives a real dialog; modal ones are answered through ModalResponder, which is given
// its answers before the blocking call is made.
class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function, so settings written by one test cannot change
    // what the next one sees.
    void init() { ovqt::test::resetSettings(); }

    // Each row pairs a type number with the window title, buttons and title colours that type must
    // produce. Only information darkens its text colour (darker(127)), and only warning lightens
    // its background by 204 rather than 229.
    void setType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QDialogButtonBox::StandardButtons>("buttons");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::newRow("information") << 1 << "Information" << QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok)
                                     << QColor(110, 170, 30).darker(127) << QColor(110, 170, 30).lighter(229);
        QTest::newRow("question") << 2 << "Question"
                                  << QDialogButtonBox::StandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No)
                                  << QColor(40, 90, 180) << QColor(40, 90, 180).lighter(229);
        QTest::newRow("warning") << 3 << "Warning" << QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok)
                                 << QColor(230, 140, 20) << QColor(230, 140, 20).lighter(204);
        QTest::newRow("error") << 4 << "Error" << QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok)
                               << QColor(170, 20, 10) << QColor(170, 20, 10).lighter(229);
    }
    // setType is applied after construction, so the test covers switching type on an existing box
    // rather than only the constructor.
    void setType() {
        QFETCH(int, type);
        QFETCH(QString, windowTitle);
        QFETCH(QDialogButtonBox::StandardButtons, buttons);
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        ovqt::MessageBox box(nullptr);
        box.setType(type);
        // The window title is still expected to be the type's name, e.g. "Information", so
        // setTitle is expected to change the title label and not the window title.
        box.setTitle(windowTitle + " title");
        box.setHeader(ovqt::Operation::preformatted("A <b>header</b> of the " + windowTitle.toLower() + " box."));
        box.setBody("The body, in a monospace font.");
        QCOMPARE(box.type(), type);
        QCOMPARE(box.windowTitle(), windowTitle);
        QCOMPARE(box.buttons(), buttons);
        // The default follows the buttons: with Yes and No the default is Yes, and with Ok alone
        // it is Ok.
        QCOMPARE(box.defaultButton(), buttons.testFlag(Button::Yes) ? Button::Yes : Button::Ok);
        auto* title = box.findChild<QLabel*>("lbl_title");
        QCOMPARE(title->palette().color(QPalette::Active, QPalette::WindowText), text);
        QCOMPARE(title->palette().color(QPalette::Inactive, QPalette::Window), background);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The palette check alone would pass even if the label painted no background, so the pixel
        // colour of the shown box is compared as well.
        QCOMPARE(titleBackground(box).rgb(), background.rgb());
        ovqt::test::saveScreenshot(&box, "MessageBox-" + windowTitle);
    }

    // A fresh box has type 0, the title "Title" and Ok with Cancel. An unknown type such as 9 is
    // stored but leaves the title and buttons as they were.
    void otherTypeKeepsTitleAndButtons() {
        ovqt::MessageBox box(nullptr);
        QCOMPARE(box.type(), 0);
        QCOMPARE(box.buttons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        box.setType(9);
        QCOMPARE(box.type(), 9);
        QCOMPARE(box.windowTitle(), QString("Title"));
        QCOMPARE(box.buttons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    }

    void headerAndBodyShowOnlyWithText() {
        // Arguments are parent, type, title, header, body, buttons and default button; both texts
        // are empty here, so both parts start hidden.
        ovqt::MessageBox box(nullptr, 1, "Done", "", "", QDialogButtonBox::Ok, Button::Ok);
        box.show();
        auto* header = box.findChild<QLabel*>("lbl_header");
        auto* body = box.findChild<QScrollArea*>("scr_body");
        QVERIFY(!header->isVisible() && !body->isVisible());
        box.setHeader("header");
        box.setBody("body");
        // Setting text must make each part visible again without another show().
        QVERIFY(header->isVisible() && body->isVisible());
        box.setHeader("");
        box.setBody("");
        QVERIFY(!header->isVisible() && !body->isVisible());
    }

    void givenButtonsReplaceThoseOfTheType() {
        // Type 1 alone would give Ok, so Yes and No show that explicit buttons replace the type's
        // own.
        ovqt::MessageBox box(nullptr, 1, "t", "h", "b", QDialogButtonBox::Yes | QDialogButtonBox::No, Button::No);
        QCOMPARE(box.buttons(), QDialogButtonBox::Yes | QDialogButtonBox::No);
        QCOMPARE(box.defaultButton(), Button::No);
        // A default that is not among the buttons makes none the default.
        box.setButtons(QDialogButtonBox::Ok, Button::Cancel);
        QCOMPARE(box.defaultButton(), Button::NoButton);
    }

    // Four static calls, each closed in two ways, give eight rows.
    void closedWithoutButtonReturnsZero_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<bool>("escape");
        for (int call = 0; call < 4; ++call) {
            QTest::addRow("call %d escape", call) << call << true;
            QTest::addRow("call %d close", call) << call << false;
        }
    }
    void closedWithoutButtonReturnsZero() {
        QFETCH(int, call);
        QFETCH(bool, escape);
        // The array's order must match the row's call index 0 to 3.
        const StaticCall calls[] = {&ovqt::MessageBox::information, &ovqt::MessageBox::question,
                                    &ovqt::MessageBox::warning, &ovqt::MessageBox::error};
        const QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No;
        ModalResponder responder;
        if (escape) {
            responder.escape("Asked");
        } else {
            // close() ends the dialog without any button, just like Escape in the other row.
            responder.answer("Asked", [](QWidget* box) { box->close(); });
        }
        // Yes is the default button, yet closing without a button must return 0, not the default's
        // value.
        QCOMPARE(calls[call](nullptr, "Asked", "", "", buttons, Button::Yes), 0);
        // A pending count of 0 shows that the queued answer was used, so the 0 above came from the
        // close and not from an unanswered box.
        QCOMPARE(responder.pending(), 0);
    }

    void questionReturnsTheButtonClicked() {
        ModalResponder responder;
        responder.answer("Question", Button::No);
        responder.answer("Question", Button::Yes);
        // Answers are used in the order they were queued, so the first call gets No and the second
        // gets Yes.
        QCOMPARE(ovqt::MessageBox::question(nullptr, "Sure?", "", ""), int(Button::No));
        QCOMPARE(ovqt::MessageBox::question(nullptr, "Sure?", "", ""), int(Button::Yes));
        QCOMPARE(responder.seen().size(), 2);
        // The recorded title is the one passed to question.
        QCOMPARE(responder.seen().first().title, QString("Sure?"));
    }

    void resetAndHelpKeepTheBoxOpen() {
        ovqt::MessageBox box(nullptr, 1, "t", "", "", QDialogButtonBox::Ok | QDialogButtonBox::Reset |
                             QDialogButtonBox::Help, Button::Ok);
        box.show();
        // Reset and Help set the result to their own button value but must leave the box open.
        for (Button button : {Button::Reset, Button::Help}) {
            box.button(button)->click();
            QCOMPARE(box.result(), int(button));
            QVERIFY(box.isVisible());
        }
        // Only an accepting button such as Ok both sets the result and hides the box.
        box.button(Button::Ok)->click();
        QCOMPARE(box.result(), int(Button::Ok));
        QVERIFY(!box.isVisible());
    }

    void longBodyIsNotWrapped() {
        // Each line holds 40 copies of an 11-character piece, so it is 440 characters long with a
        // space every 11.
        const QString line = QString("0123456789 ").repeated(40);
        ovqt::MessageBox box(nullptr, 4, "Long", "", line + "\n" + line, QDialogButtonBox::Ok, Button::Ok);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* body = box.findChild<QLabel*>("lbl_body");
        QVERIFY(!body->wordWrap());
        // A size hint wider than one line's advance shows that the label lays out the full line
        // instead of breaking at the spaces.
        QVERIFY(body->sizeHint().width() > QFontMetrics(body->font()).horizontalAdvance(line));
        ovqt::test::saveScreenshot(&box, "MessageBox-LongBody");
    }

    void itemBoxSelectionButton() {
        ovqt::ItemBox box(nullptr);
        // The third argument names the button that needs a selection. Here that is Ok, which
        // starts disabled.
        box.setButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Button::Ok, Button::Ok);
        box.setItems({"a", "b"}, {});
        QPushButton* ok = box.button(Button::Ok);
        QVERIFY(!ok->isEnabled());
        box.listWidget()->item(1)->setSelected(true);
        QVERIFY(ok->isEnabled());
        box.listWidget()->clearSelection();
        QVERIFY(!ok->isEnabled());
        // With no tooltips given, items get an empty tooltip.
        QVERIFY(box.listWidget()->item(0)->toolTip().isEmpty());
        // Each item stores its original index under Qt::UserRole; the second item holds 1.
        QCOMPARE(box.listWidget()->item(1)->data(Qt::UserRole).toInt(), 1);
    }

    void itemBoxDoubleClickEndsWithTheSelectionButton() {
        ovqt::ItemBox box(nullptr);
        box.setButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Button::Ok, Button::Ok);
        box.setTitle("Pick");
        box.setItems({"first", "second"}, {});
        ModalResponder responder;
        responder.answer("Pick", [&box](QWidget*) {
            QListWidget* list = box.listWidget();
            const QRect rect = list->visualItemRect(list->item(1));
            // The single click selects the item first, so the double click that follows finishes
            // on a selected item.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        });
        // exec returns Ok, the selection button, as if Ok had been clicked.
        QCOMPARE(box.exec(), int(Button::Ok));
        QCOMPARE(box.listWidget()->selectedItems().first()->text(), QString("second"));
    }

    void itemBoxForeignSelectionButtonDisablesNothing() {
        ovqt::ItemBox box(nullptr);
        // Yes is not among the buttons, so no button is tied to the selection and Ok stays enabled
        // with nothing selected.
        box.setButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Button::Ok, Button::Yes);
        box.setItems({"a"}, {});
        QVERIFY(box.button(Button::Ok)->isEnabled());
        QVERIFY(box.button(Button::Cancel)->isEnabled());
    }

    void itemBoxLoadsAndSortsObjects() {
        std::vector<std::unique_ptr<ov::InputVariable>> owned;
        std::vector<ov::InputVariable*> items;
        for (const char* name : {"a", "b", "a"}) {
            // Two variables share the name "a", so only the numbered labels tell them apart.
            owned.push_back(std::make_unique<ov::InputVariable>(name, 0.0, 1.0));
            items.push_back(owned.back().get());
        }
        ovqt::ItemBox box(nullptr);
        box.loadItems(items);
        QListWidget* list = box.listWidget();
        // Labels are numbered from 1 in load order, e.g. "(1) a" and "(3) a".
        QCOMPARE(list->item(0)->text(), QString("(1) a"));
        QCOMPARE(list->item(2)->text(), QString("(3) a"));
        QCOMPARE(ovqt::test::shownText(list->item(0)->toolTip()), QString::fromStdString(items[0]->toString()));

        // The user drags the third entry to the top.
        list->insertItem(0, list->takeItem(2));
        // sortItems rewrites the vector in the list's current order. After the move that is third,
        // first, second.
        box.sortItems(items);
        QCOMPARE(items, (std::vector<ov::InputVariable*>{owned[2].get(), owned[0].get(), owned[1].get()}));

        std::vector<ov::InputVariable*> shorter{owned[0].get()};
        // The list still refers to positions up to 2, which a one-element vector lacks, so
        // sortItems throws instead of reading past its end.
        QVERIFY_EXCEPTION_THROWN(box.sortItems(shorter), std::out_of_range);
    }

    // A lower-case known suffix is used as the format directly, so no box appears and the name is
    // not changed.
    void savePixmapWithKnownSuffixAsksNothing() {
        QTemporaryDir folder;
        QString name = folder.filePath("view.png");
        ModalResponder responder;
        QVERIFY(ovqt::Operation::savePixmap(picture(), name, nullptr));
        QCOMPARE(name, folder.filePath("view.png"));
        QCOMPARE(QImage(name).size(), QSize(40, 20));
        QVERIFY(responder.seen().isEmpty());
    }

    // A capital suffix is treated like a missing one: both rows ask for a format.
    void savePixmapAsksForTheFormat_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("no suffix") << "view";
        QTest::newRow("capital suffix") << "view.PNG";
    }
    void savePixmapAsksForTheFormat() {
        QFETCH(QString, file);
        QTemporaryDir folder;
        QString name = folder.filePath(file);
        {
            ModalResponder responder;
            responder.answer("Image Format", Button::Cancel);
            // Cancelling the format box saves nothing and leaves the name as given.
            QVERIFY(!ovqt::Operation::savePixmap(picture(), name, nullptr));
            QCOMPARE(name, folder.filePath(file));
            QCOMPARE(responder.seen().first().header, QString("Please select the image format."));
        }
        ModalResponder responder;
        responder.answer("Image Format", [](QWidget* widget) {
            auto* box = qobject_cast<ovqt::ItemBox*>(widget);
            const auto found = box->listWidget()->findItems("png", Qt::MatchExactly);
            found.first()->setSelected(true);
            ovqt::test::saveScreenshot(box, "ItemBox-ImageFormat");
            box->button(Button::Ok)->click();
        });
        QVERIFY(ovqt::Operation::savePixmap(picture(), name, nullptr));
        // The chosen suffix is appended, not substituted, so "view.PNG" becomes "view.PNG.png".
        QCOMPARE(name, folder.filePath(file + ".png"));
        QCOMPARE(QImage(name, "PNG").size(), QSize(40, 20));
    }

    // The suffix is added after the file dialog, which could not warn about the file it now names.
    void savePixmapAsksBeforeReplacingTheSuffixedFile() {
        QTemporaryDir folder;
        const QString existing = folder.filePath("view.png");
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        QString name = folder.filePath("view");
        ModalResponder responder;
        responder.answer("Image Format", [](QWidget* widget) {
            auto* box = qobject_cast<ovqt::ItemBox*>(widget);
            box->listWidget()->findItems("png", Qt::MatchExactly).first()->setSelected(true);
            box->button(Button::Ok)->click();
        });
        // No answers the replace question raised after png was chosen, because view.png already
        // exists.
        responder.answer("Replace File", Button::No);
        // Refusing the replacement fails the save, keeps the name without the suffix and leaves
        // the old bytes as they were.
        QVERIFY(!ovqt::Operation::savePixmap(picture(), name, nullptr));
        QCOMPARE(name, folder.filePath("view"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
    }

    void confirmReplace() {
        QTemporaryDir folder;
        // The name holds &, < and >, so the question's rich-text header must escape them.
        const QString path = folder.filePath("a&b <c>.ovl");
        // A path that does not exist yet is confirmed at once without asking.
        QVERIFY(ovqt::FileDialogs::confirmReplace(nullptr, path));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ModalResponder responder;
        responder.answer("Replace File", [](QWidget* widget) {
            auto* box = qobject_cast<ovqt::MessageBox*>(widget);
            // The replace question defaults to No, so pressing Enter does not overwrite the file.
            QCOMPARE(box->defaultButton(), Button::No);
            box->button(Button::No)->click();
        });
        responder.answer("Replace File", Button::Yes);
        // The two queued answers are used in order: the first call is refused and the second,
        // given Yes, is confirmed.
        QVERIFY(!ovqt::FileDialogs::confirmReplace(nullptr, path));
        QVERIFY(ovqt::FileDialogs::confirmReplace(nullptr, path));
        QVERIFY(responder.seen().first().header.contains("a&amp;b &lt;c&gt;.ovl"));
    }

    // The kit closes a box nobody expected and fails the test instead of hanging.
    void unexpectedBoxFailsWithoutHanging() {
        ModalResponder responder;
        // With failing turned off, the unexpected box is only recorded and closed, so the
        // assertions below can check it.
        responder.setFailOnUnexpected(false);
        // The box is closed without a button, so information returns 0.
        QCOMPARE(ovqt::MessageBox::information(nullptr, "Surprise", "", ""), 0);
        QCOMPARE(responder.unexpected().size(), 1);
    }

private:
    // 40 by 20 pixels is the size the saving tests expect to read back.
    static QPixmap picture() {
        QPixmap pixmap(40, 20);
        pixmap.fill(Qt::blue);
        return pixmap;
    }
};

OVQT_TEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
