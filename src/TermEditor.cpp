/*
 * Edits the terms of the variable that a VariableController shows. Picking a type in the term box
 * builds that term through the term factory, puts it into the variable in place of the edited term
 * or at its end, and fills a row of spin boxes, a point text or a formula editor with its
 * parameters. Each edit reconfigures the term from those editors, asks the controller to redraw
 * and rebuilds the duplicates. Duplicates are clones of the edited term, shifted by multiples of a
 * separation, added to the variable and listed in _copies, so the next rebuild or reset takes them
 * out again; Done empties that list first, so they stay as ordinary terms. A non-null edited term
 * implies a controller and a variable, which is what lets most slots reach through _view after
 * checking it.
 */
#include "TermEditor.h"

#include "ui_TermEditor.h"

#include "GraphicVariable.h"
#include "ItemBox.h"
#include "MessageBox.h"
#include "Operation.h"
#include "ScalarSpinBox.h"
#include "Settings.h"
#include "VariableController.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/TermFactory.h"
#include "ov/term/Bell.h"
#include "ov/term/Binary.h"
#include "ov/term/Concave.h"
#include "ov/term/Constant.h"
#include "ov/term/Cosine.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Gaussian.h"
#include "ov/term/GaussianProduct.h"
#include "ov/term/Linear.h"
#include "ov/term/PiShape.h"
#include "ov/term/Ramp.h"
#include "ov/term/Rectangle.h"
#include "ov/term/SShape.h"
#include "ov/term/Sigmoid.h"
#include "ov/term/SigmoidDifference.h"
#include "ov/term/SigmoidProduct.h"
#include "ov/term/Spike.h"
#include "ov/term/Trapezoid.h"
#include "ov/term/Triangle.h"
#include "ov/term/ZShape.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/Variable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

namespace ovqt {

using ov::scalar;

namespace {

// Flags for findText on the term box: the whole text, with the same case, so a type name finds its
// own row only.
constexpr Qt::MatchFlags exactly = Qt::MatchExactly | Qt::MatchCaseSensitive;

// Ids of the separation radio buttons in _modes. The ids are not read back: updateCopies asks each
// radio button whether it is checked.
enum Mode { Manual = 0, Symmetric = 1, Range = 2, NextTerm = 3 };

// One labelled value of the parameter editors.
struct Entry {
    // Already lower-cased by the add helper in createParameterEditors; shown under its spin box
    // and as its tool tip.
    QString label;
    scalar value;
};

// Formats a number the way the engine's Operation does, so text built here reads back through
// configure.
QString str(scalar x) { return QString::fromStdString(ov::Operation::str(x)); }

// A step that moves a box over a useful part of the range, and at least one displayed decimal.
double rangeStep(scalar range) {
    const double display = std::pow(10.0, -ov::decimals());
    const double step = std::max(range / std::pow(10.0, ov::decimals() - 1), display);
    return std::isfinite(step) ? step : display;
}

// The four types that get a flip button in createParameterEditors; SShape and ZShape are not among
// them.
bool isEdge(const ov::Term* term) {
    return dynamic_cast<const ov::Binary*>(term) != nullptr || dynamic_cast<const ov::Concave*>(term) != nullptr ||
           dynamic_cast<const ov::Ramp*>(term) != nullptr || dynamic_cast<const ov::Sigmoid*>(term) != nullptr;
}

// Constant, Linear and Function have no height of their own to carry over.
bool hasHeightEntry(const ov::Term* term) {
    return dynamic_cast<const ov::Constant*>(term) == nullptr && dynamic_cast<const ov::Linear*>(term) == nullptr &&
           dynamic_cast<const ov::Function*>(term) == nullptr;
}

// The word shown in the "view changed to" tool tip; an unknown view gives an empty text, which
// makes adjustViews hide the tool tip instead.
QString viewName(int view) {
    switch (view) {
        case VariableController::Integral:
            return "integral";
        case VariableController::Ordinal:
            return "ordinal";
        case VariableController::Cardinal:
            return "cardinal";
        case VariableController::OverTime:
            return "time";
        default:
            return QString();
    }
}

// Places the tool tip at the widget's bottom-left corner, mapped to screen coordinates, so it
// appears just below the widget.
void showToolTipUnder(QWidget* widget, const QString& text) {
    QToolTip::showText(widget->mapToGlobal(widget->rect().bottomLeft()), text, widget);
}

}  // namespace

// _extent has no span and a height of 1 until storeExtent fills it.
TermEditor::TermEditor(QWidget* parent)
    : QWidget(parent), _extent{ov::nan, ov::nan, 1.0}, _ui(std::make_unique<Ui::TermEditor>()) {
    _ui->setupUi(this);

    // The model is parented to the panel, so it lives as long as the panel does.
    auto* model = new QStandardItemModel(this);
    const std::vector<std::pair<QString, QStringList>> groups = {
        {"Basic", {"Triangle", "Trapezoid", "Rectangle", "Discrete"}},
        {"Extended",
         {"Bell", "Cosine", "Gaussian", "GaussianProduct", "PiShape", "SigmoidDifference", "SigmoidProduct", "Spike"}},
        {"Edges", {"Binary", "Concave", "Ramp", "Sigmoid", "SShape", "ZShape"}},
        {"Functions", {"Constant", "Linear", "Function"}},
    };
    for (const auto& group : groups) {
        auto* header = new QStandardItem(group.first);
        // Header rows are neither selectable nor enabled, so the user can only pick real type
        // names; a header reached anyway is turned away in onChangeTerm.
        header->setFlags(header->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        model->appendRow(header);
        // Each type's icon is a resource named after the type.
        for (const QString& type : group.second) model->appendRow(new QStandardItem(QIcon(":/" + type + ".png"), type));
    }
    {
        const QSignalBlocker blocker(_ui->cbx_term);
        _ui->cbx_term->setModel(model);
        // A separator goes above each header except the first. It adds a row, so each header's row
        // is looked up again after the previous insertion rather than computed once.
        for (const char* header : {"Extended", "Edges", "Functions"}) {
            _ui->cbx_term->insertSeparator(_ui->cbx_term->findText(header, exactly));
        }
        // The panel starts with no type chosen, so no term is built until one is picked.
        _ui->cbx_term->setCurrentIndex(-1);
        _ui->cbx_term->setMaxVisibleItems(50);
    }

    // Reads the stored choice, writing the default into the settings when there is none.
    _ui->cbx_sort->setChecked(Settings().valueOrStoreDefault("TermEditor/sortTerms", true).toBool());
    _ui->led_name->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Ignored);
    _ui->cbx_term->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Ignored);

    connect(_ui->cbx_sort, &QCheckBox::toggled, this, &TermEditor::onToggleSortTerms);
    connect(_ui->cbx_term, qOverload<int>(&QComboBox::currentIndexChanged), this, &TermEditor::onChangeTerm);
    connect(_ui->btn_done, &QPushButton::clicked, this, &TermEditor::onClickDone);
    connect(_ui->btn_duplicate, &QToolButton::clicked, this, &TermEditor::onClickDuplicate);
    connect(_ui->btn_sort, &QToolButton::clicked, this, &TermEditor::onClickSort);
    connect(_ui->btn_remove, &QToolButton::clicked, this, &TermEditor::onClickRemove);
    connect(_ui->led_name, &QLineEdit::textChanged, this, &TermEditor::onChangeName);

