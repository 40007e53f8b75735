#include "About.h"

#include "Application.h"
#include "Links.h"
#include "MessageBox.h"
#include "Operation.h"
#include "ui_About.h"

#include "ov/ov.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTextStream>

namespace ovqt {

About::About(QWidget* parent) : QDialog(parent), _ui(std::make_unique<Ui::About>()) {
    Operation::removeContextHelpButton(this);
    _ui->setupUi(this);
    // The dialog takes its layout's size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    _ui->lblLogo->setText(QString("<a href='%1'><img src=':/QtOvinta-128x128.png'/></a>").arg(links::site));

    QLabel* names = _ui->lblQtOvinta;
    names->setTextFormat(Qt::RichText);
    names->setOpenExternalLinks(true);
    // Selectable text and mouse or keyboard links let the version lines be copied and the links
    // followed.
    names->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    names->setText(Application::nameAndVersion() + "<br>" + QString::fromStdString(ov::libraryNameAndVersion));
    QFont font = Operation::monospaceFont();
    font.setPointSize(font.pointSize() + 2);
    names->setFont(font);

    _ui->lblMe->setText(QString("By the Ovinta developers<br><a href='mailto:%1'>%1</a>").arg(links::mail));

    _ui->lblCopyright->setText(
        QString("Copyright %1 2026 the Ovinta developers.\nAll rights reserved.").arg(QChar(0x00A9)));
    _ui->lblCopyright->setAlignment(Qt::AlignCenter);

    _ui->lbl_trademark->setText(
        "QtOvinta is a trademark of the Ovinta developers.\n"
        "ovinta is a registered trademark of the Ovinta developers.");

    connect(_ui->btn_license, &QPushButton::clicked, this, &About::onClickShowLicense);

    QPushButton* ok = _ui->buttonBox->button(QDialogButtonBox::Ok);
    // OK is the default button and has focus, so Enter closes the dialog at once.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &About::accept);
}

About::~About() { Operation::disconnectChildren(this); }

void About::onClickShowLicense() {
    QFile file(":/license.txt");
    QString text;
    // If the resource cannot be opened, the text stays empty and the box shows no body.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        text = stream.readAll();
    }
    MessageBox box(this);
    box.setType(MessageBox::Information);
    box.setTitle("End User License Agreement");
    box.setBody(text);
    // Freeing the size clears the limits the fixed layout set, so the minimum comes after it.
    box.setSizeFixed(false);
    box.setMinimumSize(640, 480);
    // Runs modally and returns once the box is closed.
    box.exec();
}

}  // namespace ovqt
