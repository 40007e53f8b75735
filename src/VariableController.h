// The view of one variable of an engine: its name, range and value boxes, a graph of its terms or a plot of its
// recent values, a value slider, a membership slider and the fuzzified value; it edits the variable in place.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>

class QEvent;
class QMenu;
class QObject;
class QResizeEvent;
class QShowEvent;
class QSlider;

namespace ov {
class Engine;
class InputVariable;
class OutputVariable;
class Variable;
}  // namespace ov

namespace Ui {
class VariableView;
}

namespace ovqt {

class GraphicVariable;
class ScalarSpinBox;
class TimeView;

class VariableController : public QWidget {
    Q_OBJECT
public:
    // The ways of showing the variable, as bits so that a set of them is a mask.
    enum View { Integral = 1, Ordinal = 2, Cardinal = 4, OverTime = 8 };
    Q_ENUM(View)

    // A view without a variable: its boxes show NaN, -inf and +inf and its sliders stand at 0.
    explicit VariableController(QWidget* parent = nullptr);
    ~VariableController() override;

    // Read at the next setVariable and at every refresh: with preview on, an output is slid and typed by hand
    // like an input and never defuzzified.
    void setPreview(bool preview);
    bool isPreview() const;

    // Binds the variable of the engine (neither is owned; both must outlive the binding) and shows it in its
    // default view. The boxes write their rounded limits, and for an input its rounded value, back into the
    // variable. Emits changedVariable and changedView once each, then updateScene.
    void setVariable(ov::Variable* variable, ov::Engine* engine);
    ov::Variable* variable() const;
    // The bound variable when it is of that kind, else null.
    ov::InputVariable* inputVariable() const;
    ov::OutputVariable* outputVariable() const;
    ov::Engine* engine() const;

    // The views the bound variable's terms allow, 0 without a variable.
    int computeAvailableViews() const;
    // The view a newly bound variable opens in; 0 when none is offered.
    int defaultView() const;
    int availableViews() const;
    // Stores the mask only; the current view stays even when it is no longer offered.
    void setAvailableViews(int mask);
    int view() const;
    // Replaces the view widget with a new one of that type and arranges boxes and sliders around it; the old
    // widget is deleted later, so this may be called from one of its own signals. Needs a bound variable.
    void setView(int view);
    // The guide's visibility and height mode in a graph view.
    void updateGuide();

    // The graph or time view of the current view, null when there is none or it is of the other kind.
    QWidget* viewWidget() const;
    GraphicVariable* graphicVariable() const;
    TimeView* timeView() const;

    ScalarSpinBox* valueBox() const;
    ScalarSpinBox* minimumBox() const;
    ScalarSpinBox* maximumBox() const;

    // Which of its two texts the description of an output shows: true the fuzzy output, false the memberships.
    bool isFuzzyOutputShown() const;

    // The value box steps as far as one slider step moves over the range, and at least one display step.
    void updateValueStep();
    // The membership slider: the degree of the variable at its value.
    void updateVerticalSlider();
    // The description line and its tool tip.
    void updateFuzzyDescription();

    // The actions menu as it stands now, without parent. The entries of its aggregation and defuzzifier
    // submenus act by themselves when triggered; every other entry through onChooseAction.
    std::unique_ptr<QMenu> createActionsMenu();
    // Acts on the text of the entry chosen in the actions menu; any other text does nothing.
    void onChooseAction(const QString& text);
    // The options menu as it stands now, without parent: the views, the time plot, saving and the guides.
    std::unique_ptr<QMenu> createOptionsMenu();
    // Acts on the text of the entry chosen in the options menu; any other text does nothing.
    void onChooseOption(const QString& text);

    // The event filters' callbacks; the user widget is the variable view.
    static bool wheelFilter(QObject* watched, QEvent* event, QWidget* userWidget);
    static bool toolTipFilter(QObject* watched, QEvent* event, QWidget* userWidget);

signals:
    void updateScene(const QRectF& rect = QRectF());
    // The user changed what the engine computes with.
    void valueChanged();
    // The variable itself changed.
    void changedVariable();
    // A view type was set.
    void changedView();

public slots:
    // Refresh after an evaluation: defuzzifies an output, then places and colours the sliders.
    void updateVariable();
    void onChangeValue(double value);
    void onChangeHSlider(int position);
    void onChangeVSlider(int position);
    void onChangeMinimum(double value);
    void onChangeMaximum(double value);
    void enableVariable(bool enable);
    void maximizeVariable(bool maximize);
    void toggleMaximizeVariable();
    void toggleFuzzyDescription();
    void updateScrollBarTicks();
    void onClickActions();
    void onClickOptions();
    void onChangeAggregation(const QString& aggregation);
    void onChangeDefuzzifier(const QString& defuzzifier);
    // Select the combo entry of that text, whose own change then acts.
    void onMenuChangeAggregation(const QString& aggregation);
    void onMenuChangeDefuzzifier(const QString& defuzzifier);
    // Edits a clone in the variable editor and, when accepted, assigns it into the bound variable, which keeps
    // its address; the view is bound again and keeps its type while the variable still offers it.
    void onRequestEdit();
    // Drops the term selection of a graph view.
    void clearSelection();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The range the value slider maps onto: the time view's shown range over time, else the variable's.
    void sliderRange(double& low, double& high) const;
    void colorValueSlider(double value);
    void placeValueSlider(double value);
    static void updateTicks(QSlider* slider);
    void setValueTo(const QString& end);
    void toggleGuide(bool vertical);
    void saveViewAs();
    void askTimeFrame();

    ov::Variable* _variable = nullptr;
    ov::InputVariable* _inputVariable = nullptr;
    ov::OutputVariable* _outputVariable = nullptr;
    ov::Engine* _engine = nullptr;
    bool _preview = false;
    bool _fuzzyOutputShown = true;
    QWidget* _viewWidget = nullptr;
    int _view = 0;
    int _availableViews = 0;
    ScalarSpinBox* _valueBox = nullptr;
    ScalarSpinBox* _minimumBox = nullptr;
    ScalarSpinBox* _maximumBox = nullptr;
    std::unique_ptr<Ui::VariableView> _ui;
};

}  // namespace ovqt