    // The duplicate frame stays hidden until the duplicate button is checked.
    _ui->frm_copies->hide();
    _modes = new QButtonGroup(this);
    _modes->setExclusive(true);
    _modes->addButton(_ui->rbt_manual, Manual);
    _modes->addButton(_ui->rbt_symmetric, Symmetric);
    _modes->addButton(_ui->rbt_range, Range);
    _modes->addButton(_ui->rbt_next_term, NextTerm);
    {
        Settings settings;
        _ui->cbx_auto_names->setChecked(
            settings.valueOrStoreDefault("TermEditor/duplicate.automaticNames", true).toBool());
        // The mode is stored as a word; a word matching none of the checks below leaves manual
        // checked.
        const QString mode = settings.valueOrStoreDefault("TermEditor/duplicate.separation", "manual").toString();
        QRadioButton* checked = _ui->rbt_manual;
        if (mode == "symmetric") checked = _ui->rbt_symmetric;
        if (mode == "range") checked = _ui->rbt_range;
        if (mode == "nextTerm") checked = _ui->rbt_next_term;
        checked->setChecked(true);
    }
    // Between 0 and 500 copies; 0 makes createCopies add nothing.
    _ui->sbx_copies->setRange(0, 500);
    _ui->sbx_separation->setDecimals(ov::decimals());
    // A wide starting range; onClickDuplicate widens it further to cover the variable's own
    // bounds.
    _ui->sbx_separation->setRange(-1.0e6, 1.0e6);
    connect(_ui->cbx_auto_names, &QCheckBox::clicked, this, &TermEditor::onCheckAutomaticNames);
    connect(_ui->sbx_copies, qOverload<int>(&QSpinBox::valueChanged), this, &TermEditor::updateCopies);
    connect(_ui->sbx_separation, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &TermEditor::updateCopies);
    // The clicked id is dropped; updateCopies reads the radio buttons itself.
    connect(_modes, &QButtonGroup::idClicked, this, &TermEditor::updateCopies);
    connect(_ui->led_duplicate_names, &QLineEdit::textChanged, this, &TermEditor::updateCopies);
    connect(_ui->btn_flip, &QToolButton::clicked, this, &TermEditor::onFlipDirection);
    // Checkable, so onClickDuplicate can tell from its state whether to open or close the frame.
    _ui->btn_duplicate->setCheckable(true);

    _ui->cbx_term->setToolTip(tr("term"));
    _ui->led_name->setToolTip(tr("name of the term"));
    _ui->btn_duplicate->setToolTip(tr("duplicate term..."));
    _ui->btn_sort->setToolTip(tr("sort terms..."));
    _ui->btn_remove->setToolTip(tr("remove terms..."));
    _ui->cbx_sort->setToolTip(tr("automatically sort terms in variable according to their centroids"));
    _ui->sbx_copies->setToolTip(tr("number of copies to create from the selected term"));
    _ui->sbx_separation->setToolTip(tr("separation between the copies"));
    _ui->btn_flip->setToolTip(tr("flip the direction of the copies"));
    _ui->rbt_manual->setToolTip(tr("distribute manually using the separation between copies"));
    _ui->rbt_range->setToolTip(tr("distribute between the selected term and the range of the variable"));
    _ui->rbt_symmetric->setToolTip(tr("distribute symmetrically within the range of the variable"));
    _ui->rbt_next_term->setToolTip(tr("distribute between the selected term and the next term"));
    _ui->led_duplicate_names->setToolTip(tr("space-separated names for the duplicated terms"));
    _ui->cbx_auto_names->setToolTip(tr("automatically generate the names for the duplicated terms"));
}

TermEditor::~TermEditor() {
    // A focused box commits its text when it is destroyed, which must not reach this half-destroyed panel.
    Operation::disconnectChildren(this);
}

void TermEditor::setVariableController(VariableController* view) { _view = view; }

VariableController* TermEditor::variableController() const { return _view; }

int TermEditor::editedTermIndex() const { return _editedTermIndex; }

bool TermEditor::isEditing() const { return _editing; }

TermEditor::Extent TermEditor::extent() const { return _extent; }

const QList<QWidget*>& TermEditor::parameterEditors() const { return _parameterEditors; }

const std::vector<ov::Term*>& TermEditor::copies() const { return _copies; }

// Null while no controller has been set, which makes editedTerm null too.
ov::Variable* TermEditor::variable() const { return _view != nullptr ? _view->variable() : nullptr; }

// Returns null whenever the stored index no longer names a term, for instance once the variable
// has fewer terms than before.
ov::Term* TermEditor::editedTerm() const {
    const ov::Variable* edited = variable();
    if (edited == nullptr || _editedTermIndex < 0 ||
        static_cast<std::size_t>(_editedTermIndex) >= edited->numberOfTerms()) {
        return nullptr;
    }
    return edited->getTerm(static_cast<std::size_t>(_editedTermIndex));
}

// The parameter frame and Done are shown only while a type row is chosen.
void TermEditor::updateButtons() {
    const bool current = _ui->cbx_term->currentIndex() >= 0;
    _ui->frm_container->setVisible(current);
    _ui->btn_done->setVisible(current);
    // Not "visible on screen": a panel not yet shown behaves as a shown one.
    const bool done = !_ui->btn_done->isHidden();
    _ui->cbx_sort->setVisible(done);
    _ui->btn_duplicate->setEnabled(done);
    _ui->led_name->setEnabled(done);
    if (!done) _ui->led_name->clear();
    const std::size_t terms = variable() != nullptr ? variable()->numberOfTerms() : 0;
    // Sorting needs at least two terms, removing at least one.
    _ui->btn_sort->setEnabled(terms > 1);
    _ui->btn_remove->setEnabled(terms >= 1);
}

