// The application's file dialogs behind one seam, so that tests can answer them, and the question asked
// before a name completed after the dialog replaces an existing file.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ovqt {

class FileDialogs {
public:
    enum Kind { OpenFile, SaveFile, ExistingDirectory };

    // What a dialog was asked: its kind, parent, caption, start folder and filter.
    struct Request {
        Kind kind;
        QWidget* parent;
        QString caption;
        QString directory;
        QString filter;
    };
    // Answers a request with the chosen path, or the empty text for a cancelled dialog.
    using Handler = std::function<QString(const Request&)>;

    FileDialogs() = delete;

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                   const QString& filter = QString());
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                   const QString& filter = QString());
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& directory);
    // The same dialogs started in the setting "recentLocation" (stored as "." when unset), which then keeps the
    // chosen file's folder; a cancelled dialog leaves it alone.
    static QString getOpenFileNameInRecent(QWidget* parent, const QString& caption, const QString& filter);
    static QString getSaveFileNameInRecent(QWidget* parent, const QString& caption, const QString& filter);

    // Replaces the toolkit's dialogs (an empty handler restores them).
    static void setHandler(Handler handler);

    // True when nothing exists at the path, or the user agreed to replace it (question "Replace File",
    // default No).
    static bool confirmReplace(QWidget* parent, const QString& path);
};

}  // namespace ovqt
