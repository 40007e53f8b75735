// The preferences dialog: the user's settings file as plain text, written back on OK when the text changed.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QAbstractButton;
class QPlainTextEdit;

namespace Ui {
class Preferences;
}

namespace ovqt {

class Preferences : public QDialog {
    Q_OBJECT
public:
    // Reads the settings file; throws ov::Exception "File could not be read." when it cannot, so no dialog opens.
    explicit Preferences(QWidget* parent);
    ~Preferences() override;

    QPlainTextEdit* editor() const;
    // The file's text as the dialog read it.
    QString loadedText() const { return _loaded; }

public slots:
    // A changed text is announced, then written; a failed write throws ov::Exception "File could not be
    // written." and leaves the dialog open with the user's text. What the user did not edit is written as it was
    // read, characters that the editor shows otherwise (line ends, U+00A0) included, so it reads as before; a section
    // or key name the user edited reads back as the editor shows it, whatever its characters.
    void accept() override;
    void reject() override;
    // Reset undoes the edits and Restore Defaults empties the file, each after a question; the dialog shows
    // neither button, so the others pass through.
    void onClick(QAbstractButton* button);
    void onChangePreferences();

private:
    // The text to write for the editor's raw text: see accept().
    QString textToWrite(const QString& edited) const;

    std::unique_ptr<Ui::Preferences> _ui;
    // The file's text, every line end as it was.
    QString _loaded;
    // The editor's raw text (QTextDocument::toRawText) once the loaded text was put in: the reference against
    // which a change is judged.
    QString _shown;
    // Whether the file began with a UTF-8 byte-order mark.
    bool _marked = false;
};

}  // namespace ovqt
