// Text from an engine or a file in tool tips: shown as the text it is, never read as markup, however the name
// of a rule block, a description or a file name looks.
#include "ImEx.h"
#include "ItemBox.h"
#include "QtOvinta.h"
#include "RuleBlockEditor.h"
#include "RuleBlocks.h"
#include "Surface.h"
#include "VariableEditor.h"
#include "Variables.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using Button = QDialogButtonBox::StandardButton;
using ovqt::test::ModalResponder;

namespace {

// Bold, and a picture loaded from the disk, were it read as rich text.
const QString kName = "<b>RN</b><img src=\"/some/local/picture.png\">";

// Two inputs, two outputs and two rule blocks, the first block and every variable carrying the name.
std::unique_ptr<ov::Engine> engineWithName() {
    // The engine is named "tips". Each pass of the loop adds one input and one output, so the
    // outputs are called "az" and "bz"; the failed-rules row relies on "az" existing. Every
    // variable's description is kName, so each variable panel has marked-up text to show.
    auto engine = std::make_unique<ov::Engine>("tips");
    const std::string name = kName.toStdString();
    for (const char* variable : {"a", "b"}) {
        auto* input = new ov::InputVariable(variable, 0.0, 1.0);
        input->setDescription(name);
        input->addTerm(new ov::Triangle("low", 0.0, 0.25, 0.5));
        engine->addInputVariable(input);
        auto* output = new ov::OutputVariable(std::string(variable) + "z", 0.0, 1.0);
        output->setDescription(name);
        output->addTerm(new ov::Triangle("high", 0.5, 0.75, 1.0));
        engine->addOutputVariable(output);
    }
    // Only block 0 carries kName as its name. Block 1, "second", is plain, so in the failed-rules
    // row the only markup in the tool tip comes from the rule text typed there.
    engine->addRuleBlock(new ov::RuleBlock(name));
    engine->addRuleBlock(new ov::RuleBlock("second"));
    return engine;
}

// The tool tip of the first entry of the item box with that title, opened by `open`; the box is cancelled.
QString firstItemTip(const QString& title, const std::function<void()>& open) {
    // The tip is filled in by the responder's handler, so it stays empty if the box never appears.
    // The empty-tip check in shownAsText then fails as well.
    QString tip;
    ModalResponder responder;
    // The handler runs while the modal box is open. It reads item 0's tool tip and then rejects
    // the box, which ends the modal loop so that open() can return.
    responder.answer(title, [&tip](QWidget* box) {
        tip = qobject_cast<ovqt::ItemBox*>(box)->listWidget()->item(0)->toolTip();
        qobject_cast<ovqt::ItemBox*>(box)->reject();
    });
    open();
    // A nonzero pending count means no box with that title was answered. The row is failed here,
    // with this file and line, instead of returning a silent empty tip.
    if (responder.pending() != 0) QTest::qFail("the box did not open", __FILE__, __LINE__);
    return tip;
}

// Members are built in declaration order, so the engine exists before the constructor body hands
// it to the three panels. They are destroyed in reverse order, so the panels go before the engine
// they point to.
struct Panels {
    std::unique_ptr<ov::Engine> engine = engineWithName();
    ovqt::Variables inputs{ovqt::Variables::Input};
    ovqt::Variables outputs{ovqt::Variables::Output};
    ovqt::RuleBlocks blocks;
    Panels() {
        inputs.setEngine(engine.get());
        outputs.setEngine(engine.get());
        blocks.setEngine(engine.get());
    }
};

// Drops reach the window as they would from the desktop.
struct DropTarget : ovqt::QtOvinta {
    using ovqt::QtOvinta::dropEvent;
};

}  // namespace

// Declaring the metatype lets QTest::addColumn and QFETCH carry a std::function that builds the
// widgets and returns their tip.
Q_DECLARE_METATYPE(std::function<QString()>)

class ToolTipsTest : public QObject {
    Q_OBJECT
private slots:
    // Settings are reset before every row, so nothing saved by one row's widgets changes how the
    // next row's widgets look.
    void init() { ovqt::test::resetSettings(); }

