#include "ImEx.h"

#include "ExportProgress.h"
#include "FileDialogs.h"
#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"
#include "ui_MessageBox.h"

#include "ov/Engine.h"
#include "ov/imex/FclImporter.h"
#include "ov/imex/FisImporter.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>
#include <QToolTip>

#include <exception>
#include <memory>
#include <stdexcept>

namespace ovqt {

namespace {

const char* const allFiles = "All files (*.*)";

const char* const ovlTemplate =
    "#Template: Ovinta Language (OVL)\n"
    "#Engine: string\n"
    "#description: text\n"
    "#InputVariable: string\n"
    "#  description: text\n"
    "#  enabled: boolean\n"
    "#  range: scalar scalar\n"
    "#  lock-range: boolean\n"
    "#  term: string Term [parameters]\n"
    "#OutputVariable: string\n"
    "#  description: text\n"
    "#  enabled: boolean\n"
    "#  range: scalar scalar\n"
    "#  lock-range: boolean\n"
    "#  aggregation: SNorm|none\n"
    "#  defuzzifier: [Defuzzifier [parameter]]|none\n"
    "#  default: scalar\n"
    "#  lock-previous: boolean\n"
    "#  term: string Term [parameters]\n"
    "#RuleBlock: string\n"
    "#  description: text\n"
    "#  enabled: boolean\n"
    "#  conjunction: TNorm|none\n"
    "#  disjunction: SNorm|none\n"
    "#  implication: TNorm|none\n"
    "#  activation: [Activation [parameter]]|none\n"
    "#  rule: if antecedent then consequent with weight\n";

const char* const fisTemplate =
    "%Template: Fuzzy Inference System (FIS)\n"
    "%[System]\n"
    "%Name='string'\n"
    "%Type='mamdani|sugeno'\n"
    "%NumInputs=integer\n"
    "%NumOutputs=integer\n"
    "%NumRules=integer\n"
    "%AndMethod='TNorm'\n"
    "%OrMethod='SNorm'\n"
    "%ImpMethod='TNorm'\n"
    "%AggMethod='SNorm'\n"
    "%DefuzzMethod='Defuzzifier'\n"
    "%\n"
    "%[Input#]\n"
    "%Name='identifier'\n"
    "%Range=[scalar scalar]\n"
    "%NumMFs=integer\n"
    "%MF#='identifier':'Term',[parameters]\n"
    "%\n"
    "%[Output#]\n"
    "%Name='identifier'\n"
    "%Range=[scalar scalar]\n"
    "%NumMFs=integer\n"
    "%MF#='identifier':'Term',[parameters]\n"
    "%\n"
    "%[Rules]\n"
    "%Input#.Term#+hedge , Output#.Term#+hedge (weight) : 1=and|2=or\n"
    "%e.g. 1.000 , 1.000 (1.000) : 1\n";

const char* const fclTemplate =
    "#Template: Fuzzy Control Language\n"
    "#FUNCTION_BLOCK string\n"
    "#\n"
    "#VAR_INPUT\n"
    "#  identifier: REAL;\n"
    "#END_VAR\n"
    "#\n"
    "#VAR_OUTPUT\n"
    "#  identifier: REAL;\n"
    "#END_VAR\n"
    "#\n"
    "#FUZZIFY identifier\n"
    "#  RANGE := (scalar .. scalar);\n"
    "#  TERM identifier := Term parameters;\n"
    "#END_FUZZIFY\n"
    "#\n"
    "#DEFUZZIFY identifier\n"
    "#  RANGE := (scalar .. scalar);\n"
    "#  TERM identifier := Term parameters;\n"
    "#  METHOD : Defuzzifier;\n"
    "#  ACCU : SNorm;\n"
    "#  DEFAULT := scalar;\n"
    "#END_DEFUZZIFY\n"
    "#\n"
    "#RULEBLOCK string\n"
    "#  ACT : TNorm;\n"
    "#  RULE x : if antecedent then consequent with weight\n"
    "#END_RULEBLOCK\n"
    "#\n"
    "#END_FUNCTION_BLOCK\n";

// The importer that checks the text of a language as it is typed; null for languages that are not read.
std::unique_ptr<ov::Importer> importerOf(int language) {
    switch (language) {
        case ImEx::Ovl:
            return std::make_unique<ov::OvlImporter>("\n");
        case ImEx::Fis:
            return std::make_unique<ov::FisImporter>();
        case ImEx::Fcl:
            return std::make_unique<ov::FclImporter>();
        default:
            return nullptr;
    }
}

// The extension given to a saved name whose suffix the filter does not name: the engine languages first, in
// this order, then the code and script languages by their own pattern.
QString extensionFor(const QString& filter) {
    for (const char* extension : {"ovl", "ovd", "fis", "fcl"}) {
        if (filter.contains(QString(".") + extension)) return extension;
    }
    for (const char* extension : {"cpp", "java", "R"}) {
        if (filter.contains(QString("*.") + extension + ")")) return extension;
    }
    return QString();
}

// A shown text outlives the widget that asked for it: views are made anew when the engine changes, and a window
// deleted once closed takes its children along, while the user may still be reading the text. It is handed to
// the first window at or above the widget that stays, or, with none, stands alone.
QWidget* lastingParent(QWidget* parent) {
    QWidget* window = parent ? parent->window() : nullptr;
    while (window != nullptr && window->testAttribute(Qt::WA_DeleteOnClose)) {
        QWidget* above = window->parentWidget();
        window = above ? above->window() : nullptr;
    }
    return window;
}

// A slice of text put into the editor at once: a few milliseconds of its work. It ends at a line end, so that the
// lines already in are not laid out again; a single longer line goes in whole, as it would in one piece.
constexpr int kSliceCharacters = 16384;
// How long a text may take to go in before it shows a progress of its own.
constexpr qint64 kQuietMilliseconds = 50;

// The end of the slice of the text that starts at from.
int sliceEnd(const QString& text, int from) {
    if (text.size() - from <= kSliceCharacters) return text.size();
    const int lineEnd = text.indexOf('\n', from + kSliceCharacters - 1);
    return lineEnd < 0 ? text.size() : lineEnd + 1;
}

// The lines the editor makes of the text: it ends one at '\n', '\r', "\r\n", U+2029, U+FDD0 and U+FDD1.
qint64 linesOf(const QString& text) {
    qint64 lines = 1;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') continue;
        if (c == '\n' || c == '\r' || c == 0x2029 || c == 0xfdd0 || c == 0xfdd1) ++lines;
    }
    return lines;
}

// The editor of the window. What it copies, or offers as the selection of the X11 desktop at every selection, is
// the plain text: Qt's rich copy of a selection of a million lines takes seconds.
class TextEditor : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override {
        const QTextCursor cursor = textCursor();
        QString text;
        if (cursor.selectionStart() == 0 && cursor.selectionEnd() == document()->characterCount() - 1) {
            text = document()->toPlainText();
        } else {
            // Lines end as toPlainText ends them.
            text = cursor.selectedText();
            text.replace(QChar::ParagraphSeparator, '\n');
            text.replace(QChar::LineSeparator, '\n');
            text.replace(QChar::Nbsp, ' ');
        }
        auto* data = new QMimeData;
        data->setText(text);
        return data;
    }
};

