// The R script export window: a script that plots the checked outputs of a private engine copy over one or two
// inputs, from a dataset embedded in it or written beside it, saved to a file or shown as text.
#pragma once

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <iosfwd>
#include <memory>

#include "ov/Engine.h"

class QPoint;

namespace Ui {
class RScriptExporter;
}

namespace ovqt {

class ExportProgress;

class RScriptExporter : public QWidget {
    Q_OBJECT
public:
    explicit RScriptExporter(QWidget* parent = nullptr);
    ~RScriptExporter() override;

    // Takes a copy of the engine (not kept): the first two inputs on the axes, every output checked.
    void setEngine(const ov::Engine* engine);
    // The window's own copy, whose inputs off the axes hold the values every row uses.
    ov::Engine* engine() { return &_engine; }

    // The number of values, squared when the axes hold two different inputs; 1 without inputs.
    qint64 combinations() const;

    // Writes the script into the stream with the chosen inputs, outputs and colours, the dataset embedded or
    // loaded from the dataset path. Shows its own error box and returns false when the rows fail. Embedded
    // rows count into the progress when one is given, and end with ExportProgress::Cancelled when it is.
    bool writeScript(std::ostream& stream, ExportProgress* progress = nullptr);

    std::unique_ptr<QMenu> fixedValuesMenu();
    std::unique_ptr<QMenu> outputVariablesMenu();
    // Checks, unchecks or toggles every output as the list menu's entry of that text says.
    void onOutputVariablesAction(const QString& text);

public slots:
    void exportScript();
    void onClickFixValues();
    void onRequestContextMenuOnInputVariables(const QPoint& position);
    void onChangeMinimumColor(const QColor& color);
    void onChangeMaximumColor(const QColor& color);
    void onChangeContourColor(const QColor& color);
    void onChangeColors();
    void onChangeValue();
    void onClickBrowseFromFile();
    void onClickBrowseExportOvdFile();
    void onClickBrowseToFile();
    void onChangeBetweenGenerateAndFile();
    // Each path field keeps its own switch in step.
    void onChangeOutputFileName(const QString& text);
    void onChangeInputFileName(const QString& text);
    void onChangeDatasetFileName(const QString& text);
    void onClickExport();

private:
    // Writes the dataset file; beforeCommit, when given, runs once the rows are whole, and the dataset replaces
    // its old file only when it succeeds. Shows its own error box and returns false on failure.
    bool writeDatasetFile(const std::function<bool()>& beforeCommit = nullptr);
    // Writes the script file; shows its own box unless it succeeds.
    bool saveScript();
    // Opens the dataset to read the rows from; shows its own error box and returns false when it cannot, the
    // progress of the export that reads it, if any, closed first.
    bool openInputDataset(std::ifstream& input, ExportProgress* progress = nullptr);
    void restoreCursor();

    ov::Engine _engine;
    // The pop-up menu open at the moment, if any.
    QPointer<QMenu> _menu;
    // Set while an export shows the wait cursor, so the cursor is taken away exactly once.
    bool _waiting = false;
    std::unique_ptr<Ui::RScriptExporter> _ui;
};

}  // namespace ovqt
