// The panel of rule blocks inside the engine controller: views that stay in step with the engine's blocks when
// blocks are added, sorted, edited and removed, and the actions menu over all blocks with its operator submenus.
#include "EngineController.h"
#include "Operation.h"
#include "RuleBlockController.h"
#include "RuleBlocks.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/RuleBlock.h"

#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <functional>
#include <memory>

using Button = QDialogButtonBox::StandardButton;
using ovqt::RuleBlockController;
using ovqt::RuleBlocks;
using ovqt::test::child;
using ovqt::test::menuEntry;
using ovqt::test::ModalResponder;

namespace {

// Imports the named fixture, then removes blocks from the end until at most `blocks` remain,
// deleting each one because the caller of removeRuleBlock holds the returned block. The default of
// 100 leaves smaller fixtures whole, and a limit of 3 on rule_blocks.ovl keeps highest, first and
// threshold.
std::unique_ptr<ov::Engine> fromFixture(const QString& name, std::size_t blocks = 100) {
    std::unique_ptr<ov::Engine> engine(ov::OvlImporter("\n").fromFile(ovqt::test::fixture(name).toStdString()));
    while (engine->numberOfRuleBlocks() > blocks) delete engine->removeRuleBlock(engine->numberOfRuleBlocks() - 1);
    return engine;
}

// An engine of one input, one output and a block per text of operators.
std::unique_ptr<ov::Engine> withBlocks(const QStringList& operators) {
    // Every block shares the terms low and high declared here, so each operator text only needs to
    // add or leave out its operator lines before the one rule.
    QString text =
        "Engine: blocks\n"
        "InputVariable: x\n  range: 0.000 1.000\n  term: low Ramp 1.000 0.000\n"
        "OutputVariable: y\n  range: 0.000 1.000\n  aggregation: Maximum\n  defuzzifier: Centroid 100\n"
        "  term: high Ramp 0.000 1.000\n";
    // The pre-increment numbers the blocks from b1. For example, two texts give "RuleBlock: b1"
    // and "RuleBlock: b2", each with its operator text followed by the same rule.
    int i = 0;
    for (const QString& block : operators) {
        text += "RuleBlock: b" + QString::number(++i) + "\n" + block + "\n  rule: if x is low then y is high\n";
    }
    // An empty list leaves only the variables, giving an engine with no rule blocks, as
    // withoutBlocks needs.
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromString(text.toStdString()));
}

// The main window's controller, holding a copy of the engine; its panel is under test.
struct Host {
    // The widgets are created before the engine is set, so that ruleBlockPanel() exists when the
    // engine's blocks are given views. The engine passed in is usually a temporary that dies at
    // the end of the constructing statement, so tests must read blocks through engine() and never
    // through the argument.
    explicit Host(const ov::Engine& engine) {
        controller.createWidgets();
        controller.setEngine(&engine);
    }
    RuleBlocks& panel() { return *controller.ruleBlockPanel(); }
    ov::Engine& engine() { return *controller.engine(); }
    ovqt::EngineController controller;
};

// Names in the engine's own block order, which is the order that the sort and remove tests check.
QStringList blockNames(const ov::Engine& engine) {
    QStringList names;
    for (const ov::RuleBlock* block : engine.ruleBlocks()) names << QString::fromStdString(block->getName());
    return names;
}

// Header texts in the panel's view order, of the form "rule block 4: added", with numbering that
// starts at 1.
QStringList headers(RuleBlocks& panel) {
    QStringList texts;
    for (RuleBlockController* view : panel.controllers()) texts << child<QLabel>(*view, "lbl_name")->text();
    return texts;
}

// Whether view i shows block i of the engine, for every i, and nothing else.
bool inStep(RuleBlocks& panel, const ov::Engine& engine) {
    // Views are compared by pointer, so a view left pointing at a removed or moved block fails
    // even when the names would match.
    const std::vector<RuleBlockController*> views = panel.controllers();
    if (views.size() != engine.numberOfRuleBlocks()) return false;
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (views[i]->ruleBlock() != engine.getRuleBlock(i) || views[i]->engine() != &engine) return false;
    }
    // The layout count also catches a deleted or stale widget still sitting in the container after
    // the view list was updated.
    return child<QFrame>(panel, "container")->layout()->count() == static_cast<int>(views.size());
}