    // Each row is a function, not a finished tip. The widgets are built only when shownAsText
    // calls it, and they are destroyed once the tip string has been returned.
    void shownAsText_data() {
        QTest::addColumn<std::function<QString()>>("toolTip");
        QTest::addColumn<QString>("text");

        QTest::newRow("edit rule blocks box") << std::function<QString()>([] {
            Panels panels;
            return firstItemTip("Edit Rule Blocks", [&] { panels.blocks.onClickEdit(); });
        }) << kName;
        QTest::newRow("remove rule blocks box") << std::function<QString()>([] {
            Panels panels;
            return firstItemTip("Remove Rule Blocks", [&] { panels.blocks.onClickRemove(); });
        }) << kName;
        QTest::newRow("edit input variables box") << std::function<QString()>([] {
            Panels panels;
            return firstItemTip("Edit Input Variables", [&] { panels.inputs.onClickEdit(); });
        }) << kName;
        QTest::newRow("remove output variables box") << std::function<QString()>([] {
            Panels panels;
            return firstItemTip("Remove Output Variables", [&] { panels.outputs.onClickRemove(); });
        }) << kName;

        // A file name holds no "/", so the name of the dropped files is a shorter one.
        const QString fileName = "<b>RN<img src=picture.png>.ovl";
        // fileName is captured by value because the lambda runs later, in shownAsText, after this
        // function and its local have gone.
        QTest::newRow("open file box of dropped files") << std::function<QString()>([fileName] {
            QTemporaryDir folder;
            QMimeData files;
            // Two local file URLs are dropped. The first, with the marked-up name, is expected as
            // item 0 of the box, and that is the tip firstItemTip reads.
            files.setUrls({QUrl::fromLocalFile(folder.filePath(fileName)), QUrl::fromLocalFile(folder.filePath("x"))});
            DropTarget window;
            // The drop event holds a pointer to files. Both are locals that must stay alive until
            // dropEvent has returned inside firstItemTip.
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            return firstItemTip("Open File", [&] { window.dropEvent(&drop); });
        }) << fileName;

        QTest::newRow("rule block editor: name") << std::function<QString()>([] {
            const std::unique_ptr<ov::Engine> engine = engineWithName();
            ovqt::RuleBlockEditor editor;
            editor.loadRuleBlock(engine->getRuleBlock(0), engine.get());
            return editor.findChild<QLineEdit*>("led_name")->toolTip();
        }) << kName;
        QTest::newRow("rule block editor: failed rules") << std::function<QString()>([] {
            const std::unique_ptr<ov::Engine> engine = engineWithName();
            ovqt::RuleBlockEditor editor;
            editor.loadRuleBlock(engine->getRuleBlock(1), engine.get());
            // The word "<b>RN<img>" is not a term of "a", so the rules fail to parse. The expected
            // text is that word as the message quotes it, not the whole kName.
            editor.findChild<QPlainTextEdit*>("pte_rules")->setPlainText("if a is <b>RN<img> then az is high");
            return editor.findChild<QPlainTextEdit*>("pte_rules")->toolTip();
        }) << "<b>RN<img>";  // the word the message quotes
        QTest::newRow("variable editor: description") << std::function<QString()>([] {
            const std::unique_ptr<ov::Engine> engine = engineWithName();
            ovqt::VariableEditor editor;
            editor.edit(engine->getInputVariable(0), engine.get());
            return editor.findChild<QLineEdit*>("led_description")->toolTip();
        }) << kName;
        QTest::newRow("import window: parse error") << std::function<QString()>([] {
            // The import window is built with no parent, and setImport picks the OVL format before
            // any text is set.
            ovqt::ImEx window(nullptr);
            window.setImport(ovqt::ImEx::Ovl);
            // The first line is an engine header. The second line is kName on its own, which is
            // meant to make the parser report an error that quotes it.
            window.editor()->setPlainText("Engine: tips\n" + kName + "\n");
            return window.editor()->toolTip();
        }) << kName;
        QTest::newRow("surface: axis") << std::function<QString()>([] {
            const std::unique_ptr<ov::Engine> engine = engineWithName();
            ovqt::Surface surface;
            surface.setEngine(engine.get());
            // The horizontal axis frame's tip is expected to contain kName. Every variable of the
            // engine carries kName as its description.
            return surface.findChild<QWidget*>("frm_horizontal_axis")->toolTip();
        }) << kName;
    }
    // shownText turns the tip into the text a user would see. Had the tip been read as rich text,
    // the <b> and <img> tags would vanish, and the raw text would not be found.
    void shownAsText() {
        QFETCH(std::function<QString()>, toolTip);
        QFETCH(QString, text);
        const QString tip = toolTip();
        QVERIFY2(!tip.isEmpty(), "no tool tip");
        const QString shown = ovqt::test::shownText(tip);
        // On failure, the message prints the shown text, so the log says what the user would have
        // read instead.
        QVERIFY2(shown.contains(text), qPrintable(shown));
    }
};

OVQT_TEST_MAIN(ToolTipsTest)
#include "ToolTipsTest.moc"