template <class T>
ImEx* showAsOvl(QWidget* parent, const T& object) {
    const ov::OvlExporter exporter("  ", "\n");
    QString text;
    try {
        text = Operation::showableText(exporter.toString(object));
    } catch (const std::length_error& e) {
        MessageBox::error(parent, "Export Error", Operation::preformatted(e.what()), QString());
        return nullptr;
    }
    return ImEx::showExport(ImEx::Ovl, text, parent, false);
}

}  // namespace

ImEx::ImEx(QWidget* parent) : MessageBox(parent), _editor(new TextEditor(this)) {
    Operation::removeContextHelpButton(this);

    _editor->setObjectName("editor");
    _editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    _editor->setFont(Operation::monospaceFont());
    _editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    setType(Information);
    setSizeFixed(false);
    // The text takes the room the window gains; the row of buttons keeps its height.
    form()->verticalLayout->setStretchFactor(form()->frame, 1);
    // No larger than the screen: a window of millions of pixels a side would take gigabytes to paint.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableSize() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(Settings().boundedInt("ImEx/defaultWindowWidth", 480, 0, room.width()),
           Settings().boundedInt("ImEx/defaultWindowHeight", 480, 0, room.height()));

    QLabel* lines = form()->lbl_buttonBox;
    lines->setVisible(true);
    lines->setFont(Operation::monospaceFont());
    lines->setToolTip("line/lines");

    setButtons(QDialogButtonBox::Open | QDialogButtonBox::Save | QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    // Open and Save have the accept role too; only Ok may end the dialog.
    disconnect(form()->buttonBox, &QDialogButtonBox::accepted, this, &MessageBox::accept);
    connect(button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &MessageBox::accept);
    for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Open, QDialogButtonBox::Save}) {
        QPushButton* push = button(which);
        connect(push, &QPushButton::clicked, this, [this, push] { onClickFileButton(push); });
    }
    connect(_editor, &QPlainTextEdit::textChanged, this, &ImEx::onChangeEditor);
    connect(_editor, &QPlainTextEdit::cursorPositionChanged, this, &ImEx::updateLineColumnCount);
}

