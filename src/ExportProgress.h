// The progress of an export that writes rows to a file or into a text for the text window (or of a dataset read for
// a benchmark): a modal dialog with the rows written and Cancel, shown at once for a count above the window's
// warning threshold, else once the export has run about a second.
#pragma once

#include "Operation.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <iosfwd>
#include <memory>

class QProgressDialog;
class QWidget;

namespace ovqt {

class ExportProgress {
public:
    // Thrown between rows once the user cancelled. It derives from no standard exception, so a writer that
    // catches std::exception for its own errors cannot take it for one.
    struct Cancelled {};

    // Of the export to the file at path. rows: how many it writes, or -1 when unknown (rows read from a file).
    // shown runs when the dialog appears, so the caller can take its wait cursor away.
    ExportProgress(QWidget* parent, const QString& path, qint64 rows, bool showAtOnce,
                   std::function<void()> shown = nullptr);
    // Of an export whose rows make a text for the text window.
    struct IntoText {};
    ExportProgress(QWidget* parent, IntoText, qint64 rows, bool showAtOnce, std::function<void()> shown = nullptr);
    ~ExportProgress();
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    // For rows read from a file of that many bytes: the bar follows how far the input has been read.
    void followInput(std::istream* input, qint64 bytes);
    // For work that only reads the file at path, such as a dataset prepared for a benchmark: the dialog takes
    // that title, and its label counts the lines read instead of rows written.
    void describeReading(const QString& title);
    // Counts a row written. About every 50 ms it updates the dialog and lets it take events; then throws
    // Cancelled when the user has cancelled or the program quits.
    void rowWritten();
    // As rowWritten for a line read, whether it gives a row or not (a comment, an empty line): a file of few
    // rows among many other lines shows its progress and answers Cancel all the same.
    void lineRead();
    qint64 rowsWritten() const { return _written; }
    // The dialog's title, "Exporting" unless set.
    void setTitle(const QString& title);
    // From here on the dialog counts the lines of a text going into the text window, of that many.
    void showingText(qint64 lines);
    // As rowWritten, with the number of lines the text window holds so far.
    void linesShown(qint64 lines);
    // Hides the dialog for good, before the caller tells how the export ended.
    void close();

    // How a file written through writeFile ended.
    struct Written {
        Operation::WriteResult result = Operation::WriteResult::NotCreated;
        bool cancelled = false;
        // The words of the exception that ended the rows, if one did.
        QString error;
    };
    // Streams what rows writes to the file at path as Operation::writeFile does, then closes the dialog. A cancel,
    // or a std::exception of rows, ends the rows with no file written and is told in the result. beforeCommit as
    // for Operation::writeFile.
    Written writeFile(const QString& path, const std::function<bool(std::ostream&)>& rows,
                      const std::function<bool()>& beforeCommit = nullptr);

private:
    void start(bool showAtOnce);
    // About every 50 ms: updates the dialog and takes events; throws Cancelled once the user has cancelled.
    void takeEvents();
    void update();

    QPointer<QProgressDialog> _dialog;
    QString _file;
    qint64 _rows;
    qint64 _written = 0;
    qint64 _linesRead = 0;
    bool _intoText = false;
    bool _reading = false;
    bool _showing = false;
    std::istream* _input = nullptr;
    qint64 _inputBytes = 0;
    std::function<void()> _shown;
    bool _visible = false;
    QElapsedTimer _clock;
    qint64 _nextUpdate = 0;
};

}  // namespace ovqt
