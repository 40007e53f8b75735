#include "Settings.h"

#include "Operation.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ovqt {

namespace {

// Qt decodes the values of its INI files ("@Variant(...)" and the other "@" forms, quoted, in lists, on
// continued lines) lazily, a whole section at a time, and a damaged value throws from deep inside it (a list
// that claims 2^28 entries throws std::bad_alloc): the section would be lost, a pending write would stay
// pending in Qt's shared cache and make the next settings object throw from its constructor. So the user's
// file is read and written in a format of our own that holds the same text: its reader hands the bytes to
// Qt's own INI reader in a file apart, where a throw harms nothing, and falls back to smaller pieces of the
// file only where that fails; its writer lets Qt's INI writer make the text.

using Map = QSettings::SettingsMap;

enum class Decoding { Done, Damaged, NoFile };

std::atomic<quint64> readerRuns{0};
std::atomic<quint64> valuesDecoded{0};

// The key as Qt looks a key up: without repeated, leading or trailing slashes.
QString normalizedKey(const QString& key) { return key.split('/', Qt::SkipEmptyParts).join('/'); }

// Whether Qt's lookup cannot reach the key as a file names it ("a//b", "/a", "a/", ""): Qt keeps such a key as it
// read it and writes it back so, but looks up another key for it.
bool isUnreachable(const QString& key) { return key.isEmpty() || normalizedKey(key) != key; }

// Decodes the INI file at the path with Qt's own reader, adding its values to those given (later text wins over
// earlier, as in one file); a key that Qt's lookup cannot reach comes with no value. Damaged when Qt throws; NoFile
// when Qt did not read the file: it takes a missing file as an empty one, and one it could not open (no descriptor
// left) as read and empty, saying so only in its status.
Decoding decodeFile(const QString& path, Map* values) {
    if (!QFileInfo::exists(path)) return Decoding::NoFile;
    ++readerRuns;
    try {
        QSettings probe(path, QSettings::IniFormat);
        Map decoded;
        for (const QString& key : probe.allKeys())
            decoded.insert(key, isUnreachable(key) ? QVariant() : probe.value(key));
        // A format error still gives the keys Qt could read, as it does for the user's own file.
        if (probe.status() == QSettings::AccessError) return Decoding::NoFile;
        valuesDecoded += decoded.size();
        for (auto it = decoded.cbegin(); it != decoded.cend(); ++it) values->insert(it.key(), it.value());
        return Decoding::Done;
    } catch (...) {
        return Decoding::Damaged;
    }
}

#ifdef Q_OS_LINUX
// Decodes the text in a file that lives in memory alone, so that no folder need be writable: the user's keys read
// whether or not the temporary folder is full, missing or closed. NoFile when none can be made.
Decoding decodeInMemory(const QByteArray& text, Map* values) {
    const int fd = ::memfd_create("ovqt-settings", MFD_CLOEXEC);
    if (fd < 0) return Decoding::NoFile;
    bool written = true;
    for (qint64 done = 0; written && done < text.size();) {
        const ssize_t count = ::write(fd, text.constData() + done, static_cast<size_t>(text.size() - done));
        if (count > 0) {
            done += count;
        } else if (count < 0 && errno != EINTR) {
            written = false;
        }
    }
    // Qt keeps what it read of a file name and reads it again only when its size or time changed; the descriptor's
    // number, and so the name, comes again for later texts, so each text gets a time of its own.
    static std::atomic<qint64> stamp{0};
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(++stamp), 0}};
    Decoding result = Decoding::NoFile;
    if (written && ::futimens(fd, times) == 0) result = decodeFile(QString("/proc/self/fd/%1").arg(fd), values);
    ::close(fd);
    return result;
}
#endif

// Decodes INI text with Qt's own reader, which reads files alone: in memory where the system has such files, else
// in a temporary file. NoFile when there is no file to decode in.
Decoding decodeText(const QByteArray& text, Map* values) {
#ifdef Q_OS_LINUX
    const Decoding inMemory = decodeInMemory(text, values);
    if (inMemory != Decoding::NoFile) return inMemory;
#endif
    if (QDir::tempPath().isEmpty()) return Decoding::NoFile;
    QTemporaryFile file(QDir::tempPath() + "/ovqt-settings-XXXXXX.ini");
    if (!file.open() || file.write(text) != text.size() || !file.flush()) return Decoding::NoFile;
    return decodeFile(file.fileName(), values);
}