// Runs the panel's actions menu and hands it, once open, to the action, which must close it.
void withActionsMenu(RuleBlocks& panel, const std::function<void(QMenu*)>& action) {
    ovqt::test::withPopupMenu(child<QToolButton>(panel, "btn_actions"), action);
}

// The checked entries of a submenu, "" standing for the empty name.
QStringList checkedIn(const QMenu* menu, const QString& submenu) {
    // Entries are collected in menu order. When the blocks disagree, no entry is checked and the
    // list comes back empty, as the "mixed conjunctions" row expects.
    QStringList checked;
    for (const QAction* action : menuEntry(menu, submenu)->menu()->actions()) {
        if (action->isChecked()) checked << action->text();
    }
    return checked;
}

// Builds the answer for a rule block editor: it types the new name into the name field and accepts
// with OK.
ModalResponder::Action renameTo(const QString& name) {
    return [name](QWidget* editor) {
        child<QLineEdit>(*editor, "led_name")->setText(name);
        child<QDialogButtonBox>(*editor, "buttonBox")->button(Button::Ok)->click();
    };
}

}  // namespace

class RuleBlocksTest : public QObject {
    Q_OBJECT
private slots:
    // Settings are reset before every test and every data row, so stored settings from one case
    // cannot change the dialogs or menus of the next.
    void init() { ovqt::test::resetSettings(); }

    void add_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void add() {
        QFETCH(bool, accepted);
        // The fixture is cut to its first three blocks, so the new block must come fourth.
        Host host(*fromFixture("rule_blocks.ovl", 3));
        QSignalSpy changes(&host.panel(), &RuleBlocks::changedRuleBlock);
        ModalResponder responder;
        if (accepted) {
            responder.answer("Editor: Rule Block", renameTo("added"));
        } else {
            responder.answer("Editor: Rule Block", Button::Cancel);
        }
        QTest::mouseClick(child<QToolButton>(host.panel(), "btn_add"), Qt::LeftButton);
        // A count of zero means every queued answer was used, which proves that the editor dialog
        // really opened.
        QCOMPARE(responder.pending(), 0);

        QVERIFY(inStep(host.panel(), host.engine()));
        // A cancelled editor must leave the engine untouched and emit no change.
        QCOMPARE(changes.count(), accepted ? 1 : 0);
        if (!accepted) {
            QCOMPARE(blockNames(host.engine()), (QStringList{"highest", "first", "threshold"}));
            return;
        }
        QCOMPARE(blockNames(host.engine()), (QStringList{"highest", "first", "threshold", "added"}));
        // The new view's header uses the block's 1-based position, so the fourth block reads "rule
        // block 4".
        QCOMPARE(headers(host.panel()).last(), QString("rule block 4: added"));
    }

