#include "FileDialogs.h"

#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ovqt {

namespace {

FileDialogs::Handler& handler() {
    static FileDialogs::Handler installed;
    return installed;
}

QString ask(const FileDialogs::Request& request) {
    if (handler()) return handler()(request);
    switch (request.kind) {
        case FileDialogs::OpenFile:
            return QFileDialog::getOpenFileName(request.parent, request.caption, request.directory, request.filter);
        case FileDialogs::SaveFile:
            return QFileDialog::getSaveFileName(request.parent, request.caption, request.directory, request.filter);
        case FileDialogs::ExistingDirectory:
            return QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory);
    }
    return QString();
}

QString recentLocation() { return Settings().valueOrStoreDefault("recentLocation", ".").toString(); }

QString keepRecentLocation(const QString& path) {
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
    if (!info.exists() && !info.isSymLink()) return true;
    const QString header = "The file <b>" + Operation::escapeHtml(info.fileName()) +
                           "</b> already exists.<br>Do you want to replace it?";
    return MessageBox::question(parent, "Replace File", Operation::preformatted(header), path,
                                QDialogButtonBox::Yes | QDialogButtonBox::No,
                                QDialogButtonBox::No) == QDialogButtonBox::Yes;
}

}  // namespace ovqt