ImEx::~ImEx() { Operation::disconnectChildren(this); }

void ImEx::dropButton(QDialogButtonBox::StandardButton which) {
    if (QPushButton* push = button(which)) {
        form()->buttonBox->removeButton(push);
        delete push;
    }
}

bool ImEx::setExport(int language, const QString& text, ExportProgress* progress) {
    if (QPushButton* save = button(QDialogButtonBox::Save)) save->setText("Save to file...");
    dropButton(QDialogButtonBox::Open);

    _language = language;
    setTitle("Export to " + languageName(language));
    // In place first: the text goes into an editor of the size it will show at.
    setBodyWidget(_editor);
    // A window not yet shown has its progress shown over the window that holds it.
    QWidget* owner = isVisible() || parentWidget() == nullptr ? this : parentWidget();
    return putText(text, progress, owner);
}

bool ImEx::putText(const QString& text, ExportProgress* progress, QWidget* owner) {
    const QPointer<ImEx> self(this);
    QTextDocument* previous = _editor->document();
    auto* document = new QTextDocument(_editor);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(previous->defaultFont());
    document->setDefaultTextOption(previous->defaultTextOption());
    document->setDocumentMargin(previous->documentMargin());
    // One step of undo per slice would keep the text a second time.
    document->setUndoRedoEnabled(false);
    QTextCursor end(document);
    int at = sliceEnd(text, 0);
    // In before the editor takes the document, so that the editor's cursor stays at the start.
    end.insertText(text.left(at));
    // The editor deletes a document it made when it takes another; the text it holds stays until the new one is
    // whole.
    previous->setParent(this);
    _filling = true;
    _editor->setDocument(document);

    // Counted only for a text that takes more than one slice.
    const qint64 lines = at < text.size() ? linesOf(text) : 1;
    if (progress && at < text.size()) {
        progress->showingText(lines);
        if (!self) return false;
    }
    std::unique_ptr<ExportProgress> own;
    bool offScreen = false;
    // Every way the text ends leaves the window as it was, with the new text or the old one.
    const auto finish = [&](bool whole) {
        if (offScreen) {
            hide();
            setAttribute(Qt::WA_DontShowOnScreen, false);
        }
        if (whole) {
            delete previous;
            document->setUndoRedoEnabled(true);
        } else {
            _editor->setDocument(previous);
            delete document;
        }
        _filling = false;
        updateLineColumnCount();
        if (whole) onChangeEditor();
        return whole;
    };
    QElapsedTimer clock;
    clock.start();
    try {
        while (at < text.size()) {
            if (!isVisible()) {
                // Laid out at its size before the text grows: the editor lays out every line again when its width
                // changes, as it does when a window first shows, and a million lines take it long.
                setAttribute(Qt::WA_DontShowOnScreen);
                show();
                offScreen = true;
            }
            const int next = sliceEnd(text, at);
            end.insertText(text.mid(at, next - at));
            at = next;
            if (!progress && !own && clock.elapsed() >= kQuietMilliseconds) {
                own = std::make_unique<ExportProgress>(owner, ExportProgress::IntoText(), -1, false);
                if (!self) return false;
                if (_editor->textInteractionFlags() & Qt::TextEditable) own->setTitle("Loading");
                own->showingText(lines);
                if (!self) return false;
            }
            if (ExportProgress* counting = progress ? progress : own.get()) {
                counting->linesShown(document->blockCount());
                // Taking events, the window may have gone with the window that holds it.
                if (!self) return false;
            }
        }
    } catch (const ExportProgress::Cancelled&) {
        // Cancelled, or the program quits: the text it would have replaced stays.
        if (self) finish(false);
        return false;
    } catch (...) {
        if (self) finish(false);
        throw;
    }
    return finish(true);
}

