#include "Settings.h"

#include <QCoreApplication>

namespace ovqt {

Settings::Settings()
    : QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                QCoreApplication::applicationName()) {}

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

}  // namespace ovqt
