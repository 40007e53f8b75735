/*
 * Lets the user pick two input variables as axes, the output variables to draw, the contour and
 * range colours, and a source of rows (a generated grid or an OVD dataset file), then writes an R
 * surface script for them. setEngine copies the engine into _engine and refills the controls, and
 * every later step reads that copy. A click on export checks for inputs and outputs, puts up a
 * wait cursor and calls exportScript. exportScript picks one of three paths: show the script as
 * text, save it to a file, or write an OVD dataset whose commit waits on saving a script that
 * loads it. writeScript does the writing for all three, either pointing at the dataset file or
 * embedding rows streamed from the grid or the input file. _waiting records the override cursor,
 * so restoreCursor undoes it once however many failure paths call it.
 */
#include "RScriptExporter.h"

#include "ui_RScriptExporter.h"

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
#include "Skins.h"

#include "ov/Exception.h"
#include "ov/imex/OvdExporter.h"
#include "ov/imex/RScriptExporter.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QScreen>

#include <fstream>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace ovqt {

namespace {

// Inputs A and B vary on the grid; every other entry stays null, so that input keeps its fixed value.
std::vector<ov::InputVariable*> axes(const ov::Engine& engine, int a, int b) {
    // One entry per input, all null at first. When a and b are equal, the same entry is set twice
    // and only one input varies.
    std::vector<ov::InputVariable*> active(engine.numberOfInputVariables(), nullptr);
    // Example: with three inputs, a = 0 and b = 2 give {input 0, null, input 2}.
    for (int axis : {a, b}) active.at(static_cast<std::size_t>(axis)) = engine.getInputVariable(axis);
    return active;
}

}  // namespace