    void sort() {
        Host host(*fromFixture("rule_blocks.ovl"));
        const std::vector<RuleBlockController*> views = host.panel().controllers();
        QSignalSpy changes(&host.panel(), &RuleBlocks::changedRuleBlock);
        ModalResponder responder;
        // The edit list allows reordering by drag. Its Yes and YesToAll buttons are relabeled: Yes
        // edits the selected blocks and YesToAll applies the new order without opening any editor.
        responder.answer("Edit Rule Blocks", [](QWidget* box) {
            auto* list = box->findChild<QListWidget*>();
            QCOMPARE(list->dragDropMode(), QAbstractItemView::InternalMove);
            auto* buttons = box->findChild<QDialogButtonBox*>();
            QCOMPARE(buttons->button(Button::Yes)->text(), QString("&Edit..."));
            QCOMPARE(buttons->button(Button::YesToAll)->text(), QString("&Sort"));
            // The user drags the last line to the top.
            list->insertItem(0, list->takeItem(list->count() - 1));
            ovqt::test::saveScreenshot(box, "rule_blocks_sort");
            // Sort applies the dragged order to the engine.
            buttons->button(Button::YesToAll)->click();
        });
        QTest::mouseClick(child<QToolButton>(host.panel(), "btn_edit"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);

        // The fixture ends with "unloaded", so moving the last line to the top puts it first and
        // shifts every other block down by one.
        const QStringList order{"unloaded", "highest", "first", "threshold", "bare", "fired", "switched off", "broken"};
        QCOMPARE(blockNames(host.engine()), order);
        QVERIFY(inStep(host.panel(), host.engine()));
        QVERIFY(host.panel().controllers() == views);
        QStringList expected;
        // Headers are rebuilt from the new positions. For example, "highest" goes from "rule block
        // 1" to "rule block 2".
        for (int i = 0; i < order.size(); ++i) expected << "rule block " + QString::number(i + 1) + ": " + order[i];
        QCOMPARE(headers(host.panel()), expected);
        const QString ovl = QString::fromStdString(ov::OvlExporter("  ", "\n").toString(&host.engine()));
        QVERIFY(ovl.indexOf("RuleBlock: unloaded") < ovl.indexOf("RuleBlock: highest"));
        // The whole reorder counts as a single change.
        QCOMPARE(changes.count(), 1);
    }

    void editOpensEditorsInListOrder() {
        // Four blocks in fixture order: highest, first, threshold and bare.
        Host host(*fromFixture("rule_blocks.ovl", 4));
        ModalResponder responder;
        responder.answer("Edit Rule Blocks", [](QWidget* box) {
            auto* list = box->findChild<QListWidget*>();
            // bare, highest, first, threshold; chosen from the bottom up.
            list->insertItem(0, list->takeItem(3));
            // After the move the list reads bare, highest, first, threshold. Rows 3, 0 and 1
            // select threshold, bare and highest, in that order.
            for (int row : {3, 0, 1}) list->item(row)->setSelected(true);
            box->findChild<QDialogButtonBox*>()->button(Button::Yes)->click();
        });
        QStringList opened;
        // Wraps an editor answer so that it records the name each editor opens with before acting.
        // This records the order in which the editors appear.
        const auto open = [&opened](const ModalResponder::Action& then) {
            return [&opened, then](QWidget* editor) {
                opened << child<QLineEdit>(*editor, "led_name")->text();
                then(editor);
            };
        };
        // The three answers are used in order: the first editor renames its block, the second is
        // cancelled and the third renames its block.
        responder.answer("Editor: Rule Block", open(renameTo("bare!")));
        responder.answer("Editor: Rule Block", open([](QWidget* editor) {
                             child<QDialogButtonBox>(*editor, "buttonBox")->button(Button::Cancel)->click();
                         }));
        responder.answer("Editor: Rule Block", open(renameTo("threshold!")));
        QSignalSpy changes(&host.panel(), &RuleBlocks::changedRuleBlock);
        QTest::mouseClick(child<QToolButton>(host.panel(), "btn_edit"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);

        // Editors open in list order, not in the order the rows were selected.
        QCOMPARE(opened, (QStringList{"bare", "highest", "threshold"}));
        // The dragged order is also applied to the engine: bare moves from last to first, even
        // though the button pressed was Edit and not Sort.
        QCOMPARE(blockNames(host.engine()), (QStringList{"bare!", "highest", "first", "threshold!"}));
        QVERIFY(inStep(host.panel(), host.engine()));
        // Two accepted editors, then the command.
        QCOMPARE(changes.count(), 3);
    }

    void removeSeveral() {
        // Again highest, first, threshold and bare. Rows 0 and 2 below select highest and
        // threshold.
        Host host(*fromFixture("rule_blocks.ovl", 4));
        const std::vector<RuleBlockController*> views = host.panel().controllers();
        QPointer<RuleBlockController> first = views[0];
        QPointer<RuleBlockController> third = views[2];
        QSignalSpy changes(&host.panel(), &RuleBlocks::changedRuleBlock);
        ModalResponder responder;
        responder.answer("Remove Rule Blocks", [](QWidget* box) {
            auto* list = box->findChild<QListWidget*>();
            // The remove list offers no reordering.
            QCOMPARE(list->dragDropMode(), QAbstractItemView::NoDragDrop);
            list->item(0)->setSelected(true);
            list->item(2)->setSelected(true);
            box->findChild<QDialogButtonBox*>()->button(Button::Ok)->click();
        });
        QTest::mouseClick(child<QToolButton>(host.panel(), "btn_remove"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);

        QCOMPARE(blockNames(host.engine()), (QStringList{"first", "bare"}));
        QVERIFY(inStep(host.panel(), host.engine()));
        QCOMPARE(headers(host.panel()).first(), QString("rule block 1: first"));
        QVERIFY(first.isNull() && third.isNull());
        // Removing several blocks counts as a single change.
        QCOMPARE(changes.count(), 1);
    }

    void removeTheOnly_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Button::Yes);
        QTest::newRow("no") << int(Button::No);
    }
    void removeTheOnly() {
        QFETCH(int, answer);
        // This fixture has one rule block, so removal asks a yes/no question titled in the
        // singular instead of showing a list.
        Host host(*fromFixture("heater.ovl"));
        ModalResponder responder;
        responder.answer("Remove Rule Block", static_cast<Button>(answer));
        QTest::mouseClick(child<QToolButton>(host.panel(), "btn_remove"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        // The question's body must show the block's exported text. It is compared, trimmed,
        // against an export of the block from a fresh import of the same fixture.
        QCOMPARE(
            responder.seen().front().body.trimmed(),
            QString::fromStdString(ov::OvlExporter("  ", "\n").toString(fromFixture("heater.ovl")->getRuleBlock(0)))
                .trimmed());
        QCOMPARE(host.engine().numberOfRuleBlocks(), std::size_t(answer == Button::Yes ? 0 : 1));
        QVERIFY(inStep(host.panel(), host.engine()));
        // With no block left, edit and remove are disabled. Answering No keeps both enabled.
        QCOMPARE(child<QToolButton>(host.panel(), "btn_edit")->isEnabled(), answer != Button::Yes);
        QCOMPARE(child<QToolButton>(host.panel(), "btn_remove")->isEnabled(), answer != Button::Yes);
    }

    void withoutBlocks() {
        // Adding stays possible without blocks. Edit and remove are disabled.
        Host host(*withBlocks({}));
        QVERIFY(child<QToolButton>(host.panel(), "btn_add")->isEnabled());
        QVERIFY(!child<QToolButton>(host.panel(), "btn_edit")->isEnabled());
        QVERIFY(!child<QToolButton>(host.panel(), "btn_remove")->isEnabled());

        ModalResponder responder;
        responder.answer("Edit Rule Blocks", Button::Ok);
        responder.answer("Remove Rule Blocks", Button::Ok);
        // Calling the slots directly goes around the disabled buttons. Each slot must still answer
        // with a message, which the queued OK answers close.
        host.panel().onClickEdit();
        host.panel().onClickRemove();
        QCOMPARE(responder.pending(), 0);
        QVERIFY(responder.seen()[0].header.contains("No rule blocks to edit."));
        QVERIFY(responder.seen()[1].header.contains("No rule blocks to remove."));

        int enabled = 0;
        withActionsMenu(host.panel(), [&](QMenu* menu) {
            // Counts enabled entries other than separators. Every entry needs at least one block
            // to act on, so the count must stay zero.
            for (const QAction* action : menu->actions()) enabled += action->isEnabled() && !action->isSeparator();
            menu->close();
        });
        QCOMPARE(enabled, 0);

        // Nothing to show over the title either.
        QToolTip::hideText();
        auto* title = child<QLabel>(host.panel(), "lbl_name");
        // The tooltip is requested with a synthetic help event at a point inside the label.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), title->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(title, &event);
        QVERIFY(QToolTip::text().isEmpty());
    }

    void checkMarks_data() {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QStringList>("checked");
        // A block text with all three operators. The rows mix it with texts that leave out some of
        // them.
        const QString general = "  conjunction: Minimum\n  implication: Minimum\n  activation: General";
        QTest::newRow("one conjunction") << QStringList{general, general} << "conjunction" << QStringList{"Minimum"};
        QTest::newRow("mixed conjunctions")
            << QStringList{general, "  conjunction: AlgebraicProduct\n  implication: Minimum\n  activation: General"}
            << "conjunction" << QStringList{};
        // Blocks with no conjunction line check the entry with the empty name.
        QTest::newRow("no conjunction") << QStringList{"  implication: Minimum", "  implication: Minimum"}
                                        << "conjunction" << QStringList{""};
        // The middle block declares no activation. General must still be checked because the other
        // two blocks declare it.
        QTest::newRow("General beside a block without method")
            << QStringList{general, "  conjunction: Minimum\n  implication: Minimum", general} << "activation"
            << QStringList{"General"};
    }
    void checkMarks() {
        QFETCH(QStringList, blocks);
        QFETCH(QString, submenu);
        QFETCH(QStringList, checked);
        Host host(*withBlocks(blocks));
        // Confirms that the importer made one block per text before reading the menu.
        QCOMPARE(host.engine().numberOfRuleBlocks(), static_cast<std::size_t>(blocks.size()));
        QStringList shown;
        withActionsMenu(host.panel(), [&](QMenu* menu) {
            shown = checkedIn(menu, submenu);
            // With blocks present, every entry other than a separator must be enabled.
            for (const QAction* action : menu->actions()) QVERIFY(action->isSeparator() || action->isEnabled());
            menu->close();
        });
        QCOMPARE(shown, checked);
    }

    void operatorForEveryBlock_data() {
        QTest::addColumn<QString>("conjunction");
        QTest::addColumn<int>("changes");
        // Choosing the operator that all blocks already have must change nothing and emit nothing.
        QTest::newRow("the one all blocks have") << "Minimum" << 0;
        // Choosing another operator emits once per block changed, three here, on both the panel
        // and the controller.
        QTest::newRow("another") << "AlgebraicProduct" << 3;
    }
    void operatorForEveryBlock() {
        QFETCH(QString, conjunction);
        QFETCH(int, changes);
        const QString block = "  conjunction: Minimum\n  implication: Minimum\n  activation: General";
        Host host(*withBlocks({block, block, block}));
        QSignalSpy changed(&host.panel(), &RuleBlocks::changedRuleBlock);
        QSignalSpy after(&host.controller, &ovqt::EngineController::afterChangeEngine);
        withActionsMenu(host.panel(), [&](QMenu* menu) {
            QAction* action = menuEntry(menuEntry(menu, "conjunction")->menu(), conjunction);
            QVERIFY(action != nullptr);
            action->trigger();
            menu->close();
        });
        QCOMPARE(changed.count(), changes);
        QCOMPARE(after.count(), changes);
        // Both rows must end with every block using the chosen conjunction.
        for (const ov::RuleBlock* each : host.engine().ruleBlocks()) {
            QCOMPARE(QString::fromStdString(each->getConjunction()->className()), conjunction);
        }
    }

    void titleToolTip() {
        // Two blocks are kept, so the tooltip covers more than one block.
        Host host(*fromFixture("rule_blocks.ovl", 2));
        host.panel().show();
        // Any tooltip left from earlier is hidden first, so that only this help event can set the
        // text. It is hidden again at the end so it does not reach later tests.
        QToolTip::hideText();
        auto* title = child<QLabel>(host.panel(), "lbl_name");
        QCOMPARE(title->text(), QString("rule blocks"));
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), title->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(title, &event);
        const QString ovl = QString::fromStdString(ov::OvlExporter("  ", "\n").toString(host.engine().ruleBlocks()));
        // The tooltip is the export of all blocks, HTML-escaped and then preformatted, so that
        // operators and indentation show as written.
        QCOMPARE(QToolTip::text(), ovqt::Operation::preformatted(ovqt::Operation::escapeHtml(ovl)));
        QToolTip::hideText();
    }
};

OVQT_TEST_MAIN(RuleBlocksTest)
#include "RuleBlocksTest.moc"
