#include "Colors.h"

#include "ui_Colors.h"

#include "Operation.h"
#include "Skins.h"
#include "VariableController.h"

#include "ov/Engine.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/TNormFactory.h"
#include "ov/norm/TNorm.h"
#include "ov/norm/s/Maximum.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Triangle.h"
#include "ov/variable/OutputVariable.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QSignalBlocker>

#include <exception>

namespace ovqt {

namespace {

// The example shown in the preview: three triangles over [0, 1], of which "medium" and "high" fire.
std::unique_ptr<ov::Engine> previewEngineWithoutOutput() {
    auto engine = std::make_unique<ov::Engine>();
    auto output = std::make_unique<ov::OutputVariable>("example", 0.0, 1.0);
    output->setEnabled(true);
    output->setLockValueInRange(true);
    output->setAggregation(new ov::Maximum);
    output->setDefuzzifier(new ov::Centroid(200));
    output->setDefaultValue(ov::nan);
    output->setLockPreviousValue(true);
    output->addTerm(new ov::Triangle("low", 0.0, 0.25, 0.5, 1.0));
    output->addTerm(new ov::Triangle("medium", 0.25, 0.5, 0.75, 1.0));
    output->addTerm(new ov::Triangle("high", 0.5, 0.75, 1.0, 1.0));
    engine->addOutputVariable(output.release());
    return engine;
}

}  // namespace

Colors::Colors(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Tool) {
    Operation::removeContextHelpButton(this);
    _ui = std::make_unique<Ui::Colors>();
    _ui->setupUi(this);

    _engine = previewEngineWithoutOutput();

    _implicationBox = new QComboBox(this);
    _implicationBox->setToolTip(tr("implication"));
    // Sized like its neighbour, the aggregation box, so that the variable's name keeps its room.
    _implicationBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _implicationBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _implicationBox->setMinimumContentsLength(6);
    {
        const QSignalBlocker blocker(_implicationBox.data());
        for (const std::string& name : ov::FactoryManager::instance()->tnorm()->available()) {
            if (!name.empty()) _implicationBox->addItem(QString::fromStdString(name));
        }
    }

    _controller = std::make_unique<VariableController>();
    _ui->verticalLayout_3->addWidget(_controller.get());
    _ui->verticalLayout_3->setAlignment(Qt::AlignTop);
    if (auto* defuzzifier = _controller->findChild<QComboBox*>("cbx_defuzzifier")) defuzzifier->hide();
    // Inserted before the row's last element, the frame of the aggregation and defuzzifier; from here on the
    // combo box belongs to the preview's title row and is deleted with the preview.
    if (auto* title = _controller->findChild<QFrame*>("frm_title")) {
        if (auto* row = qobject_cast<QBoxLayout*>(title->layout())) {
            row->insertWidget(qMax(0, row->count() - 1), _implicationBox);
        }
    }
    _controller->setVariable(_engine->getOutputVariable(0), _engine.get());

    connect(_ui->skins, &Skins::changedMinimum, this, &Colors::onChangedMinimum);
    connect(_ui->skins, &Skins::changedMaximum, this, &Colors::onChangedMaximum);
    connect(_ui->skins, &Skins::changedActive, this, &Colors::onChangedActive);
    connect(_ui->skins, &Skins::changedColors, this, &Colors::changedColors);
    connect(this, &Colors::changedColors, this, &Colors::onChangedColors);
    connect(_implicationBox.data(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onChangeImplication(_implicationBox->itemText(index)); });

    const int minimum = _implicationBox->findText("Minimum", Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (minimum == _implicationBox->currentIndex()) {
        // No change of item would fill the preview.
        onChangeImplication(_implicationBox->currentText());
    } else {
        _implicationBox->setCurrentIndex(minimum);
    }
}

Colors::~Colors() {
    Operation::disconnectChildren(this);
    // The preview points into the engine and its fuzzy output into the implication: it goes first.
    _controller.reset();
    _implication.reset();
    _engine.reset();
}

VariableController* Colors::previewController() const { return _controller.get(); }

ov::Engine* Colors::previewEngine() const { return _engine.get(); }

QComboBox* Colors::implicationBox() const { return _implicationBox.data(); }

void Colors::onChangeImplication(const QString& name) {
    setImplication(ov::FactoryManager::instance()->tnorm()->constructObject(name.toStdString()));
}

void Colors::setImplication(ov::TNorm* implication) {
    std::unique_ptr<ov::TNorm> taken(implication);
    ov::OutputVariable* output = _engine->getOutputVariable(0);
    output->clear();
    output->fuzzyOutput()->addTerm(output->getTerm("high"), 0.68, taken.get());
    output->fuzzyOutput()->addTerm(output->getTerm("medium"), 0.32, taken.get());
    // The fuzzy output no longer refers to the previous implication.
    _implication = std::move(taken);
    try {
        output->defuzzify();
    } catch (const std::exception&) {
        // An aggregation or defuzzifier chosen in the preview may leave the example without a value: the
        // library has kept the fallback, and the preview's refresh shows the error as every view does.
    }
    onChangedColors();
}

void Colors::onChangedMinimum(const QColor& color) {
    Operation::setMinimumColor(color);
    emit changedColors();
}

void Colors::onChangedMaximum(const QColor& color) {
    Operation::setMaximumColor(color);
    emit changedColors();
}

void Colors::onChangedActive(const QColor& color) {
    Operation::setSelectedColor(color);
    emit changedColors();
}

void Colors::onChangedColors() {
    Operation::setMinimumColor(_ui->skins->minimumColor());
    Operation::setMaximumColor(_ui->skins->maximumColor());
    Operation::setSelectedColor(_ui->skins->activeColor());
    // Binding again rebuilds the graph with the colours just stored.
    _controller->setVariable(_engine->getOutputVariable(0), _engine.get());
    _controller->setAvailableViews(VariableController::Integral | VariableController::Ordinal);
    // Binding resets the value box's tool tip; the refresh puts an evaluation error back on it, as in every view.
    _controller->updateVariable();
}

}  // namespace ovqt
