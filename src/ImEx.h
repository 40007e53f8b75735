// The import/export text window: an engine, or part of one, as text in one of the engine languages, with a
// file button, a line read-out, and in import mode a parse of the text after every change.
#pragma once

#include "MessageBox.h"

#include <vector>

class QAbstractButton;
class QPlainTextEdit;

namespace ov {
class Engine;
class InputVariable;
class OutputVariable;
class RuleBlock;
}  // namespace ov

namespace ovqt {

class ExportProgress;

class ImEx : public MessageBox {
    Q_OBJECT
public:
    enum Language { Ovl = 1, Ovd = 2, Cpp = 3, Java = 4, Fis = 5, Fcl = 6, RScript = 7 };

    // No mode yet: choose one with setExport or setImport, once.
    explicit ImEx(QWidget* parent);
    ~ImEx() override;

    // Shows the text read-only, with a button that saves it to a file. The text goes in a slice at a time, taking
    // events between slices: under the export's progress when one is given, else under a progress of its own once
    // it takes long. False when it did not go in whole (cancelled, the program quits, or the window went
    // meanwhile with the window that holds it): the window is then not to be shown.
    bool setExport(int language, const QString& text, ExportProgress* progress = nullptr);
    // An editable text, the language's template when templates are on, with a button that loads a file.
    void setImport(int language);

    int language() const { return _language; }
    QString text() const;
    QPlainTextEdit* editor() const { return _editor; }

    // A new export window, already shown and deleted once closed: a tool window owned by the window of parent,
    // or by the first one above it that is not itself deleted once closed (or by none). The text goes in as for
    // setExport, before the window shows; progress, when given, is closed once it is whole. Null, and no window
    // left, when the text did not go in whole.
    static ImEx* showExport(int language, const QString& text, QWidget* parent, bool modal,
                            ExportProgress* progress = nullptr);
    // The object as OVL text in a new modeless export window of the parent.
    static ImEx* showOvl(QWidget* parent, const ov::Engine* engine);
    static ImEx* showOvl(QWidget* parent, const ov::InputVariable* inputVariable);
    static ImEx* showOvl(QWidget* parent, const ov::OutputVariable* outputVariable);
    static ImEx* showOvl(QWidget* parent, const ov::RuleBlock* ruleBlock);
    static ImEx* showOvl(QWidget* parent, const std::vector<ov::InputVariable*>& inputVariables);
    static ImEx* showOvl(QWidget* parent, const std::vector<ov::OutputVariable*>& outputVariables);
    static ImEx* showOvl(QWidget* parent, const std::vector<ov::RuleBlock*>& ruleBlocks);

    // Empty name and template, and "All files (*.*)", for a number that is no language.
    static QString languageName(int language);
    static QString fileFilter(int language);
    static QString languageTemplate(int language);

public slots:
    // Loads a file into the editor (Open) or saves the editor's text (Save); other buttons do nothing.
    void onClickFileButton(QAbstractButton* button);
    void onChangeEditor();
    void updateLineColumnCount();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadFromFile();
    void saveToFile();
    void dropButton(QDialogButtonBox::StandardButton which);
    // Replaces the editor's text a slice at a time, taking events between slices, under progress, or under one of
    // its own over owner once the text takes long. The text it replaces stays until the new one is whole; false
    // when it is not (cancelled, the program quits, or this window went meanwhile: then nothing of it is left).
    bool putText(const QString& text, ExportProgress* progress, QWidget* owner);

    int _language = 0;
    QPlainTextEdit* _editor;
    // While a text goes in, each slice is no change to parse.
    bool _filling = false;
};

}  // namespace ovqt
