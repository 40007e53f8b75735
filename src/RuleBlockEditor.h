// The dialog that edits a copy of one rule block: its properties, operators and activation method, and its
// rules as text, parsed against the engine at every change, with a bar of buttons and boxes that writes rules.
#pragma once

#include "ov/rule/RuleBlock.h"

#include <QDialog>
#include <QString>
#include <QtGlobal>

#include <memory>

class QAbstractButton;
class QEvent;
class QObject;
class QShowEvent;

namespace ov {
class Engine;
}

namespace Ui {
class RuleBlockEditor;
}

namespace ovqt {

class RuleBlockEditor : public QDialog {
    Q_OBJECT
public:
    // Above this many lines, combinations are refused rather than written.
    static constexpr qint64 maximumCombinations = 100000;

    explicit RuleBlockEditor(QWidget* parent = nullptr);
    ~RuleBlockEditor() override;

    // Copies the block (only read) and shows it; its rules are parsed against the engine, which is not owned and
    // must outlive the dialog. Call once, before exec().
    virtual void loadRuleBlock(const ov::RuleBlock* ruleBlock, const ov::Engine* engine);

    // The number of lines that combinations write for the engine: the product of the input variables' numbers of
    // terms, a variable without terms counting one; saturates at the largest 64-bit integer.
    static qint64 numberOfCombinations(const ov::Engine* engine);

    // Filter callbacks (watched object, event, the editor): the labels' tool tip of the copy as OVL, never
    // consumed; and the builder's keys, right clicks, context menus and wheel turns.
    static bool ruleBlockToolTip(QObject* watched, QEvent* event, QWidget* userWidget);
    static bool builderEventFilter(QObject* watched, QEvent* event, QWidget* userWidget);

    // The edited copy; take it only when exec() returned Accepted. Its rules are not loaded against the engine
    // once taken by assignment or copy, so the caller refreshes the engine.
    ov::RuleBlock ruleBlock;

public slots:
    void onChangeName(const QString& name);
    void onChangeDescription(const QString& description);
    // Replaces the operator of the box the name came from; from no box (or another widget), nothing changes.
    void onChangeNorm(const QString& name, QObject* source = nullptr);
    void onChangeEnable(bool enabled);
    void onChangeActivation(const QString& name);
    void onChangeActivationNumberOfRules(int numberOfRules);
    void onChangeActivationComparison(const QString& comparison);
    void onChangeActivationThreshold(double threshold);
    // Recreates every rule from the text and loads it; failures are listed in the tool tip and coloured.
    void onChangeRules();
    void onChangeCursorRules();
    // Inserts the text and a blank (none after a line break) at the cursor. In the "enter writes rule" mode only
    // the combinations button may write.
    void append(const QString& text, QObject* source = nullptr);
    void appendOnClick(QAbstractButton* button = nullptr);
    void onClickEnter();
    void undoOnClick();
    void onCheckEnterWritesRule();
    void onActivateInputVariable(const QString& name);
    void onActivateOutputVariable(const QString& name);
    // One rule per combination of the input variables' terms, outputs left as "?".
    void onClickCombinations();
    void onClickOvl();
    void reloadToolbar();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateActivationWidgets();
    void insertRuleText(const QString& text);

    std::unique_ptr<Ui::RuleBlockEditor> _ui;
    const ov::Engine* _engine = nullptr;
};

}  // namespace ovqt