// _engine is this window's own copy, replaced by each call to setEngine.
RScriptExporter::RScriptExporter(QWidget* parent) : QWidget(parent), _engine(""), _ui(new Ui::RScriptExporter) {
    setWindowFlags(windowFlags() | Qt::Tool);
    _ui->setupUi(this);
    // The window takes its layout's size and cannot be resized, hence the cap on the combo boxes'
    // width below.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The group makes the two source buttons exclusive: checking one unchecks the other.
    auto* sources = new QButtonGroup(this);
    sources->addButton(_ui->rbt_generate);
    sources->addButton(_ui->rbt_from_file);
    sources->setExclusive(true);
    // Clicks only: a source set from code leaves the fields' state alone.
    connect(sources, &QButtonGroup::idClicked, this, &RScriptExporter::onChangeBetweenGenerateAndFile);
    // A check set from code emits no idClicked, so the fields are first enabled by setEngine's
    // direct call to onChangeBetweenGenerateAndFile.
    _ui->rbt_generate->setChecked(true);

    // A right click then emits customContextMenuRequested, which opens the check-list menu instead
    // of a default one.
    _ui->lst_outputVariables->setContextMenuPolicy(Qt::CustomContextMenu);
    // The axes show the input names whole, though never so wide that the fixed-size window leaves its screen.
    if (const QScreen* screen = this->screen()) {
        // Example: a screen 1920 pixels wide allows each axis box at most 640.
        _ui->cbx_inputA->setMaximumWidth(screen->availableGeometry().width() / 3);
        _ui->cbx_inputB->setMaximumWidth(screen->availableGeometry().width() / 3);
    }

    // Loads the colours stored under this prefix, the same prefix the colour slots below write to.
    _ui->skins->showStoredColors("ImEx/RScriptExporter.");
    // The skin's active-colour button serves as the contour colour. Without such a child, the
    // button keeps its own text.
    if (auto* contourButton = _ui->skins->findChild<QAbstractButton*>("btn_active_color")) {
        contourButton->setText("contour");
        contourButton->setToolTip("contour color");
    }

    _ui->btn_customValues->setToolTip("change input values of unselected variables...");
    _ui->lbl_x->setToolTip("horizontal axis");
    _ui->cbx_inputA->setToolTip("input variable in horizontal axis");
    _ui->lbl_y->setToolTip("vertical axis");
    _ui->cbx_inputB->setToolTip("input variable in vertical axis");
    _ui->lst_outputVariables->setToolTip("output variables in colors");
    _ui->rbt_generate->setToolTip("generate surface based on combinations of input values");
    _ui->sbx_input_values->setToolTip("number of values equally distributed over the range of each input variable");
    _ui->sbx_total_values->setToolTip("number of combinations based on the number of values for each input variable");
    _ui->rbt_from_file->setToolTip("generate surface based on the input values given in the file");
    _ui->led_from_file->setToolTip("path to file");
    _ui->btn_browse_input->setToolTip("browse...");
    _ui->cbx_exportOvd->setToolTip("export OVD to a file and import the file in the R script");
    _ui->led_exportOvd->setToolTip("path to file");
    _ui->btn_browse_df->setToolTip("browse...");
    _ui->cbx_save_file->setToolTip("save the R script to the given file");
    _ui->led_to_file->setToolTip("path to file");
    _ui->btn_browse_output->setToolTip("browse...");

    connect(_ui->skins, &Skins::changedMinimum, this, &RScriptExporter::onChangeMinimumColor);
    connect(_ui->skins, &Skins::changedMaximum, this, &RScriptExporter::onChangeMaximumColor);
    connect(_ui->skins, &Skins::changedActive, this, &RScriptExporter::onChangeContourColor);
    connect(_ui->skins, &Skins::changedColors, this, &RScriptExporter::onChangeColors);
    connect(_ui->btn_export, &QPushButton::clicked, this, &RScriptExporter::onClickExport);
    // Any change to the values per input recounts the grid shown in the total box.
    connect(_ui->sbx_input_values, QOverload<int>::of(&QSpinBox::valueChanged), this, &RScriptExporter::onChangeValue);
    connect(_ui->btn_browse_input, &QToolButton::clicked, this, &RScriptExporter::onClickBrowseFromFile);
    connect(_ui->btn_browse_output, &QToolButton::clicked, this, &RScriptExporter::onClickBrowseToFile);
    connect(_ui->btn_browse_df, &QToolButton::clicked, this, &RScriptExporter::onClickBrowseExportOvdFile);
    connect(_ui->cbx_exportOvd, &QCheckBox::clicked, this, [this] { _ui->led_exportOvd->setFocus(); });
    connect(_ui->cbx_save_file, &QCheckBox::clicked, this, [this] { _ui->led_to_file->setFocus(); });
    connect(_ui->lst_outputVariables, &QListWidget::itemClicked, this, &RScriptExporter::onChangeValue);
    connect(_ui->lst_outputVariables, &QListWidget::customContextMenuRequested, this,
            &RScriptExporter::onRequestContextMenuOnInputVariables);
    connect(_ui->btn_customValues, &QToolButton::clicked, this, &RScriptExporter::onClickFixValues);
    // Changing an axis recounts too, since equal axes make a one-axis grid and different axes a
    // two-axis grid.
    connect(_ui->cbx_inputA, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RScriptExporter::onChangeValue);
    connect(_ui->cbx_inputB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RScriptExporter::onChangeValue);
    // Typing a path ticks its box and clearing it unticks it, so the boxes follow the fields.
    connect(_ui->led_to_file, &QLineEdit::textChanged, this, &RScriptExporter::onChangeOutputFileName);
    connect(_ui->led_from_file, &QLineEdit::textChanged, this, &RScriptExporter::onChangeInputFileName);
    connect(_ui->led_exportOvd, &QLineEdit::textChanged, this, &RScriptExporter::onChangeDatasetFileName);
}

RScriptExporter::~RScriptExporter() {
    Operation::disconnectChildren(this);
    // An open menu goes before the engine its views are bound to.
    delete _menu.data();
}

void RScriptExporter::setEngine(const ov::Engine* engine) {
    // The exporter works from this copy, so later edits in the main window reach it only through
    // another call.
    _engine = *engine;
    QStringList inputs;
    for (const ov::InputVariable* input : _engine.inputVariables())
        inputs.append(QString::fromStdString(input->getName()));
    // Cleared first, so names from a previous engine do not stay.
    _ui->cbx_inputA->clear();
    _ui->cbx_inputB->clear();
    _ui->cbx_inputA->addItems(inputs);
    _ui->cbx_inputB->addItems(inputs);
    if (!inputs.isEmpty()) {
        _ui->cbx_inputA->setCurrentIndex(0);
        // 1 % size puts B on input 1 when there are two or more inputs, and on input 0 when there
        // is one. Example: size 1 gives 0, size 3 gives 1.
        _ui->cbx_inputB->setCurrentIndex(1 % inputs.size());
    }
    QStringList outputs;
    for (const ov::OutputVariable* output : _engine.outputVariables())
        outputs.append(QString::fromStdString(output->getName()));
    // Up to four rows show whole beside the axes.
    ExportControls::fillCheckList(_ui->lst_outputVariables, outputs, 4);
    // Called directly, since the checked source was set from code; it also enables the fields and
    // moves the focus.
    onChangeBetweenGenerateAndFile();
}

