/*
 * Runs the main window of a fuzzy engine editor: it opens, imports, saves, reloads and exports
 * engines, and starts the tool windows that work on the shown engine. Two engines are kept apart:
 * the working engine held by the engine controller, and a reference engine owned here whose OVL
 * text stands for the saved state. isEngineModified compares their texts, and updateDecoration
 * turns the result into the title's modified mark. Every new engine passes through setEngine,
 * which lets pending events run first and keeps the engine only while a LoopGuard on the
 * controller still stands. Commands that wait on a dialog check the same guard before they act.
 * Window place, recent files and confirmation switches are kept in Settings.
 */
#include "QtOvinta.h"

#include "About.h"
#include "Application.h"
#include "Benchmark.h"
#include "Colors.h"
#include "EngineController.h"
#include "FileDialogs.h"
#include "ImEx.h"
#include "ItemBox.h"
#include "Links.h"
#include "LoopGuard.h"
#include "MenuToolBar.h"
#include "MessageBox.h"
#include "Operation.h"
#include "OvdExporter.h"
#include "Preferences.h"
#include "RScriptExporter.h"
#include "Settings.h"
#include "Simulation.h"
#include "SoftwareUpdate.h"
#include "Surface.h"
#include "VariableEditor.h"

#include "ov/Engine.h"
#include "ov/imex/CppExporter.h"
#include "ov/imex/FclExporter.h"
#include "ov/imex/FclImporter.h"
#include "ov/imex/FisExporter.h"
#include "ov/imex/FisImporter.h"
#include "ov/imex/JavaExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <memory>
#include <stdexcept>
#include <string>

namespace ovqt {

namespace {

// Any format other than "fis" or "fcl", an empty one included, gets the OVL importer with a
// newline separator.
std::unique_ptr<ov::Importer> importerFor(const QString& format) {
    if (format == "fis") return std::make_unique<ov::FisImporter>();
    if (format == "fcl") return std::make_unique<ov::FclImporter>();
    return std::make_unique<ov::OvlImporter>("\n");
}

QString header(const QString& text) { return Operation::preformatted(text); }

// Uses each screen's available geometry, so areas the desktop reserves do not count; an overlap of
// a single pixel is enough.
bool meetsAnyScreen(const QRect& rectangle) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(rectangle)) return true;
    }
    return false;
}

// Address and text go into the markup as given. The one-argument form shows the address itself as
// the link text.
QString link(const QString& address, const QString& text) { return "<a href='" + address + "'>" + text + "</a>"; }
QString link(const QString& address) { return link(address, address); }

// The header's links open in the desktop's browser, from the mouse and from the keyboard.
void activateLinks(MessageBox& box) {
    // The label is found by its object name; a box without such a label is left as it was.
    if (auto* label = box.findChild<QLabel*>("lbl_header")) {
        label->setOpenExternalLinks(true);
        // Without keyboard selection, which would put a text cursor into the header.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                       Qt::LinksAccessibleByKeyboard);
    }
}

// A new tool window of the parent on its own copy of the engine, shown and active, and deleted once closed, so
// closed windows give their memory back. One that fails to take the engine is deleted, so no half-built window
// stays behind.
template <typename Window>
void openWithEngine(QWidget* parent, ov::Engine* engine) {
    // The unique_ptr owns the window until it is shown, so an exception from setEngine or show
    // deletes it. Only release hands it over to its parent and to WA_DeleteOnClose.
    std::unique_ptr<Window> window = std::make_unique<Window>(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setEngine(engine);
    window->show();
    window.release()->activateWindow();
}

// The text of an export in a new modeless window of the parent.
void showExport(int language, const std::string& text, QWidget* parent) {
    QString shown;
    // The text is made showable before any window opens. A length_error at that point is reported
    // with its own message, and no export window appears.
    try {
        shown = Operation::showableText(text);
    } catch (const std::length_error& e) {
        MessageBox::error(parent, "Export Error", Operation::preformatted(e.what()), QString());
        return;
    }
    ImEx::showExport(language, shown, parent, false);
}

// A check box standing in the body's place, at the bottom right.
void putCheckBox(MessageBox& box, QCheckBox* check) {
    box.setBodyWidget(check);
    // A check box left without a parent by setBodyWidget gets no alignment.
    if (QWidget* holder = check->parentWidget())
        holder->layout()->setAlignment(check, Qt::AlignRight | Qt::AlignBottom);
}

}  // namespace