// One section of INI text: its header line (empty before the first header) and its entries, each a logical
// line as Qt's reader ends it: a line feed or carriage return ends it unless a backslash escapes it or it lies
// inside double quotes, and a semicolon outside quotes starts a comment that runs to the end of the line.
struct Section {
    QByteArray header;
    QList<QByteArray> entries;
};

QList<Section> sectionsOf(const QByteArray& text) {
    const auto isEnd = [](char c) { return c == '\n' || c == '\r'; };
    QList<Section> sections{Section()};
    const int size = text.size();
    int position = 0;
    while (position < size) {
        const int start = position;
        bool quoted = false;
        while (position < size && !(isEnd(text.at(position)) && !quoted)) {
            const char c = text.at(position++);
            if (c == '\\' && position < size) {
                // An escaped line end may be two characters, "\r\n" or "\n\r".
                const char escaped = text.at(position++);
                if (position < size && isEnd(escaped) && isEnd(text.at(position)) && text.at(position) != escaped)
                    ++position;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ';' && !quoted) {
                while (position < size && !isEnd(text.at(position))) ++position;
            }
        }
        const QByteArray line = text.mid(start, position - start);
        ++position;
        if (line.trimmed().isEmpty()) continue;
        if (line.trimmed().startsWith('[')) {
            sections.append(Section{line, {}});
        } else {
            sections.last().entries.append(line);
        }
    }
    return sections;
}

const QByteArray& byteOrderMark() {
    static const QByteArray mark("\xEF\xBB\xBF");
    return mark;
}

// Whether a key's name or a section's header, as written, may give Qt a key it cannot reach: only one written with a
// slash, a backslash or an escape can.
bool mayNameApart(const QByteArray& written) {
    return written.contains('/') || written.contains('\\') || written.contains('%');
}

// Gives the keys that Qt's lookup cannot reach their values, decoding each entry that may name one apart: its key
// in its section, then its value under a key of our own. Qt's reader takes the mark only at the start of a text, so
// each piece starts with the whole text's. False when there is no file to decode in.
bool decodeUnreachable(const QByteArray& text, Map* values) {
    const QByteArray mark = text.startsWith(byteOrderMark()) ? byteOrderMark() : QByteArray();
    for (const Section& section : sectionsOf(text.mid(mark.size()))) {
        // A header such as "[/Surface]" or "[Simulation//old]" names every key of its section apart.
        const bool oddHeader = mayNameApart(section.header);
        for (const QByteArray& entry : section.entries) {
            const int equals = entry.indexOf('=');
            if (equals < 0) continue;
            // A key of no name is one too.
            const QByteArray name = entry.left(equals);
            if (!oddHeader && !name.trimmed().isEmpty() && !mayNameApart(name)) continue;
            Map key;
            const Decoding keyRead = decodeText(mark + section.header + '\n' + name + "=\n", &key);
            if (keyRead == Decoding::NoFile) return false;
            if (key.size() != 1 || !isUnreachable(key.firstKey())) continue;
            Map value;
            const Decoding valueRead = decodeText(mark + "[General]\nvalue" + entry.mid(equals) + '\n', &value);
            if (valueRead == Decoding::NoFile) return false;
            // A value Qt cannot decode reads as missing, as any other does.
            if (value.contains("value")) {
                values->insert(key.firstKey(), value.value("value"));
            } else {
                values->remove(key.firstKey());
            }
        }
    }
    return true;
}

// Decodes INI text as decodeText does, giving every key its value, those that Qt's lookup cannot reach too.
Decoding decode(const QByteArray& text, Map* values) {
    Map decoded;
    const Decoding result = decodeText(text, &decoded);
    if (result != Decoding::Done) return result;
    if (std::any_of(decoded.keyBegin(), decoded.keyEnd(), isUnreachable) && !decodeUnreachable(text, &decoded))
        return Decoding::NoFile;
    for (auto it = decoded.cbegin(); it != decoded.cend(); ++it) values->insert(it.key(), it.value());
    return Decoding::Done;
}