qint64 RScriptExporter::combinations() const {
    const int a = _ui->cbx_inputA->currentIndex();
    // Index -1 means an empty combo box, so no axes. The same index in both boxes counts one axis,
    // different indices two.
    const int axes = a < 0 ? 0 : (_ui->cbx_inputB->currentIndex() == a ? 1 : 2);
    return Operation::combinations(_ui->sbx_input_values->value(), axes);
}

void RScriptExporter::onChangeValue() {
    // Shows the count in the total box. Past the stored warning threshold it may offer the
    // question below, which points at the save-to-file box.
    ExportControls::showCombinations(this, combinations(), _ui->sbx_total_values, _ui->cbx_save_file,
                                     "ImEx/RScriptExporter.warningThreshold",
                                     " To avoid memory issues, the R script should be exported to a file.\n\n"
                                     "Do you want to export the R script to a file instead?");
}

void RScriptExporter::onClickBrowseFromFile() {
    const QString path =
        FileDialogs::getOpenFileNameInRecent(this, "Select input dataset", "Ovinta Dataset (*.ovd);;All files (*.*)");
    if (path.isEmpty()) return;
    _ui->led_from_file->setText(path);
    // Picking a file also selects the file source. The text change above has already done this
    // when the path is not empty.
    _ui->rbt_from_file->setChecked(true);
}

void RScriptExporter::onClickBrowseExportOvdFile() {
    const QString path = FileDialogs::getSaveFileNameInRecent(this, "Export to", "Ovinta Dataset (*.ovd)");
    if (path.isEmpty()) return;
    _ui->led_exportOvd->setText(path);
    // A chosen path also ticks the dataset box, so the next export writes it.
    _ui->cbx_exportOvd->setChecked(true);
}

void RScriptExporter::onClickBrowseToFile() {
    const QString path = FileDialogs::getSaveFileNameInRecent(this, "Export to", "R Script (*.R)");
    if (path.isEmpty()) return;
    _ui->led_to_file->setText(path);
    // A chosen path also ticks the save box, so the next export saves to it rather than showing
    // text.
    _ui->cbx_save_file->setChecked(true);
}

void RScriptExporter::onChangeBetweenGenerateAndFile() {
    const bool generate = _ui->rbt_generate->isChecked();
    // Only the chosen source's fields stay enabled, and the focus goes to the one to fill next.
    _ui->sbx_input_values->setEnabled(generate);
    _ui->sbx_total_values->setEnabled(generate);
    _ui->btn_customValues->setEnabled(generate);
    _ui->led_from_file->setEnabled(!generate);
    _ui->btn_browse_input->setEnabled(!generate);
    if (generate)
        _ui->sbx_input_values->setFocus();
    else
        _ui->led_from_file->setFocus();
}

// Clearing the path unticks saving, so the export falls back to showing the script as text.
void RScriptExporter::onChangeOutputFileName(const QString& text) { _ui->cbx_save_file->setChecked(!text.isEmpty()); }

void RScriptExporter::onChangeDatasetFileName(const QString& text) { _ui->cbx_exportOvd->setChecked(!text.isEmpty()); }

void RScriptExporter::onChangeInputFileName(const QString& text) {
    // Only selects the file source: clearing the path leaves the source as it was.
    if (!text.isEmpty()) _ui->rbt_from_file->setChecked(true);
}

std::unique_ptr<QMenu> RScriptExporter::fixedValuesMenu() {
    const int a = _ui->cbx_inputA->currentIndex();
    const int b = _ui->cbx_inputB->currentIndex();
    // The predicate holds for the two axis indices. k is compared as an int, so an index of -1
    // matches no input.
    return inputValuesMenu(&_engine,
                           [a, b](std::size_t k) { return static_cast<int>(k) == a || static_cast<int>(k) == b; });
}

void RScriptExporter::onClickFixValues() {
    // Opens one pixel right of the cursor. The menu is held in _menu while it runs, so the
    // destructor can delete it.
    ExportControls::runMenu(this, _menu, fixedValuesMenu(), QCursor::pos() + QPoint(1, 0));
}

std::unique_ptr<QMenu> RScriptExporter::outputVariablesMenu() { return ExportControls::checkListMenu(); }