void ImEx::setImport(int language) {
    if (QPushButton* open = button(QDialogButtonBox::Open)) open->setText("Load from file...");
    dropButton(QDialogButtonBox::Save);
    form()->buttonBox->addButton(QDialogButtonBox::Cancel);

    _language = language;
    _editor->setTextInteractionFlags(_editor->textInteractionFlags() | Qt::TextEditable);
    if (Settings().valueOrStoreDefault("ImEx/showLanguageTemplates", true).toBool()) {
        _editor->setPlainText(languageTemplate(language));
    }
    setTitle("Import from " + languageName(language));
    setBodyWidget(_editor);
}

QString ImEx::text() const { return _editor->toPlainText(); }

ImEx* ImEx::showExport(int language, const QString& text, QWidget* parent, bool modal, ExportProgress* progress) {
    const QPointer<ImEx> window(new ImEx(lastingParent(parent)));
    // Made anew for each command: closed, it gives its memory back.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlags(window->windowFlags() | Qt::Tool);
    if (!window->setExport(language, text, progress)) {
        // No window with a part of the text stays behind.
        delete window.data();
        return nullptr;
    }
    if (progress) progress->close();
    window->setModal(modal);
    window->show();
    return window;
}

ImEx* ImEx::showOvl(QWidget* parent, const ov::Engine* engine) { return showAsOvl(parent, engine); }
ImEx* ImEx::showOvl(QWidget* parent, const ov::InputVariable* inputVariable) {
    return showAsOvl(parent, inputVariable);
}
ImEx* ImEx::showOvl(QWidget* parent, const ov::OutputVariable* outputVariable) {
    return showAsOvl(parent, outputVariable);
}
ImEx* ImEx::showOvl(QWidget* parent, const ov::RuleBlock* ruleBlock) { return showAsOvl(parent, ruleBlock); }
ImEx* ImEx::showOvl(QWidget* parent, const std::vector<ov::InputVariable*>& inputVariables) {
    return showAsOvl(parent, inputVariables);
}
ImEx* ImEx::showOvl(QWidget* parent, const std::vector<ov::OutputVariable*>& outputVariables) {
    return showAsOvl(parent, outputVariables);
}
ImEx* ImEx::showOvl(QWidget* parent, const std::vector<ov::RuleBlock*>& ruleBlocks) {
    return showAsOvl(parent, ruleBlocks);
}

QString ImEx::languageName(int language) {
    switch (language) {
        case Ovl:
            return "Ovinta Language (OVL)";
        case Ovd:
            return "Ovinta Dataset (OVD)";
        case Cpp:
            return "ovinta (C++)";
        case Java:
            return "jovinta (Java)";
        case Fis:
            return "Fuzzy Inference System (FIS)";
        case Fcl:
            return "Fuzzy Control Language (FCL)";
        case RScript:
            return "R Surface Script (R)";
        default:
            return QString();
    }
}

QString ImEx::fileFilter(int language) {
    switch (language) {
        case Ovl:
            return "Ovinta Language (*.ovl)";
        case Ovd:
            return "Ovinta Dataset (*.ovd)";
        case Cpp:
            return "ovinta (*.cpp)";
        case Java:
            return "jovinta (*.java)";
        case Fis:
            return "Fuzzy Inference System (*.fis)";
        case Fcl:
            return "Fuzzy Control Language (*.fcl)";
        case RScript:
            return "R Surface Script (*.R)";
        default:
            return allFiles;
    }
}

QString ImEx::languageTemplate(int language) {
    switch (language) {
        case Ovl:
            return ovlTemplate;
        case Fis:
            return fisTemplate;
        case Fcl:
            return fclTemplate;
        default:
            return QString();
    }
}

void ImEx::onClickFileButton(QAbstractButton* button) {
    // The window stays open: a later Escape must still end it with 0, not with this button.
    setResult(0);
    switch (standardButton(button)) {
        case QDialogButtonBox::Open:
            loadFromFile();
            break;
        case QDialogButtonBox::Save:
            saveToFile();
            break;
        default:
            break;
    }
}