// Decodes the entries [first, last) of the section, leaving out those that Qt cannot decode alone; halves
// the range where it fails, so a few damaged entries among many cost a few decodes each. Each piece starts with
// the whole text's byte-order mark, which tells Qt's reader the encoding of every value. False when there is no
// file to decode in.
bool decodeEntries(const QByteArray& mark, const Section& section, int first, int last, Map* values) {
    if (first >= last) return true;
    QByteArray text = mark + section.header + '\n';
    for (int i = first; i < last; ++i) text += section.entries.at(i) + '\n';
    const Decoding decoded = decode(text, values);
    if (decoded != Decoding::Damaged || last - first == 1) return decoded != Decoding::NoFile;
    const int middle = first + (last - first) / 2;
    return decodeEntries(mark, section, first, middle, values) && decodeEntries(mark, section, middle, last, values);
}

// The settings files' texts as last read or written: Qt reads a file of many keys again for every settings object,
// and mostly finds the text it read or wrote last; and a write mostly changes one section of many.
struct Cache {
    struct Text {
        QByteArray text;
        Map values;
    };
    std::mutex mutex;
    QHash<QString, Text> files;
    // Each section's values and Qt's text of them, by the section's name ("" for keys without a group), of the file
    // last written.
    QString sectionsFile;
    QHash<QString, QPair<Map, QByteArray>> sections;
    // Files whose last read failed: Qt takes such a file as read and empty, and would replace it with this session's
    // keys alone at its next write.
    QSet<QString> unread;
    QSet<QString> reported;
    // By file, each key the session held a value for while the file could not be read (for the user's file, also
    // while a folder of this run stood in for it), with every value it held: stored by any code, taken as a default,
    // or made of one by a window (a size fitted to the screen). None of them is a choice of the user's, nor is the
    // file's own value: set again once the file reads, the key stays held, and the file keeps its own value of it.
    // Another value, or a removal, ends the hold.
    QHash<QString, QHash<QString, QVariantList>> held;
    // By file, the groups the session removed while the file could not be read ("" for every key): the file keeps
    // its values of the keys in them, but of those set to another value or removed since the file read, by group.
    QHash<QString, QHash<QString, QSet<QString>>> removedWhileUnread;
};

Cache& cache() {
    static Cache cache;
    return cache;
}

