// The panel of the engine's rule blocks: one rule-block view per block, in engine order, with a title row of
// actions on all of them and commands to add, edit, sort and remove blocks.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QEvent;
class QObject;

namespace ov {
class Engine;
class RuleBlock;
}  // namespace ov

namespace Ui {
class ElementContainer;
}

namespace ovqt {

class RuleBlockController;

class RuleBlocks : public QWidget {
    Q_OBJECT
public:
    // An unbound panel: no engine, no views.
    explicit RuleBlocks(QWidget* parent = nullptr);
    ~RuleBlocks() override;

    ov::Engine* engine() const;

    // Binds the engine (not owned; null binds nothing) and makes one view per rule block. Views of an earlier
    // binding are cleared first.
    void setEngine(ov::Engine* engine);
    // Deletes every view and the container's layout at once; the engine pointer stays.
    void clear();
    // The views, in engine order.
    std::vector<RuleBlockController*> controllers() const;
    // Makes, binds and appends the view of a block of the bound engine (not owned) and relays its changes.
    RuleBlockController* addController(ov::RuleBlock* ruleBlock);

    // The tool tip of the title label: every rule block as escaped OVL. Never consumes the event.
    static bool ruleBlocksToolTip(QObject* watched, QEvent* event, QWidget* userWidget);

signals:
    // A block was added, removed, edited, sorted or changed through one of the views.
    void changedRuleBlock();

public slots:
    // Activates and redraws every block, in panel order.
    void updateRuleBlocks();
    void updateButtons();
    void onClickRuleBlockActions();
    // Select the entry of exactly that text in the operator box of every view, whose own change then acts.
    void onMenuChangeConjunction(const QString& name);
    void onMenuChangeDisjunction(const QString& name);
    void onMenuChangeImplication(const QString& name);
    void onMenuChangeActivation(const QString& name);
    void onClickAdd();
    void onClickEdit();
    void onClickRemove();

private:
    // Takes the views and blocks at the positions (in descending order) out of panel and engine, refreshes the
    // engine, deletes both and announces the change.
    void removeAt(const std::vector<std::size_t>& positions);

    ov::Engine* _engine = nullptr;
    std::vector<RuleBlockController*> _views;
    std::unique_ptr<Ui::ElementContainer> _ui;
};

}  // namespace ovqt