// Starts with an empty reference engine. The menu and tool bar are built before the engine
// controller, and the controller's afterChangeEngine keeps the title and buttons current.
QtOvinta::QtOvinta() : QMainWindow(nullptr), _exporter("  ", "\n"), _referenceEngine(std::make_unique<ov::Engine>("")) {
    setWindowFilePath(QString());
    _menuToolBar = new MenuToolBar(this);
    _menuToolBar->createActions(this);
    setUnifiedTitleAndToolBarOnMac(true);
    _menuToolBar->placeToolBar();
    connect(_menuToolBar->toolBar(), &QToolBar::orientationChanged, this, &QtOvinta::onChangeToolBar);

    _engineController = new EngineController(this);
    _engineController->createWidgets();
    connect(_engineController, &EngineController::afterChangeEngine, this, &QtOvinta::updateDecoration);
    setCentralWidget(_engineController);
    setAcceptDrops(true);
    _softwareUpdate = new SoftwareUpdate(this);
}

QtOvinta::~QtOvinta() {
    Operation::disconnectChildren(this);
    _referenceEngine.reset();
    delete _softwareUpdate;
    // Deleting a null pointer does nothing, so no check is needed for a tool window that was never
    // opened.
    delete _codeWindow.data();
    delete _simulationWindow.data();
    delete _colorsWindow.data();
}

ImEx* QtOvinta::codeWindow() const { return _codeWindow; }
Colors* QtOvinta::colorsWindow() const { return _colorsWindow; }
Simulation* QtOvinta::simulationWindow() const { return _simulationWindow; }

bool QtOvinta::setEngine(ov::Engine* engine) {
    // The engine is owned from the first line. On the early return the unique_ptr deletes it, so a
    // caller must not use the pointer it passed once this returns.
    std::unique_ptr<ov::Engine> taken(engine);
    Operation::refreshEngine(taken.get());
    // The pending events may hold a file-open event of the desktop, which loads its file at once: the later
    // file stays, with its own path, and this engine is dropped.
    const LoopGuard guard(_engineController);
    QApplication::processEvents();
    if (!guard.stands()) return false;
    // The reference takes ownership first, and only then is its pointer handed to the controller.
    _referenceEngine = std::move(taken);
    _engineController->setEngine(_referenceEngine.get());
    return true;
}

// Compares the OVL text of the reference engine with that of the working engine; a missing
// reference or controller counts as unmodified. Each call also refreshes the diff in an open code
// window, and that includes every title update.
bool QtOvinta::isEngineModified() {
    if (!_referenceEngine || !_engineController) return false;
    const QString reference = QString::fromStdString(_exporter.toString(_referenceEngine.get()));
    const QString working = QString::fromStdString(_exporter.toString(_engineController->engine()));
    if (_codeWindow) Operation::showCodeDiff(_codeWindow->editor(), reference, working);
    return reference != working;
}

// Returns true when the caller may go on: there is nothing to save, the answer is No, or the
// answer is Yes and the save succeeds. Cancel, any other answer, and a failed save all give false.
bool QtOvinta::confirmSaveChanges() {
    if (!isEngineModified()) return true;
    const LoopGuard guard(_engineController);
    const int answer = MessageBox::question(this, "Save Changes", header("Do you want to save the current engine?"), "",
                                            QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel,
                                            QDialogButtonBox::Yes);
    // The answer was about an engine that another file replaced meanwhile: the command that asked is dropped.
    if (!guard.stands()) return false;
    // False too when a file opened while the saved copy loaded took its place: the command is dropped then.
    if (answer == QDialogButtonBox::Yes) return onSave();
    return answer == QDialogButtonBox::No;
}

void QtOvinta::updateDecoration() {
    const bool modified = isEngineModified();
    const QString suffix = QString(" ") + QChar(0x2014) + " " + Application::nameAndVersion();
    const QFontMetrics metrics(font());
    // Example: with a window 1000 px wide and a suffix 150 px wide, 700 px are left for the path.
    // qMax keeps a very narrow window at zero rather than a negative width.
    const int available = width() - 2 * metrics.horizontalAdvance(suffix);
    // Only the path is elided: the modified mark must stay in the title.
    const QString path = _filePath.isEmpty() ? QString("untitled") : _filePath;
    setWindowFilePath(_filePath);
    // "[*]" is the placeholder that setWindowModified shows or hides, so the modified mark appears
    // at the start of the title.
    setWindowTitle("[*]" + metrics.elidedText(path, Qt::ElideMiddle, qMax(0, available)) + suffix);
    setWindowModified(modified);
    // Reload needs a path, and new or imported engines have none.
    _menuToolBar->reloadAction()->setEnabled(!_filePath.isEmpty());
    _engineController->updateButtons();
}

void QtOvinta::onNewEngine() {
    // The save question comes first. If setEngine drops the new engine, the path and title stay as
    // they were.
    if (!confirmSaveChanges()) return;
    if (!setEngine(new ov::Engine(""))) return;
    _filePath.clear();
    updateDecoration();
}

