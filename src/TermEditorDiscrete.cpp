// The term editor's editors of a Discrete term: the points as text, parsed leniently, the last point in two
// boxes, a button that appends a point, and the height.
#include "TermEditor.h"

#include "ui_TermEditor.h"

#include "Operation.h"
#include "ScalarSpinBox.h"
#include "VariableController.h"

#include "ov/Operation.h"
#include "ov/term/Discrete.h"
#include "ov/variable/Variable.h"

#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace ovqt {

using ov::scalar;

namespace {

// Formats the points through ov::Discrete::formatXY; the result serves as the text of the points
// editor and as its tool tip.
QString pointsText(const std::vector<ov::Discrete::Pair>& points) {
    return QString::fromStdString(ov::Discrete::formatXY(points));
}

// A plain-text label that takes as little room as it can, meant to be made the buddy of the box
// that follows it.
QLabel* buddyLabel(const QString& text, const QString& tip, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setToolTip(tip);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return label;
}

}  // namespace

// Null unless the edited term is a Discrete. It relies on createDiscreteEditors putting the text
// editor first in _parameterEditors; an empty list or another widget type at index 0 also yields
// null.
QPlainTextEdit* TermEditor::pointsEditor() const {
    if (dynamic_cast<ov::Discrete*>(editedTerm()) == nullptr) return nullptr;
    return qobject_cast<QPlainTextEdit*>(_parameterEditors.value(0));
}

