// The user's preferences: one INI file, opened for each read or write of a key.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

namespace ovqt {

class Settings : public QSettings {
    Q_OBJECT
public:
    // Opens the INI file of the running application's organisation and name in the user's configuration folder,
    // with Qt's user-scope fallbacks under it (the organisation's file, then the system configuration folders'
    // files); only the user's file is written. A value that Qt cannot decode, in any of its forms, reads as missing
    // and leaves the file's other keys as they are; nothing is thrown. A file that could not be read is not written
    // until a read of it succeeds. Where one of these paths is not a regular file (a FIFO, a device, a folder, a
    // link to one), a file of this run alone is in use: nothing is read from or written to those paths.
    Settings();

    // The path of the user's INI file, whether or not it is the file in use; cleaned, as Qt names the file it opens,
    // however the configuration folder is spelled.
    static QString userFile();

    // Sets or removes the key as QSettings does. A value the session held for the key while the file could not be
    // read (or a folder of this run stood in for it) is no choice of the user's: set again once the file reads, like
    // the file's own value, it leaves the file's value of the key as it is. Another value, or a removal, is written
    // from then on.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Removes every key of the user's file, whatever the group, as remove does one.
    void clear();

    // Tells that the session holds the value for a key it held while the file could not be read, though no code
    // stored it (a window fitted a default to the screen): like the values stored, it replaces nothing in the file
    // when set again. Nothing for any other key.
    void noteTakenAs(const QString& key, const QVariant& value);
    // Tells that the default the caller takes next for the key, where the key is missing, is made of the session's
    // value of another key (a window's own colour that starts as the term colour, the benchmark's tolerance that starts
    // as the library's): while that key's value is held, so is the default, which replaces nothing in the file until
    // the key is set to another value.
    void noteDefaultMadeOf(const QString& key, const QVariant& defaultValue, const QString& madeOf);

    // The key's value; a missing key (or one that reads as null) is first written with the default, and the
    // default is returned. No type check is made: the caller converts. While the file could not be read (or a folder
    // of this run stands in for it), the default is returned and not written to the user's file, and it is a value
    // the session held, as setValue tells.
    QVariant valueOrStoreDefault(const QString& key, const QVariant& defaultValue);
    static QVariant valueOrStoreDefault(QSettings& settings, const QString& key, const QVariant& defaultValue);

    // The key's number, read as valueOrStoreDefault does; a value that is no number (a text, NaN) gives the
    // default. Infinities are numbers.
    double number(const QString& key, const QVariant& defaultValue);
    // The key's number within [minimum, maximum]: a number outside is cut to the nearer end (infinities too),
    // a value that is no number gives the default. The stored text is left as it is.
    int boundedInt(const QString& key, int defaultValue, int minimum, int maximum);
    double boundedReal(const QString& key, const QVariant& defaultValue, double minimum, double maximum);
};

namespace detail {

// How many times this process has run Qt's INI reader on a settings text, and how many values those runs gave:
// what reading the settings costs, counted rather than timed, for the tests.
quint64 settingsReaderRuns();
quint64 settingsValuesDecoded();

}  // namespace detail

}  // namespace ovqt
