// The view of one rule block of an engine: its position and name, its operators and activation method with the
// method's parameters, a table of its rules coloured by their state and a count of the rules that fired. It edits
// the block in place and evaluates it after every change.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QEvent;
class QMenu;
class QObject;
class QResizeEvent;
class QShowEvent;

namespace ov {
class Engine;
class RuleBlock;
}  // namespace ov

namespace Ui {
class RuleBlockView;
}

namespace ovqt {

// The colours a rule table is painted with.
struct RuleTableColors {
    // Fired rules of an enabled block, in proportion to their degree.
    QColor selected;
    // Rules of a disabled block, in proportion to their degree; lightened, rules that are not loaded.
    QColor grey;
    // The whole table when the block failed to activate; lightened, rules of NaN degree.
    QColor red;
};

// The block's rules as one HTML table without line breaks: number, text (escaped) and activation degree per row.
// In error mode the table is red with white text and its rows are left uncoloured.
QString ruleTableHtml(const ov::RuleBlock& block, bool error, const RuleTableColors& colors);
// The rules that fired in the block's last activation: loaded and triggered.
int firedRules(const ov::RuleBlock& block);

class RuleBlockController : public QWidget {
    Q_OBJECT
public:
    explicit RuleBlockController(QWidget* parent = nullptr);
    ~RuleBlockController() override;

    // Binds the block of the engine (neither is owned; both must outlive the binding) and shows its operators and
    // parameters. Writes nothing into the block and emits nothing.
    void setRuleBlock(ov::RuleBlock* ruleBlock, ov::Engine* engine);
    ov::RuleBlock* ruleBlock() const;
    ov::Engine* engine() const;

    // Shows and enables the parameter boxes that the bound block's activation method takes.
    void updateActivationWidgets();

    // The actions menu as it stands now, without parent and owned by the caller. The entries of its operator
    // submenus act by themselves when triggered; the others through onChooseAction.
    QMenu* createActionsMenu();
    // Acts on the text of the entry chosen in the actions menu; texts of other entries do nothing.
    void onChooseAction(const QString& text);

    // The event filters' callbacks; the user widget is the rule-block view.
    static bool ruleBlockToolTip(QObject* watched, QEvent* event, QWidget* userWidget);
    static bool comboWheelFilter(QObject* watched, QEvent* event, QWidget* userWidget);

signals:
    // The user changed the block through this view.
    void changedRuleBlock();

public slots:
    void toggleMaximizeRuleBlock();
    void maximizeRuleBlock(bool maximize);
    void enableRuleBlock(bool enable);
    // Activates the block and redraws the table and the count of fired rules; an activation error turns the
    // table red and does not pass on.
    void updateRuleBlock();
    void onChangeConjunction(const QString& name);
    void onChangeDisjunction(const QString& name);
    void onChangeImplication(const QString& name);
    void onChangeActivation(const QString& name);
    void onChangeActivationNumberOfRules(int numberOfRules);
    void onChangeActivationComparison(const QString& comparison);
    void onChangeActivationThreshold(double threshold);
    void onClickActions();
    // Select the combo entry of that text, whose own change then acts.
    void onMenuChangeConjunction(const QString& name);
    void onMenuChangeDisjunction(const QString& name);
    void onMenuChangeImplication(const QString& name);
    void onMenuChangeActivation(const QString& name);
    // Edits a copy of the block in the rule-block editor and takes it back when accepted.
    void onRequestEdit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The slot gets the text of the entry that became current, the empty text for none.
    void connectByText(QComboBox* box, void (RuleBlockController::*slot)(const QString&));

    ov::RuleBlock* _ruleBlock = nullptr;
    ov::Engine* _engine = nullptr;
    std::unique_ptr<Ui::RuleBlockView> _ui;
};

}  // namespace ovqt
