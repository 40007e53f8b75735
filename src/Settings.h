// The user's preferences: one INI file, opened for each read or write of a key.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

namespace ovqt {

class Settings : public QSettings {
    Q_OBJECT
public:
    // Opens the INI file of the running application's organisation and name in the user's scope.
    Settings();

    // The key's value; a missing key (or one that reads as null) is first written with the default, and the
    // default is returned. No type check is made: the caller converts.
    QVariant valueOrStoreDefault(const QString& key, const QVariant& defaultValue);
    static QVariant valueOrStoreDefault(QSettings& settings, const QString& key, const QVariant& defaultValue);
};

}  // namespace ovqt