// The one name the cache keys a file by, however its folder was spelled (relative, a trailing "/", "//", "/./"): the
// name Qt gives the file it opens, absolute, then cleaned. Qt hands the reader and writer that name; the user's
// folder comes as the environment spells it.
QString fileKey(const QString& path) {
    return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString fileNameOf(const QIODevice& device) {
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file != nullptr ? fileKey(file->fileName()) : QString();
}

bool readSettings(QIODevice& device, Map& values) {
    const QString path = fileNameOf(device);
    const QByteArray text = device.readAll();
    // A read that failed partway (a failing disk) hands back the bytes before the failure, and tells so only in the
    // device's status, or not at all where some bytes came: the text then ends before the file does.
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    bool read = device.atEnd() && (file == nullptr || file->error() == QFileDevice::NoError);
    Cache& last = cache();
    if (read) {
        const std::lock_guard<std::mutex> lock(last.mutex);
        const auto cached = last.files.constFind(path);
        if (cached != last.files.cend() && text == cached->text) {
            values = cached->values;
            last.unread.remove(path);
            return true;
        }
    }
    switch (read ? decode(text, &values) : Decoding::NoFile) {
        case Decoding::Done:
            break;
        case Decoding::Damaged: {
            // Qt's reader takes the mark only at the start of a text.
            const QByteArray mark = text.startsWith(byteOrderMark()) ? byteOrderMark() : QByteArray();
            values.clear();
            for (const Section& section : sectionsOf(text.mid(mark.size())))
                read = read && decodeEntries(mark, section, 0, section.entries.size(), &values);
            break;
        }
        case Decoding::NoFile:
            read = false;
            break;
    }
    const std::lock_guard<std::mutex> lock(last.mutex);
    if (!read) {
        last.unread.insert(path);
        return false;
    }
    last.unread.remove(path);
    last.reported.remove(path);
    last.files.insert(path, Cache::Text{text, values});
    return true;
}

// The value as Qt's data stream holds it, which is how Qt's INI text holds a value of a type it has no form of its own
// for ("@Variant(...)").
QByteArray streamed(const QVariant& value) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

// Whether Qt's reader gives back the value that Qt's writer was given: a number or a truth value comes back as its
// text, a list of one text as that text, a list of several values as their texts, an empty list as no value. Texts
// are compared exactly: QVariant's own comparison takes "tru", say, for true. A value that is not equal to itself (a
// NaN of a float) counts as given back when its data are.
bool readsBackAs(const QVariant& read, const QVariant& written) {
    if (read.userType() == written.userType()) return read == written || streamed(read) == streamed(written);
    if (read.userType() == QMetaType::QString)
        return written.canConvert<QString>() && read.toString() == written.toString();
    if (read.userType() == QMetaType::QStringList)
        return written.canConvert<QStringList>() && read.toStringList() == written.toStringList();
    return !read.isValid() && written.canConvert<QVariantList>() && written.toList().isEmpty();
}

// Whether the two values come to the same in the file: Qt writes a text, a number or a truth value as its text and
// reads it back as that text, a list of one text as that text; other values only as themselves.
bool sameInFile(const QVariant& one, const QVariant& other) {
    if (one.userType() == other.userType()) return one == other || streamed(one) == streamed(other);
    const auto asText = [](const QVariant& value) -> std::optional<QString> {
        switch (value.userType()) {
            case QMetaType::QString:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
            case QMetaType::Double:
                return value.toString();
            case QMetaType::QStringList:
                if (value.toStringList().size() == 1) return value.toStringList().first();
                return std::nullopt;
            default:
                return std::nullopt;
        }
    };
    const std::optional<QString> oneText = asText(one);
    return oneText && oneText == asText(other);
}

// The key as Qt's reader gives it back from Qt's writer: a key that starts with a slash goes to the keys without a
// group, without that slash.
QString keyAsReadBack(const QString& key) { return key.startsWith('/') ? key.mid(1) : key; }

// The values by the keys Qt's reader gives back from Qt's writer; of two keys given back alike, the later in Qt's
// order, which its writer writes later and its reader keeps.
Map valuesAsReadBack(const Map& values) {
    Map named;
    for (auto it = values.cbegin(); it != values.cend(); ++it) named.insert(keyAsReadBack(it.key()), it.value());
    return named;
}

// The name of a key within its section as Qt's writer writes it: a slash as a backslash, letters, digits and "_-."
// as they are, any other character escaped by its code.
QByteArray escapedName(const QString& name) {
    QByteArray escaped;
    for (const QChar c : name) {
        const ushort code = c.unicode();
        if (code == '/') {
            escaped += '\\';
        } else if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
                   code == '_' || code == '-' || code == '.') {
            escaped += char(code);
        } else if (code <= 0xFF) {
            escaped += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        } else {
            escaped += "%U" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
        }
    }
    return escaped;
}

// Whether the text is the whole of what Qt's writer makes of the values: it ends its last line, and reads back to
// exactly those values under the keys Qt gives back. Qt's writer reports success for a text cut short in a nearly
// full folder.
bool isWholeText(const QByteArray& text, const Map& values) {
    if (!text.endsWith('\n')) return false;
    const Map expected = valuesAsReadBack(values);
    Map read;
    if (decode(text, &read) != Decoding::Done || read.size() != expected.size()) return false;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto found = read.constFind(it.key());
        if (found == read.cend() || !readsBackAs(found.value(), it.value())) return false;
    }
    return true;
}

