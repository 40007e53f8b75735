// The dataset export window: a private engine copy evaluated over a grid of the checked inputs (the others
// held at values the user fixes) or over the rows of a dataset file, written as OVD to a file or shown as text.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include "ov/Engine.h"

class QListWidget;
class QPoint;

namespace Ui {
class OvdExporter;
}

namespace ovqt {

class OvdExporter : public QWidget {
    Q_OBJECT
public:
    explicit OvdExporter(QWidget* parent = nullptr);
    ~OvdExporter() override;

    // Takes a copy of the engine (not kept) and lists its inputs, all checked.
    void setEngine(const ov::Engine* engine);
    // The window's own copy, whose unchecked inputs hold the values every exported row uses.
    ov::Engine* engine() { return &_engine; }

    // The number of values to the power of the number of checked inputs, saturating.
    qint64 combinations() const;

    // The menus of the fixed-values button and of the input list, owned by the caller.
    std::unique_ptr<QMenu> fixedValuesMenu();
    std::unique_ptr<QMenu> inputVariablesMenu();
    // Checks, unchecks or toggles every input as the list menu's entry of that text says, then recounts.
    void onInputVariablesAction(const QString& text);

public slots:
    void onChangeValue();
    void onClickBrowseFromFile();
    void onClickBrowseToFile();
    void onUpdateHeader();
    void onClickFixValues();
    void onRequestContextMenuOnInputVariables(const QPoint& position);
    void onChangeBetweenGenerateAndFile();
    // Each path field keeps its own switch in step: a dataset to save, or the source to read.
    void onChangeOutputFileName(const QString& text);
    void onChangeInputFileName(const QString& text);
    void onClickExport();

private:
    void exportToFile();
    void exportToText();
    void storeChoices();

    ov::Engine _engine;
    // The pop-up menu open at the moment, if any.
    QPointer<QMenu> _menu;
    std::unique_ptr<Ui::OvdExporter> _ui;
};

}  // namespace ovqt