void ImEx::loadFromFile() {
    const QString filter = fileFilter(_language);
    const QString recent = Settings().valueOrStoreDefault("recentLocation", ".").toString();
    // A window shown for a view goes with it when the engine is replaced while the dialog is open; its own
    // text is all it acts on.
    const QPointer<ImEx> self(this);
    const QString path = FileDialogs::getOpenFileName(this, "Load from file", recent, filter + ";;" + allFiles);
    if (path.isEmpty() || self.isNull()) return;
    Settings().setValue("recentLocation", QFileInfo(path).absolutePath());

    QString content;
    try {
        content = Operation::readFile(path);
    } catch (const std::exception&) {
        MessageBox::error(parentWidget(), title(), "File could not be loaded.", path);
        return;
    }
    putText(content, nullptr, this);
}

void ImEx::saveToFile() {
    const QString filter = fileFilter(_language);
    const QString recent = Settings().valueOrStoreDefault("recentLocation", ".").toString();
    // A window shown for a view goes with it when the engine is replaced while a dialog is open; its own text
    // is all it acts on.
    const QPointer<ImEx> self(this);
    const QString chosen = FileDialogs::getSaveFileName(this, "Save to file", recent, filter + ";;" + allFiles);
    if (chosen.isEmpty() || self.isNull()) return;
    Settings().setValue("recentLocation", QFileInfo(chosen).absolutePath());

    QString path = chosen;
    const QString suffix = QFileInfo(chosen).suffix();
    if (suffix.isEmpty() || !filter.contains(suffix, Qt::CaseInsensitive)) {
        const QString extension = extensionFor(filter);
        if (!extension.isEmpty()) path += "." + extension;
    }
    // The dialog asked about the name it was given, not about the one completed here.
    if (path != chosen && (!FileDialogs::confirmReplace(this, path) || self.isNull())) return;

    const QString content = text();
    const bool saved = Operation::writeSafely(
        path,
        [&content](QIODevice& device) {
            QTextStream stream(&device);
            stream.setCodec("UTF-8");
            stream << content;
            stream.flush();
            return stream.status() == QTextStream::Ok;
        },
        QIODevice::WriteOnly | QIODevice::Text);
    if (saved) {
        MessageBox::information(parentWidget(), title(), "File successfully saved.", path);
    } else {
        MessageBox::error(parentWidget(), title(), "File could not be saved.", path);
    }
}

void ImEx::onChangeEditor() {
    if (_filling) return;
    if (!(_editor->textInteractionFlags() & Qt::TextEditable)) return;
    const std::unique_ptr<ov::Importer> importer = importerOf(_language);
    if (!importer) return;

    bool failed = false;
    QString error;
    try {
        const std::unique_ptr<ov::Engine> engine(importer->fromString(text().toStdString()));
    } catch (const std::exception& exception) {
        failed = true;
        error = QString::fromStdString(exception.what());
    }

    if (!failed) {
        _editor->setToolTip(QString());
        QToolTip::hideText();
        _editor->setAutoFillBackground(false);
        _editor->setPalette(palette());
        return;
    }
    // The message quotes the text, which must not be read as markup.
    const QString tip = Operation::preformatted(Operation::escapeHtml(error));
    _editor->setToolTip(tip);
    const QPoint at = _editor->mapToGlobal(QPoint(0, _editor->cursorRect().bottom()));
    QToolTip::showText(at, tip, _editor);
    _editor->setAutoFillBackground(true);
    QPalette tint = palette();
    const QColor red = Operation::redColor();
    tint.setBrush(QPalette::All, QPalette::Text, red.darker(229));
    tint.setBrush(QPalette::All, QPalette::Base, red.lighter(178));
    _editor->setPalette(tint);
}

void ImEx::updateLineColumnCount() {
    // Lines are not wrapped, so every block is one line; the block count does not wait for the layout.
    form()->lbl_buttonBox->setText(QString::number(_editor->textCursor().blockNumber() + 1) + "/" +
                                   QString::number(_editor->document()->blockCount()));
}

void ImEx::showEvent(QShowEvent* event) {
    // Laid out off the screen while a long text goes in: nothing is activated or focused until it shows.
    if (testAttribute(Qt::WA_DontShowOnScreen)) {
        QDialog::showEvent(event);
        return;
    }
    MessageBox::showEvent(event);
    _editor->moveCursor(QTextCursor::Start);
    _editor->setFocus();
}

}  // namespace ovqt