// Qt's INI text of the values, made by Qt's INI writer in a temporary file, in the temporary folder or else in the
// folder of the file to be written, which Qt's own save needs writable anyway; null when neither gives the whole text.
QByteArray iniText(const Map& values, const QString& target) {
    // Qt's writer is given a key by its lookup, which changes a key that it cannot reach ("a//b" to "a/b"), where Qt
    // writes the key it read as it is: such a key is given under a name of our own, then named as Qt writes it.
    QString stand = "ovqtKey";
    const auto isTaken = [&values](const QString& name) {
        return std::any_of(values.keyBegin(), values.keyEnd(),
                           [&name](const QString& key) { return key.contains(name); });
    };
    while (isTaken(stand)) stand += 'x';
    QMap<QString, QString> keyReadBackAs;
    for (auto it = values.cbegin(); it != values.cend(); ++it) keyReadBackAs.insert(keyAsReadBack(it.key()), it.key());
    // Qt gives no temporary folder where the one named does not exist; the root folder is no stand-in.
    for (const QString& folder : {QDir::tempPath(), QFileInfo(target).absolutePath()}) {
        if (folder.isEmpty()) continue;
        QTemporaryFile file(folder + "/.ovqt-settings-XXXXXX.ini");
        if (!file.open()) continue;
        file.close();
        // By the name given to Qt's writer: the key's own name as Qt's writer writes it, and the key.
        QList<QPair<QByteArray, QPair<QByteArray, QString>>> names;
        {
            QSettings writer(file.fileName(), QSettings::IniFormat);
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                // A key that another one after it shadows is left out, as Qt's reader leaves it out.
                if (keyReadBackAs.value(keyAsReadBack(it.key())) != it.key()) continue;
                if (!isUnreachable(it.key())) {
                    writer.setValue(it.key(), it.value());
                    continue;
                }
                const int slash = it.key().indexOf('/');
                const QString name = stand + QString::number(names.size());
                writer.setValue(slash > 0 ? it.key().left(slash) + '/' + name : name, it.value());
                names.append(qMakePair(
                    name.toLatin1(), qMakePair(escapedName(slash < 0 ? it.key() : it.key().mid(slash + 1)), it.key())));
            }
            writer.sync();
            if (writer.status() != QSettings::NoError) continue;
        }
        // By name: Qt's writer replaced the file that the temporary file object opened.
        QFile written(file.fileName());
        if (!written.open(QIODevice::ReadOnly)) continue;
        QByteArray text = written.readAll();
        if (written.error() != QFileDevice::NoError) continue;
        bool named = true;
        Map readBack = values;
        for (const auto& name : names) {
            const int at = text.indexOf('\n' + name.first + '=');
            named = named && at >= 0;
            if (!named) break;
            text.replace(at + 1, name.first.size(), name.second.first);
            // Qt's writer writes some such keys in a form its reader cannot read ("a//" as "\\="): Qt's own file
            // loses them at its next read, and so does this one.
            const int end = text.indexOf('\n', at + 1);
            Map alone;
            if (decodeText("[General]\n" + text.mid(at + 1, end - at), &alone) == Decoding::Done && alone.isEmpty())
                readBack.remove(name.second.second);
        }
        if (named && isWholeText(text, readBack)) return text;
    }
    return QByteArray();
}

// Whether the two hold the same keys with values of the same type and value: QVariant's own comparison converts
// between types, and the number 1 compares alike with the text "1.0", which Qt writes apart.
bool sameValues(const Map& one, const Map& other) {
    if (one.size() != other.size()) return false;
    for (auto a = one.cbegin(), b = other.cbegin(); a != one.cend(); ++a, ++b) {
        if (a.key() != b.key() || a.value().userType() != b.value().userType() || a.value() != b.value()) return false;
    }
    return true;
}

// Whether the key lies in the group: is it, or lies under it; every key lies in "".
bool liesIn(const QString& key, const QString& group) {
    return group.isEmpty() || key == group || key.startsWith(group + '/');
}

// Whether the file keeps its own value of the key (none where it has none) whatever the session holds.
bool isHeldBack(const Cache& last, const QString& path, const QString& key) {
    const QString normalized = normalizedKey(key);
    const auto held = last.held.constFind(path);
    if (held != last.held.cend() && held->contains(normalized)) return true;
    const auto removed = last.removedWhileUnread.constFind(path);
    if (removed == last.removedWhileUnread.cend()) return false;
    const auto isChangedSince = [&normalized](const QString& changed) { return liesIn(normalized, changed); };
    for (auto group = removed->cbegin(); group != removed->cend(); ++group) {
        if (liesIn(normalized, group.key()) && std::none_of(group->cbegin(), group->cend(), isChangedSince))
            return true;
    }
    return false;
}

// The session's values for the file, with those of the keys held back as the file holds them.
Map withHeldBack(const Map& values, const Cache& last, const QString& path) {
    if (!last.held.contains(path) && !last.removedWhileUnread.contains(path)) return values;
    const auto read = last.files.constFind(path);
    const Map inFile = read != last.files.cend() ? read->values : Map();
    Map kept;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!isHeldBack(last, path, it.key())) kept.insert(it.key(), it.value());
    }
    for (auto it = inFile.cbegin(); it != inFile.cend(); ++it) {
        if (isHeldBack(last, path, it.key())) kept.insert(it.key(), it.value());
    }
    return kept;
}