void QtOvinta::onOpen() {
    // recentLocation defaults to ".", and that default is stored when the key is absent.
    const QString folder = Settings().valueOrStoreDefault("recentLocation", ".").toString();
    const QString filters =
        "Ovinta Language (*.ovl);;Fuzzy Inference System (*.fis);;Fuzzy Control Language (*.fcl);;"
        "Supported files (*.ovl *.fis *.fcl);;All files (*.*)";
    const QString path = FileDialogs::getOpenFileName(this, "Open", folder, filters);
    if (path.isEmpty()) return;
    // The location is stored before the file opens, so even a file that fails to load sets the
    // folder for the next dialog.
    storeRecentLocation(path);
    openFile(path);
}

void QtOvinta::storeRecentLocation(const QString& path) {
    Settings().setValue("recentLocation", QFileInfo(path).absolutePath());
}

void QtOvinta::openFile(const QString& path) { openFile(path, true); }

// Reading, picking the format and parsing all happen before the save question. A file that cannot
// be read or parsed therefore never disturbs the current engine. askToSave false is used by reload
// once the user has already given up the changes.
void QtOvinta::openFile(const QString& path, bool askToSave) {
    QString text;
    try {
        text = Operation::readFile(path);
    } catch (const std::exception&) {
        MessageBox::error(this, "Error", header("File could not be opened."), path);
        return;
    }
    QString format = QFileInfo(path).suffix().toLower();
    if (format != "ovl" && format != "fis" && format != "fcl") {
        const QStringList names{"Ovinta Language (OVL)", "Fuzzy Inference System (FIS)",
                                "Fuzzy Control Language (FCL)"};
        ItemBox box(this);
        box.setType(MessageBox::Question);
        box.setTitle("File Format");
        box.setHeader(header("Select the format of file '" + Operation::escapeHtml(QFileInfo(path).fileName()) + "':"));
        box.setButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        box.setItems(names, names);
        if (box.exec() != QDialogButtonBox::Ok || box.listWidget()->selectedItems().isEmpty()) return;
        // The selected text is looked up among the names, and its position picks the suffix. A
        // lookup that returns -1 falls back to "ovl".
        const int chosen = names.indexOf(box.listWidget()->selectedItems().first()->text());
        format = QStringList{"ovl", "fis", "fcl"}.value(chosen, "ovl");
    }
    const std::unique_ptr<ov::Importer> importer = importerFor(format);
    std::unique_ptr<ov::Engine> engine;
    try {
        // The importer's raw pointer goes into a unique_ptr at once, so an engine that is never
        // loaded is deleted.
        engine.reset(importer->fromString(text.toStdString()));
    } catch (const std::exception& e) {
        MessageBox::error(this, "Error reading file",
                          header("The file does not appear to be in a valid " + format.toUpper() + " format for a " +
                                 QString::fromStdString(importer->name())),
                          "file: " + path + "\n" + QString::fromUtf8(e.what()));
        return;
    }
    const bool ovl = format == "ovl";
    // An engine imported from FIS or FCL records its source path in its description.
    if (!ovl) engine->setDescription("Imported from: " + path.toStdString());
    // If the save question is cancelled, the engine is not loaded and the unique_ptr deletes it,
    // but the location below is still stored.
    if (!askToSave || confirmSaveChanges()) {
        // The path enters the recent files before the load, and stays there even if setEngine then
        // drops the engine.
        addRecentFile(path);
        // Not loaded when a file opened meanwhile took its place. The path goes with the engine only: beside the
        // engine still shown while this one loads, saving would write that one over this file.
        if (setEngine(engine.release())) {
            // Only an OVL file keeps its path. A later save of an import therefore goes through
            // Save As and never writes over the FIS or FCL source.
            _filePath = ovl ? path : QString();
            // The imported engine counts as modified until it is saved as OVL.
            if (!ovl) _referenceEngine = std::make_unique<ov::Engine>("");
            updateDecoration();
            if (!ovl)
                MessageBox::information(this, "Engine Successfully Imported",
                                        header("Your engine was converted to the Ovinta Language<br>because it has "
                                               "<b>more</b> features than any other language"),
                                        "");
        }
    }
    storeRecentLocation(path);
}

