// The colour preferences window: the colour-scheme chooser above a live preview of an example output
// variable, whose fuzzy output is activated through an implication the user picks. Every change is stored
// in the settings at once.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QColor;
class QComboBox;

namespace ov {
class Engine;
class TNorm;
}  // namespace ov

namespace Ui {
class Colors;
}

namespace ovqt {

class VariableController;

class Colors : public QWidget {
    Q_OBJECT
public:
    // A tool window; stores the chooser's colours (the application's current ones) and emits nothing.
    explicit Colors(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Colors() override;

    // Refills the preview's fuzzy output through the implication, which the window takes over.
    void setImplication(ov::TNorm* implication);

    // The preview and its parts, for whoever shows or checks them.
    VariableController* previewController() const;
    ov::Engine* previewEngine() const;
    // The implication combo box lives in the preview's title row and dies with the preview.
    QComboBox* implicationBox() const;

signals:
    // The stored colours or the opacity changed.
    void changedColors();

public slots:
    void onChangedMinimum(const QColor& color);
    void onChangedMaximum(const QColor& color);
    void onChangedActive(const QColor& color);
    void onChangedColors();
    // Throws the factory's error for a name it does not know.
    void onChangeImplication(const QString& name);

private:
    std::unique_ptr<ov::Engine> _engine;
    std::unique_ptr<ov::TNorm> _implication;
    std::unique_ptr<VariableController> _controller;
    QPointer<QComboBox> _implicationBox;
    std::unique_ptr<Ui::Colors> _ui;
};

}  // namespace ovqt
