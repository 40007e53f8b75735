/*
 * Implements a dialog with a coloured title strip, an optional header, an optional monospace body
 * and a standard button box. The type sets the colours, the window title and the type's buttons;
 * title, header, body and buttons can then be set in any order. A click stores the clicked
 * standard button as the dialog's result. accept and reject both only hide the box, so result()
 * reports that button, not Accepted or Rejected. The static helpers run a box modally and return
 * that button.
 */
#include "MessageBox.h"

#include "Operation.h"
#include "ui_MessageBox.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

namespace ovqt {

MessageBox::MessageBox(QWidget* parent) : QDialog(parent), _ui(std::make_unique<Ui::MessageBox>()) {
    _ui->setupUi(this);
    // The form's placeholder texts are cleared, so a part that is never set shows nothing.
    _ui->lbl_title->setText(QString());
    _ui->lbl_header->setText(QString());
    _ui->lbl_body->setText(QString());
    QFont bold = _ui->lbl_title->font();
    bold.setWeight(75);
    _ui->lbl_title->setFont(bold);
    _ui->lbl_title->setAutoFillBackground(true);
    _ui->lbl_header->setVisible(false);
    _ui->scr_body->setVisible(false);

    // An unwrapped monospace body keeps columns of text aligned. It can be selected with the
    // mouse, but it takes no focus, so keys stay with the buttons.
    _ui->lbl_body->setWordWrap(false);
    _ui->lbl_body->setFont(Operation::monospaceFont());
    _ui->lbl_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _ui->lbl_body->setFocusPolicy(Qt::NoFocus);
    _ui->lbl_body->setAutoFillBackground(true);
    QPalette white = _ui->lbl_body->palette();
    white.setColor(QPalette::Window, Qt::white);
    _ui->lbl_body->setPalette(white);
    _ui->lbl_buttonBox->setVisible(false);

    Operation::removeContextHelpButton(this);
    setWindowFlags(windowFlags() | Qt::Dialog);
    // The box is sized exactly to its contents until setSizeFixed(false) lifts the constraint.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The button box emits clicked before accepted or rejected, so onClick stores the button
    // before the box is hidden.
    connect(_ui->buttonBox, &QDialogButtonBox::clicked, this, &MessageBox::onClick);
    connect(_ui->buttonBox, &QDialogButtonBox::accepted, this, &MessageBox::accept);
    connect(_ui->buttonBox, &QDialogButtonBox::rejected, this, &MessageBox::reject);
}

MessageBox::MessageBox(QWidget* parent, int type, const QString& title, const QString& header, const QString& body,
                       QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton)
    : MessageBox(parent) {
    // setType installs the type's buttons first; the setButtons call below replaces them with the
    // ones passed.
    setType(type);
    setTitle(title);
    setHeader(header);
    setBody(body);
    setButtons(buttons, defaultButton);
}

MessageBox::~MessageBox() { Operation::disconnectChildren(this); }

void MessageBox::setType(int type) {
    _type = type;
    // An unknown type keeps the current palette colours and leaves the window title and buttons as
    // they are.
    QColor text = palette().color(QPalette::WindowText);
    QColor background = palette().color(QPalette::Window);
    // Each known type sets its window title and buttons: Question gives Yes and No, with Yes as
    // the default.
    const auto apply = [this](const char* windowTitle, QDialogButtonBox::StandardButtons buttons,
                              QDialogButtonBox::StandardButton byDefault) {
        setWindowTitle(windowTitle);
        setButtons(buttons, byDefault);
    };
    switch (type) {
        case Information:
            text = QColor(110, 170, 30).darker(127);
            background = QColor(110, 170, 30).lighter(229);
            apply("Information", QDialogButtonBox::Ok, QDialogButtonBox::Ok);
            break;
        case Question:
            text = QColor(40, 90, 180);
            background = text.lighter(229);
            apply("Question", QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
            break;
        case Warning:
            text = QColor(230, 140, 20);
            background = text.lighter(204);
            apply("Warning", QDialogButtonBox::Ok, QDialogButtonBox::Ok);
            break;
        case Error:
            text = QColor(170, 20, 10);
            background = text.lighter(229);
            apply("Error", QDialogButtonBox::Ok, QDialogButtonBox::Ok);
            break;
        default:
            break;
    }
    // Only the title label gets these colours, in every colour group, so the strip looks the same
    // while the window is inactive.
    QPalette colours = palette();
    colours.setBrush(QPalette::All, QPalette::WindowText, text);
    colours.setBrush(QPalette::All, QPalette::Window, background);
    _ui->lbl_title->setPalette(colours);
}

int MessageBox::type() const { return _type; }

void MessageBox::setTitle(const QString& title) { _ui->lbl_title->setText(title); }
QString MessageBox::title() const { return _ui->lbl_title->text(); }

void MessageBox::setHeader(const QString& header) {
    _ui->lbl_header->setText(header);
    _ui->lbl_header->setVisible(!header.isEmpty());
}
QString MessageBox::header() const { return _ui->lbl_header->text(); }

void MessageBox::setBody(const QString& body) {
    _ui->lbl_body->setText(body);
    // A body put in place by setBodyWidget keeps the scroll area out of the layout for good.
    if (_ui->frame->layout()->indexOf(_ui->scr_body) >= 0) _ui->scr_body->setVisible(!body.isEmpty());
}
QString MessageBox::body() const { return _ui->lbl_body->text(); }

void MessageBox::setSizeFixed(bool fixed) {
    _sizeFixed = fixed;
    layout()->setSizeConstraint(fixed ? QLayout::SetFixedSize : QLayout::SetDefaultConstraint);
    if (!fixed) {
        // The fixed constraint pinned minimum and maximum sizes; free them for the user.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}
bool MessageBox::isSizeFixed() const { return _sizeFixed; }

void MessageBox::setBodyWidget(QWidget* widget) {
    QLayout* frameLayout = _ui->frame->layout();
    frameLayout->removeWidget(_ui->scr_body);
    _ui->scr_body->setVisible(false);
    frameLayout->addWidget(widget);
}

// A defaultButton that is not among the new buttons has no push button and is ignored.
void MessageBox::setButtons(QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton) {
    _ui->buttonBox->setStandardButtons(buttons);
    if (QPushButton* push = _ui->buttonBox->button(defaultButton)) push->setDefault(true);
}

QDialogButtonBox::StandardButtons MessageBox::buttons() const { return _ui->buttonBox->standardButtons(); }

QDialogButtonBox::StandardButton MessageBox::standardButton(QAbstractButton* button) const {
    return _ui->buttonBox->standardButton(button);
}

QPushButton* MessageBox::button(QDialogButtonBox::StandardButton which) const { return _ui->buttonBox->button(which); }

// Reads the default back from the push buttons; NoButton when none is marked.
QDialogButtonBox::StandardButton MessageBox::defaultButton() const {
    for (QAbstractButton* button : _ui->buttonBox->buttons()) {
        auto* push = qobject_cast<QPushButton*>(button);
        if (push && push->isDefault()) return _ui->buttonBox->standardButton(push);
    }
    return QDialogButtonBox::NoButton;
}

void MessageBox::accept() { dismiss(); }
void MessageBox::reject() { dismiss(); }

void MessageBox::dismiss() {
    hide();
    // A box meant to go once closed goes however it is closed: by a button, by Escape or by its title bar.
    if (testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}

// The StandardButton value becomes the result, such as Yes rather than QDialog::Accepted; a button
// that is not standard gives NoButton, 0.
void MessageBox::onClick(QAbstractButton* button) { setResult(_ui->buttonBox->standardButton(button)); }

void MessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reset on each showing, so a reused box closed by Escape or the title bar reports NoButton
    // rather than its last click.
    setResult(0);
    activateWindow();
}

int MessageBox::run(int type, QWidget* parent, const QString& title, const QString& header, const QString& body,
                    QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton) {
    // On the heap: a parent that goes while the box runs (a view of a replaced engine) takes the box with it.
    const QPointer<MessageBox> box(new MessageBox(parent, type, title, header, body, buttons, defaultButton));
    box->exec();
    // A null pointer means the parent was deleted during the loop and took the box with it.
    if (box.isNull()) return QDialogButtonBox::NoButton;
    // Otherwise the box is owned here and deleted on return, after its result is read.
    const std::unique_ptr<MessageBox> owned(box.data());
    return owned->result();
}

int MessageBox::information(QWidget* parent, const QString& title, const QString& header, const QString& body,
                            QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton) {
    // Each helper only fixes the type; its buttons and default replace the type's, as in the
    // constructor.
    return run(Information, parent, title, header, body, buttons, defaultButton);
}
int MessageBox::question(QWidget* parent, const QString& title, const QString& header, const QString& body,
                         QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton) {
    return run(Question, parent, title, header, body, buttons, defaultButton);
}
int MessageBox::warning(QWidget* parent, const QString& title, const QString& header, const QString& body,
                        QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton) {
    return run(Warning, parent, title, header, body, buttons, defaultButton);
}
int MessageBox::error(QWidget* parent, const QString& title, const QString& header, const QString& body,
                      QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton) {
    return run(Error, parent, title, header, body, buttons, defaultButton);
}

}  // namespace ovqt