void QtOvinta::onReload() {
    // A vanished file clears the path, and with no path onSave turns to Save As.
    if (!QFileInfo::exists(_filePath)) {
        MessageBox::error(this, "Reload file",
                          header("The file originally opened cannot be accessed anymore.\n\nPlease, make sure to save "
                                 "your engine again."),
                          "");
        _filePath.clear();
        updateDecoration();
        return;
    }
    // Only a modified engine needs the warning. An unmodified one reloads through openFile with
    // askToSave, whose save question returns true at once because nothing changed.
    if (isEngineModified()) {
        const LoopGuard guard(_engineController);
        const int answer =
            MessageBox::warning(this, "Reload Engine",
                                header("Any changes to the current engine will be lost.\n\nDo you want to continue?"),
                                "", QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
        // Given up were the changes of an engine that another file may have replaced meanwhile.
        if (answer != QDialogButtonBox::Yes || !guard.stands()) return;
        // The changes are given up already; the reference copy stays until the file has been read, so a
        // failed reload keeps the modified mark.
        openFile(_filePath, false);
        return;
    }
    openFile(_filePath, true);
}

// Returns true only when the file is written and the copy is taken as the new reference; an empty
// path goes to Save As. The written text is the same exporter output that isEngineModified
// compares.
bool QtOvinta::onSave() {
    if (_filePath.isEmpty()) return onSaveAs();
    try {
        Operation::writeFile(_filePath, Operation::showableText(_exporter.toString(_engineController->engine())));
    } catch (const std::exception& e) {
        MessageBox::error(this, "Error", header("File could not be saved."),
                          "File: <" + _filePath + "> - Error: " + QString::fromUtf8(e.what()));
        return false;
    }
    // A copy of the working engine, not the working engine itself, becomes the reference, so later
    // edits still count as changes.
    return setEngine(new ov::Engine(*_engineController->engine()));
}

bool QtOvinta::onSaveAs() {
    const QString folder = Settings().valueOrStoreDefault("recentLocation", ".").toString();
    // The engine's trimmed name with ".ovl" added is proposed as the file name. An empty name
    // proposes only the folder.
    QString proposed = QString::fromStdString(_engineController->engine()->getName()).trimmed();
    if (!proposed.isEmpty()) proposed += ".ovl";
    // The engine to save is the one shown when the command began: another file opened meanwhile cancels it.
    const LoopGuard guard(_engineController);
    const QString chosen = FileDialogs::getSaveFileName(this, "Save As", folder + "/" + proposed,
                                                        "Ovinta Language (*.ovl);;All files (*.*)");
    if (chosen.isEmpty() || !guard.stands()) return false;
    storeRecentLocation(chosen);
    QString path = chosen;
    // Example: "plant" becomes "plant.ovl", while "PLANT.OVL" is kept because the check ignores
    // case.
    if (!path.endsWith("ovl", Qt::CaseInsensitive)) path += ".ovl";
    // The dialog asked about the name it was given, not about the one completed here.
    if (path != chosen && (!FileDialogs::confirmReplace(this, path) || !guard.stands())) return false;
    try {
        Operation::writeFile(path, Operation::showableText(_exporter.toString(_engineController->engine())));
    } catch (const std::exception&) {
        MessageBox::error(this, "Error", header("File could not be saved."), path);
        return false;
    }
    // The path is taken, and added to the recent files, even when setEngine drops the copy, since
    // the file is written either way.
    _filePath = path;
    const bool shown = setEngine(new ov::Engine(*_engineController->engine()));
    addRecentFile(path);
    return shown;
}

void QtOvinta::onFileChanged() {
    // Both questions are about the engine shown now, which another file may replace while they are open.
    const LoopGuard guard(_engineController);
    // A file that still exists is compared with the reference engine's text. An identical file
    // returns at once, with no question and no title refresh.
    if (QFileInfo::exists(_filePath)) {
        try {
            const QString text = Operation::readFile(_filePath);
            if (text == QString::fromStdString(_exporter.toString(_referenceEngine.get()))) return;
        } catch (const std::exception&) {
            // An unreadable file differs from the engine: ask.
        }
        if (MessageBox::question(this, "Reload", header("File was externally modified.\n\nDo you want to reload it?"),
                                 _filePath) == QDialogButtonBox::Yes &&
            guard.stands()) {
            onReload();
        }
    } else if (MessageBox::question(
                   this, "Save", header("File was externally deleted.\n\nDo you want to save it again?"), _filePath,
                   QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No) == QDialogButtonBox::Yes &&
               guard.stands()) {
        // _filePath is still set, so Save writes straight back to the deleted path.
        onSave();
    }
    // The title is refreshed after either question, including when the answer is No.
    updateDecoration();
}

// The same dialog reopens after a parse error, so the user can correct the text; anything but Ok
// ends the loop. A successful parse returns, whether or not the save question let the engine load.
void QtOvinta::importFromText(int language) {
    ImEx window(this);
    window.setModal(true);
    window.setImport(language);
    while (window.exec() == QDialogButtonBox::Ok) {
        // Example: 5 gives the FIS importer, 6 the FCL importer, and 1 or any other value the OVL
        // importer.
        const std::unique_ptr<ov::Importer> importer = importerFor(language == 5   ? "fis"
                                                                   : language == 6 ? "fcl"
                                                                                   : "ovl");
        std::unique_ptr<ov::Engine> engine;
        try {
            engine.reset(importer->fromString(window.text().toStdString()));
        } catch (const std::exception& e) {
            MessageBox::error(this, "Error", header("Engine could not be imported."), QString::fromUtf8(e.what()));
            continue;
        }
        if (confirmSaveChanges()) {
            // The path is cleared before setEngine because imported text has no file, and it stays
            // cleared even if setEngine then drops the engine.
            _filePath.clear();
            setEngine(engine.release());
        }
        return;
    }
}

void QtOvinta::onImportFromOvl() { importFromText(1); }
void QtOvinta::onImportFromFis() { importFromText(5); }
void QtOvinta::onImportFromFcl() { importFromText(6); }

void QtOvinta::onUpdates() { _softwareUpdate->checkNow(true); }
void QtOvinta::onAsyncUpdates() { _softwareUpdate->checkQuiet(); }

// Example: adding a to [b, a, c] gives [a, b, a, c], and removeDuplicates keeps the first copy,
// giving [a, b, c]. Reopening a file moves it to the top. The list is not trimmed here; that
// happens when the menu is shown.
void QtOvinta::addRecentFile(const QString& path) {
    QStringList recent = Settings().valueOrStoreDefault("recentFiles", QVariant()).toStringList();
    recent.prepend(path);
    recent.removeDuplicates();
    Settings().setValue("recentFiles", recent);
}

void QtOvinta::onAboutToShowRecentFiles() {
    QMenu* menu = _menuToolBar->openRecentMenu();
    menu->clear();
    // Bounded to -1 through 1000, with 10 as the default. Since mid is applied only at 0 or more,
    // -1 means no limit.
    const int maximum = Settings().boundedInt("maxRecentFiles", 10, -1, 1000);
    QStringList recent = Settings().valueOrStoreDefault("recentFiles", QVariant()).toStringList();
    QStringList kept;
    for (const QString& path : recent) {
        if (QFileInfo::exists(path)) kept.append(path);
    }
    if (maximum >= 0) kept = kept.mid(0, maximum);
    // The trimmed list is stored back, so missing files and files beyond the limit leave the
    // settings for good. Example: with 12 existing paths and a limit of 10, the last two are
    // dropped.
    Settings().setValue("recentFiles", kept);
    for (const QString& path : kept) {
        // The path rides in the data: a shown "&" would otherwise turn into a mnemonic and be lost.
        QAction* action = menu->addAction(QString(path).replace("&", "&&"));
        action->setData(path);
        // The lambda captures the path by value and opens it with the save question.
        connect(action, &QAction::triggered, this, [this, path] { openFile(path); });
    }
    // A limit of 0, or a list whose files are all gone, leaves a single disabled "(empty)" entry.
    if (kept.isEmpty()) menu->addAction("(empty)")->setEnabled(false);
}

// The entries of the recent-files menu open their path directly; this slot serves an entry connected by name.
void QtOvinta::onTriggerOpenRecentFile() {
    if (auto* action = qobject_cast<QAction*>(sender())) openFile(action->data().toString());
}

void QtOvinta::dragEnterEvent(QDragEnterEvent* event) {
    // Any list of URLs is accepted, local or not; dropEvent deals with the count.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void QtOvinta::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // A single URL opens straight away; several go through a chooser that takes only one.
    if (urls.size() == 1) {
        openFile(urls.first().toLocalFile());
        return;
    }
    QStringList texts;
    QStringList tips;
    for (const QUrl& url : urls) {
        const QFileInfo info(url.toLocalFile());
        // Each entry shows the file name first and its folder after.
        texts.append(info.fileName() + " - " + info.absolutePath());
        tips.append(Operation::preformatted(Operation::escapeHtml(url.toLocalFile())));
    }
    ItemBox box(this);
    box.setType(MessageBox::Question);
    box.setTitle("Open File");
    box.setHeader("Please, select only one of the following files:");
    box.setButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    box.setItems(texts, tips);
    if (box.exec() != QDialogButtonBox::Ok || box.listWidget()->selectedItems().isEmpty()) return;
    // The entry's data is its position among the files; its tool tip is the path as rich text.
    const int chosen = box.listWidget()->selectedItems().first()->data(Qt::UserRole).toInt();
    openFile(urls.value(chosen).toLocalFile());
}

void QtOvinta::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The space for the title depends on the window's width, so each resize elides the path again.
    updateDecoration();
}

