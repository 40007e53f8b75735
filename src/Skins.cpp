/*
 * Runs a colour-picking panel: three tool buttons show the minimum, maximum and active colours as
 * square icons, beside a combo box of named presets and an opacity spin box. setup must run first,
 * because every other method reaches the widgets through _ui and paints icons of _iconSize.
 * setButtonColor is the one path that stores a colour, repaints its button and emits that colour's
 * change signal; presets and the colour dialog both feed it. showStoredColors shows colours read
 * from Settings without emitting anything. Opacity goes to Operation::setOpacity and is announced
 * as changedColors.
 */
#include "Skins.h"

#include "ui_Skins.h"

#include "Operation.h"
#include "Settings.h"

#include <QColorDialog>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStandardItem>
#include <QStandardItemModel>

namespace ovqt {

namespace {

// The side, in pixels, of the square icon painted on each colour button.
constexpr int buttonIconSize = 128;

// The stored colour, or the term colour (the setting termKey) when the text names none.
QColor storedColor(const QString& key, const QColor& termColor, const char* termKey) {
    Settings settings;
    settings.noteDefaultMadeOf(key, termColor.name(), termKey);
    // Text that does not parse as a colour gives an invalid QColor, so the term colour is returned
    // in its place.
    const QColor color(settings.valueOrStoreDefault(key, termColor.name()).toString());
    return color.isValid() ? color : termColor;
}

// The names are the combo box texts, and onChangeSkin finds a preset again by its name.
QList<Skins::Preset> presetList() {
    return {
        {"Ovinta (default)", QColor(255, 255, 0), QColor(255, 0, 0), QColor(0, 191, 0)},
        {"Alpine", QColor("#f7f7f7"), QColor("#525252"), QColor(0, 191, 0)},
        {"Desert", QColor("#ffffd4"), QColor("#8c2d04"), QColor("#0166D6")},
        {"Lake", QColor("#eff3ff"), QColor("#084594"), QColor("#945129")},
        {"Mountain", QColor("#edf8e9"), QColor("#005a32"), QColor("#8B3B89")},
        {"Twilight", QColor("#f2f0f7"), QColor("#4a1486"), QColor("#616537")},
        {"Volcano", QColor("#ffffb2"), QColor("#b10026"), QColor("#0272C3")},
    };
}

}  // namespace

// Starts from the colours and opacity that Operation currently holds.
Skins::Skins(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setup(Operation::minimumColor(), Operation::maximumColor(), Operation::selectedColor(), Operation::opacity(),
          buttonIconSize);
}

Skins::~Skins() { Operation::disconnectChildren(this); }

void Skins::setup(const QColor& minimum, const QColor& maximum, const QColor& active, int opacity, int iconSize) {
    _ui = std::make_unique<Ui::Skins>();
    _ui->setupUi(this);

    _ui->btn_min_color->setToolTip(tr("minimum color"));
    _ui->btn_max_color->setToolTip(tr("maximum color"));
    _ui->btn_active_color->setToolTip(tr("active color"));
    _ui->cbx_skins->setToolTip(tr("preset combinations of colors"));
    _ui->sbx_opacity->setToolTip(tr("opacity"));

    _iconSize = iconSize;
    {
        // Blocking this widget's signals keeps the initial colours and opacity from being
        // announced as changes, while the buttons are still painted.
        const QSignalBlocker blocker(this);
        setButtonColor(_ui->btn_min_color, minimum);
        setButtonColor(_ui->btn_max_color, maximum);
        setButtonColor(_ui->btn_active_color, active);
        onChangeOpacity(opacity);
    }

    // The opacity box is shown only when the setting controlColorOpacity is true, and it defaults
    // to false.
    _ui->sbx_opacity->setVisible(Settings().valueOrStoreDefault("controlColorOpacity", false).toBool());

    _presets = presetList();
    {
        // Without the blocker, refilling the box would fire currentIndexChanged and apply a preset
        // during setup.
        const QSignalBlocker blocker(_ui->cbx_skins);
        _ui->cbx_skins->clear();
        // The prompt stays shown until a preset is picked, and cannot be picked itself.
        _ui->cbx_skins->addItem(tr("combinations of colors"));
        // The combo box's default model is a QStandardItemModel, so the prompt at index 0 can be
        // made neither enabled nor selectable.
        if (auto* model = qobject_cast<QStandardItemModel*>(_ui->cbx_skins->model())) {
            QStandardItem* prompt = model->item(0);
            prompt->setFlags(prompt->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        }
        for (const Preset& preset : qAsConst(_presets)) _ui->cbx_skins->addItem(preset.name);
    }

    // The index is turned back into its text, so a preset is reached by name.
    connect(_ui->cbx_skins, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onChangeSkin(_ui->cbx_skins->itemText(index)); });
    for (QToolButton* button : {_ui->btn_min_color, _ui->btn_max_color, _ui->btn_active_color}) {
        connect(button, &QAbstractButton::clicked, this, [this, button] { onClickColorButton(button); });
    }
    connect(_ui->sbx_opacity, QOverload<int>::of(&QSpinBox::valueChanged), this, &Skins::onChangeOpacity);
}

QColor Skins::minimumColor() const { return _minimumColor; }

QColor Skins::maximumColor() const { return _maximumColor; }

QColor Skins::activeColor() const { return _activeColor; }

void Skins::setMinimumColor(const QColor& color) {
    _minimumColor = color;
    paintButton(_ui->btn_min_color, color);
}

void Skins::setMaximumColor(const QColor& color) {
    _maximumColor = color;
    paintButton(_ui->btn_max_color, color);
}

void Skins::setActiveColor(const QColor& color) {
    _activeColor = color;
    paintButton(_ui->btn_active_color, color);
}

void Skins::showStoredColors(const QString& prefix) {
    setMinimumColor(storedColor(prefix + "minimumColor", Operation::minimumColor(), "GraphicVariable/minimumColor"));
    setMaximumColor(storedColor(prefix + "maximumColor", Operation::maximumColor(), "GraphicVariable/maximumColor"));
    setActiveColor(storedColor(prefix + "contourColor", Operation::selectedColor(), "GraphicVariable/selectedColor"));
}

// Any button other than the minimum or maximum one is taken as the active one.
void Skins::setButtonColor(QAbstractButton* button, const QColor& color) {
    if (button == _ui->btn_min_color) {
        setMinimumColor(color);
        emit changedMinimum(color);
    } else if (button == _ui->btn_max_color) {
        setMaximumColor(color);
        emit changedMaximum(color);
    } else {
        setActiveColor(color);
        emit changedActive(color);
    }
}

// Paints a fresh square of _iconSize each time, so setup must set _iconSize before the first call.
void Skins::paintButton(QAbstractButton* button, const QColor& color) {
    QPixmap square(_iconSize, _iconSize);
    square.fill(color);
    button->setIcon(QIcon(square));
}

void Skins::onChangeSkin(const QString& name) {
    {
        // Listeners of a preset want one signal for all three colours, not one per colour.
        const QSignalBlocker blocker(this);
        for (const Preset& preset : qAsConst(_presets)) {
            if (preset.name != name) continue;
            setButtonColor(_ui->btn_min_color, preset.minimum);
            setButtonColor(_ui->btn_max_color, preset.maximum);
            setButtonColor(_ui->btn_active_color, preset.active);
            break;
        }
    }
    // Emitted even when no preset has the name.
    emit changedColors();
}

void Skins::onClickColorButton(QAbstractButton* button) {
    // The dialog opens at the button's current colour; the active colour serves for any button
    // other than the minimum or maximum one.
    QColor start = _activeColor;
    if (button == _ui->btn_min_color) start = _minimumColor;
    if (button == _ui->btn_max_color) start = _maximumColor;

    // The dialog is kept in a member and replaced on the next click; exec runs it modally.
    _colorDialog = std::make_unique<QColorDialog>(start, this);
    _colorDialog->setWindowTitle(tr("Select Color"));
    _colorDialog->setOption(QColorDialog::ShowAlphaChannel);
    // A cancelled dialog gives an invalid colour, so nothing changes and no signal is sent.
    const QColor picked = _colorDialog->exec() == QDialog::Accepted ? _colorDialog->selectedColor() : QColor();
    if (!picked.isValid()) return;
    setButtonColor(button, picked);
}

void Skins::onChangeOpacity(int value) {
    if (value != _ui->sbx_opacity->value()) {
        // The box answers through its own valueChanged, with the value it can show.
        _ui->sbx_opacity->setValue(value);
        return;
    }
    // Reached only when the value equals what the box shows, so Operation never gets an opacity
    // that the box cannot display.
    Operation::setOpacity(value);
    emit changedColors();
}

}  // namespace ovqt
