#include "Operation.h"

#include "FileDialogs.h"
#include "ItemBox.h"
#include "Settings.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/OutputVariable.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopWidget>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QListWidget>
#include <QMainWindow>
#include <QPixmap>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <streambuf>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

namespace ovqt {

namespace {

// The term colours stay in memory once set, so drawing never touches the settings file for them.
QColor& minimumColorStore() {
    static QColor color;
    return color;
}
QColor& maximumColorStore() {
    static QColor color;
    return color;
}
QColor& selectedColorStore() {
    static QColor color;
    return color;
}

// Thrown by DeviceBuffer when the device takes less than it was given. It derives from no standard
// exception, so a writer that catches std::exception for its own errors cannot swallow it by mistake.
struct DeviceFailed {};

// A std::streambuf that hands its fixed buffer to the device whenever it fills up or is flushed. After the
// first short write it accepts nothing more.
class DeviceBuffer : public std::streambuf {
public:
    explicit DeviceBuffer(QIODevice& device) : _device(device), _buffer(64 * 1024) { reset(); }
    bool failed() const { return _failed; }

protected:
    int_type overflow(int_type ch) override {
        drain();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override {
        drain();
        return 0;
    }

private:
    void reset() { setp(_buffer.data(), _buffer.data() + _buffer.size()); }
    void drain() {
        if (_failed) throw DeviceFailed();
        const qint64 size = pptr() - pbase();
        if (size > 0 && _device.write(pbase(), size) != size) {
            _failed = true;
            throw DeviceFailed();
        }
        reset();
    }

    QIODevice& _device;
    std::vector<char> _buffer;
    bool _failed = false;
};

// Opens a device or a pipe where it is. A pipe that no program reads would hold the opening until one comes:
// it is opened without waiting, which fails at once without a reader, and then written as any file, each write
// waiting for the reader to take it.
bool openInPlace(QFile& file, const QString& path, QIODevice::OpenMode mode) {
#ifdef Q_OS_UNIX
    int flags = (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
    flags |= (mode & QIODevice::Append) ? O_APPEND : O_TRUNC;
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1 ||
        !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return file.open(mode);
#endif
}

// While it lives, a write on this thread to a pipe whose reader has gone fails with EPIPE instead of ending the
// program by SIGPIPE; such a signal is taken before the thread's mask is restored.
class PipeSignalBlock {
public:
#ifdef Q_OS_UNIX
    PipeSignalBlock() {
        sigemptyset(&_pipe);
        sigaddset(&_pipe, SIGPIPE);
        sigset_t pending;
        _wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &_pipe, &_old);
    }
    ~PipeSignalBlock() {
        sigset_t pending;
        if (!_wasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            while (sigtimedwait(&_pipe, nullptr, &now) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &_old, nullptr);
    }

private:
    sigset_t _pipe;
    sigset_t _old;
    bool _wasPending = false;
#else
    // No signal tells of a pipe whose reader has gone here.
    PipeSignalBlock() {}
#endif
};

// Appends what the file holds from its position on; false when a read fails. A read that fails partway leaves
// the file short of its end for good: reading on until atEnd() would never end.
bool readRest(QFile& file, QByteArray& bytes) {
    constexpr int chunk = 64 * 1024;
    for (;;) {
        const int size = bytes.size();
        // Larger than a byte array holds: no text of it could be shown.
        if (size > std::numeric_limits<int>::max() - chunk) return false;
        bytes.resize(size + chunk);
        const qint64 read = file.read(bytes.data() + size, chunk);
        bytes.resize(size + int(std::max<qint64>(read, 0)));
        if (read <= 0) return read == 0 && file.error() == QFileDevice::NoError;
    }
}

int cutToByte(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

void setTermColor(QColor& store, const QColor& color, const char* key) {
    store = color;
    store.setAlpha(Operation::opacity());
    Settings().setValue(key, store.name(QColor::HexRgb));
}

QColor termColor(QColor& store, int red, int green, int blue, const char* key) {
    if (!store.isValid()) setTermColor(store, QColor(red, green, blue), key);
    return store;
}

}  // namespace

QString Operation::readFile(const QString& path, const char* codec, bool* marked, LineEnds lineEnds) {
    QFile file(path);
    try {
        QByteArray bytes;
        if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly) || !readRest(file, bytes)) {
            throw ov::Exception("File could not be read.", "src/Operation", __LINE__, "ovqt::Operation::readFile");
        }
        file.close();
        const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
        if (marked != nullptr) *marked = utf8Mark;
        // Decoded from memory as a text stream decodes the file itself, its text mode dropping every '\r'.
        QBuffer buffer(&bytes);
        buffer.open(lineEnds == LineEnds::Text ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly);
        QTextStream stream(&buffer);
        if (utf8Mark || qstrcmp(codec, "UTF-8") == 0) {
            stream.setCodec("UTF-8");
        } else {
            // The encoding named holds without a UTF-8 mark, as for a reader that knows no other mark.
            stream.setCodec(codec);
            stream.setAutoDetectUnicode(false);
        }
        QString text = stream.readAll();
        if (stream.status() != QTextStream::Ok) {
            throw ov::Exception("File could not be read.", "src/Operation", __LINE__, "ovqt::Operation::readFile");
        }
        // The last line's end ends no line. Text mode has left no '\r'.
        if (text.endsWith("\r\n")) {
            text.chop(2);
        } else if (text.endsWith('\n') || text.endsWith('\r')) {
            text.chop(1);
        }
        return text;
    } catch (const ov::Exception&) {
        file.close();
        throw;
    } catch (...) {
        file.close();
        throw ov::Exception("File could not be read.", "src/Operation", __LINE__, "ovqt::Operation::readFile");
    }
}

bool Operation::writeSafely(const QString& path, const std::function<bool(QIODevice&)>& writer,
                            QIODevice::OpenMode mode, const std::function<bool()>& beforeCommit) {
    // QSaveFile opens an empty name without a file behind it: nothing could be created.
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    // A device or a pipe is written where it is: a temporary file renamed over it would replace it.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        bool written = false;
        {
            // Declared first, so that it also covers the last flush of a file closed by an exception.
            const PipeSignalBlock block;
            QFile file;
            if (!openInPlace(file, path, mode)) return false;
            written = writer(file) && file.flush() && syncToDisk(file);
            file.close();
            written = written && file.error() == QFileDevice::NoError;
        }
        return written && (!beforeCommit || beforeCommit());
    }
    // A symbolic link stays a link: the file it points to is replaced.
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    QSaveFile file(target);
    if (!file.open(mode)) return false;
    // QSaveFile buffers what it is given, and its commit() renames the temporary file over the target even when
    // the last flush, or the sync and close it does itself, failed: the old file would be replaced by a short one.
    if (!writer(file) || !file.flush() || !syncToDisk(file) || (beforeCommit && !beforeCommit())) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

void Operation::writeFile(const QString& path, const QString& text, bool byteOrderMark, LineEnds lineEnds) {
    bool written = false;
    try {
        written = writeSafely(
            path,
            [&text, byteOrderMark](QIODevice& device) {
                QTextStream stream(&device);
                stream.setCodec("UTF-8");
                stream.setGenerateByteOrderMark(byteOrderMark);
                stream << text;
                stream.flush();
                return stream.status() == QTextStream::Ok;
            },
            lineEnds == LineEnds::Text ? QIODevice::WriteOnly | QIODevice::Text : QIODevice::WriteOnly);
    } catch (...) {
        written = false;
    }
    if (!written) {
        throw ov::Exception("File could not be written.", "src/Operation", __LINE__, "ovqt::Operation::writeFile");
    }
}

Operation::WriteResult Operation::writeFile(const QString& path, const std::function<bool(std::ostream&)>& writer,
                                            const std::function<bool()>& beforeCommit) {
    bool opened = false;
    const auto toDevice = [&](QIODevice& device) {
        opened = true;
        DeviceBuffer buffer(device);
        std::ostream stream(&buffer);
        // The stream hands the buffer's exception on, so a device that refuses a write ends the writer at
        // once instead of letting it produce the rest for nothing.
        stream.exceptions(std::ios::badbit);
        bool written = false;
        try {
            written = writer(stream);
            stream.flush();
        } catch (const DeviceFailed&) {
            return false;
        } catch (const std::ios_base::failure&) {
            return false;
        }
        return written && stream.good() && !buffer.failed();
    };
    const bool saved = writeSafely(path, toDevice, QIODevice::WriteOnly, beforeCommit);
    if (saved) return WriteResult::Saved;
    return opened ? WriteResult::NotSaved : WriteResult::NotCreated;
}

bool Operation::syncToDisk(QFileDevice& file) {
#ifdef Q_OS_UNIX
    const int fd = file.handle();
    if (fd < 0) return false;
    int synced;
    do {
        synced = ::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    if (synced != 0 && errno != EINVAL) return false;
    // A file system that uploads a file when it is closed (a FUSE mount of a cloud store) does nothing at the sync
    // and tells of a refused upload only from close(). Closing a duplicate flushes as the last close does, on FUSE
    // and NFS alike, and leaves the file open for the save to cancel or commit.
    const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return duplicate >= 0 && ::close(duplicate) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

bool Operation::openForReading(const QString& path, std::ifstream& stream) {
    if (!isRegularFile(path)) return false;
    stream.open(QFile::encodeName(path).toStdString());
    return stream.is_open();
}

bool Operation::isRegularFile(const QString& path) { return QFileInfo(path).isFile(); }

QString Operation::unopenedFileText(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isFile()) return path;
    return path + "\n\nOnly regular files are read, not folders, pipes, sockets or devices.";
}

void Operation::checkShowable(qint64 bytes) {
    // A byte gives at most one UTF-16 unit. Qt allocates the units, their closing null and a header of at most
    // 32 bytes in at most INT_MAX bytes.
    constexpr qint64 longest = (qint64(std::numeric_limits<int>::max()) - 32) / qint64(sizeof(QChar)) - 1;
    if (bytes <= longest) return;
    throw std::length_error(QString("The text of %1 bytes is too large to show here; export it to a file instead.")
                                .arg(bytes)
                                .toStdString());
}

QString Operation::showableText(const std::string& text) {
    checkShowable(static_cast<qint64>(std::min<std::size_t>(text.size(), std::numeric_limits<qint64>::max())));
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

void Operation::refreshEngine(ov::Engine* engine) {
    const std::vector<ov::OutputVariable*> outputs = engine->outputVariables();
    for (ov::OutputVariable* output : outputs) {
        if (output) output->clear();
    }
    const std::vector<ov::RuleBlock*> ruleBlocks = engine->ruleBlocks();
    for (ov::RuleBlock* ruleBlock : ruleBlocks) {
        try {
            if (ruleBlock) ruleBlock->reloadRules(engine);
        } catch (...) {
            // The rules that failed stay unloaded; the next block is reloaded all the same.
        }
    }
}

int Operation::opacity() { return Settings().boundedInt("GraphicVariable/opacity", 200, 0, 255); }

void Operation::setOpacity(int alpha) { Settings().setValue("GraphicVariable/opacity", cutToByte(alpha)); }

QColor Operation::minimumColor() {
    return termColor(minimumColorStore(), 255, 255, 0, "GraphicVariable/minimumColor");
}
QColor Operation::maximumColor() { return termColor(maximumColorStore(), 255, 0, 0, "GraphicVariable/maximumColor"); }
QColor Operation::selectedColor() {
    return termColor(selectedColorStore(), 0, 191, 0, "GraphicVariable/selectedColor");
}
void Operation::setMinimumColor(const QColor& color) {
    setTermColor(minimumColorStore(), color, "GraphicVariable/minimumColor");
}
void Operation::setMaximumColor(const QColor& color) {
    setTermColor(maximumColorStore(), color, "GraphicVariable/maximumColor");
}
void Operation::setSelectedColor(const QColor& color) {
    setTermColor(selectedColorStore(), color, "GraphicVariable/selectedColor");
}

QColor Operation::greyColor(int alpha) { return QColor(128, 128, 128, alpha); }
QColor Operation::redColor() { return QColor(255, 0, 0, opacity()); }
QColor Operation::greenColor() { return QColor(0, 191, 0, opacity()); }

QColor Operation::interpolateColor(int t, const QColor& from, const QColor& to) {
    const auto channel = [t](int a, int b) { return static_cast<int>((b - a) / 255.0 * t + a); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()),
                  channel(from.alpha(), to.alpha()));
}

QColor Operation::interpolateColorF(double t, const QColor& from, const QColor& to) {
    const auto channel = [t](qreal a, qreal b) { return (b - a) * t + a; };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

QColor Operation::invertColor(const QColor& color) {
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue(), color.alpha());
}

QFont Operation::monospaceFont() {
    QFont font("Andale Mono", 10);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void Operation::removeContextHelpButton(QWidget* widget) {
    widget->setWindowFlags(widget->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void Operation::disconnectChildren(QObject* receiver) {
    for (QObject* child : receiver->findChildren<QObject*>()) QObject::disconnect(child, nullptr, receiver, nullptr);
}

QWidget* Operation::mainWindowOf(QWidget* widget, int level, int maxLevel) {
    for (; widget && level < maxLevel; widget = widget->parentWidget(), ++level) {
        if (qobject_cast<QMainWindow*>(widget)) return widget;
    }
    return QApplication::desktop();
}

bool Operation::permanentToolTips() {
    static const bool permanent = Settings().valueOrStoreDefault("permanentToolTips", true).toBool();
    return permanent;
}

QString Operation::preformatted(const QString& text) { return "<p style='white-space:pre;'>" + text + "</p>"; }

QString Operation::escapeHtml(const QString& text) { return text.toHtmlEscaped(); }

QString Operation::fromWideString(const wchar_t* text) { return QString::fromWCharArray(text); }

bool Operation::savePixmap(const QPixmap& pixmap, QString& fileName, QWidget* parent) {
    QString format = QFileInfo(fileName).fileName();
    const int dot = format.lastIndexOf('.');
    format = dot < 0 ? QString() : format.mid(dot + 1);

    QStringList formats;
    for (const QByteArray& name : QImageWriter::supportedImageFormats()) formats.append(QString::fromUtf8(name));

    if (!formats.contains(format, Qt::CaseSensitive)) {
        ItemBox box(parent);
        box.setTitle("Image Format");
        box.setHeader("Please select the image format.");
        box.setType(MessageBox::Question);
        box.setButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        box.setItems(formats, QStringList());
        if (box.exec() != QDialogButtonBox::Ok || box.listWidget()->selectedItems().isEmpty()) return false;
        format = box.listWidget()->selectedItems().first()->text();
        // The dialog could not see the name with its suffix: an existing file is replaced only when agreed.
        const QString suffixed = fileName + "." + format;
        if (!FileDialogs::confirmReplace(parent, suffixed)) return false;
        fileName = suffixed;
    }
    const QByteArray upper = format.toUpper().toUtf8();
    return writeSafely(fileName, [&](QIODevice& device) { return pixmap.save(&device, upper.constData(), 100); });
}

QMap<QString, QString> Operation::parseKeyValues(const QString& text, const QString& separator,
                                                 Qt::SplitBehavior behaviour) {
    QMap<QString, QString> result;
    QString copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        const QStringList parts = stream.readLine().split(separator, behaviour, Qt::CaseSensitive);
        if (parts.isEmpty()) continue;
        result.insert(parts.first().trimmed(), parts.mid(1).join(separator).trimmed());
    }
    return result;
}

qint64 Operation::combinations(qint64 values, int variables) {
    if (values < 0) values = 0;
    qint64 count = 1;
    for (int k = 0; k < variables; ++k) {
        if (values != 0 && count > std::numeric_limits<qint64>::max() / values)
            return std::numeric_limits<qint64>::max();
        count *= values;
    }
    return count;
}

double Operation::mean(const std::vector<double>& values) {
    if (values.empty()) return std::nan("");
    double sum = 0.0;
    for (double value : values) sum += value;
    return sum / static_cast<double>(values.size());
}

double Operation::standardDeviation(const std::vector<double>& values, double mean) {
    if (values.size() < 2) return 0.0;
    double sum = 0.0;
    for (double value : values) sum += (value - mean) * (value - mean);
    return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

double Operation::decimalStep() {
    // Repeated squaring keeps the power exact for every decimal count a user may set.
    unsigned long long exponent = static_cast<unsigned long long>(std::llabs(ov::decimals()));
    double base = 10.0;
    double power = 1.0;
    while (exponent > 0) {
        if (exponent & 1u) power *= base;
        base *= base;
        exponent >>= 1u;
    }
    if (ov::decimals() <= 0) return power;
    // Past 308 decimals the power overflows; the step is then a subnormal, still above zero up to 323 decimals.
    return std::isinf(power) ? std::pow(10.0, -static_cast<double>(ov::decimals())) : 1.0 / power;
}

}  // namespace ovqt
