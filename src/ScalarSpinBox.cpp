#include "ScalarSpinBox.h"

#include "CallbackFilter.h"

#include "ov/Operation.h"
#include "ov/ov.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

namespace ovqt {

namespace {

// Beyond this quotient a double has no fraction left to round, and quotient times step may overflow.
constexpr double largestRoundedQuotient = 4503599627370496.0;  // 2^52

}  // namespace

ScalarSpinBox::ScalarSpinBox(QWidget* parent)
    : QAbstractSpinBox(parent),
      _value(ov::nan),
      _minimum(-ov::inf),
      _maximum(ov::inf),
      _decimals(ov::decimals()),
      _filter(new CallbackFilter(this, &ScalarSpinBox::commitFilter, this)) {
    // The box reads its text only when committing, so typing is never refused nor reshaped.
    lineEdit()->setValidator(nullptr);
    lineEdit()->setInputMask(QString());
    lineEdit()->setText(textFromValue(_value));
    installEventFilter(_filter);
    setKeyboardTracking(true);
    setAlignment(Qt::AlignHCenter);
}

double ScalarSpinBox::value() const { return _value; }

void ScalarSpinBox::setIgnoreNaN(bool ignoreNaN) { _ignoreNaN = ignoreNaN; }
bool ScalarSpinBox::ignoreNaN() const { return _ignoreNaN; }
void ScalarSpinBox::setIgnoreInfinity(bool ignoreInfinity) { _ignoreInfinity = ignoreInfinity; }
bool ScalarSpinBox::ignoreInfinity() const { return _ignoreInfinity; }
void ScalarSpinBox::setDecimals(int decimals) { _decimals = decimals; }
int ScalarSpinBox::decimals() const { return _decimals; }
void ScalarSpinBox::setInvertedControls(bool invertedControls) { _invertedControls = invertedControls; }
bool ScalarSpinBox::invertedControls() const { return _invertedControls; }

void ScalarSpinBox::setRange(double minimum, double maximum) {
    _minimum = minimum;
    _maximum = maximum;
}

double ScalarSpinBox::minimum() const { return _minimum; }
double ScalarSpinBox::maximum() const { return _maximum; }
void ScalarSpinBox::setSingleStep(double singleStep) { _singleStep = singleStep; }
double ScalarSpinBox::singleStep() const { return _singleStep; }

QValidator::State ScalarSpinBox::validate(QString& /*input*/, int& /*pos*/) const { return QValidator::Acceptable; }

void ScalarSpinBox::fixup(QString& /*input*/) const {}

void ScalarSpinBox::stepBy(int steps) {
    // In double, so that inverting the smallest int cannot overflow.
    const double direction = _invertedControls ? -static_cast<double>(steps) : static_cast<double>(steps);
    if (isReadOnly()) return;
    if (std::isinf(_value)) {
        setValue(direction < 0.0 ? -ov::inf : ov::inf);
        return;
    }
    setValue(_value + direction * _singleStep);
}

QAbstractSpinBox::StepEnabled ScalarSpinBox::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

double ScalarSpinBox::valueFromText(const QString& text) const {
    return ov::Operation::toScalar(text.toStdString(), ov::nan);
}

QString ScalarSpinBox::textFromValue(double value) const {
    return QString::fromStdString(ov::Operation::str(value, _decimals, ov::scalarFormat()));
}

bool ScalarSpinBox::wouldChange(double value) const { return !ov::Operation::isEq(rounded(value), _value); }

double ScalarSpinBox::step() const { return std::pow(10.0, -_decimals); }

double ScalarSpinBox::rounded(double value) const {
    const double step = this->step();
    // A step past the double range (absurd decimals) would turn the value into NaN.
    if (!std::isfinite(value) || !std::isfinite(step)) return value;
    const double quotient = value / step;
    // Such a quotient has no fraction left, and multiplying it back could only overflow.
    if (!(std::abs(quotient) < largestRoundedQuotient)) return value;
    const double whole = quotient > 0.0 ? std::floor(quotient + 0.5) : std::ceil(quotient - 0.5);
    return whole * step;
}

void ScalarSpinBox::setValue(double value) {
    double x = value;
    if ((_ignoreNaN && std::isnan(x)) || (_ignoreInfinity && std::isinf(x))) x = _value;
    if (correctionMode() == CorrectToNearestValue) {
        if (ov::Operation::isGt(x, _maximum)) x = _maximum;
        if (ov::Operation::isLt(x, _minimum)) x = _minimum;
    }
    x = rounded(x);
    // Both are multiples of the step, so half a step tells a one-step change from the error of their difference.
    const bool unchanged = x == _value || (std::isnan(x) && std::isnan(_value)) || std::abs(x - _value) < step() / 2.0;
    if (!unchanged) _value = x;
    lineEdit()->setText(textFromValue(x));
    if (!unchanged) emit valueChanged(x);
}

void ScalarSpinBox::commit() { setValue(valueFromText(lineEdit()->text())); }

bool ScalarSpinBox::commitFilter(QObject* /*watched*/, QEvent* event, QWidget* userWidget) {
    auto* box = qobject_cast<ScalarSpinBox*>(userWidget);
    if (box == nullptr || !box->isEnabled()) return false;
    if (event->type() == QEvent::FocusOut) {
        box->commit();
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            box->commit();
            event->accept();
            return true;
        }
    }
    return false;
}

}  // namespace ovqt
