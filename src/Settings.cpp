#include "Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ovqt {

namespace {

// Whether Qt decodes the line's value. Qt throws while it decodes a damaged "@Variant(...)" (a list that claims
// 2^28 entries throws std::bad_alloc), and it decodes every value of a section to read one key of it, and every
// section before it writes: one damaged line would hide its whole section and leave each later write pending,
// which makes the next settings object throw from its constructor. So the line is tried alone, in a file of its
// own, before Qt reads the user's file.
bool decodes(const QByteArray& line) {
    QTemporaryFile file;
    if (!file.open() || file.write("[probe]\n" + line + "\n") < 0 || !file.flush()) return true;
    try {
        QSettings probe(file.fileName(), QSettings::IniFormat);
        probe.allKeys();
        return true;
    } catch (...) {
        return false;
    }
}

// Removes the lines whose value Qt cannot decode from the user's settings file, once each time the file changed:
// their keys then read as missing and take their defaults. Only values of Qt's own "@" forms are decoded.
void mendDamagedValues() {
    static std::mutex mutex;
    static QString path;
    static qint64 checkedSize = -1;
    static QDateTime checkedTime;
    const std::lock_guard<std::mutex> lock(mutex);
    if (path.isEmpty()) {
        path = QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                         QCoreApplication::applicationName())
                   .fileName();
    }
    const QFileInfo info(path);
    if (!info.exists() || (info.size() == checkedSize && info.lastModified() == checkedTime)) return;
    checkedSize = info.size();
    checkedTime = info.lastModified();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QByteArray kept;
    bool damaged = false;
    for (const QByteArray& line : lines) {
        const int equals = line.indexOf('=');
        if (equals > 0 && line.mid(equals + 1).trimmed().startsWith('@') && !decodes(line)) {
            damaged = true;
            continue;
        }
        kept += line + '\n';
    }
    if (!damaged) return;
    kept.chop(1);
    QSaveFile mended(path);
    if (mended.open(QIODevice::WriteOnly) && mended.write(kept) == kept.size()) mended.commit();
    const QFileInfo written(path);
    checkedSize = written.size();
    checkedTime = written.lastModified();
}

// The format of the user's file, once its damaged values are gone.
QSettings::Format mendedIniFormat() {
    mendDamagedValues();
    return QSettings::IniFormat;
}

}  // namespace

Settings::Settings()
    : QSettings(mendedIniFormat(), QSettings::UserScope, QCoreApplication::organizationName(),
                QCoreApplication::applicationName()) {}

QVariant Settings::valueOrStoreDefault(const QString& key, const QVariant& defaultValue) {
    return valueOrStoreDefault(*this, key, defaultValue);
}

QVariant Settings::valueOrStoreDefault(QSettings& settings, const QString& key, const QVariant& defaultValue) {
    QVariant value;
    try {
        value = settings.value(key, QVariant());
    } catch (...) {
        // A value that Qt cannot decode and that came in after this object read the file: the default stands
        // in, unwritten, since Qt would decode the damage again to write it.
        return defaultValue;
    }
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