void RScriptExporter::onRequestContextMenuOnInputVariables(const QPoint& position) {
    // The position comes in viewport coordinates and is mapped to the screen for the popup.
    const QString chosen = ExportControls::runMenu(this, _menu, outputVariablesMenu(),
                                                   _ui->lst_outputVariables->viewport()->mapToGlobal(position));
    // Nothing chosen, or the window closed while the menu was open and is gone.
    if (!chosen.isEmpty()) onOutputVariablesAction(chosen);
}

void RScriptExporter::onOutputVariablesAction(const QString& text) {
    // The count does not depend on the outputs: nothing to recount.
    ExportControls::applyCheckListEntry(_ui->lst_outputVariables, text);
}

void RScriptExporter::onChangeMinimumColor(const QColor& color) {
    // Stored as the colour's #rrggbb name, under the key the constructor's prefix reads back.
    Settings().setValue("ImEx/RScriptExporter.minimumColor", color.name());
}

void RScriptExporter::onChangeMaximumColor(const QColor& color) {
    Settings().setValue("ImEx/RScriptExporter.maximumColor", color.name());
}

void RScriptExporter::onChangeContourColor(const QColor& color) {
    Settings().setValue("ImEx/RScriptExporter.contourColor", color.name());
}

// A whole new scheme stores all three colours together, so the three keys stay consistent.
void RScriptExporter::onChangeColors() {
    Settings settings;
    settings.setValue("ImEx/RScriptExporter.minimumColor", _ui->skins->minimumColor().name());
    settings.setValue("ImEx/RScriptExporter.maximumColor", _ui->skins->maximumColor().name());
    settings.setValue("ImEx/RScriptExporter.contourColor", _ui->skins->activeColor().name());
}

void RScriptExporter::restoreCursor() {
    // Each override cursor needs exactly one restore. The flag lets every failure path call this
    // while only the first call acts.
    if (!_waiting) return;
    _waiting = false;
    QApplication::restoreOverrideCursor();
}

void RScriptExporter::onClickExport() {
    // Rows are written between events, and this window is deleted once closed.
    const CloseHold hold(this);
    // Both boxes are filled from the same list, so an empty one means the engine has no inputs.
    if (_ui->cbx_inputA->count() == 0 || _ui->cbx_inputB->count() == 0) {
        MessageBox::error(this, "Engine Error",
                          Operation::preformatted("Engine has no input variables to export the R surface script."),
                          QString());
        return;
    }
    if (_ui->lst_outputVariables->count() == 0) {
        MessageBox::error(this, "Engine Error",
                          Operation::preformatted("Engine has no output variables to export the R surface script."),
                          QString());
        return;
    }
    // The wait cursor goes up only after the checks, so their boxes need no restore.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    _waiting = true;
    // Lets the cursor repaint before the long export, while user input stays queued and cannot
    // start a second export.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    exportScript();
    // Does nothing if a failure path has already restored the cursor.
    restoreCursor();
}

bool RScriptExporter::openInputDataset(std::ifstream& input, ExportProgress* progress) {
    const QString inputPath = _ui->led_from_file->text();
    // On success the cursor stays up, since writing continues.
    if (Operation::openForReading(inputPath, input)) return true;
    // The export ends here: its progress goes before the box tells why.
    if (progress) progress->close();
    restoreCursor();
    MessageBox::error(this, "Export Error", Operation::preformatted("File could not be opened."),
                      Operation::unopenedFileText(inputPath));
    return false;
}

