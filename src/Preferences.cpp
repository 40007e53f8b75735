#include "Preferences.h"

#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"
#include "ui_Preferences.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace ovqt {

Preferences::Preferences(QWidget* parent) : QDialog(parent), _ui(std::make_unique<Ui::Preferences>()) {
    Operation::removeContextHelpButton(this);
    _ui->setupUi(this);
    setWindowTitle("Preferences");

    const QString path = Settings::userFile();
    QLabel* title = _ui->lbl_title;
    QFont bold = title->font();
    bold.setWeight(75);
    title->setFont(bold);
    title->setTextFormat(Qt::RichText);
    title->setOpenExternalLinks(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    title->setAutoFillBackground(true);
    // A folder name may hold quotes or '&': the link must stay one attribute.
    title->setText("Preferences<a href=\"" +
                   Operation::escapeHtml(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)) + "\">...</a>");
    title->setToolTip(Operation::preformatted(Operation::escapeHtml(path)));
    const QColor grey = Operation::greyColor(204);
    QPalette colours = title->palette();
    colours.setBrush(QPalette::All, QPalette::WindowText, grey.darker(200));
    colours.setBrush(QPalette::All, QPalette::Window, grey.lighter(150));
    title->setPalette(colours);

    // Qt's INI reader takes the settings as UTF-8 after a byte-order mark and as Latin-1 without one: the dialog
    // shows the text as the program reads it.
    const QString text = Operation::readFile(path, "ISO-8859-1", &_marked);
    _ui->ted_preferences->setFont(Operation::monospaceFont());
    _ui->ted_preferences->setPlainText(text);
    // Judged against what the editor gives back, so that a text the editor normalises counts as unchanged.
    _loaded = _ui->ted_preferences->toPlainText();

    if (QPushButton* reset = _ui->buttonBox->button(QDialogButtonBox::Reset)) {
        reset->setVisible(false);
        reset->setToolTip("undo current changes");
    }
    if (QPushButton* defaults = _ui->buttonBox->button(QDialogButtonBox::RestoreDefaults)) {
        defaults->setToolTip("restores the factory defaults settings");
    }

    connect(_ui->buttonBox, &QDialogButtonBox::accepted, this, &Preferences::accept);
    connect(_ui->buttonBox, &QDialogButtonBox::rejected, this, &Preferences::reject);
    connect(_ui->buttonBox, &QDialogButtonBox::clicked, this, &Preferences::onClick);
    connect(_ui->ted_preferences, &QPlainTextEdit::textChanged, this, &Preferences::onChangePreferences);
}

Preferences::~Preferences() { Operation::disconnectChildren(this); }

QPlainTextEdit* Preferences::editor() const { return _ui->ted_preferences; }

void Preferences::accept() {
    const QString text = _ui->ted_preferences->toPlainText();
    if (text != _loaded) {
        MessageBox::information(this, "Preferences Changed",
                                Operation::preformatted("Some preferences will take effect after restarting the "
                                                        "application."),
                                "");
        // Text beyond ASCII would read as Latin-1 without the mark; a mark the file had stays.
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        Operation::writeFile(Settings::userFile(), text, _marked || !ascii);
    }
    hide();
}

void Preferences::reject() { hide(); }

void Preferences::onClick(QAbstractButton* button) {
    const QDialogButtonBox::StandardButton which = _ui->buttonBox->standardButton(button);
    if (which == QDialogButtonBox::Reset) {
        if (MessageBox::question(this, "Reset", Operation::preformatted("Do you want to undo the current changes?"),
                                 "") == QDialogButtonBox::Yes) {
            _ui->ted_preferences->setPlainText(_loaded);
        }
        return;
    }
    if (which != QDialogButtonBox::RestoreDefaults) return;
    if (MessageBox::warning(
            this, "Restore factory default settings",
            Operation::preformatted("Do you want to restore the settings to the default original settings?\n\n"
                                    "All settings will be erased. The default settings will be restored the next time "
                                    "you restart the application."),
            "") != QDialogButtonBox::Yes) {
        return;
    }
    try {
        Operation::writeFile(Settings::userFile(), QString());
    } catch (const std::exception&) {
        MessageBox::error(this, "File Error", Operation::preformatted("The file could not be written to."),
                          Settings::userFile());
    }
    hide();
}

void Preferences::onChangePreferences() {}

}  // namespace ovqt