// The text Qt's INI writer gives the values: its sections in its order, keys without a group first and the others
// by name, a blank line between two; each section's text is Qt's own, made anew only when its values changed.
bool writeSettings(QIODevice& device, const Map& sessionValues) {
    const QString path = fileNameOf(device);
    Cache& last = cache();
    const std::lock_guard<std::mutex> lock(last.mutex);
    if (QFileInfo(path).size() == 0) {
        // Emptied or removed since: it holds no key to lose, and Qt reads neither, so no read would end the refusal
        // or tell what the file holds.
        last.unread.remove(path);
        last.reported.remove(path);
        last.held.remove(path);
        last.removedWhileUnread.remove(path);
    }
    if (last.unread.contains(path)) {
        // Qt holds none of the file's keys: writing would lose them. The session's values stay in memory.
        if (!last.reported.contains(path)) {
            last.reported.insert(path);
            // Standard error: with the settings unread, the user cannot switch a log on.
            std::fprintf(stderr,
                         "%s: the settings file %s could not be read; it is not written until it reads again, and "
                         "what this session changes meanwhile lasts for this session only.\n",
                         qPrintable(QCoreApplication::applicationName()), qPrintable(QDir::toNativeSeparators(path)));
        }
        return false;
    }
    const Map values = withHeldBack(sessionValues, last, path);
    QMap<QString, Map> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int slash = it.key().indexOf('/');
        sections[slash < 0 ? QString("") : it.key().left(slash)].insert(it.key(), it.value());
    }
    const bool sameFile = last.sectionsFile == path;
    QHash<QString, QPair<Map, QByteArray>> written;
    QByteArray text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const auto cached = sameFile ? last.sections.constFind(it.key()) : last.sections.cend();
        QByteArray section = cached != last.sections.cend() && sameValues(cached->first, it.value())
                                 ? cached->second
                                 : iniText(it.value(), path);
        if (section.isNull()) return false;
        if (!text.isEmpty()) text += '\n';
        text += section;
        written.insert(it.key(), qMakePair(it.value(), section));
    }
    if (device.write(text) != text.size()) return false;
    // Qt's save file buffers a short text, and its commit() renames the file over the user's even when the last
    // flush, the sync or the close failed: a full disk, a file-size limit, a network file system over its quota or
    // one that uploads the file when it is closed would leave the user's file cut short or empty.
    if (auto* file = qobject_cast<QFileDevice*>(&device)) {
        if (!file->flush() || file->error() != QFileDevice::NoError || !Operation::syncToDisk(*file)) return false;
    }
    last.files.insert(path, Cache::Text{text, values});
    last.sectionsFile = path;
    last.sections = written;
    return true;
}

// The files Qt's user scope reads, in its order: the user's own file, which alone is written, then the
// organisation's file beside it and those of the system's configuration folders, where an administrator puts
// defaults.
QStringList filesRead() {
    const QString application = QCoreApplication::applicationName() + ".ini";
    const QString organisation = QCoreApplication::organizationName();
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!folders.isEmpty()) folders.removeFirst();
    QStringList files{Settings::userFile(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                                "/" + organisation + ".ini"};
    for (const QString& folder : folders) files.append(folder + "/" + organisation + "/" + application);
    for (const QString& folder : folders) files.append(folder + "/" + organisation + ".ini");
    for (QString& file : files) file = fileKey(file);
    return files;
}

// The format of the user's file and that of a folder of this run standing in for it: Qt's INI text, read and written
// by the functions above. Each is registered once; the file keeps the name and text of Qt's INI format.
QSettings::Format userFormat() {
    static const QSettings::Format format = QSettings::registerFormat("ini", &readSettings, &writeSettings);
    return format;
}

QSettings::Format substituteFormat() {
    static const QSettings::Format format = QSettings::registerFormat("ini", &readSettings, &writeSettings);
    return format;
}