// Builds a frame holding a row (x box, y box, append button, spacer, height editor) above the
// points text. It appends the editor, x box and y box to _parameterEditors in that order, and the
// Discrete slots read them by those indexes.
void TermEditor::createDiscreteEditors(QHBoxLayout* layout, const QString& points, scalar height) {
    const auto* term = dynamic_cast<const ov::Discrete*>(editedTerm());
    const ov::Variable* edited = variable();
    const int decimals = ov::decimals();

    auto* outer = new QFrame(_ui->frm_container);
    auto* rows = new QVBoxLayout(outer);
    rows->setAlignment(Qt::AlignTop);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* inner = new QFrame(outer);
    auto* row = new QHBoxLayout(inner);
    row->setAlignment(Qt::AlignTop);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rows->addWidget(inner);

    // The boxes start at the last point, or at (0, 0) when there is no Discrete term or it has no
    // points.
    const ov::Discrete::Pair last =
        term != nullptr && !term->xy().empty() ? term->xy().back() : ov::Discrete::Pair(0.0, 0.0);

    auto* xLabel = buddyLabel("x=", "x", inner);
    auto* xBox = new ScalarSpinBox(inner);
    xBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    xBox->setDecimals(decimals);
    // The x step is a tenth of a unit in the last shown decimal of the range, at least one unit.
    // For example, with 3 decimals and range 10 the step is 10 / 100 = 0.1. An infinite or NaN
    // range fails isfinite below and falls back to 10^-decimals.
    const double xStep = std::max(edited->range() / std::pow(10.0, decimals - 1), std::pow(10.0, -decimals));
    xBox->setSingleStep(std::isfinite(xStep) ? xStep : std::pow(10.0, -decimals));
    xBox->setValue(last.first);
    // Room for a signed value with its decimals beside the arrows, which the expanding spacer would take.
    const int boxWidth = xBox->fontMetrics().horizontalAdvance(QString("-00.") + QString(decimals, '0')) + 30;
    xBox->setMinimumWidth(boxWidth);
    xLabel->setBuddy(xBox);
    row->addWidget(xLabel, 0, Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(xBox);

    auto* yLabel = buddyLabel("  y=", "y", inner);
    auto* yBox = new ScalarSpinBox(inner);
    yBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    yBox->setDecimals(decimals);
    // For example, 3 decimals give a step of 0.01.
    yBox->setSingleStep(std::pow(10.0, 1 - decimals));
    yBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // With CorrectToNearestValue, a typed y outside [0, 1] snaps to the nearer bound instead of
    // reverting.
    yBox->setRange(0.0, 1.0);
    yBox->setValue(last.second);
    yBox->setMinimumWidth(boxWidth);
    yLabel->setBuddy(yBox);
    row->addWidget(yLabel, 0, Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(yBox);

    auto* append = new QToolButton(inner);
    append->setObjectName("btn_append");
    append->setIcon(QIcon(":/add.png"));
    append->setIconSize(QSize(16, 16));
    append->setToolTip(tr("append (x,y)"));
    row->addWidget(append, 0, Qt::AlignTop);

    auto* spacer = new QFrame(inner);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    row->addWidget(spacer);
    addHeightEditor(inner, height);

    auto* editor = new QPlainTextEdit(outer);
    editor->setObjectName("ted_points");
    editor->setTabChangesFocus(true);
    editor->setFont(Operation::monospaceFont());
    editor->setFixedHeight(4 * QFontMetrics(editor->font()).lineSpacing());
    rows->addWidget(editor);
    layout->addWidget(outer);
    setTabOrder(editor, _ui->btn_done);

    // Index order 0 editor, 1 x, 2 y is what pointsEditor, onChangeDiscreteValue and
    // onClickDiscreteInsert index by.
    _parameterEditors << editor << xBox << yBox;
    connect(xBox, &ScalarSpinBox::valueChanged, this, &TermEditor::onChangeDiscreteValue);
    connect(yBox, &ScalarSpinBox::valueChanged, this, &TermEditor::onChangeDiscreteValue);
    connect(append, &QToolButton::clicked, this, &TermEditor::onClickDiscreteInsert);
    // Connected before the text is appended below, so that append emits textChanged into
    // onChangeDiscrete.
    connect(editor, &QPlainTextEdit::textChanged, this, &TermEditor::onChangeDiscrete);

    // Two by two; an odd last value is the height, which has its own box.
    const QStringList values = points.split(' ', Qt::SkipEmptyParts);
    QStringList pairs;
    // For example, "0 0 1 0.5 2 1 0.8" becomes "(0,0) (1,0.5) (2,1)".
    for (int i = 0; i + 1 < values.size(); i += 2) pairs << "(" + values[i] + "," + values[i + 1] + ")";
    editor->setToolTip(pairs.join(" "));
    editor->appendPlainText(pairs.join(" "));
}

// Appends a labelled height box to the row's layout, so row must already have one. Value changes
// go to onChangeHeight.
void TermEditor::addHeightEditor(QWidget* row, scalar height) {
    auto* frame = new QFrame(row);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = buddyLabel("height: ", "height", frame);
    label->setAlignment(Qt::AlignHCenter);
    auto* box = new QDoubleSpinBox(frame);
    box->setObjectName("sbx_height");
    box->setDecimals(ov::decimals());
    box->setRange(0.0, 1.0e6);
    box->setValue(height);
    // Set after the value, so a height above 1 shows as 1.
    box->setRange(0.0, 1.0);
    // For example, 3 decimals give a step of 0.01.
    box->setSingleStep(std::max(std::pow(10.0, 1 - ov::decimals()), std::pow(10.0, -ov::decimals())));
    box->setAlignment(Qt::AlignHCenter);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    row->layout()->addWidget(frame);
    connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &TermEditor::onChangeHeight);
}

// Parses the points text into pairs, writes them into the term, then redraws the view and
// refreshes the copies. Malformed input is repaired and reported, never rejected.
void TermEditor::onChangeDiscrete() {
    auto* term = dynamic_cast<ov::Discrete*>(editedTerm());
    QPlainTextEdit* editor = pointsEditor();
    if (term == nullptr || editor == nullptr) return;

    // Every ASCII punctuation but the decimal point and the sign separates, so brackets, commas and semicolons
    // may be typed freely while nan, inf and 1e-3 survive.
    QString text = editor->toPlainText();
    for (QChar& c : text) {
        const ushort code = c.unicode();
        if (code < 128 && std::ispunct(code) != 0 && c != '.' && c != '-') c = ' ';
    }
    const QStringList tokens = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);

    // A token that does not parse takes the last valid value of the same parity. x falls back to
    // the variable's minimum and y to 0 until one parses. For example, "1 abc 2 0.5" is stored as
    // (1,0) (2,0.5).
    scalar lastX = variable()->getMinimum();
    scalar lastY = 0.0;
    std::vector<scalar> values;
    QStringList messages;
    for (int i = 0; i < tokens.size(); ++i) {
        const bool odd = i % 2 == 1;
        bool ok = false;
        scalar value = ov::Operation::toScalar(tokens[i].toStdString(), ov::nan, &ok);
        if (ok) {
            (odd ? lastY : lastX) = value;
        } else {
            value = odd ? lastY : lastX;
            messages << QString("[discrete error] invalid value <%1> was replaced with <%2>")
                            .arg(tokens[i], QString::fromStdString(ov::Operation::str(value)));
        }
        values.push_back(value);
    }
    // An odd count is completed with the last y. For example, "0 1 2" becomes (0,1) (2,1).
    if (values.size() % 2 == 1) {
        values.push_back(lastY);
        messages << QString(
                        "[discrete error] added value <%1> to account for a missing value to complete the set "
                        "of pairs (x,y)")
                        .arg(QString::fromStdString(ov::Operation::str(lastY)));
    }
    term->setXY(ov::Discrete::toPairs(values, 0.0));

    if (messages.isEmpty()) {
        // On success the tip shows the points as they were stored, and any error tip still open is
        // hidden.
        editor->setToolTip(pointsText(term->xy()));
        QToolTip::hideText();
    } else {
        // Escaped: the messages quote the tokens between "<" and ">", which would otherwise read as markup.
        const QString message = Operation::preformatted(Operation::escapeHtml(messages.join("\n")));
        editor->setToolTip(message);
        QToolTip::showText(editor->mapToGlobal(editor->rect().bottomLeft()), message, editor);
    }
    markError(editor, !messages.isEmpty());
    // Redrawn on errors too, since the repaired points are already in the term.
    _view->updateVariable();
    updateCopies();
}