// Derives the span that default parameters are laid over. Without a term it is the middle half of
// the variable's range: a range of 0 to 10 gives 2.5 to 7.5, with height 1. A known shape gives
// its own span and height; any other type keeps the previous span.
void TermEditor::storeExtent(const ov::Term* term) {
    if (term == nullptr) {
        const ov::Variable* edited = variable();
        const scalar minimum = edited != nullptr ? edited->getMinimum() : ov::nan;
        const scalar maximum = edited != nullptr ? edited->getMaximum() : ov::nan;
        const scalar range = maximum - minimum;
        _extent = {minimum + range / 4.0, maximum - range / 4.0, 1.0};
    } else {
        bool known = true;
        scalar start = _extent.start;
        scalar end = _extent.end;
        if (const auto* t = dynamic_cast<const ov::Triangle*>(term)) {
            start = t->getVertexA();
            end = t->getVertexC();
        } else if (const auto* t = dynamic_cast<const ov::Trapezoid*>(term)) {
            start = t->getVertexA();
            end = t->getVertexD();
        } else if (const auto* t = dynamic_cast<const ov::Rectangle*>(term)) {
            start = t->getStart();
            end = t->getEnd();
        } else if (const auto* t = dynamic_cast<const ov::SShape*>(term)) {
            start = t->getStart();
            end = t->getEnd();
        } else if (const auto* t = dynamic_cast<const ov::ZShape*>(term)) {
            start = t->getStart();
            end = t->getEnd();
        } else if (const auto* t = dynamic_cast<const ov::Ramp*>(term)) {
            // A ramp's start may lie above its end, so the two are ordered.
            start = std::min(t->getStart(), t->getEnd());
            end = std::max(t->getStart(), t->getEnd());
        } else if (const auto* t = dynamic_cast<const ov::Discrete*>(term)) {
            // With fewer than two points the previous span stays, but known is still true, so the
            // term's height is taken with it.
            if (t->xy().size() >= 2) {
                start = t->xy().front().first;
                end = t->xy().back().first;
            }
        } else if (const auto* t = dynamic_cast<const ov::Bell*>(term)) {
            // Two widths either side of the centre: centre 5 and width 1 give 3 to 7.
            start = t->getCenter() - 2.0 * t->getWidth();
            end = t->getCenter() + 2.0 * t->getWidth();
        } else if (const auto* t = dynamic_cast<const ov::Gaussian*>(term)) {
            start = t->getMean() - 2.0 * t->getStandardDeviation();
            end = t->getMean() + 2.0 * t->getStandardDeviation();
        } else if (const auto* t = dynamic_cast<const ov::Cosine*>(term)) {
            // Cosine and Spike take their width as the whole span: centre 5 and width 2 give 4 to
            // 6.
            start = t->getCenter() - t->getWidth() / 2.0;
            end = t->getCenter() + t->getWidth() / 2.0;
        } else if (const auto* t = dynamic_cast<const ov::Spike*>(term)) {
            start = t->getCenter() - t->getWidth() / 2.0;
            end = t->getCenter() + t->getWidth() / 2.0;
        } else if (const auto* t = dynamic_cast<const ov::GaussianProduct*>(term)) {
            start = t->getMeanA() - 2.0 * t->getStandardDeviationA();
            end = t->getMeanB() + 2.0 * t->getStandardDeviationB();
        } else if (const auto* t = dynamic_cast<const ov::PiShape*>(term)) {
            start = t->getBottomLeft();
            end = t->getBottomRight();
        } else if (const auto* t = dynamic_cast<const ov::SigmoidDifference*>(term)) {
            // Half the left-to-right distance is added on each side: left 2 and right 4 give 1 to
            // 5.
            start = t->getLeft() - (t->getRight() - t->getLeft()) / 2.0;
            end = t->getRight() + (t->getRight() - t->getLeft()) / 2.0;
        } else if (const auto* t = dynamic_cast<const ov::SigmoidProduct*>(term)) {
            start = t->getLeft() - (t->getRight() - t->getLeft()) / 2.0;
            end = t->getRight() + (t->getRight() - t->getLeft()) / 2.0;
        } else if (dynamic_cast<const ov::Binary*>(term) != nullptr ||
                   dynamic_cast<const ov::Concave*>(term) != nullptr ||
                   dynamic_cast<const ov::Sigmoid*>(term) != nullptr) {
            // Open-ended: no extent to take, but the height box shows this term's own height.
            _extent.height = term->getHeight();
            known = false;
        } else {
            known = false;
        }
        // The term's height goes with its span, so a replacement term starts at the same height.
        if (known) _extent = {start, end, term->getHeight()};
    }
    const scalar width = _extent.end - _extent.start;
    // A NaN width (no variable or an unset span), an infinite one (an unbounded variable) or a
    // zero one (all vertices equal) becomes 0 to 1; the height stays as set.
    if (std::isnan(width) || std::isinf(width) || ov::Operation::isEq(width, 0.0)) {
        _extent.start = 0.0;
        _extent.end = 1.0;
    }
}

// A negative index means no term. Editing an existing term makes onChangeTerm replace it with a
// fresh object of the same class that is configured from the old one's parameters.
void TermEditor::editTerm(int termIndex) {
    // A click beside the terms finishes the editing as Done does.
    if (termIndex < 0 && !_ui->btn_done->isHidden()) _ui->btn_done->click();
    // reset always leaves the type box with no row chosen, so before below is -1.
    reset();
    ov::Variable* edited = variable();
    // An index past the last term counts as none.
    if (edited == nullptr || termIndex >= static_cast<int>(edited->numberOfTerms())) termIndex = -1;
    _editedTermIndex = termIndex;
    _editing = true;
    const ov::Term* term = termIndex >= 0 ? edited->getTerm(static_cast<std::size_t>(termIndex)) : nullptr;
    storeExtent(term);

    const int before = _ui->cbx_term->currentIndex();
    int row = -1;
    if (term != nullptr) {
        row = _ui->cbx_term->findText(QString::fromStdString(term->className()), exactly);
        // The name box is disabled at this point, so this text does not rename the term through
        // onChangeName.
        _ui->led_name->setText(QString::fromStdString(term->getName()));
    }
    _ui->cbx_term->setCurrentIndex(row);
    // When row is -1 (no term, or a class without a row), the box does not change and emits
    // nothing; the direct call still lets onChangeTerm end the editing state.
    if (_ui->cbx_term->currentIndex() == before) onChangeTerm(row);
    if (_view != nullptr) _view->updateVariable();
}

