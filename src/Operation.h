// The application's shared operations: text files, engine refresh, term colours, fonts, small text and
// number helpers. Plain static functions, used on the GUI thread.
#pragma once

#include <QColor>
#include <QFont>
#include <QIODevice>
#include <QMap>
#include <QString>

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class QFileDevice;
class QObject;
class QPixmap;
class QPlainTextEdit;
class QWidget;

namespace ov {
class Engine;
}

namespace ovqt {

class Operation {
public:
    Operation() = delete;

    // How a text file's line ends are read and written.
    enum class LineEnds {
        // Read as a file opened in text mode: every '\r' dropped, so "\r\n" ends a line as "\n" does. Written
        // as the platform's line end.
        Text,
        // Kept as they are, character for character: "\r\n", "\r" and "\n" each end a line, as Qt's INI reader
        // takes them.
        Kept
    };

    // The file's text without its final line end; with LineEnds::Text, its lines are joined with "\n". Throws
    // ov::Exception "File could not be read." when the file cannot be opened or read. The text is UTF-8 after a
    // UTF-8 byte-order mark (marked, when given, tells whether there was one), else in the named encoding.
    static QString readFile(const QString& path, const char* codec = "UTF-8", bool* marked = nullptr,
                            LineEnds lineEnds = LineEnds::Text);
    // Replaces the file's whole content by the text in UTF-8, after a byte-order mark when asked; the old file
    // stays whole when anything fails, which throws ov::Exception "File could not be written.".
    static void writeFile(const QString& path, const QString& text, bool byteOrderMark = false,
                          LineEnds lineEnds = LineEnds::Text);
    // Writes a file through the writer, which returns false on failure: into a temporary file committed over
    // the target only when complete, or in place when the target exists and is no regular file (a device or a
    // pipe, which must not be replaced). Returns whether every step succeeded. beforeCommit, when given, runs
    // once the content is whole and flushed, before it replaces the target; false from it discards the content.
    // A second file written there is whole before the first replaces anything: when it fails, both stay.
    // A pipe that no program reads fails at once, the writer never called, as a file that could not be created;
    // a pipe whose reader goes away fails the write.
    static bool writeSafely(const QString& path, const std::function<bool(QIODevice&)>& writer,
                            QIODevice::OpenMode mode = QIODevice::WriteOnly,
                            const std::function<bool()>& beforeCommit = nullptr);

    // How a streamed write ended: the file was never opened, or something failed after it was.
    enum class WriteResult { Saved, NotCreated, NotSaved };
    // Streams what the writer puts into its stream to the file as writeSafely does, through a fixed buffer,
    // so memory does not grow with the content. The writer returns false to give up. Saved only when the
    // writer, the stream, the device and the commit all succeeded; otherwise an existing file stays whole.
    // Exceptions of the writer pass through, after the partial content was discarded. beforeCommit as for
    // writeSafely.
    static WriteResult writeFile(const QString& path, const std::function<bool(std::ostream&)>& writer,
                                 const std::function<bool()>& beforeCommit = nullptr);
    // Whether what was written to the open file reached its disk: a network file system over its quota, or a failing
    // disk, takes the writes into a cache and tells of the failure only when the file is synced or closed, and one
    // that uploads the file when it is closed tells only then. Syncs the file and closes a duplicate of its
    // descriptor, the file staying open. A file that cannot be synced by its kind (a pipe, a device) counts as synced.
    static bool syncToDisk(QFileDevice& file);
    // Opens the file for reading into the stream; false when it cannot be opened or is no regular file.
    static bool openForReading(const QString& path, std::ifstream& stream);
    // Whether the path names a regular file, after links. Nothing else is opened to be read: a pipe that no
    // program writes blocks the opening until one does, a pipe or a device may never end, and a folder opens as
    // a stream on some systems and reads as nothing.
    static bool isRegularFile(const QString& path);
    // The body of a box telling that the file at path could not be opened to be read: the path, and why when it
    // names something that is no regular file.
    static QString unopenedFileText(const QString& path);

    // Throws std::length_error, saying that the text is too large to show and can be exported to a file, when a
    // UTF-8 text of that many bytes may be longer than a QString holds: QString counts in int, and a plain
    // conversion cuts a longer text without a word.
    static void checkShowable(qint64 bytes);
    // The UTF-8 text as a QString; throws as checkShowable where it does not fit.
    static QString showableText(const std::string& text);

    // Clears every output and reloads every rule block's rules; rule blocks that fail are skipped silently.
    static void refreshEngine(ov::Engine* engine);

    // Alpha of the term colours, read from the settings at each call and cut to 0..255.
    static int opacity();
    static void setOpacity(int alpha);
    // The term colours; an unset colour takes its default first. The setters keep the colour with the
    // current opacity as alpha and store its name.
    static QColor minimumColor();
    static QColor maximumColor();
    static QColor selectedColor();
    static void setMinimumColor(const QColor& color);
    static void setMaximumColor(const QColor& color);
    static void setSelectedColor(const QColor& color);
    static QColor greyColor(int alpha);
    static QColor redColor();
    static QColor greenColor();
    // The colour at t of 0..255 (interpolateColor) or of 0..1 (interpolateColorF) between the two.
    static QColor interpolateColor(int t, const QColor& from, const QColor& to);
    static QColor interpolateColorF(double t, const QColor& from, const QColor& to);
    static QColor invertColor(const QColor& color);

    static QFont monospaceFont();
    static void removeContextHelpButton(QWidget* widget);
    // Cuts every connection from the object's descendants to the object itself. A window's destructor calls it
    // first: while its children are hidden during destruction, a spin box commits typed text and a line edit
    // finishes editing, which would call a slot of the half-destroyed window.
    static void disconnectChildren(QObject* receiver);
    // The first main window among the widget and its ancestors up to maxLevel, else the desktop widget.
    static QWidget* mainWindowOf(QWidget* widget, int level = 0, int maxLevel = 30);
    // The setting "permanentToolTips", read once per run.
    static bool permanentToolTips();
    static QString preformatted(const QString& text);
    static QString escapeHtml(const QString& text);
    // Replaces the editor's document by the coloured difference from oldText to newText, one paragraph per line.
    static void showCodeDiff(QPlainTextEdit* editor, const QString& oldText, const QString& newText);
    static QString fromWideString(const wchar_t* text);
    // Saves the picture in the format of the file's suffix, or in one the user picks (then appended to the
    // file name); false when cancelled or when the picture could not be written.
    static bool savePixmap(const QPixmap& pixmap, QString& fileName, QWidget* parent);
    // Name and value of each line, split at the separator; a later name replaces an earlier one.
    static QMap<QString, QString> parseKeyValues(const QString& text, const QString& separator,
                                                 Qt::SplitBehavior behaviour);

    // values to the power of variables (1 for no variables), saturating at the largest qint64 instead of
    // overflowing; a negative number of values counts as 0.
    static qint64 combinations(qint64 values, int variables);

    // NaN for no values.
    static double mean(const std::vector<double>& values);
    // Sample standard deviation about the mean; 0 for fewer than two values.
    static double standardDeviation(const std::vector<double>& values, double mean);
    // 10 to the power of minus the library's decimals.
    static double decimalStep();
};

}  // namespace ovqt
