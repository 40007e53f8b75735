// The application's message dialog: a coloured title bar, a rich-text header, a monospace body and a row of
// standard buttons; the result is the standard button clicked, 0 when closed without one.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>

#include <memory>

class QAbstractButton;
class QPushButton;

namespace Ui {
class MessageBox;
}

namespace ovqt {

class MessageBox : public QDialog {
    Q_OBJECT
public:
    enum Type { None = 0, Information = 1, Question = 2, Warning = 3, Error = 4 };

    explicit MessageBox(QWidget* parent);
    // The given buttons replace those of the type.
    MessageBox(QWidget* parent, int type, const QString& title, const QString& header, const QString& body,
               QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton);
    ~MessageBox() override;

    virtual void setType(int type);
    virtual int type() const;
    virtual void setTitle(const QString& title);
    virtual QString title() const;
    virtual void setHeader(const QString& header);
    virtual QString header() const;
    virtual void setBody(const QString& body);
    virtual QString body() const;
    virtual void setSizeFixed(bool fixed);
    virtual bool isSizeFixed() const;
    // Puts the widget in place of the body's scroll area; the box's layout takes the widget.
    virtual void setBodyWidget(QWidget* widget);
    virtual void setButtons(QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton);
    virtual QDialogButtonBox::StandardButtons buttons() const;
    virtual QDialogButtonBox::StandardButton standardButton(QAbstractButton* button) const;
    virtual QPushButton* button(QDialogButtonBox::StandardButton which) const;
    virtual QDialogButtonBox::StandardButton defaultButton() const;

    // Modal boxes of each type; they return the standard button clicked, 0 when closed without one.
    static int information(QWidget* parent, const QString& title, const QString& header, const QString& body,
                           QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                           QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::Ok);
    static int question(QWidget* parent, const QString& title, const QString& header, const QString& body,
                        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
                        QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::Yes);
    static int warning(QWidget* parent, const QString& title, const QString& header, const QString& body,
                       QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
                       QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::Yes);
    static int error(QWidget* parent, const QString& title, const QString& header, const QString& body,
                     QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                     QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::Ok);

public slots:
    // Hide the box and keep the result that the clicked button set; a box deleted on close is deleted later.
    void accept() override;
    void reject() override;
    virtual void onClick(QAbstractButton* button);

protected:
    void showEvent(QShowEvent* event) override;
    Ui::MessageBox* form() const { return _ui.get(); }

private:
    void dismiss();
    static int run(int type, QWidget* parent, const QString& title, const QString& header, const QString& body,
                   QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton);

    std::unique_ptr<Ui::MessageBox> _ui;
    int _type = None;
    bool _sizeFixed = true;
};

}  // namespace ovqt