void QtOvinta::closeEvent(QCloseEvent* event) {
    // The save question comes before the quit question, and either one can keep the window open.
    if (!confirmSaveChanges()) {
        event->ignore();
        return;
    }
    if (Settings().valueOrStoreDefault("confirmQuit", true).toBool()) {
        MessageBox box(this);
        box.setType(MessageBox::Question);
        box.setTitle("Quit");
        box.setHeader(header("Do you want to quit <b>QtOvinta</b>?"));
        auto* dontAsk = new QCheckBox("Do not ask me again");
        putCheckBox(box, dontAsk);
        box.exec();
        // Any answer but Yes, closing the box included, keeps the window open and leaves
        // confirmQuit unchanged.
        if (box.result() != QDialogButtonBox::Yes) {
            event->ignore();
            return;
        }
        // The switch is stored only after Yes, and a checked box turns the question off from then
        // on.
        Settings().setValue("confirmQuit", !dontAsk->isChecked());
    }
    // The geometry is saved only once closing is certain.
    saveWindowGeometry();
    event->accept();
    // The program's event loop can end only once the work on the stack below this close has returned: that work
    // polls the flag and stops.
    const auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    if (application != nullptr && application->mainWindow() == this) Application::quitting = true;
}

void QtOvinta::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The geometry is restored on every show, not only the first one.
    restoreWindowGeometry();
}