bool RScriptExporter::writeDatasetFile(const std::function<bool()>& beforeCommit) {
    const QString path = _ui->led_exportOvd->text();
    const bool generate = _ui->rbt_generate->isChecked();
    std::ifstream input;
    // A file source is opened before any progress exists. A failure has already shown its box and
    // ends the export.
    if (!generate && !openInputDataset(input)) return false;
    // A grid is counted in advance; rows from a file are counted as they come.
    const qint64 rows = generate ? combinations() : -1;
    // Also passes whether a generated grid is past the warning threshold, and a callback that
    // takes the wait cursor down.
    ExportProgress progress(this, path, rows,
                            generate && ExportControls::exceedsThreshold(rows, "ImEx/RScriptExporter.warningThreshold"),
                            [this] { restoreCursor(); });
    if (!generate) progress.followInput(&input, QFileInfo(_ui->led_from_file->text()).size());
    const ProgressOvdExporter exporter(ov::OvdExporter(" "), &progress);
    bool followerFailed = false;
    // Runs once the rows are written, before the file is committed. It closes the progress and
    // runs beforeCommit; a false result keeps the old dataset and marks the failure so no second
    // box follows.
    const auto follower = [&] {
        if (!beforeCommit) return true;
        // The rows are whole: what follows tells its own outcome, without the dialog.
        progress.close();
        followerFailed = !beforeCommit();
        return !followerFailed;
    };
    // Streamed row by row, as the dataset window writes its file: memory does not grow with the rows.
    const auto dataset = [&](std::ostream& stream) {
        // A grid of the chosen values per input, on which only the two axis inputs vary.
        if (generate)
            exporter.write(&_engine, stream, _ui->sbx_input_values->value(), ov::OvdExporter::EachVariable,
                           axes(_engine, _ui->cbx_inputA->currentIndex(), _ui->cbx_inputB->currentIndex()));
        else
            exporter.write(&_engine, stream, input);
        return true;
    };
    const ExportProgress::Written written = progress.writeFile(path, dataset, follower);
    // Saved means the rows and any follower both succeeded.
    if (written.result == Operation::WriteResult::Saved) return true;
    restoreCursor();
    // What followed the rows has said why it failed; the old dataset stays.
    if (followerFailed) return false;
    // A cancelled export names the script path as well when one was to be saved, since neither
    // file was written.
    if (written.cancelled) {
        const QString script = _ui->led_to_file->text();
        MessageBox::information(this, windowTitle(), Operation::preformatted("Export cancelled: no file was written."),
                                _ui->cbx_save_file->isChecked() ? script + "\n" + path : path);
        return false;
    }
    QString error = written.error;
    // The words the library gives a file it cannot create or write.
    if (error.isEmpty()) {
        // NotCreated means the file never opened; any other failure happened while writing.
        const std::string failed = written.result == Operation::WriteResult::NotCreated ? "created" : "written";
        error = ov::Exception("[file error] file <" + path.toStdString() + "> could not be " + failed,
                              "src/RScriptExporter", __LINE__, "ovqt::RScriptExporter::writeDatasetFile")
                    .what();
    }
    MessageBox::error(this, "Export Error", Operation::preformatted(Operation::escapeHtml(error)), path);
    return false;
}

void RScriptExporter::exportScript() {
    const bool datasetFile = _ui->cbx_exportOvd->isChecked();
    if (!_ui->cbx_save_file->isChecked()) {
        // Showing text: the dataset file, if asked for, is written first and alone. A failure
        // there has already been reported.
        if (datasetFile && !writeDatasetFile()) return;
        // Only a script that embeds the dataset writes rows.
        const bool generate = _ui->rbt_generate->isChecked();
        // A script that only loads a dataset file carries no rows, so its progress gets the
        // unknown count -1.
        const qint64 rows = !datasetFile && generate ? combinations() : -1;
        ExportProgress progress(
            this, ExportProgress::IntoText(), rows,
            !datasetFile && generate && ExportControls::exceedsThreshold(rows, "ImEx/RScriptExporter.warningThreshold"),
            [this] { restoreCursor(); });
        std::ostringstream text;
        // A text that cannot grow fails the script instead of showing it cut short.
        text.exceptions(std::ios::badbit);
        try {
            // writeScript shows its own error box, so a false result just ends the export.
            if (!writeScript(text, datasetFile ? nullptr : &progress)) return;
        } catch (const ExportProgress::Cancelled&) {
            // Nothing was asked for but the text: no window, no message.
            return;
        }
        QString shown;
        try {
            // Refused before the copy: a text past what the window holds would otherwise show cut, as if whole.
            Operation::checkShowable(text.tellp());
            shown = Operation::showableText(text.str());
        } catch (const std::exception& e) {
            progress.close();
            restoreCursor();
            MessageBox::error(this, "Export Error", Operation::preformatted(e.what()), QString());
            return;
        }
        // The script gives its memory back before the text goes into the window.
        text.str(std::string());
        // The progress goes with the text into the window.
        ImEx::showExport(ImEx::RScript, shown, this, false, &progress);
        return;
    }

    const QString path = _ui->led_to_file->text();
    if (!datasetFile) {
        // saveScript reports its own failures, so only success needs a message here.
        if (saveScript())
            MessageBox::information(this, windowTitle(), Operation::preformatted("R script was successfully created."),
                                    path);
        return;
    }
    // The script loads the dataset: the dataset, whole, waits for the script, and neither replaces its old file
    // unless both were written.
    if (writeDatasetFile([this] { return saveScript(); }))
        MessageBox::information(this, windowTitle(),
                                Operation::preformatted("R script and data.frame were successfully created."),
                                path + "\n" + _ui->led_exportOvd->text());
}