// Writes the x and y boxes into the last point, or adds them as the first point when there are
// none. It then rewrites the points text, so the term passes through the same parsing as typed
// input.
void TermEditor::onChangeDiscreteValue() {
    auto* term = dynamic_cast<ov::Discrete*>(editedTerm());
    QPlainTextEdit* editor = pointsEditor();
    // The boxes exist only once createDiscreteEditors has filled indexes 1 and 2.
    if (term == nullptr || editor == nullptr || _parameterEditors.size() < 3) return;
    const auto* xBox = qobject_cast<ScalarSpinBox*>(_parameterEditors[1]);
    const auto* yBox = qobject_cast<ScalarSpinBox*>(_parameterEditors[2]);
    const ov::Discrete::Pair point(xBox->value(), yBox->value());
    if (term->xy().empty()) {
        term->xy().push_back(point);
    } else {
        term->xy().back() = point;
    }
    // Parsed back by onChangeDiscrete, which redraws.
    editor->setPlainText(pointsText(term->xy()));
}

// Commits the boxes into the last point, then appends a point one step past it with y 0. The step
// repeats the gap between the last two x values. For example, x 0 then 0.5 gives a new x of 1.0,
// and x 2 then 1 gives 0.
void TermEditor::onClickDiscreteInsert() {
    auto* term = dynamic_cast<ov::Discrete*>(editedTerm());
    if (term == nullptr || pointsEditor() == nullptr || _parameterEditors.size() < 3) return;
    onChangeDiscreteValue();
    const std::vector<ov::Discrete::Pair>& points = term->xy();
    if (points.empty()) return;
    const scalar b = points.back().first;
    const scalar c = points.size() >= 2 ? points[points.size() - 2].first : b;
    scalar step = b - c;
    // With a single point or a gap below macheps, the step is the larger of one last-decimal unit
    // and a hundredth of the range. For example, x 2 with range 10 and 3 decimals gives 2.1.
    if (std::fabs(step) < ov::macheps()) {
        step = std::max(std::pow(10.0, -ov::decimals()), variable()->range() / 100.0);
        if (!std::isfinite(step)) step = std::pow(10.0, -ov::decimals());
    }
    term->xy().push_back(ov::Discrete::Pair(b + step, 0.0));
    auto* xBox = qobject_cast<ScalarSpinBox*>(_parameterEditors[1]);
    auto* yBox = qobject_cast<ScalarSpinBox*>(_parameterEditors[2]);
    {
        // Blocked so that setting x does not commit the new x with the old y as a separate update
        // before y is set.
        const QSignalBlocker xBlocker(xBox);
        const QSignalBlocker yBlocker(yBox);
        xBox->setValue(b + step);
        yBox->setValue(0.0);
    }
    // Once, whether or not the boxes moved by a whole step.
    onChangeDiscreteValue();
}

}  // namespace ovqt