// The format of the user's settings. Where one of the files it reads is not a regular file (a FIFO, a device, a
// folder, a link to one), the format of a folder of this run alone: Qt would block opening a FIFO nobody writes, read a
// device without end, and replace the node with a file of its own when it saves.
QSettings::Format formatInUse() {
    const QSettings::Format user = userFormat();
    const QSettings::Format substitute = substituteFormat();
    const QStringList files = filesRead();
    const auto unusable = std::find_if(files.cbegin(), files.cend(), [](const QString& file) {
        const QFileInfo info(file);
        return info.exists() && !info.isFile();
    });
    if (unusable == files.cend()) {
        // Read by Qt once and kept: the user's folder is taken anew, as the user's file is.
        QSettings::setPath(user, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        return user;
    }
    static const bool substituted = [&] {
        // Without a temporary folder, a folder that cannot be made: writes fail and the values stay in memory.
        static std::optional<QTemporaryDir> folder;
        if (!QDir::tempPath().isEmpty()) folder.emplace(QDir::tempPath() + "/ovqt-settings-XXXXXX");
        const QString path = folder && folder->isValid() ? folder->path() : QString("/dev/null/ovqt-settings");
        QSettings::setPath(substitute, QSettings::UserScope, path);
        QSettings::setPath(substitute, QSettings::SystemScope, path);
        return true;
    }();
    Q_UNUSED(substituted);
    static std::mutex mutex;
    static QSet<QString> reported;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!reported.contains(*unusable)) {
        reported.insert(*unusable);
        // Standard error: with no settings, the user cannot switch a log on.
        std::fprintf(stderr,
                     "%s: the settings file %s is not a regular file; the preferences are neither read nor kept in "
                     "this session.\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(QDir::toNativeSeparators(*unusable)));
    }
    return substitute;
}

// The file whose keys the settings' reads stand for: the user's, also while a folder of this run stands in for it.
QString userFileOf(const QSettings& settings) {
    return settings.format() == substituteFormat() ? Settings::userFile() : fileKey(settings.fileName());
}

// The key in the settings' group, as Qt looks it up.
QString fullKey(const QSettings& settings, const QString& key) {
    return normalizedKey(settings.group().isEmpty() ? key : settings.group() + '/' + key);
}

bool isUnread(const QSettings& settings) {
    Cache& last = cache();
    const std::lock_guard<std::mutex> lock(last.mutex);
    return last.unread.contains(fileKey(settings.fileName()));
}

bool holdsAlike(const QVariantList& values, const QVariant& value) {
    return std::any_of(values.cbegin(), values.cend(),
                       [&value](const QVariant& held) { return sameInFile(held, value); });
}

void addValue(QVariantList& values, const QVariant& value) {
    if (!holdsAlike(values, value)) values.append(value);
}

// Notes a store of the key (in full, as Qt looks it up) with the value, or its removal (null), in the settings layer
// that every write passes. While the user's file could not be read, or a folder of this run stands in for it, the value
// is one the session held; once the file reads, a value it held, or the file's own, set again is no choice of the
// user's, and another value or a removal ends the hold.
void noteStore(const QSettings& settings, const QString& stored, const QVariant* value) {
    const QString file = userFileOf(settings);
    Cache& last = cache();
    const std::lock_guard<std::mutex> lock(last.mutex);
    if (last.unread.contains(fileKey(settings.fileName())) || settings.format() == substituteFormat()) {
        if (value != nullptr) {
            addValue(last.held[file][stored], *value);
        } else {
            // Removed anew, the group is held whole again.
            last.removedWhileUnread[file][stored].clear();
        }
        return;
    }
    const auto held = last.held.find(file);
    const auto removed = last.removedWhileUnread.find(file);
    if (held == last.held.end() && removed == last.removedWhileUnread.end()) return;
    if (value != nullptr) {
        const auto read = last.files.constFind(file);
        if (read != last.files.cend()) {
            const auto own = read->values.constFind(stored);
            if (own != read->values.cend() && sameInFile(*own, *value)) return;
        }
        if (held != last.held.end()) {
            const auto values = held->find(stored);
            if (values != held->end() && !holdsAlike(*values, *value)) held->erase(values);
        }
        if (removed != last.removedWhileUnread.end()) {
            for (auto it = removed->begin(); it != removed->end(); ++it) {
                if (liesIn(stored, it.key())) it->insert(stored);
            }
        }
        return;
    }
    if (held != last.held.end()) {
        for (auto it = held->begin(); it != held->end();) it = liesIn(it.key(), stored) ? held->erase(it) : ++it;
    }
    if (removed != last.removedWhileUnread.end()) {
        for (auto it = removed->begin(); it != removed->end();) {
            if (liesIn(it.key(), stored)) {
                it = removed->erase(it);
                continue;
            }
            if (liesIn(stored, it.key())) it->insert(stored);
            ++it;
        }
    }
}

}  // namespace