bool RScriptExporter::saveScript() {
    const QString path = _ui->led_to_file->text();
    // Only a script that embeds the dataset writes rows.
    const bool embedding = !_ui->cbx_exportOvd->isChecked();
    const bool generate = _ui->rbt_generate->isChecked();
    const qint64 rows = embedding && generate ? combinations() : -1;
    ExportProgress progress(
        this, path, rows,
        embedding && generate && ExportControls::exceedsThreshold(rows, "ImEx/RScriptExporter.warningThreshold"),
        [this] { restoreCursor(); });
    bool scriptFailed = false;
    // The script replaces an existing file only once it is whole; writeScript reports its own failures.
    const ExportProgress::Written written = progress.writeFile(path, [&](std::ostream& stream) {
        scriptFailed = !writeScript(stream, embedding ? &progress : nullptr);
        return !scriptFailed;
    });
    restoreCursor();
    // Checked in order: not created, then cancelled, then not saved. scriptFailed skips the box,
    // since writeScript has already shown why.
    if (written.result == Operation::WriteResult::NotCreated) {
        MessageBox::error(this, "Export Error", Operation::preformatted("File could not be created."), path);
    } else if (written.cancelled) {
        MessageBox::information(this, windowTitle(), Operation::preformatted("Export cancelled: no file was written."),
                                path);
    } else if (written.result == Operation::WriteResult::NotSaved) {
        if (!scriptFailed)
            MessageBox::error(this, "Export Error", Operation::preformatted("File could not be saved."), path);
    } else {
        return true;
    }
    return false;
}

bool RScriptExporter::writeScript(std::ostream& stream, ExportProgress* progress) {
    // Both indices are valid here, since onClickExport has checked that the axis boxes are not
    // empty.
    const ov::InputVariable* a = _engine.getInputVariable(static_cast<std::size_t>(_ui->cbx_inputA->currentIndex()));
    const ov::InputVariable* b = _engine.getInputVariable(static_cast<std::size_t>(_ui->cbx_inputB->currentIndex()));
    std::vector<ov::OutputVariable*> outputs;
    // Row i stands for output variable i, as setEngine filled the list in engine order.
    for (int i = 0; i < _ui->lst_outputVariables->count(); ++i)
        if (_ui->lst_outputVariables->item(i)->checkState() == Qt::Checked)
            outputs.push_back(_engine.getOutputVariable(static_cast<std::size_t>(i)));

    ov::RScriptExporter exporter;
    // Each colour goes over as its #rrggbb name.
    exporter.setContourColor(_ui->skins->activeColor().name().toStdString());
    exporter.setMinimumColor(_ui->skins->minimumColor().name().toStdString());
    exporter.setMaximumColor(_ui->skins->maximumColor().name().toStdString());

    try {
        // The script only names the dataset path, so no rows are read and the input file is not
        // opened.
        if (_ui->cbx_exportOvd->isChecked()) {
            exporter.writeScriptLoadingDataset(&_engine, stream, a, b, _ui->led_exportOvd->text().toStdString(),
                                               outputs);
            return true;
        }
        const bool generate = _ui->rbt_generate->isChecked();
        // Declared here so the stream stays open through the embedding call below.
        std::ifstream input;
        if (!generate) {
            if (!openInputDataset(input, progress)) return false;
            // With a file, progress follows the bytes read against the file's size.
            if (progress) progress->followInput(&input, QFileInfo(_ui->led_from_file->text()).size());
        }
        // Each row is counted as it streams into the script.
        const ProgressOvdExporter rows(ov::OvdExporter(" "), progress);
        if (generate)
            exporter.writeScriptEmbeddingDataset(&_engine, stream, a, b, _ui->sbx_input_values->value(),
                                                 ov::OvdExporter::EachVariable, outputs, rows);
        else
            exporter.writeScriptEmbeddingDataset(&_engine, stream, a, b, input, outputs, rows);
        return true;
    } catch (const std::exception& e) {
        // Out of memory for a huge grid shown as text lands here too, as std::bad_alloc.
        if (progress) progress->close();
        restoreCursor();
        MessageBox::error(this, "Export Error",
                          Operation::preformatted(Operation::escapeHtml(QString::fromStdString(e.what()))), QString());
        return false;
    }
}

}  // namespace ovqt
