// The central widget of the main window: it owns the working engine, evaluates it and shows it as a header
// above the panels of input variables, output variables and rule blocks.
#pragma once

#include "ov/Engine.h"

#include <QString>
#include <QWidget>

class QEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;
class QToolButton;

namespace ovqt {

class RuleBlocks;
class Variables;

class EngineController : public QWidget {
    Q_OBJECT
public:
    // An empty working engine and no widgets yet.
    explicit EngineController(QWidget* parent = nullptr);
    // The views go before the working engine they point into.
    ~EngineController() override;

    // Builds the header, the panels and their connections; called once, right after construction.
    virtual void createWidgets();
    // The working engine, owned here.
    virtual ov::Engine* engine();
    // Copies the engine (not taken over) into the working engine and rebuilds header and panels between
    // beforeChangeEngine and afterChangeEngine; every input starts at the minimum of its range.
    virtual void setEngine(const ov::Engine* engine);
    // Lets the input, output and rule-block panels, in this order, enable or disable their buttons.
    virtual void updateButtons();
    // Shows the engine's name, description and inference type in the header.
    virtual void updateEngineInfo();
    // How often the working engine or its views were replaced: a handler back from a nested event loop compares
    // it to tell whether the parts it holds still exist.
    quint64 generation() const;

    // The panels, null before createWidgets; owned by this widget.
    Variables* inputPanel() const;
    Variables* outputPanel() const;
    RuleBlocks* ruleBlockPanel() const;

    // The tool tip of the name and description labels: the whole engine as escaped OVL. Never consumes the event.
    static bool engineToolTip(QObject* watched, QEvent* event, QWidget* userWidget);

signals:
    void beforeChangeEngine();
    void afterChangeEngine();

public slots:
    // Evaluates the working engine and redraws every view.
    virtual void processEngine();
    // Rebuilds the variable views from the engine, keeping their view types and the input values.
    virtual void repaintEngine();
    // A change of the engine's structure: header, evaluation, then afterChangeEngine.
    virtual void onChangeEngine();
    void onClickActions();
    void onChangeEngineName(const QString& name);
    void onChangeEngineDescription(const QString& description);

private:
    // Empties the three panels; their views are gone or unbound afterwards.
    void clearPanels();

    ov::Engine _engine;
    QHBoxLayout* _layout = nullptr;
    QFrame* _mainFrame = nullptr;
    QFrame* _headerFrame = nullptr;
    QToolButton* _actionsButton = nullptr;
    QLabel* _nameLabel = nullptr;
    QLineEdit* _nameEdit = nullptr;
    QLabel* _descriptionLabel = nullptr;
    QLineEdit* _descriptionEdit = nullptr;
    QLabel* _typeLabel = nullptr;
    Variables* _inputs = nullptr;
    Variables* _outputs = nullptr;
    RuleBlocks* _ruleBlocks = nullptr;
    quint64 _generation = 0;
};

}  // namespace ovqt
