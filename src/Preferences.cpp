#include "Preferences.h"

#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"
#include "diff_match_patch.h"
#include "ui_Preferences.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace ovqt {

namespace {

// The length of the line end at i that the text document takes for one block break, 0 where none starts: it
// breaks a block at "\r\n", '\r', '\n', U+2029 and its frame marks U+FDD0 and U+FDD1.
int blockBreakAt(const QString& text, int i) {
    switch (text.at(i).unicode()) {
        case '\r':
            return i + 1 < text.size() && text.at(i + 1) == '\n' ? 2 : 1;
        case '\n':
        case QChar::ParagraphSeparator:
        case 0xfdd0:
        case 0xfdd1:
            return 1;
        default:
            return 0;
    }
}

// The text the user edited, rebuilt from the loaded text wherever the edited text keeps it: the editor's raw text
// has U+2029 for each line end of the loaded text, whatever it was, and the editor's plain text loses U+00A0 and
// U+2028 as well. A line break the user typed becomes "\n". touched tells of each character whether it was typed
// or stands beside text that was deleted.
QString rebuiltText(const QString& loaded, const QString& edited, QVector<bool>& touched) {
    // Where each character of the editor's raw text of the loaded text starts in it, its length last.
    QVector<int> starts;
    QString shown;
    for (int i = 0; i < loaded.size(); i += std::max(blockBreakAt(loaded, i), 1)) {
        starts.append(i);
        // As "\n", so that the differ compares line by line first.
        shown += blockBreakAt(loaded, i) > 0 ? QChar('\n') : loaded.at(i);
    }
    starts.append(loaded.size());

    QString text;
    int position = 0;
    bool deleted = false;
    const diff_match_patch differ;
    for (const Diff& diff : differ.diff_main(shown, QString(edited).replace(QChar::ParagraphSeparator, '\n'))) {
        if (diff.operation == DELETE) {
            position += diff.text.size();
            if (!touched.isEmpty()) touched.last() = true;
            deleted = true;
            continue;
        }
        const int from = text.size();
        if (diff.operation == INSERT) {
            // Return and Shift+Return both show a line break: each is written as a line end.
            text += QString(diff.text).replace(QChar::LineSeparator, '\n');
            touched.insert(touched.size(), diff.text.size(), true);
        } else {
            text += loaded.midRef(starts.at(position), starts.at(position + diff.text.size()) - starts.at(position));
            position += diff.text.size();
            touched.insert(touched.size(), text.size() - from, false);
        }
        if (deleted && text.size() > from) touched[from] = true;
        deleted = false;
    }
    return text;
}

// The spans [first, second) of the section and key names of an INI text, found as Qt's reader finds them. A
// logical line goes on past a line end inside double quotes or after a backslash; ';' outside quotes begins a
// comment that runs to the line end. A section's name stands between '[' and the first ']', a key's before the
// first '=' outside quotes; other lines hold no name.
QVector<QPair<int, int>> namesOf(const QString& text) {
    const auto isEnd = [](QChar c) { return c == '\n' || c == '\r'; };
    QVector<QPair<int, int>> names;
    const int size = text.size();
    int i = 0;
    while (i < size) {
        while (i < size && (text.at(i) == ' ' || text.at(i) == '\t' || isEnd(text.at(i)))) ++i;
        if (i == size) break;
        const int start = i;
        if (text.at(i) == ';') {
            while (i < size && !isEnd(text.at(i))) ++i;
            continue;
        }
        int equals = -1;
        bool quoted = false;
        while (i < size && (quoted || !isEnd(text.at(i))) && (quoted || text.at(i) != ';')) {
            const QChar c = text.at(i++);
            if (c == '\\' && i < size) {
                // An escaped line end may be two characters, "\r\n" or "\n\r".
                const QChar escaped = text.at(i++);
                if (i < size && isEnd(escaped) && isEnd(text.at(i)) && text.at(i) != escaped) ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == '=' && !quoted && equals < 0) {
                equals = i - 1;
            }
        }
        if (text.at(start) == '[') {
            const int close = text.indexOf(']', start);
            names.append({start + 1, close < 0 || close >= i ? i : close});
        } else if (equals >= 0) {
            names.append({start, equals});
        }
    }
    return names;
}

// A character of a section or key name in the form Qt's INI writer gives it, which its reader takes back whatever
// the file's encoding: it reads the characters of names as Latin-1 bytes, even after a UTF-8 byte-order mark.
QString escapedNameCharacter(QChar c) {
    if (c.unicode() < 0x80) return c;
    const QString hex = QString::number(c.unicode(), 16).toUpper();
    return c.unicode() <= 0xff ? "%" + hex.rightJustified(2, '0') : "%U" + hex.rightJustified(4, '0');
}

}  // namespace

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

    // Qt's INI reader takes the settings as UTF-8 after a byte-order mark and as Latin-1 without one, and ends lines
    // at "\r\n", '\r' and '\n': the dialog shows the text as the program reads it.
    _loaded = Operation::readFile(path, "ISO-8859-1", &_marked, Operation::LineEnds::Kept);
    _ui->ted_preferences->setFont(Operation::monospaceFont());
    _ui->ted_preferences->setPlainText(_loaded);
    _shown = _ui->ted_preferences->document()->toRawText();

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
    const QString edited = _ui->ted_preferences->document()->toRawText();
    if (edited != _shown) {
        MessageBox::information(this, "Preferences Changed",
                                Operation::preformatted("Some preferences will take effect after restarting the "
                                                        "application."),
                                "");
        const QString text = textToWrite(edited);
        // Text beyond ASCII would read as Latin-1 without the mark; a mark the file had stays.
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        Operation::writeFile(Settings::userFile(), text, _marked || !ascii, Operation::LineEnds::Kept);
    }
    hide();
}

QString Preferences::textToWrite(const QString& edited) const {
    QVector<bool> touched;
    const QString text = rebuiltText(_loaded, edited, touched);
    // Names are escaped where Qt's reader would not give them back as shown: a name the user edited, and any name
    // of a file without the mark, which was read as Latin-1 and is now written in UTF-8. A name left as it was in a
    // marked file keeps its bytes, and so the name Qt read.
    QString written;
    int copied = 0;
    for (const QPair<int, int>& name : namesOf(text)) {
        const bool changed = std::any_of(touched.cbegin() + name.first, touched.cbegin() + name.second,
                                         [](bool typed) { return typed; });
        if (_marked && !changed) continue;
        written += text.midRef(copied, name.first - copied);
        for (int i = name.first; i < name.second; ++i) written += escapedNameCharacter(text.at(i));
        copied = name.second;
    }
    return written + text.midRef(copied);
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
