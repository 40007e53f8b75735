// The chooser of the views' three colours: seven preset schemes, a colour button for each colour and, when
// the settings ask for it, the opacity of the term colours.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QColorDialog;

namespace Ui {
class Skins;
}

namespace ovqt {

class Skins : public QWidget {
    Q_OBJECT
public:
    struct Preset {
        QString name;
        QColor minimum;
        QColor maximum;
        QColor active;
    };

    // Starts with the application's term colours and opacity; emits nothing while it is built.
    explicit Skins(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Skins() override;

    QColor minimumColor() const;
    QColor maximumColor() const;
    QColor activeColor() const;
    // Store the colour and paint its button; no signal.
    void setMinimumColor(const QColor& color);
    void setMaximumColor(const QColor& color);
    void setActiveColor(const QColor& color);
    // Shows the colours a window stores under the prefix ("Surface/": its "minimumColor", "maximumColor" and
    // "contourColor"); a key that is missing starts as the term colour, stored as its default. No signal.
    void showStoredColors(const QString& prefix);

    // Gives the button's colour the new value and emits that colour's signal; any button but the minimum and
    // maximum ones stands for the active colour.
    void setButtonColor(QAbstractButton* button, const QColor& color);

signals:
    // One colour was picked with its button.
    void changedMinimum(const QColor& color);
    void changedMaximum(const QColor& color);
    void changedActive(const QColor& color);
    // A preset was chosen or the opacity changed: read the three colours.
    void changedColors();

public slots:
    // Applies the first preset of that name, if any, and emits changedColors in any case.
    void onChangeSkin(const QString& name);
    // Lets the user pick the button's colour; a cancelled dialog changes nothing.
    void onClickColorButton(QAbstractButton* button);
    // Stores the opacity once the box shows it, and emits changedColors.
    void onChangeOpacity(int value);

private:
    void setup(const QColor& minimum, const QColor& maximum, const QColor& active, int opacity, int iconSize);
    void paintButton(QAbstractButton* button, const QColor& color);

    QList<Preset> _presets;
    int _iconSize = 0;
    QColor _minimumColor;
    QColor _maximumColor;
    QColor _activeColor;
    std::unique_ptr<QColorDialog> _colorDialog;
    std::unique_ptr<Ui::Skins> _ui;
};

}  // namespace ovqt
