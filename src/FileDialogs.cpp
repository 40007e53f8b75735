/*
 * Routes every file and folder question through ask. If a handler is installed, ask passes the
 * request to it; otherwise run builds a heap dialog of the request's kind. The recent variants
 * read the folder from the settings before the dialog and store the chosen file's folder after it,
 * so the stored value changes only when a path comes back. confirmReplace is a separate question,
 * asked after a name has been completed.
 */
#include "FileDialogs.h"

#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace ovqt {

namespace {

// The one handler of the process, made on first use. It stays empty until setHandler gives it a
// callable, and setHandler replaces it whole.
FileDialogs::Handler& handler() {
    static FileDialogs::Handler installed;
    return installed;
}

// The toolkit's static dialogs live on the stack with the given parent, so a parent deleted while one runs (a
// view of an engine replaced meanwhile) would delete it twice. This one is on the heap and goes with its parent;
// the answer is then no file.
QString run(const FileDialogs::Request& request) {
    // Guarded because exec runs an event loop in which the parent, and the dialog with it, may be
    // deleted; the guard turns null then.
    const QPointer<QFileDialog> dialog(
        new QFileDialog(request.parent, request.caption, request.directory, request.filter));
    switch (request.kind) {
        case FileDialogs::OpenFile:
            dialog->setFileMode(QFileDialog::ExistingFile);
            break;
        case FileDialogs::SaveFile:
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            break;
        case FileDialogs::ExistingDirectory:
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
            break;
    }
    const int result = dialog->exec();
    if (dialog.isNull()) return QString();
    // The dialog is still alive after exec, so it is taken into ownership and deleted on every
    // return, accepted or not.
    const std::unique_ptr<QFileDialog> owned(dialog.data());
    // value(0) gives the empty text when nothing is selected, which is the same answer as a
    // cancel.
    return result == QDialog::Accepted ? owned->selectedFiles().value(0) : QString();
}

QString ask(const FileDialogs::Request& request) {
    // An installed handler answers alone, and the toolkit's dialog is not shown then.
    if (handler()) return handler()(request);
    return run(request);
}

QString recentLocation() { return Settings().valueOrStoreDefault("recentLocation", ".").toString(); }

QString keepRecentLocation(const QString& path) {
    // The folder of the file is kept, not the file itself: /a/b/c.txt stores /a/b. The path comes
    // back unchanged so that the callers can return it straight away.
    if (!path.isEmpty()) Settings().setValue("recentLocation", QFileInfo(path).absolutePath());
    return path;
}

}  // namespace

QString FileDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                     const QString& filter) {
    return ask({OpenFile, parent, caption, directory, filter});
}

QString FileDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                     const QString& filter) {
    return ask({SaveFile, parent, caption, directory, filter});
}

QString FileDialogs::getExistingDirectory(QWidget* parent, const QString& caption, const QString& directory) {
    return ask({ExistingDirectory, parent, caption, directory, QString()});
}

QString FileDialogs::getOpenFileNameInRecent(QWidget* parent, const QString& caption, const QString& filter) {
    return keepRecentLocation(getOpenFileName(parent, caption, recentLocation(), filter));
}

QString FileDialogs::getSaveFileNameInRecent(QWidget* parent, const QString& caption, const QString& filter) {
    return keepRecentLocation(getSaveFileName(parent, caption, recentLocation(), filter));
}

void FileDialogs::setHandler(Handler newHandler) { handler() = std::move(newHandler); }

bool FileDialogs::confirmReplace(QWidget* parent, const QString& path) {
    const QFileInfo info(path);
    // A dangling symbolic link does not count as existing but would still be replaced, so it is
    // asked about too.
    if (!info.exists() && !info.isSymLink()) return true;
    // The file name is escaped because the header is read as rich text; the full path goes along
    // as the message's detail.
    const QString header = "The file <b>" + Operation::escapeHtml(info.fileName()) +
                           "</b> already exists.<br>Do you want to replace it?";
    return MessageBox::question(parent, "Replace File", Operation::preformatted(header), path,
                                QDialogButtonBox::Yes | QDialogButtonBox::No,
                                QDialogButtonBox::No) == QDialogButtonBox::Yes;
}

}  // namespace ovqt
