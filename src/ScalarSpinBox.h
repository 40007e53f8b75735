// The value box of one scalar that may also be NaN or infinite: it keeps its own value, accepts any typed text
// and commits it only when it loses the focus or Return or Enter is released, rounds to its decimals and
// signals only real changes.
#pragma once

#include <QAbstractSpinBox>

class QEvent;
class QObject;

namespace ovqt {

class CallbackFilter;

class ScalarSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit ScalarSpinBox(QWidget* parent);

    double value() const;

    // The setters store the property for the next setValue; neither the value nor the text changes now.
    // The range applies only while the correction mode is CorrectToNearestValue.
    void setIgnoreNaN(bool ignoreNaN);
    bool ignoreNaN() const;
    void setIgnoreInfinity(bool ignoreInfinity);
    bool ignoreInfinity() const;
    void setDecimals(int decimals);
    int decimals() const;
    void setInvertedControls(bool invertedControls);
    bool invertedControls() const;
    void setRange(double minimum, double maximum);
    double minimum() const;
    double maximum() const;
    void setSingleStep(double singleStep);
    double singleStep() const;

    // Every text is acceptable: it is read only when committed.
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    // From infinity a step goes to the infinity of its sign; from NaN it stays NaN.
    void stepBy(int steps) override;

    // The number, "nan", "inf" or "-inf" that the text is; NaN for any other text.
    virtual double valueFromText(const QString& text) const;
    // The number text with the box's decimals.
    virtual QString textFromValue(double value) const;
    // Whether the value, rounded to the decimals, differs from the current one beyond the library's tolerance.
    virtual bool wouldChange(double value) const;

public slots:
    // Keeps the current value for an ignored NaN or infinity, corrects to the range, rounds half away from zero
    // to the decimals, and stores and signals only a change of at least one step; the text is always rewritten.
    void setValue(double value);

signals:
    void valueChanged(double value);

protected:
    // Both directions, whatever the value and the range, so a step can leave NaN or an infinity.
    StepEnabled stepEnabled() const override;

private:
    // The filter's callback: commits the typed text on focus-out and on the release of Return or Enter.
    static bool commitFilter(QObject* watched, QEvent* event, QWidget* userWidget);
    double step() const;
    double rounded(double value) const;
    void commit();

    double _value;
    double _minimum;
    double _maximum;
    bool _ignoreNaN = false;
    bool _ignoreInfinity = false;
    double _singleStep = 1.0;
    int _decimals;
    bool _invertedControls = false;
    CallbackFilter* _filter;
};

}  // namespace ovqt