namespace detail {

quint64 settingsReaderRuns() { return readerRuns; }
quint64 settingsValuesDecoded() { return valuesDecoded; }

}  // namespace detail

Settings::Settings()
    : QSettings(formatInUse(), QSettings::UserScope, QCoreApplication::organizationName(),
                QCoreApplication::applicationName()) {
    // Qt takes a file it could not open (no descriptor left) as read and empty, says so only in the status, and never
    // hands it to our reader: it counts as unread as one our reader could not read. A status that came of a refused
    // write leaves a file that opens.
    if (status() != QSettings::AccessError) return;
    const QFileInfo info(fileName());
    if (!info.isFile() || info.size() == 0 || QFile(fileName()).open(QIODevice::ReadOnly)) return;
    Cache& last = cache();
    const std::lock_guard<std::mutex> lock(last.mutex);
    last.unread.insert(fileKey(fileName()));
}

void Settings::setValue(const QString& key, const QVariant& value) {
    noteStore(*this, fullKey(*this, key), &value);
    QSettings::setValue(key, value);
}

void Settings::remove(const QString& key) {
    noteStore(*this, fullKey(*this, key), nullptr);
    QSettings::remove(key);
}

void Settings::clear() {
    noteStore(*this, QString(), nullptr);
    QSettings::clear();
}

void Settings::noteTakenAs(const QString& key, const QVariant& value) {
    Cache& last = cache();
    const std::lock_guard<std::mutex> lock(last.mutex);
    const auto held = last.held.find(userFileOf(*this));
    if (held == last.held.end()) return;
    const auto values = held->find(fullKey(*this, key));
    if (values != held->end()) addValue(*values, value);
}

void Settings::noteDefaultMadeOf(const QString& key, const QVariant& defaultValue, const QString& madeOf) {
    if (!value(key).isNull()) return;
    const QString file = userFileOf(*this);
    Cache& last = cache();
    const std::lock_guard<std::mutex> lock(last.mutex);
    if (isHeldBack(last, file, fullKey(*this, madeOf))) addValue(last.held[file][fullKey(*this, key)], defaultValue);
}

QString Settings::userFile() {
    return fileKey(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
                   QCoreApplication::organizationName() + "/" + QCoreApplication::applicationName() + ".ini");
}

QVariant Settings::valueOrStoreDefault(const QString& key, const QVariant& defaultValue) {
    return valueOrStoreDefault(*this, key, defaultValue);
}

QVariant Settings::valueOrStoreDefault(QSettings& settings, const QString& key, const QVariant& defaultValue) {
    const QVariant value = settings.value(key, QVariant());
    if (!value.isNull()) return value;
    const bool unread = settings.status() == QSettings::AccessError || isUnread(settings);
    if (unread || settings.format() == substituteFormat()) {
        // A key missing because the user's file could not be read may well be in the file: neither its default nor
        // what the session makes of it replaces the file's value later.
        Cache& last = cache();
        const std::lock_guard<std::mutex> lock(last.mutex);
        addValue(last.held[userFileOf(settings)][fullKey(settings, key)], defaultValue);
    }
    if (!unread) {
        noteStore(settings, fullKey(settings, key), &defaultValue);
        settings.setValue(key, defaultValue);
    }
    return defaultValue;
}

double Settings::number(const QString& key, const QVariant& defaultValue) {
    bool isNumber = false;
    const double value = valueOrStoreDefault(key, defaultValue).toDouble(&isNumber);
    // A typo is no choice: reading it as 0 would act on a value the user never meant.
    if (!isNumber || std::isnan(value)) return defaultValue.toDouble();
    return value;
}

int Settings::boundedInt(const QString& key, int defaultValue, int minimum, int maximum) {
    // Read as a real, so that "1e300" or a number past the integer range is cut rather than read as the default.
    const double value = boundedReal(key, defaultValue, minimum, maximum);
    return static_cast<int>(std::lround(value));
}

double Settings::boundedReal(const QString& key, const QVariant& defaultValue, double minimum, double maximum) {
    return std::clamp(number(key, defaultValue), minimum, maximum);
}

}  // namespace ovqt