// Empties the parameter frame before onChangeTerm builds a new row.
void TermEditor::clearContainer() {
    _parameterEditors.clear();
    // Quiet first: a focused box commits its text while it is destroyed.
    for (QObject* child : _ui->frm_container->findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
    // Only direct children are deleted; their own children go with them.
    for (QWidget* child : _ui->frm_container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    // The frame's layout is deleted too, because a widget can hold only one layout and
    // onChangeTerm installs a new one.
    delete _ui->frm_container->layout();
}

// Builds the term the chosen row names. When a term is being edited, the new term takes its place,
// name and height, and its parameters too when the class is the same; otherwise the new term is
// appended and becomes the edited term.
void TermEditor::onChangeTerm(int index) {
    clearContainer();
    auto* layout = new QHBoxLayout(_ui->frm_container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->setAlignment(Qt::AlignVCenter);

    ov::Variable* edited = variable();
    std::unique_ptr<ov::Term> old;
    ov::Term* term = nullptr;
    if (index >= 0 && edited != nullptr) {
        try {
            // The factory builds the term from the row's text; a throw counts the same as a null
            // result.
            term = ov::FactoryManager::instance()->term()->constructObject(_ui->cbx_term->currentText().toStdString());
        } catch (const std::exception&) {
            term = nullptr;
        }
        // A row that makes no term (a header, a separator) counts as none.
        if (term == nullptr) {
            index = -1;
            // Blocked so that moving the box back to no row does not call this method again.
            const QSignalBlocker blocker(_ui->cbx_term);
            _ui->cbx_term->setCurrentIndex(-1);
        }
    } else {
        index = -1;
    }

    if (index < 0) {
        _editing = false;
    } else {
        // _view is non-null here, because edited came through it.
        term->updateReference(_view->engine());
        bool useDefaults = true;
        if (_editing && editedTerm() != nullptr) {
            ov::Term* previous = editedTerm();
            // Parameters of one class do not fit another, so only a term of the same class copies
            // them; others take defaults laid over the old term's span.
            useDefaults = previous->className() != term->className();
            if (!useDefaults) {
                try {
                    term->configure(previous->parameters());
                } catch (const std::exception&) {
                    // The term keeps what configure left.
                }
            }
            term->setName(previous->getName());
            if (hasHeightEntry(term)) term->setHeight(previous->getHeight());
            // Assigned in place, so the term keeps its position and _editedTermIndex stays valid.
            edited->terms()[static_cast<std::size_t>(_editedTermIndex)] = term;
            // The old term is deleted only when this method returns.
            old.reset(previous);
        } else {
            edited->addTerm(term);
            _editedTermIndex = static_cast<int>(edited->numberOfTerms()) - 1;
            _editing = true;
            useDefaults = true;
        }
        // old is null when a term was appended, so the span then comes from the variable's range.
        // Example: a Triangle 2 5 8 turned into a Gaussian gives mean 5 and a standard deviation
        // of 1.5.
        storeExtent(old.get());
        createParameterEditors(term, useDefaults, _extent);
        _ui->led_name->setFocus(Qt::OtherFocusReason);
    }

    updateButtons();
    // With no controller or variable there is no view to adjust.
    if (_view == nullptr || edited == nullptr) return;
    if (index < 0) {
        // With no term nothing stays selected in the graph.
        if (GraphicVariable* graph = _view->graphicVariable()) graph->setSelectedIndex(-1);
    }
    adjustViews(_ui->cbx_term);
    updateCopies();
    // old dies here, after the graph was rebuilt without it.
}

// The over-time view is always taken out of the choices. A current view that is still offered is
// just redrawn; otherwise the default view is set, and a tool tip under the anchor names it.
void TermEditor::adjustViews(QWidget* anchor) {
    const int available = _view->computeAvailableViews() & ~VariableController::OverTime;
    _view->setAvailableViews(available);
    if ((available & _view->view()) != 0) {
        _view->updateVariable();
        return;
    }
    const int view = _view->defaultView();
    _view->setView(view);
    const QString name = viewName(view);
    if (name.isEmpty()) {
        QToolTip::hideText();
    } else {
        showToolTipUnder(anchor, tr("view changed to: %1").arg(name));
    }
}

// Lays default parameters over the extent. m is its middle, d its width, and left tells whether
// that middle lies below the variable's centre. Example, with a variable from 0 to 10: an extent
// from 0 to 2 has m = 1, so left holds; Binary then gets direction -inf, Ramp start 2 and end 0,
// Sigmoid slope -10 and Concave end 0.
void TermEditor::createParameterEditors(ov::Term* term, bool useDefaults, Extent extent) {
    const ov::Variable* edited = variable();
    const scalar minimum = edited->getMinimum();
    const scalar maximum = edited->getMaximum();
    const scalar center = minimum + (maximum - minimum) / 2.0;
    const scalar s = extent.start;
    const scalar e = extent.end;
    const scalar h = extent.height;
    const scalar m = (s + e) / 2.0;
    const scalar d = e - s;
    const bool left = m < center;

    std::vector<Entry> entries;
    QString text;  // the points of a Discrete term, the formula of a Function
    // Labels are lower-cased as they are added.
    auto add = [&entries](const char* label, scalar value) { entries.push_back({QString(label).toLower(), value}); };
    auto* linear = dynamic_cast<ov::Linear*>(term);
    auto* function = dynamic_cast<ov::Function*>(term);
    auto* discrete = dynamic_cast<ov::Discrete*>(term);

    if (dynamic_cast<ov::Triangle*>(term) != nullptr) {
        add("Vertex A", s);
        add("Vertex B", m);
        add("Vertex C", e);
    } else if (dynamic_cast<ov::Trapezoid*>(term) != nullptr) {
        add("Vertex A", s);
        add("Vertex B", s + d / 4.0);
        add("Vertex C", s + 3.0 * d / 4.0);
        add("Vertex D", e);
    } else if (dynamic_cast<ov::Rectangle*>(term) != nullptr) {
        add("Start", s);
        add("End", e);
    } else if (discrete != nullptr) {
        // x and y pairs: x rises across the span while y runs 0, 1, 0.5, 1, 0. Example, from 0 to
        // 4: 0 0 1 1 2 0.5 3 1 4 0.
        const std::vector<scalar> points = {s, 0.0, s + d / 4.0, 1.0, s + d / 2.0, 0.5, s + 3.0 * d / 4.0, 1.0, e, 0.0};
        text = QString::fromStdString(ov::Operation::join(points, " "));
    } else if (dynamic_cast<ov::Bell*>(term) != nullptr) {
        add("Center", m);
        add("Width", d / 4.0);
        add("Slope", 3.0);
    } else if (dynamic_cast<ov::Cosine*>(term) != nullptr) {
        add("Center", m);
        add("Width", d);
    } else if (dynamic_cast<ov::Gaussian*>(term) != nullptr) {
        add("Mean", m);
        add("Standard Deviation", d / 4.0);
    } else if (dynamic_cast<ov::GaussianProduct*>(term) != nullptr) {
        add("Mean (A)", m);
        add("St. Dev. (A)", d / 4.0);
        add("Mean (B)", m);
        add("St. Dev. (B)", d / 4.0);
    } else if (dynamic_cast<ov::PiShape*>(term) != nullptr) {
        add("Bottom Left", s);
        add("Top Left", m);
        add("Top Right", m);
        add("Bottom Right", e);
    } else if (dynamic_cast<ov::SigmoidDifference*>(term) != nullptr) {
        add("Left", s + d / 4.0);
        // Slopes scale with the span: a width of 4 gives 5.
        add("Rising", 20.0 / d);
        add("Falling", 20.0 / d);
        add("Right", e - d / 4.0);
    } else if (dynamic_cast<ov::SigmoidProduct*>(term) != nullptr) {
        add("Left", s + d / 4.0);
        add("Rising", 20.0 / d);
        add("Falling", -20.0 / d);
        add("Right", e - d / 4.0);
    } else if (dynamic_cast<ov::Spike*>(term) != nullptr) {
        add("Center", m);
        add("Width", d);
    } else if (dynamic_cast<ov::Binary*>(term) != nullptr) {
        add("Start", m);
        add("Direction", left ? -ov::inf : ov::inf);
    } else if (dynamic_cast<ov::Concave*>(term) != nullptr) {
        add("Inflection", m);
        add("End", left ? s : e);
    } else if (dynamic_cast<ov::Ramp*>(term) != nullptr) {
        add("Start", left ? std::max(s, e) : std::min(s, e));
        add("End", left ? std::min(s, e) : std::max(s, e));
    } else if (dynamic_cast<ov::Sigmoid*>(term) != nullptr) {
        add("Inflection", m);
        add("Slope", left ? -20.0 / d : 20.0 / d);
    } else if (dynamic_cast<ov::SShape*>(term) != nullptr || dynamic_cast<ov::ZShape*>(term) != nullptr) {
        add("Start", s);
        add("End", e);
    } else if (dynamic_cast<ov::Constant*>(term) != nullptr) {
        add("Value", m);
    } else if (linear != nullptr) {
        const ov::Engine* engine = _view->engine();
        const std::size_t inputs = engine != nullptr ? engine->numberOfInputVariables() : 0;
        // One coefficient per input variable, plus a constant; surplus ones are dropped and
        // missing ones become 0.
        std::vector<scalar> coefficients = linear->coefficients();
        coefficients.resize(inputs + 1, 0.0);
        for (std::size_t i = 0; i < inputs; ++i) {
            entries.push_back(
                {QString::fromStdString(engine->getInputVariable(i)->getName()).toLower(), coefficients[i]});
        }
        entries.push_back({"constant", coefficients[inputs]});
    } else if (function != nullptr) {
        // A bell-shaped formula in x, centred on m with a spread of d / 4.
        text = QString::fromStdString("exp(~((x-" + ov::Operation::str(m) + ")^2)/(2*pow(" +
                                      ov::Operation::str(d / 4.0) + ",2)))");
    }
    // Discrete carries its height in its point text rather than in a box.
    const bool withHeight = hasHeightEntry(term) && discrete == nullptr;
    if (withHeight) add("Height", h);

    scalar height = h;
    // A new term is configured from the defaults: the values joined by spaces with the height
    // last, the points followed by the height, or the formula. An existing term instead shows its
    // own parameters.
    if (useDefaults) {
        try {
            if (discrete != nullptr) {
                term->configure((text + " " + str(h)).toStdString());
            } else if (function != nullptr) {
                term->configure(text.toStdString());
            } else {
                std::vector<scalar> values;
                for (const Entry& entry : entries) values.push_back(entry.value);
                term->configure(ov::Operation::join(values, " "));
            }
        } catch (const std::exception&) {
            // The term keeps what configure left; the graph shows it.
        }
    } else if (discrete != nullptr) {
        text = QString::fromStdString(term->parameters());
        height = term->getHeight();
    } else if (function != nullptr) {
        text = QString::fromStdString(term->parameters());
        try {
            function->load();
        } catch (const std::exception&) {
            // The formula editor shows the error as soon as it is filled.
        }
    } else {
        // Parameters are read back by position; entries past the last part keep their defaults,
        // parts past the last entry are dropped, and unreadable parts become NaN.
        const QStringList parts = QString::fromStdString(term->parameters()).split(' ', Qt::SkipEmptyParts);
        for (int i = 0; i < parts.size() && i < static_cast<int>(entries.size()); ++i) {
            entries[static_cast<std::size_t>(i)].value =
                ov::Operation::toScalar(parts[i].toStdString(), ov::nan, nullptr);
        }
    }

    _parameterEditors.clear();
    // The cast holds because onChangeTerm, the only caller here, has just installed a QHBoxLayout
    // on the frame.
    auto* layout = static_cast<QHBoxLayout*>(_ui->frm_container->layout());
    // A mu prefix marks the types whose membership is a value or formula rather than a shape.
    if (dynamic_cast<ov::Constant*>(term) != nullptr || linear != nullptr || function != nullptr) {
        auto* mu = new QLabel(function != nullptr ? QString::fromUtf8("\u03bc(x)=") : QString::fromUtf8("\u03bc="),
                              _ui->frm_container);
        mu->setTextFormat(Qt::RichText);
        if (function == nullptr) {
            mu->setToolTip(linear != nullptr ? QString::fromUtf8("\u03bc = aX + bY + c")
                                             : QString::fromUtf8("\u03bc = c"));
        }
        layout->addWidget(mu);
    }
    // Discrete and Function build their own editors and get no flip button.
    if (discrete != nullptr) {
        createDiscreteEditors(layout, text, height);
        return;
    }
    if (function != nullptr) {
        createFormulaEditor(layout, text);
        return;
    }

    // One step for every box except the height, based on the variable's range.
    const double step = rangeStep(maximum - minimum);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* frame = new QFrame(_ui->frm_container);
        auto* column = new QVBoxLayout(frame);
        column->setAlignment(Qt::AlignTop);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* box = new ScalarSpinBox(frame);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        box->setAlignment(Qt::AlignCenter);
        box->setDecimals(ov::decimals());
        // The height is the last entry by position; an input variable named "height" is no height.
        if (withHeight && i + 1 == entries.size()) {
            box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
            box->setIgnoreNaN(true);
            box->setRange(0.0, 1.0);
            box->setSingleStep(0.01);
        } else {
            box->setSingleStep(step);
        }
        // Set before the connect below, so filling the box sends nothing to onChangeValue.
        box->setValue(entries[i].value);
        auto* label = new QLabel(entries[i].label, frame);
        label->setToolTip(entries[i].label);
        label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(box);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
        column->addWidget(box);
        column->addWidget(label);
        layout->addWidget(frame);
        // A "+" between Linear's boxes, but none after the last one, which holds the constant.
        if (linear != nullptr && i + 1 < entries.size()) layout->addWidget(new QLabel("+", _ui->frm_container));
        // Editors are kept in entry order, which onChangeValue relies on when it joins their
        // values back for configure.
        _parameterEditors.append(box);
        connect(box, &ScalarSpinBox::valueChanged, this, &TermEditor::onChangeValue);
    }
    // Edge terms get a flip button, handled by onFlipTerm.
    if (isEdge(term)) {
        auto* flip = new QToolButton(_ui->frm_container);
        flip->setIcon(QIcon(":/flip.png"));
        flip->setIconSize(QSize(16, 16));
        flip->setToolTip(tr("flip"));
        layout->addWidget(flip, 0, Qt::AlignTop);
        connect(flip, &QToolButton::clicked, this, &TermEditor::onFlipTerm);
    }
}

// Puts the formula editor first in _parameterEditors, where formulaEditor looks for it, and adds
// three tool buttons beside it.
void TermEditor::createFormulaEditor(QHBoxLayout* layout, const QString& formula) {
    auto* editor = new QPlainTextEdit(_ui->frm_container);
    editor->setObjectName("ted_formula");
    editor->setTabChangesFocus(true);
    editor->setFont(Operation::monospaceFont());
    editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    layout->addWidget(editor);

    auto* buttons = new QFrame(_ui->frm_container);
    auto* column = new QVBoxLayout(buttons);
    column->setAlignment(Qt::AlignTop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const struct {
        const char* text;
        const char* tip;
        void (TermEditor::*slot)();
    } inserts[] = {
        {"variables", "insert a variable", &TermEditor::onClickFunctionVariables},
        {"operators", "insert an operator", &TermEditor::onClickFunctionOperators},
        {"functions", "insert a function", &TermEditor::onClickFunctionFunctions},
    };
    for (const auto& insert : inserts) {
        auto* button = new QToolButton(buttons);
        button->setObjectName(QString("btn_") + insert.text);
        button->setText(tr(insert.text));
        button->setToolTip(tr(insert.tip));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFont(font());
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
        column->addWidget(button);
        connect(button, &QToolButton::clicked, this, insert.slot);
    }
    layout->addWidget(buttons, 0, Qt::AlignTop);
    // Tab moves from the tool buttons to Done.
    setTabOrder(buttons, _ui->btn_done);

    _parameterEditors.append(editor);
    connect(editor, &QPlainTextEdit::textChanged, this, &TermEditor::onChangeFunction);
    // Filled after the connect, so onChangeFunction loads and checks the formula at once and marks
    // any error.
    editor->appendPlainText(formula);
}

// value(0) gives null on an empty list, so no row yields a null editor.
QPlainTextEdit* TermEditor::formulaEditor() const {
    if (dynamic_cast<ov::Function*>(editedTerm()) == nullptr) return nullptr;
    return qobject_cast<QPlainTextEdit*>(_parameterEditors.value(0));
}

// An error gets a dark red text on a light red base; without one the panel's own palette returns
// and the editor stops filling its background.
void TermEditor::markError(QWidget* editor, bool error) {
    QPalette palette = this->palette();
    if (error) {
        palette.setColor(QPalette::Text, Operation::redColor().darker(229));
        palette.setColor(QPalette::Base, Operation::redColor().lighter(178));
    }
    editor->setAutoFillBackground(error);
    editor->setPalette(palette);
}

void TermEditor::onChangeName(const QString& name) {
    // Checked against this panel, so that a disabled box, or one inside a disabled parent, changes
    // no name.
    if (!_ui->led_name->isEnabledTo(this)) return;
    ov::Term* term = editedTerm();
    if (term == nullptr) return;
    term->setName(name.toStdString());
    _view->updateVariable();
    updateCopies();
}

// Rebuilds the whole parameter string from every spin box in order, not only from the one that
// changed. Example: a Triangle's boxes 1, 2, 3 and height 1 are joined into "1 2 3 1".
void TermEditor::onChangeValue(double /*value*/) {
    ov::Term* term = editedTerm();
    if (term == nullptr) return;
    std::vector<scalar> values;
    for (QWidget* editor : _parameterEditors) {
        if (const auto* box = qobject_cast<ScalarSpinBox*>(editor)) values.push_back(box->value());
    }
    try {
        term->configure(ov::Operation::join(values, " "));
    } catch (const std::exception&) {
        // The term keeps what configure left; the graph shows it.
    }
    _view->updateVariable();
    updateCopies();
}

// Changes only the height, leaving the other parameters as they are.
void TermEditor::onChangeHeight(double value) {
    ov::Term* term = editedTerm();
    if (term == nullptr) return;
    term->setHeight(value);
    _view->updateVariable();
    updateCopies();
}

// On success the editor's tool tip shows the formula in postfix form; on failure it shows the
// message and displays it straight away.
void TermEditor::onChangeFunction() {
    auto* function = dynamic_cast<ov::Function*>(editedTerm());
    QPlainTextEdit* editor = formulaEditor();
    if (function == nullptr || editor == nullptr) return;
    bool error = false;
    try {
        function->load(editor->toPlainText().toStdString());
        const QString postfix = QString::fromStdString(function->toPostfix(function->getFormula()));
        editor->setToolTip(Operation::preformatted(Operation::escapeHtml("postfix: " + postfix)));
        QToolTip::hideText();
    } catch (const std::exception& exception) {
        error = true;
        // Escaped: the message quotes the formula, whose "<" would read as markup.
        const QString message =
            Operation::preformatted(Operation::escapeHtml(QString::fromStdString(exception.what())));
        editor->setToolTip(message);
        showToolTipUnder(editor, message);
    }
    markError(editor, error);
    _view->updateVariable();
    updateCopies();
}

// Mirrors an edge term within the variable's range: v becomes minimum + maximum - v, so on 0 to 10
// a value of 3 becomes 7. Each setValue reaches onChangeValue, so the term is reconfigured once
// per box that is set.
void TermEditor::onFlipTerm() {
    ov::Term* term = editedTerm();
    if (term == nullptr || _parameterEditors.size() < 2) return;
    auto* p0 = qobject_cast<ScalarSpinBox*>(_parameterEditors[0]);
    auto* p1 = qobject_cast<ScalarSpinBox*>(_parameterEditors[1]);
    if (p0 == nullptr || p1 == nullptr) return;
    const scalar minimum = variable()->getMinimum();
    const scalar maximum = variable()->getMaximum();
    auto mirror = [minimum, maximum](scalar v) { return minimum + maximum - v; };
    if (dynamic_cast<ov::Binary*>(term) != nullptr) {
        // The Binary's second box holds the direction, so the start lying below it marks an
        // infinite direction, which then turns to the other infinity.
        const bool rising = p0->value() < p1->value();
        p0->setValue(mirror(p0->value()));
        p1->setValue(rising ? -ov::inf : ov::inf);
    } else if (dynamic_cast<ov::Ramp*>(term) != nullptr || dynamic_cast<ov::Concave*>(term) != nullptr) {
        p0->setValue(mirror(p0->value()));
        p1->setValue(mirror(p1->value()));
    } else if (dynamic_cast<ov::Sigmoid*>(term) != nullptr) {
        // The sign of a Sigmoid's slope flips along with its mirrored inflection.
        p1->setValue(-p1->value());
        p0->setValue(mirror(p0->value()));
    }
}

// Takes each listed copy out of the variable and deletes it, matching by pointer from the back; a
// copy that is no longer in the variable is skipped.
void TermEditor::removeCopies() {
    ov::Variable* edited = variable();
    bool removed = false;
    if (edited != nullptr) {
        for (const ov::Term* copy : _copies) {
            std::vector<ov::Term*>& terms = edited->terms();
            for (int i = static_cast<int>(terms.size()) - 1; i >= 0; --i) {
                if (terms[static_cast<std::size_t>(i)] == copy) {
                    delete edited->removeTerm(static_cast<std::size_t>(i));
                    removed = true;
                    break;
                }
            }
        }
    }
    _copies.clear();
    // The graph's items must not outlive the terms they draw.
    if (removed) {
        // _view is non-null here: removed is only set once a variable was found through it.
        if (GraphicVariable* graph = _view->graphicVariable()) {
            graph->reloadTerms(edited, Operation::minimumColor(), Operation::maximumColor());
        }
    }
}

void TermEditor::hideCopies() {
    _ui->frm_copies->hide();
    // Released with the frame, so that the next click opens it again.
    _ui->btn_duplicate->setChecked(false);
}

// Drops unkept copies, closes the duplicate frame and leaves no term chosen.
void TermEditor::reset() {
    removeCopies();
    _ui->sbx_copies->setValue(0);
    hideCopies();
    _editedTermIndex = -1;
    // Setting the box to its current row emits nothing, so a box already at -1 gets the direct
    // call.
    if (_ui->cbx_term->currentIndex() == -1) {
        onChangeTerm(-1);
    } else {
        _ui->cbx_term->setCurrentIndex(-1);
    }
    if (_view != nullptr) {
        _view->clearSelection();
        _view->updateVariable();
    }
}

void TermEditor::onClickDone() {
    // Emptied before anything else, so that neither the zero count below nor reset removes the
    // copies; they stay as ordinary terms.
    _copies.clear();
    ov::Variable* edited = variable();
    // Sorting moves terms, but reset forgets the edited index afterwards.
    if (edited != nullptr && _ui->cbx_sort->isChecked()) edited->sort();
    if (!_ui->frm_copies->isHidden()) {
        hideCopies();
        _ui->sbx_copies->setValue(0);
        _ui->sbx_separation->setValue(0.0);
        Settings settings;
        settings.setValue("TermEditor/duplicate.automaticNames", _ui->cbx_auto_names->isChecked());
        QString mode;
        if (_ui->rbt_manual->isChecked()) mode = "manual";
        if (_ui->rbt_symmetric->isChecked()) mode = "symmetric";
        if (_ui->rbt_range->isChecked()) mode = "range";
        if (_ui->rbt_next_term->isChecked()) mode = "nextTerm";
        settings.setValue("TermEditor/duplicate.separation", mode);
    }
    reset();
}

void TermEditor::onToggleSortTerms(bool toggled) { Settings().setValue("TermEditor/sortTerms", toggled); }

// When checked, fits the separation box to the variable; when unchecked, closes the frame and
// removes the copies through the zeroed count.
void TermEditor::onClickDuplicate() {
    ov::Variable* edited = variable();
    if (_ui->btn_duplicate->isChecked() && edited != nullptr) {
        const scalar range = edited->range();
        _ui->sbx_separation->setDecimals(ov::decimals());
        _ui->sbx_separation->setSingleStep(rangeStep(range));
        // At least -1e6 to 1e6, widened to cover the variable's bounds.
        _ui->sbx_separation->setRange(std::min(edited->getMinimum(), -1.0e6), std::max(edited->getMaximum(), 1.0e6));
        _ui->sbx_copies->setValue(0);
        // The box holds a distance between copies.
        if (_ui->rbt_manual->isChecked()) _ui->sbx_separation->setValue(std::isfinite(range) ? range / 10.0 : 0.1);
        _ui->frm_copies->show();
        updateCopies();
    } else {
        _ui->sbx_copies->setValue(0);
        hideCopies();
    }
}

// Runs after every edit. It removes the previous copies, lets the chosen mode compute the
// separation, adds new copies, redraws with the edited term selected and adjusts the views.
void TermEditor::updateCopies() {
    // Only manual mode takes a typed separation; the other modes write it themselves.
    _ui->sbx_separation->setEnabled(_ui->rbt_manual->isChecked());
    // Symmetric mode fixes the direction by mirroring, so there is nothing to flip.
    _ui->btn_flip->setEnabled(!_ui->rbt_symmetric->isChecked());
    removeCopies();
    if (editedTerm() == nullptr) return;

    if (_ui->rbt_symmetric->isChecked()) {
        separationSymmetric();
    } else if (_ui->rbt_range->isChecked()) {
        separationToRange();
    } else if (_ui->rbt_next_term->isChecked()) {
        separationToNextTerm();
    }
    createCopies();
    if (GraphicVariable* graph = _view->graphicVariable()) {
        graph->setSelectedIndex(_editedTermIndex);
        graph->reloadTerms(variable(), Operation::minimumColor(), Operation::maximumColor());
    }
    QWidget* options = _view->findChild<QWidget*>("btn_options");
    // The tool tip goes under the controller's options button when it has one.
    adjustViews(options != nullptr ? options : _view);
    // Names are generated last; a changed text in the names field runs this method again through
    // its textChanged signal, which renames the copies.
    onCheckAutomaticNames();
}

// Lets the last copy land where the term's mirror image across the range would lie. Example, on 0
// to 10, with the reference at 2 and 4 copies: the target is 8 and the separation 1.5, so the
// copies sit at 3.5, 5, 6.5 and 8.
void TermEditor::separationSymmetric() {
    ov::Term* term = editedTerm();
    if (term == nullptr) return;
    // A shift of 0 moves nothing; it only measures the reference position.
    const scalar reference = shiftTerm(term, 0.0);
    const scalar target = variable()->getMinimum() + variable()->getMaximum() - reference;
    const int copies = _ui->sbx_copies->value();
    // Blocked so that writing the separation does not start updateCopies again.
    const QSignalBlocker blocker(_ui->sbx_separation);
    // Zero copies divide by 1 rather than by 0.
    _ui->sbx_separation->setValue((target - reference) / (copies == 0 ? 1 : copies));
}

// Lets the last copy reach the variable's end. The sign of the current separation picks the end:
// negative goes to the minimum, zero or positive to the maximum. Example: reference 2, maximum 10
// and 4 copies give 2.
void TermEditor::separationToRange() {
    ov::Term* term = editedTerm();
    if (term == nullptr) return;
    const scalar reference = shiftTerm(term, 0.0);
    const scalar end = _ui->sbx_separation->value() < 0.0 ? variable()->getMinimum() : variable()->getMaximum();
    const int copies = _ui->sbx_copies->value();
    const QSignalBlocker blocker(_ui->sbx_separation);
    _ui->sbx_separation->setValue((end - reference) / (copies == 0 ? 1 : copies));
}

// Spreads the copies between the term and its neighbour in the variable's list, by index rather
// than by position. Example: reference 2, neighbour 6 and 3 copies give 1, placing copies at 3, 4
// and 5, so none lands on the neighbour. Without a neighbour it falls back to the range.
void TermEditor::separationToNextTerm() {
    ov::Term* term = editedTerm();
    if (term == nullptr) return;
    const int count = static_cast<int>(variable()->numberOfTerms());
    const bool backwards = _ui->sbx_separation->value() < 0.0;
    const int neighbour = backwards ? _editedTermIndex - 1 : _editedTermIndex + 1;
    if (neighbour < 0 || neighbour >= count) {
        separationToRange();
        return;
    }
    const scalar reference = shiftTerm(term, 0.0);
    const scalar next = shiftTerm(variable()->getTerm(static_cast<std::size_t>(neighbour)), 0.0);
    const QSignalBlocker blocker(_ui->sbx_separation);
    _ui->sbx_separation->setValue((next - reference) / (_ui->sbx_copies->value() + 1));
}

// Copy i is shifted by i times the separation and takes the i-th name from the names field; copies
// beyond the names keep the cloned name.
void TermEditor::createCopies() {
    ov::Term* term = editedTerm();
    if (term == nullptr) return;
    const QStringList names = _ui->led_duplicate_names->text().split(' ', Qt::SkipEmptyParts);
    const scalar separation = _ui->sbx_separation->value();
    for (int i = 1; i <= _ui->sbx_copies->value(); ++i) {
        // Owned here until addTerm takes it, so the copy is freed if renaming or shifting throws.
        std::unique_ptr<ov::Term> copy(term->clone());
        if (i <= names.size()) copy->setName(names[i - 1].toStdString());
        shiftTerm(copy.get(), i * separation);
        // Recorded before ownership passes to the variable; _copies does not own its terms.
        _copies.push_back(copy.get());
        variable()->addTerm(copy.release());
    }
}

// Moves the term in place by x and returns a position to measure separations against: a centroid
// over the term's span, its centre or mean, or a centroid over the whole variable for open-ended
// shapes. A shift of 0 only measures. Any type not listed returns the middle of the range.
scalar TermEditor::shiftTerm(ov::Term* term, scalar x) const {
    const ov::Variable* edited = variable();
    const scalar minimum = edited != nullptr ? edited->getMinimum() : ov::nan;
    const scalar maximum = edited != nullptr ? edited->getMaximum() : ov::nan;
    const scalar middle = minimum + (maximum - minimum) / 2.0;
    const ov::Centroid centroid(ov::IntegralDefuzzifier::defaultResolution());
    auto centroidOver = [&centroid, term](scalar lower, scalar upper) {
        return centroid.defuzzify(term, lower, upper);
    };

    if (auto* t = dynamic_cast<ov::Triangle*>(term)) {
        t->setVertexA(t->getVertexA() + x);
        t->setVertexB(t->getVertexB() + x);
        t->setVertexC(t->getVertexC() + x);
        return centroidOver(t->getVertexA(), t->getVertexC());
    }
    if (auto* t = dynamic_cast<ov::Trapezoid*>(term)) {
        t->setVertexA(t->getVertexA() + x);
        t->setVertexB(t->getVertexB() + x);
        t->setVertexC(t->getVertexC() + x);
        t->setVertexD(t->getVertexD() + x);
        return centroidOver(t->getVertexA(), t->getVertexD());
    }
    if (auto* t = dynamic_cast<ov::Rectangle*>(term)) {
        t->setStart(t->getStart() + x);
        t->setEnd(t->getEnd() + x);
        // The rectangle's midpoint, whatever the order of its ends.
        return (std::min(t->getStart(), t->getEnd()) + std::max(t->getStart(), t->getEnd())) / 2.0;
    }
    if (auto* t = dynamic_cast<ov::Discrete*>(term)) {
        // Every point moves by x; their heights stay.
        for (ov::Discrete::Pair& point : t->xy()) point.first += x;
        if (t->xy().empty()) return middle;
        return centroidOver(t->xy().front().first, t->xy().back().first);
    }
    if (auto* t = dynamic_cast<ov::Bell*>(term)) {
        t->setCenter(t->getCenter() + x);
        return t->getCenter();
    }
    if (auto* t = dynamic_cast<ov::Cosine*>(term)) {
        t->setCenter(t->getCenter() + x);
        return t->getCenter();
    }
    if (auto* t = dynamic_cast<ov::Spike*>(term)) {
        t->setCenter(t->getCenter() + x);
        return t->getCenter();
    }
    if (auto* t = dynamic_cast<ov::Gaussian*>(term)) {
        t->setMean(t->getMean() + x);
        return t->getMean();
    }
    if (auto* t = dynamic_cast<ov::Constant*>(term)) {
        t->setValue(t->getValue() + x);
        return t->getValue();
    }
    if (auto* t = dynamic_cast<ov::GaussianProduct*>(term)) {
        t->setMeanA(t->getMeanA() + x);
        t->setMeanB(t->getMeanB() + x);
        return (t->getMeanA() + t->getMeanB()) / 2.0;
    }
    if (auto* t = dynamic_cast<ov::PiShape*>(term)) {
        t->setBottomLeft(t->getBottomLeft() + x);
        t->setTopLeft(t->getTopLeft() + x);
        t->setTopRight(t->getTopRight() + x);
        t->setBottomRight(t->getBottomRight() + x);
        return centroidOver(t->getBottomLeft(), t->getBottomRight());
    }
    if (auto* t = dynamic_cast<ov::SigmoidDifference*>(term)) {
        t->setLeft(t->getLeft() + x);
        t->setRight(t->getRight() + x);
        return centroidOver(t->getLeft(), t->getRight());
    }
    if (auto* t = dynamic_cast<ov::SigmoidProduct*>(term)) {
        t->setLeft(t->getLeft() + x);
        t->setRight(t->getRight() + x);
        return centroidOver(t->getLeft(), t->getRight());
    }
    // An open-ended shape has no span of its own, so its centroid is taken over the variable's
    // whole range.
    if (auto* t = dynamic_cast<ov::Binary*>(term)) {
        t->setStart(t->getStart() + x);
        return centroidOver(minimum, maximum);
    }
    if (auto* t = dynamic_cast<ov::Sigmoid*>(term)) {
        t->setInflection(t->getInflection() + x);
        return centroidOver(minimum, maximum);
    }
    if (auto* t = dynamic_cast<ov::Concave*>(term)) {
        t->setInflection(t->getInflection() + x);
        t->setEnd(t->getEnd() + x);
        return centroidOver(minimum, maximum);
    }
    if (auto* t = dynamic_cast<ov::Ramp*>(term)) {
        t->setStart(t->getStart() + x);
        t->setEnd(t->getEnd() + x);
        return centroidOver(minimum, maximum);
    }
    if (auto* t = dynamic_cast<ov::SShape*>(term)) {
        t->setStart(t->getStart() + x);
        t->setEnd(t->getEnd() + x);
        return centroidOver(minimum, maximum);
    }
    if (auto* t = dynamic_cast<ov::ZShape*>(term)) {
        t->setStart(t->getStart() + x);
        t->setEnd(t->getEnd() + x);
        return centroidOver(minimum, maximum);
    }
    if (auto* t = dynamic_cast<ov::Linear*>(term)) {
        // Only the constant term moves; the returned constant serves as the position.
        if (t->coefficients().empty()) return middle;
        t->coefficients().back() += x;
        return t->coefficients().back();
    }
    if (auto* t = dynamic_cast<ov::Function*>(term)) {
        // The formula is rewritten only for a shift that is not zero, or for NaN. Example: a shift
        // of 2 turns each lone x into (x-2), and a shift of -1.5 into (x+1.5).
        if (std::isnan(x) || std::fabs(x) >= ov::macheps()) {
            // Every x standing alone is replaced by (x-distance), so the curve moves right for a positive x.
            std::string text = t->space(t->getFormula());
            text = ov::Operation::findReplace(
                text, " x ", "(x" + std::string(x < 0.0 ? "+" : "-") + ov::Operation::str(std::fabs(x)) + ")");
            // The spaces that space added are taken out again before loading.
            text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
            t->unload();
            try {
                t->load(text);
            } catch (const std::exception&) {
                // The copy stays unloaded; the graph shows why.
            }
        }
        // A failed evaluation, such as that of an unloaded formula, yields the middle of the
        // range.
        try {
            return centroidOver(minimum, maximum);
        } catch (const std::exception&) {
            return middle;
        }
    }
    return middle;
}

// Builds one name per copy from the term's name and a suffix pattern: "#" becomes the copy number
// and "@" a letter from A to Z, starting again after Z. Example: "low" with "#" gives "low1
// low2"; with "@", copy 27 gets "A".
void TermEditor::onCheckAutomaticNames() {
    if (!_ui->cbx_auto_names->isChecked()) return;
    const ov::Term* term = editedTerm();
    if (term == nullptr) return;
    const QString pattern = Settings().valueOrStoreDefault("TermEditor/duplicate.nameSuffix", "#").toString();
    const QString name = QString::fromStdString(term->getName());
    QStringList names;
    for (int i = 1; i <= _ui->sbx_copies->value(); ++i) {
        QString suffix = pattern;
        suffix.replace("#", QString::number(i));
        suffix.replace("@", QChar('A' + (i - 1) % 26));
        names << name + suffix;
    }
    // Joined with two spaces; createCopies skips the empty parts when it splits them.
    _ui->led_duplicate_names->setText(names.join("  "));
    _ui->led_duplicate_names->setCursorPosition(0);
}

// The new value reaches updateCopies through valueChanged.
void TermEditor::onFlipDirection() { _ui->sbx_separation->setValue(-_ui->sbx_separation->value()); }

// With a term being edited, or only one term in the variable, asks about that single term (the
// edited one, else the first); otherwise offers a list to pick from.
void TermEditor::onClickRemove() {
    ov::Variable* edited = variable();
    if (edited == nullptr || edited->numberOfTerms() == 0) return;
    if (_ui->cbx_term->currentIndex() >= 0 || edited->numberOfTerms() == 1) {
        const std::size_t index = _editedTermIndex >= 0 ? static_cast<std::size_t>(_editedTermIndex) : 0;
        if (index >= edited->numberOfTerms()) return;
        const ov::Term* term = edited->getTerm(index);
        const int answer = MessageBox::question(
            _view, tr("Remove Term"), Operation::preformatted(tr("Do you want to remove the following term?")),
            QString::fromStdString(term->toString()), QDialogButtonBox::Yes | QDialogButtonBox::No,
            QDialogButtonBox::Yes);
        if (answer != QDialogButtonBox::Yes) return;
        delete edited->removeTerm(index);
    } else {
        ItemBox box(_view);
        box.setTitle(tr("Remove Terms"));
        box.setType(MessageBox::Warning);
        box.setHeader(tr("Select the terms to remove."));
        box.setButtons(QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes, QDialogButtonBox::Yes);
        box.loadItems(edited->terms());
        box.listWidget()->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (box.exec() != QDialogButtonBox::Yes || box.listWidget()->selectedItems().isEmpty()) return;
        // Removed from the back, so the rows still to be checked keep their indices.
        for (int i = box.listWidget()->count() - 1; i >= 0; --i) {
            if (box.listWidget()->item(i)->isSelected()) delete edited->removeTerm(static_cast<std::size_t>(i));
        }
    }
    // The controller reloads the variable, so nothing shown still refers to the deleted terms.
    _view->setVariable(edited, _view->engine());
    _editedTermIndex = -1;
    reset();
}

// "By Centroids" sorts through the variable; "Manually" applies the order dragged in the list.
// Either one moves terms, so reset forgets the edited index; Cancel changes nothing.
void TermEditor::onClickSort() {
    ov::Variable* edited = variable();
    if (edited == nullptr) return;
    ItemBox box(_view);
    box.setTitle(tr("Sort Terms in Variable"));
    box.setType(MessageBox::Question);
    box.setHeader(Operation::preformatted(
        tr("Sort the terms manually using drag and drop or\nsort them automatically by their centroids.")));
    box.setButtons(QDialogButtonBox::Yes | QDialogButtonBox::YesToAll | QDialogButtonBox::Cancel, QDialogButtonBox::Yes,
                   QDialogButtonBox::NoButton);
    if (QPushButton* centroids = box.button(QDialogButtonBox::YesToAll)) {
        centroids->setText(tr("By Centroids"));
        centroids->setIcon(QIcon(":/sort.png"));
        centroids->setToolTip(tr("automatically sort terms ascending by their centroids"));
    }
    if (QPushButton* manually = box.button(QDialogButtonBox::Yes)) {
        manually->setText(tr("Manually"));
        manually->setToolTip(tr("sort the terms manually"));
        manually->setIcon(QIcon(":/manually.png"));
    }
    box.loadItems(edited->terms());
    box.listWidget()->setDragDropMode(QAbstractItemView::InternalMove);
    box.listWidget()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const int result = box.exec();
    if (result == QDialogButtonBox::YesToAll) {
        edited->sort();
        reset();
    } else if (result == QDialogButtonBox::Yes) {
        box.sortItems(edited->terms());
        reset();
    }
}

}  // namespace ovqt
