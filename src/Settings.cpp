#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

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

// Decodes INI text with Qt's own reader, in a temporary file, adding its values to those given (later text wins
// over earlier, as in one file). Damaged when Qt throws; NoFile when there is no temporary file to decode in.
Decoding decode(const QByteArray& text, Map* values) {
    QTemporaryFile file(QDir::tempPath() + "/ovqt-settings-XXXXXX.ini");
    if (!file.open() || file.write(text) != text.size() || !file.flush()) return Decoding::NoFile;
    try {
        QSettings probe(file.fileName(), QSettings::IniFormat);
        Map decoded;
        for (const QString& key : probe.allKeys()) decoded.insert(key, probe.value(key));
        for (auto it = decoded.cbegin(); it != decoded.cend(); ++it) values->insert(it.key(), it.value());
        return Decoding::Done;
    } catch (...) {
        return Decoding::Damaged;
    }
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

// Decodes the entries [first, last) of the section, leaving out those that Qt cannot decode alone; halves
// the range where it fails, so a few damaged entries among many cost a few decodes each.
void decodeEntries(const Section& section, int first, int last, Map* values) {
    if (first >= last) return;
    QByteArray text = section.header + '\n';
    for (int i = first; i < last; ++i) text += section.entries.at(i) + '\n';
    if (decode(text, values) != Decoding::Damaged || last - first == 1) return;
    const int middle = first + (last - first) / 2;
    decodeEntries(section, first, middle, values);
    decodeEntries(section, middle, last, values);
}

// What was last read or written: Qt reads the file again for every settings object when the file holds many keys,
// and mostly finds the text it read or wrote last; and a write mostly changes one section of many.
struct Cache {
    std::mutex mutex;
    QByteArray text;
    Map values;
    // Each section's values and Qt's text of them, by the section's name ("" for keys without a group).
    QHash<QString, QPair<Map, QByteArray>> sections;
};

Cache& cache() {
    static Cache cache;
    return cache;
}

bool readSettings(QIODevice& device, Map& values) {
    const QByteArray text = device.readAll();
    Cache& last = cache();
    {
        const std::lock_guard<std::mutex> lock(last.mutex);
        if (text == last.text) {
            values = last.values;
            return true;
        }
    }
    switch (decode(text, &values)) {
        case Decoding::Done:
            break;
        case Decoding::Damaged:
            for (const Section& section : sectionsOf(text)) decodeEntries(section, 0, section.entries.size(), &values);
            break;
        case Decoding::NoFile:
            // Nothing can be told of the text; Qt then writes nothing over it either, since the writer needs a
            // temporary file too.
            return false;
    }
    const std::lock_guard<std::mutex> lock(last.mutex);
    last.text = text;
    last.values = values;
    return true;
}

// Qt's INI text of the values, made by Qt's INI writer in a temporary file; null when that fails.
QByteArray iniText(const Map& values) {
    QTemporaryFile file(QDir::tempPath() + "/ovqt-settings-XXXXXX.ini");
    if (!file.open()) return QByteArray();
    file.close();
    {
        QSettings writer(file.fileName(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it) writer.setValue(it.key(), it.value());
        writer.sync();
        if (writer.status() != QSettings::NoError) return QByteArray();
    }
    // By name: Qt's writer replaced the file that the temporary file object opened.
    QFile written(file.fileName());
    if (!written.open(QIODevice::ReadOnly)) return QByteArray();
    QByteArray text = written.readAll();
    return text.isNull() ? QByteArray("") : text;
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

// The text Qt's INI writer gives the values: its sections in its order, keys without a group first and the others
// by name, a blank line between two; each section's text is Qt's own, made anew only when its values changed.
bool writeSettings(QIODevice& device, const Map& values) {
    QMap<QString, Map> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int slash = it.key().indexOf('/');
        sections[slash < 0 ? QString("") : it.key().left(slash)].insert(it.key(), it.value());
    }
    Cache& last = cache();
    const std::lock_guard<std::mutex> lock(last.mutex);
    QHash<QString, QPair<Map, QByteArray>> written;
    QByteArray text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const auto cached = last.sections.constFind(it.key());
        QByteArray section = cached != last.sections.cend() && sameValues(cached->first, it.value())
                                 ? cached->second
                                 : iniText(it.value());
        if (section.isNull()) return false;
        if (!text.isEmpty()) text += '\n';
        text += section;
        written.insert(it.key(), qMakePair(it.value(), section));
    }
    if (device.write(text) != text.size()) return false;
    last.text = text;
    last.values = values;
    last.sections = written;
    return true;
}

QSettings::Format userFormat() {
    // Registered once; the file keeps the name and text of Qt's INI format.
    static const QSettings::Format registered = QSettings::registerFormat("ini", &readSettings, &writeSettings);
    return registered;
}

// The file in use: the user's file, or, where that path is not a regular file (a FIFO, a device, a folder, a link
// to one), a file of this run alone: Qt would block opening a FIFO nobody writes, read a device without end, and
// replace the node with a file of its own when it saves.
QString fileInUse() {
    const QString user = Settings::userFile();
    const QFileInfo info(user);
    if (!info.exists() || info.isFile()) return user;
    static const QString substitute = [&user] {
        // Standard error: with no settings, the user cannot switch a log on.
        std::fprintf(stderr,
                     "%s: the settings file %s is not a regular file; the preferences are neither read nor kept in "
                     "this session.\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(QDir::toNativeSeparators(user)));
        static const QTemporaryDir folder(QDir::tempPath() + "/ovqt-settings-XXXXXX");
        return folder.filePath(QFileInfo(user).fileName());
    }();
    return substitute;
}

}  // namespace

Settings::Settings() : QSettings(fileInUse(), userFormat()) {}

QString Settings::userFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
           QCoreApplication::organizationName() + "/" + QCoreApplication::applicationName() + ".ini";
}

QVariant Settings::valueOrStoreDefault(const QString& key, const QVariant& defaultValue) {
    return valueOrStoreDefault(*this, key, defaultValue);
}

QVariant Settings::valueOrStoreDefault(QSettings& settings, const QString& key, const QVariant& defaultValue) {
    const QVariant value = settings.value(key, QVariant());
    if (value.isNull()) {
        settings.setValue(key, defaultValue);
        return defaultValue;
    }
    return value;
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