void QtOvinta::restoreWindowGeometry() {
    // Uses the screen under the mouse, then the primary screen; with no screen at all, a 1024x800
    // area at the origin is used.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 800);
    QRect rectangle(0, 0, 1024, 800);
    // Example: on a 1920x1080 screen at the origin, the centre is (959, 539), which puts a
    // 1024x800 rectangle's top-left corner at (448, 140).
    rectangle.moveCenter(area.center());
    const QRect centred = rectangle;
    int state = Qt::WindowActive;
    if (Settings().valueOrStoreDefault("windowRestoreGeometry", true).toBool()) {
        const QRect current = geometry();
        // Within the widgets' own limit, so that no corner of the rectangle overflows.
        rectangle = QRect(Settings().boundedInt("windowX", current.x(), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                          Settings().boundedInt("windowY", current.y(), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                          Settings().boundedInt("windowWidth", 1024, 0, QWIDGETSIZE_MAX),
                          Settings().boundedInt("windowHeight", 800, 0, QWIDGETSIZE_MAX));
        // Bounded to 0 through 15, which covers every combination of the four Qt::WindowState
        // flags.
        state = Settings().boundedInt("windowState", int(Qt::WindowActive), 0, 15);
    }
    // Only the size is clamped: a stored width of 2500 on a 1920-wide screen becomes 1920, and the
    // position is kept.
    rectangle.setWidth(qMin(rectangle.width(), area.width()));
    rectangle.setHeight(qMin(rectangle.height(), area.height()));
    // A place on a monitor since removed would open the window where nobody sees it: such a place counts as none.
    if (!meetsAnyScreen(rectangle)) rectangle = QRect(centred.topLeft(), centred.size().boundedTo(area.size()));
    setGeometry(rectangle);
    // Maximized wins when both bits are set, so 6 opens maximized. A minimized state such as 1
    // opens as an ordinary active window, so the window is never restored minimized.
    if (state & Qt::WindowMaximized) {
        setWindowState(Qt::WindowMaximized);
    } else if (state & Qt::WindowFullScreen) {
        setWindowState(Qt::WindowFullScreen);
    } else {
        setWindowState(Qt::WindowActive);
    }
    // The place is recorded now, and again after the event loop has run once.
    notePlaceTaken();
    // The platform may still move the window to fit its frame once it is shown.
    QTimer::singleShot(0, this, &QtOvinta::notePlaceTaken);
}

void QtOvinta::notePlaceTaken() {
    // A place made of defaults taken while the settings could not be read is no more the user's than they are.
    Settings settings;
    const QRect placed = geometry();
    settings.noteTakenAs("windowX", placed.x());
    settings.noteTakenAs("windowY", placed.y());
    settings.noteTakenAs("windowWidth", placed.width());
    settings.noteTakenAs("windowHeight", placed.height());
    settings.noteTakenAs("windowState", static_cast<int>(windowState()));
}

void QtOvinta::saveWindowGeometry() {
    // With windowSaveGeometry off, no geometry is written, but the tool bar position below is
    // still saved.
    if (Settings().valueOrStoreDefault("windowSaveGeometry", true).toBool()) {
        const QRect inner = geometry();
        Settings settings;
        settings.setValue("windowX", inner.x());
        settings.setValue("windowY", inner.y());
        settings.setValue("windowWidth", inner.width());
        settings.setValue("windowHeight", inner.height());
        settings.setValue("windowState", static_cast<int>(windowState()));
    }
    if (QToolBar* bar = _menuToolBar->toolBar()) {
        Settings().setValue("toolBarPosition", MenuToolBar::toolBarPosition(toolBarArea(bar)));
    }
}

void QtOvinta::onChangeToolBar(Qt::Orientation orientation) {
    // Turns the spacer to match when the tool bar moves between a horizontal and a vertical area.
    MenuToolBar::orientSpacer(_menuToolBar->spacer(), orientation);
}

void QtOvinta::onExportToOvl() {
    showExport(1, ov::OvlExporter("  ", "\n").toString(_engineController->engine()), this);
}

void QtOvinta::onExportToCpp() {
    // Both switches are read from the settings at each export, and their defaults are stored when
    // absent.
    ov::CppExporter exporter(Settings().valueOrStoreDefault("ImEx/CppExporter.usingNamespace", false).toBool(),
                             Settings().valueOrStoreDefault("ImEx/CppExporter.usingVariableNames", true).toBool());
    showExport(3, exporter.toString(_engineController->engine()), this);
}

void QtOvinta::onExportToJava() {
    ov::JavaExporter exporter(Settings().valueOrStoreDefault("ImEx/JavaExporter.usingVariableNames", true).toBool());
    showExport(4, exporter.toString(_engineController->engine()), this);
}

void QtOvinta::onExportToFis() { showExport(5, ov::FisExporter().toString(_engineController->engine()), this); }

void QtOvinta::onExportToFcl() { showExport(6, ov::FclExporter("  ").toString(_engineController->engine()), this); }

void QtOvinta::onForceRedraw() {
    _engineController->repaintEngine();
    _engineController->processEngine();
}

void QtOvinta::onAboutQt() { QApplication::aboutQt(); }

void QtOvinta::onQuit() { close(); }

void QtOvinta::popUpMenu(const QString& buttonName) {
    QToolBar* bar = _menuToolBar->toolBar();
    auto* button = bar ? bar->findChild<QToolButton*>(buttonName) : nullptr;
    // A missing button, or a button without a menu, does nothing.
    if (!button || !button->menu()) return;
    QPoint at = QCursor::pos();
    if (button->isVisible()) {
        const bool vertical = bar->orientation() == Qt::Vertical;
        // On a horizontal bar the menu opens below the button; on a vertical bar it opens to the
        // button's right. A hidden button leaves the menu at the mouse.
        at = button->mapToGlobal(vertical ? QPoint(button->width(), 0) : QPoint(0, button->height()));
    }
    // popup, not exec: the command returns while the menu is open.
    button->menu()->popup(at);
}

void QtOvinta::onImport() { popUpMenu("ov::importMenu"); }
void QtOvinta::onExport() { popUpMenu("ov::exportMenu"); }

void QtOvinta::onCode() {
    // Each call replaces any earlier code window, so its diff is built from the engines as they
    // are now.
    delete _codeWindow.data();
    _codeWindow = new ImEx(this);
    // A tool window without the context-help button.
    _codeWindow->setWindowFlags((_codeWindow->windowFlags() | Qt::Tool) & ~Qt::WindowContextHelpButtonHint);
    _codeWindow->setModal(false);
    _codeWindow->setExport(ImEx::Ovl, QString());
    _codeWindow->setWindowTitle("Code");
    _codeWindow->setTitle(ImEx::languageName(ImEx::Ovl));
    // With no reference engine, the working code is compared against an empty text.
    const QString reference = _referenceEngine ? QString::fromStdString(_referenceEngine->toString()) : QString();
    Operation::showCodeDiff(_codeWindow->editor(), reference,
                            QString::fromStdString(_engineController->engine()->toString()));
    _codeWindow->show();
    _codeWindow->activateWindow();
}

void QtOvinta::onTerms() {
    auto* editor = new VariableEditor(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setModal(false);
    editor->setWindowFlags((editor->windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::Tool);
    // The editor works on its own copy: nothing edited there reaches the engine.
    ov::InputVariable variable("", 0.0, 1.0);
    editor->edit(&variable, _engineController->engine());
    editor->setWindowTitle("Terms");
    if (auto* buttons = editor->findChild<QDialogButtonBox*>("buttonBox")) {
        buttons->setStandardButtons(QDialogButtonBox::Ok);
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    }
    editor->show();
    editor->activateWindow();
}

void QtOvinta::onSurface() { openWithEngine<Surface>(this, _engineController->engine()); }
void QtOvinta::onBenchmark() { openWithEngine<Benchmark>(this, _engineController->engine()); }
void QtOvinta::onExportToOvd() { openWithEngine<OvdExporter>(this, _engineController->engine()); }
void QtOvinta::onExportToRScript() { openWithEngine<RScriptExporter>(this, _engineController->engine()); }

void QtOvinta::onSimulation() {
    // A visible simulation window is reused and only activated. A hidden or missing one is
    // replaced by a new window bound to the controller.
    if (!_simulationWindow || !_simulationWindow->isVisible()) {
        delete _simulationWindow.data();
        _simulationWindow = new Simulation(this);
        _simulationWindow->setEngineController(_engineController);
        _simulationWindow->show();
    }
    _simulationWindow->activateWindow();
}

void QtOvinta::onColors() {
    // Each call replaces the earlier colours window, and the new window's changedColors signal
    // triggers a redraw.
    delete _colorsWindow.data();
    _colorsWindow = new Colors(this);
    connect(_colorsWindow.data(), &Colors::changedColors, this, &QtOvinta::onForceRedraw);
    _colorsWindow->show();
    _colorsWindow->activateWindow();
}

void QtOvinta::onHelp() { QDesktopServices::openUrl(QUrl(links::documentation)); }

void QtOvinta::onDocumentation() {
    const bool confirm = Settings().valueOrStoreDefault("confirmDocumentation", true).toBool();
    // Holding Ctrl or Meta shows the question even when it has been turned off. The check box then
    // starts checked, matching the stored switch.
    const bool held = QApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (confirm || held) {
        MessageBox box(this);
        box.setType(MessageBox::Question);
        box.setTitle("Online Documentation");
        box.setHeader("The documentation of the ovinta library can be found at " + link(links::documentation) +
                      ".<br><br>If you cannot find what you are looking for, please consider asking for help in " +
                      link(links::forum) + ".<br><br>Do you want explore the documentation?");
        activateLinks(box);
        auto* never = new QCheckBox("Never ask again");
        never->setChecked(!confirm);
        putCheckBox(box, never);
        box.exec();
        if (box.result() != QDialogButtonBox::Yes) return;
        // The switch is stored only after Yes; unchecking the box turns the question back on.
        Settings().setValue("confirmDocumentation", !never->isChecked());
    }
    QDesktopServices::openUrl(QUrl(links::documentation));
}

void QtOvinta::onAskForHelp() {
    MessageBox box(this);
    box.setType(MessageBox::Question);
    box.setTitle("Online Forums");
    box.setHeader("If you need help, please visit " + link(links::forum) +
                  " and post your question in the forums. The community will be very happy to help you as soon and "
                  "best as possible free of charge. <br><br>For paid private support, please contact " +
                  link(QString("mailto:") + links::mail, links::mail) +
                  "<br/><br/>Do you want to visit the forums now?");
    activateLinks(box);
    box.exec();
    // The forum opens only on Yes. The header's own links open whatever the answer is.
    if (box.result() == QDialogButtonBox::Yes) QDesktopServices::openUrl(QUrl(links::forum));
}

void QtOvinta::onAcknowledgments() {
    // The icons are drawn for this program, so no icon set is credited.
    const struct {
        const char* address;
        const char* text;
        const char* role;
    } projects[] = {
        {links::site, "<b>ovinta</b>", "fuzzy logic control library"},
        {"https://www.qt.io", "Qt", "user interface"},
        {"https://qwt.sourceforge.io", "Qwt", "surface contours"},
        {"https://github.com/google/diff-match-patch", "Diff, match and patch", "code diff"},
        {"https://zlib.net", "zlib", "compression"},
        {"https://www.openssl.org", "openssl", "encryption"},
    };
    QStringList rows;
    for (const auto& project : projects) {
        rows.append(link(project.address, project.text) + " &ndash; " + project.role);
    }
    // The first project gets a paragraph of its own, and the rest follow it joined by newlines.
    const QString first = rows.takeFirst();
    MessageBox box(this);
    box.setType(MessageBox::Information);
    box.setTitle("Acknowledgments");
    box.setHeader(header("<b>" + Application::nameAndVersion() + "</b> utilizes the following open-source projects:" +
                         "<br><br>" + first + "<br><br>" + rows.join("\n")));
    activateLinks(box);
    box.exec();
}

void QtOvinta::onAbout() {
    About about(this);
    about.setWindowModality(Qt::WindowModal);
    about.exec();
    updateDecoration();
}

void QtOvinta::onPreferences() {
    // The constructor throws when the settings file cannot be read, so the exception leaves this
    // slot before exec and before the title refresh.
    Preferences preferences(this);
    preferences.exec();
    updateDecoration();
}

}  // namespace ovqt
