/*
 * Holds the dataset export window. The constructor connects the controls to their slots and
 * restores the stored choices, and setEngine copies an engine into _engine and fills the header
 * preview and the input list. onClickExport keeps the window alive while exportToFile or
 * exportToText runs, then stores the choices. Both exports build a ProgressOvdExporter from the
 * current controls and write either a grid over the checked inputs or the rows of a dataset file.
 * Each export has a WaitCursor and an ExportProgress, and it closes or restores both before it
 * shows any message box.
 */
#include "OvdExporter.h"

#include "ui_OvdExporter.h"

#include "CloseHold.h"
#include "ExportControls.h"
#include "ExportProgress.h"
#include "FileDialogs.h"
#include "ImEx.h"
#include "InputValuesMenu.h"
#include "MessageBox.h"
#include "Operation.h"
#include "ProgressOvdExporter.h"
#include "Settings.h"

#include "ov/imex/OvdExporter.h"
#include "ov/variable/InputVariable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace ovqt {

namespace {

// The wait cursor of an export, taken away before the first message box and, at the latest, at the end.
class WaitCursor {
public:
    // Events are processed without user input so the wait cursor appears before the long work
    // starts, while clicks and keys cannot reach the window.
    WaitCursor() {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Qt keeps override cursors on a stack, so _active makes sure this object pops only the one
    // cursor it pushed, however often restore is called.
    void restore() {
        if (!_active) return;
        _active = false;
        QApplication::restoreOverrideCursor();
    }

private:
    bool _active = true;
};

}  // namespace

// The engine starts empty and stays so until setEngine copies one in.
OvdExporter::OvdExporter(QWidget* parent) : QWidget(parent), _engine(""), _ui(new Ui::OvdExporter) {
    setWindowFlags(windowFlags() | Qt::Tool);
    _ui->setupUi(this);
    // The window takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    auto* separators = new QButtonGroup(this);
    separators->addButton(_ui->rbt_spaces);
    separators->addButton(_ui->rbt_tabs);
    separators->setExclusive(true);
    // Switching the separator rebuilds the header preview, because the header is written with the
    // chosen separator.
    connect(separators, &QButtonGroup::idToggled, this, &OvdExporter::onUpdateHeader);
    // Checked after the connection, so the slot already runs for the initial state.
    _ui->rbt_spaces->setChecked(true);

    auto* sources = new QButtonGroup(this);
    sources->addButton(_ui->rbt_generate);
    sources->addButton(_ui->rbt_from_file);
    sources->setExclusive(true);
    connect(sources, &QButtonGroup::idToggled, this, &OvdExporter::onChangeBetweenGenerateAndFile);
    // Checking this after connecting runs onChangeBetweenGenerateAndFile once, which enables the
    // grid controls and disables the file controls at the start.
    _ui->rbt_generate->setChecked(true);

    _ui->led_header->setReadOnly(true);
    _ui->lst_inputVariables->setContextMenuPolicy(Qt::CustomContextMenu);

    Settings settings;
    // The choices come back as storeChoices last wrote them.
    _ui->cbx_header->setChecked(settings.valueOrStoreDefault("ImEx/OvdExporter.exportHeaders", true).toBool());
    _ui->cbx_input_values->setChecked(
        settings.valueOrStoreDefault("ImEx/OvdExporter.exportInputValues", true).toBool());
    _ui->cbx_output_values->setChecked(
        settings.valueOrStoreDefault("ImEx/OvdExporter.exportOutputValues", true).toBool());
    // Any stored separator other than "space" selects tabs.
    if (settings.valueOrStoreDefault("ImEx/OvdExporter.separator", "space").toString() == "space")
        _ui->rbt_spaces->setChecked(true);
    else
        _ui->rbt_tabs->setChecked(true);

    _ui->cbx_header->setToolTip("export headers");
    _ui->cbx_input_values->setToolTip("export input values");
    _ui->cbx_output_values->setToolTip("export output values");
    _ui->lbl_delimiter->setToolTip("delimiter to separate values");
    _ui->rbt_generate->setToolTip("generate OVD based on combinations of input values");
    _ui->sbx_input_values->setToolTip("number of values equally distributed over the range of each input variable");
    _ui->btn_customValues->setToolTip("change input values of unchecked variables...");
    _ui->lst_inputVariables->setToolTip("input variables to generate values for");
    _ui->sbx_total_values->setToolTip("number of combinations based on the number of values for each input variable");
    _ui->rbt_from_file->setToolTip("generate OVD based on the input values given in the file");
    _ui->led_from_file->setToolTip("path to file");
    _ui->btn_browse_input->setToolTip("browse...");
    _ui->cbx_save_file->setToolTip("save dataset to file");
    _ui->led_to_file->setToolTip("path to file");
    _ui->btn_browse_output->setToolTip("browse...");

    connect(_ui->btnExport, &QPushButton::clicked, this, &OvdExporter::onClickExport);
    connect(_ui->cbx_header, &QCheckBox::clicked, this, &OvdExporter::onUpdateHeader);
    // QOverload picks the int signal of valueChanged, which Qt 5 overloads.
    connect(_ui->sbx_input_values, QOverload<int>::of(&QSpinBox::valueChanged), this, &OvdExporter::onChangeValue);
    connect(_ui->btn_browse_input, &QToolButton::clicked, this, &OvdExporter::onClickBrowseFromFile);
    connect(_ui->btn_browse_output, &QToolButton::clicked, this, &OvdExporter::onClickBrowseToFile);
    // The clicked signal fires on checking and on unchecking, so the path field gets focus either
    // way.
    connect(_ui->cbx_save_file, &QCheckBox::clicked, this, [this] { _ui->led_to_file->setFocus(); });
    // Clicking an item may change its check state, so the number of combinations is counted again.
    connect(_ui->lst_inputVariables, &QListWidget::itemClicked, this, &OvdExporter::onChangeValue);
    connect(_ui->lst_inputVariables, &QListWidget::customContextMenuRequested, this,
            &OvdExporter::onRequestContextMenuOnInputVariables);
    connect(_ui->btn_customValues, &QToolButton::clicked, this, &OvdExporter::onClickFixValues);
    connect(_ui->led_to_file, &QLineEdit::textChanged, this, &OvdExporter::onChangeOutputFileName);
    connect(_ui->led_from_file, &QLineEdit::textChanged, this, &OvdExporter::onChangeInputFileName);
}

OvdExporter::~OvdExporter() {
    Operation::disconnectChildren(this);
    // An open menu goes before the engine its views are bound to.
    delete _menu.data();
}

void OvdExporter::setEngine(const ov::Engine* engine) {
    // The copy means the caller's engine is not referenced after this call returns.
    _engine = *engine;
    onUpdateHeader();
    QStringList inputs;
    for (const ov::InputVariable* input : _engine.inputVariables())
        inputs.append(QString::fromStdString(input->getName()));
    ExportControls::fillCheckList(_ui->lst_inputVariables, inputs, 8);
    // Counted after the list is filled, so the count uses the new check states.
    onChangeValue();
}

// For example, 3 values with 2 of 4 inputs checked gives 3 to the power 2, which is 9.
qint64 OvdExporter::combinations() const {
    int checked = 0;
    for (int i = 0; i < _ui->lst_inputVariables->count(); ++i)
        if (_ui->lst_inputVariables->item(i)->checkState() == Qt::Checked) ++checked;
    return Operation::combinations(_ui->sbx_input_values->value(), checked);
}

void OvdExporter::onChangeValue() {
    ExportControls::showCombinations(this, combinations(), _ui->sbx_total_values, _ui->cbx_save_file,
                                     "ImEx/OvdExporter.warningThreshold",
                                     "\nTo avoid memory issues, the dataset should be exported to a file.\n\n"
                                     "Do you want to export the dataset to a file instead?");
}

void OvdExporter::onClickBrowseFromFile() {
    const QString path =
        FileDialogs::getOpenFileNameInRecent(this, "Select input dataset", "Ovinta Dataset (*.ovd);;All files (*.*)");
    // A cancelled dialog returns an empty path, which leaves the field and the source as they
    // were.
    if (path.isEmpty()) return;
    _ui->led_from_file->setText(path);
    // setText has already checked this button through onChangeInputFileName when the path is not
    // empty, so checking it again changes nothing.
    _ui->rbt_from_file->setChecked(true);
}

void OvdExporter::onClickBrowseToFile() {
    const QString path = FileDialogs::getSaveFileNameInRecent(this, "Export to", "Ovinta Dataset (*.ovd)");
    if (path.isEmpty()) return;
    // As with the input path, setText has already checked the box through onChangeOutputFileName.
    _ui->led_to_file->setText(path);
    _ui->cbx_save_file->setChecked(true);
}

void OvdExporter::onUpdateHeader() {
    const std::string separator = _ui->rbt_spaces->isChecked() ? " " : "\t";
    // The header is built from the window's own engine copy with the separator the export would
    // use.
    const QString header = QString::fromStdString(ov::OvdExporter(separator).header(&_engine));
    _ui->led_header->setText(header);
    // Tooltips render rich text, so the header is escaped and preformatted to show its tabs and
    // symbols as they are.
    _ui->led_header->setToolTip(header.isEmpty() ? QString() : Operation::preformatted(Operation::escapeHtml(header)));
    // When headers are not exported the preview stays visible but is greyed out.
    _ui->led_header->setEnabled(_ui->cbx_header->isChecked());
}

std::unique_ptr<QMenu> OvdExporter::fixedValuesMenu() {
    // The checked inputs take the grid's values; the unchecked ones hold what the menu sets.
    return inputValuesMenu(&_engine, [this](std::size_t k) {
        // An index that has no list item counts as checked.
        const QListWidgetItem* item = _ui->lst_inputVariables->item(static_cast<int>(k));
        return item == nullptr || item->checkState() == Qt::Checked;
    });
}

void OvdExporter::onClickFixValues() {
    // The menu opens one pixel right of the pointer, and _menu points at it while it is open.
    ExportControls::runMenu(this, _menu, fixedValuesMenu(), QCursor::pos() + QPoint(1, 0));
}

std::unique_ptr<QMenu> OvdExporter::inputVariablesMenu() { return ExportControls::checkListMenu(); }

void OvdExporter::onRequestContextMenuOnInputVariables(const QPoint& position) {
    // customContextMenuRequested gives the position in the viewport's coordinates, so the viewport
    // maps it to the screen.
    const QString chosen = ExportControls::runMenu(this, _menu, inputVariablesMenu(),
                                                   _ui->lst_inputVariables->viewport()->mapToGlobal(position));
    // Nothing chosen, or the window closed while the menu was open and is gone.
    if (!chosen.isEmpty()) onInputVariablesAction(chosen);
}

void OvdExporter::onInputVariablesAction(const QString& text) {
    ExportControls::applyCheckListEntry(_ui->lst_inputVariables, text);
    onChangeValue();
}

void OvdExporter::onChangeBetweenGenerateAndFile() {
    const bool generate = _ui->rbt_generate->isChecked();
    // The grid controls are enabled only when generating, and the file source controls only
    // otherwise.
    for (QWidget* widget : std::initializer_list<QWidget*>{_ui->sbx_input_values, _ui->sbx_total_values,
                                                           _ui->lst_inputVariables, _ui->btn_customValues})
        widget->setEnabled(generate);
    _ui->led_from_file->setEnabled(!generate);
    _ui->btn_browse_input->setEnabled(!generate);
    // Focus moves to the first control of the chosen source.
    if (generate)
        _ui->sbx_input_values->setFocus();
    else
        _ui->led_from_file->setFocus();
}

// Clearing the path unchecks saving, so the next export is shown as text.
void OvdExporter::onChangeOutputFileName(const QString& text) { _ui->cbx_save_file->setChecked(!text.isEmpty()); }

void OvdExporter::onChangeInputFileName(const QString& text) {
    // The radio buttons of an exclusive group cannot be unchecked: an empty path keeps the source.
    if (!text.isEmpty()) _ui->rbt_from_file->setChecked(true);
}

void OvdExporter::onClickExport() {
    // Rows are written between events, and this window is deleted once closed.
    const CloseHold hold(this);
    if (_ui->cbx_save_file->isChecked())
        exportToFile();
    else
        exportToText();
    // The choices are stored after every export, including one that failed, was cancelled or
    // returned early.
    storeChoices();
}

namespace {

// The exporter as the window's choices set it up.
ov::OvdExporter exporterOf(const Ui::OvdExporter& ui) {
    // The separator given here is replaced by the one set on the next line.
    ov::OvdExporter exporter(" ");
    exporter.setSeparator(ui.rbt_spaces->isChecked() ? " " : "\t");
    exporter.setExportHeader(ui.cbx_header->isChecked());
    exporter.setExportInputValues(ui.cbx_input_values->isChecked());
    exporter.setExportOutputValues(ui.cbx_output_values->isChecked());
    return exporter;
}

// One entry per input: the variable when its item is checked, else null, so it keeps its fixed value.
std::vector<ov::InputVariable*> activeInputs(const QListWidget* list, const ov::Engine& engine) {
    std::vector<ov::InputVariable*> active;
    // The vector has one entry per engine input whatever the list holds, and an input without an
    // item gets null.
    for (std::size_t i = 0; i < engine.numberOfInputVariables(); ++i) {
        const QListWidgetItem* item = list->item(static_cast<int>(i));
        // For example, with inputs a, b and c and only b unchecked, the result is {a, null, c}.
        active.push_back(item && item->checkState() == Qt::Checked ? engine.getInputVariable(i) : nullptr);
    }
    return active;
}

}  // namespace

void OvdExporter::exportToFile() {
    const std::vector<ov::InputVariable*> active = activeInputs(_ui->lst_inputVariables, _engine);
    const bool generate = _ui->rbt_generate->isChecked();
    const int values = _ui->sbx_input_values->value();
    const QString path = _ui->led_to_file->text();
    const QString inputPath = _ui->led_from_file->text();
    // The cursor is declared before progress, so it outlives the progress whose callback holds a
    // reference to it.
    WaitCursor cursor;
    // A grid is counted in advance; rows from a file are counted as they come.
    const qint64 rows = generate ? combinations() : -1;
    // The warning flag is raised only for a generated grid whose count exceeds the stored
    // threshold, and the callback lets the progress take the wait cursor away.
    ExportProgress progress(this, path, rows,
                            generate && ExportControls::exceedsThreshold(rows, "ImEx/OvdExporter.warningThreshold"),
                            [&cursor] { cursor.restore(); });
    const ProgressOvdExporter exporter(exporterOf(*_ui), &progress);
    QString error;
    // Rows go to the file as they are made; the file replaces an existing one only once all went well.
    const ExportProgress::Written written = progress.writeFile(path, [&](std::ostream& stream) {
        if (generate) {
            // Each checked input takes the given number of values, and each null entry keeps the
            // value the user fixed.
            exporter.write(&_engine, stream, values, ov::OvdExporter::EachVariable, active);
            return true;
        }
        std::ifstream input;
        if (!Operation::openForReading(inputPath, input)) {
            error = "File could not be opened.";
            // The export ends here: its progress goes before the box tells why.
            progress.close();
            cursor.restore();
            MessageBox::error(this, "Export Error", Operation::preformatted(error),
                              Operation::unopenedFileText(inputPath));
            return false;
        }
        // The progress is given the file size so it can follow the read position through the
        // input.
        progress.followInput(&input, QFileInfo(inputPath).size());
        exporter.write(&_engine, stream, input);
        return true;
    });
    // A message from opening the input takes precedence over the writer's own error.
    if (error.isEmpty()) error = written.error;
    // This does nothing if the cursor was already restored during the export.
    cursor.restore();
    // Not being created is checked first, then cancellation, then a failed save, so each outcome
    // gets exactly one box.
    if (written.result == Operation::WriteResult::NotCreated) {
        MessageBox::error(this, "Export Error", Operation::preformatted("File could not be created."), path);
    } else if (written.cancelled) {
        MessageBox::information(this, ImEx::languageName(ImEx::Ovd),
                                Operation::preformatted("Export cancelled: no file was written."), path);
    } else if (written.result == Operation::WriteResult::NotSaved) {
        MessageBox::error(this, ImEx::languageName(ImEx::Ovd), Operation::preformatted("File could not be saved."),
                          error.isEmpty() ? path : path + "\n" + error);
    } else {
        MessageBox::information(this, ImEx::languageName(ImEx::Ovd),
                                Operation::preformatted("File successfully saved."), path);
    }
}

void OvdExporter::exportToText() {
    const bool generate = _ui->rbt_generate->isChecked();
    WaitCursor cursor;
    // A grid is counted in advance; rows from a file are counted as they come.
    const qint64 count = generate ? combinations() : -1;
    ExportProgress progress(this, ExportProgress::IntoText(), count,
                            generate && ExportControls::exceedsThreshold(count, "ImEx/OvdExporter.warningThreshold"),
                            [&cursor] { cursor.restore(); });
    const ProgressOvdExporter exporter(exporterOf(*_ui), &progress);
    QString text;
    QString error;
    bool failed = false;
    // The text as the exporter's toString makes it, but a text that cannot grow throws instead of
    // coming out cut short.
    std::ostringstream rows;
    // ostringstream sets badbit when it cannot grow, and the exception then thrown is a
    // std::ios_base::failure, which the std::exception handler below catches.
    rows.exceptions(std::ios::badbit);
    try {
        if (generate) {
            // The grid takes the spin box value and the current check states, as exportToFile
            // does.
            exporter.write(&_engine, rows, _ui->sbx_input_values->value(), ov::OvdExporter::EachVariable,
                           activeInputs(_ui->lst_inputVariables, _engine));
        } else {
            const QString inputPath = _ui->led_from_file->text();
            std::ifstream input;
            if (!Operation::openForReading(inputPath, input)) {
                progress.close();
                cursor.restore();
                MessageBox::error(this, "Export Error",
                                  Operation::preformatted("File to read values from could not be opened."),
                                  Operation::unopenedFileText(inputPath));
                // Progress and cursor were cleared first so that the box is not hidden behind
                // them.
                return;
            }
            progress.followInput(&input, QFileInfo(inputPath).size());
            exporter.write(&_engine, rows, input);
        }
        // Refused before the copy: a text past what the window holds would otherwise show cut, as if whole.
        Operation::checkShowable(rows.tellp());
        text = Operation::showableText(rows.str());
    } catch (const ExportProgress::Cancelled&) {
        // Nothing was asked for but the text: no window, no message.
        return;
    } catch (const std::exception& e) {
        // Out of memory for a huge grid lands here too, as std::bad_alloc.
        failed = true;
        error = QString::fromStdString(e.what());
    }
    // The failure is handled outside the try, so the progress is closed and the cursor restored
    // before the box appears.
    if (failed) {
        progress.close();
        cursor.restore();
        MessageBox::error(this, "Export Error",
                          Operation::preformatted(ImEx::languageName(ImEx::Ovd) + " could not be exported."), error);
        return;
    }
    // The rows give their memory back before the text goes into the window.
    rows.str(std::string());
    // Only the copied text remains here; the string stream has already released its memory.
    ImEx::showExport(ImEx::Ovd, text, this, false, &progress);
}

void OvdExporter::storeChoices() {
    Settings settings;
    settings.setValue("ImEx/OvdExporter.exportHeaders", _ui->cbx_header->isChecked());
    settings.setValue("ImEx/OvdExporter.exportInputValues", _ui->cbx_input_values->isChecked());
    settings.setValue("ImEx/OvdExporter.exportOutputValues", _ui->cbx_output_values->isChecked());
    // Any value other than "space" reads back as tabs in the constructor.
    settings.setValue("ImEx/OvdExporter.separator", _ui->rbt_spaces->isChecked() ? "space" : "tabulation");
}

}  // namespace ovqt
