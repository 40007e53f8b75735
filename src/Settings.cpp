#include "Settings.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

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

int Settings::boundedInt(const QString& key, int defaultValue, int minimum, int maximum) {
    // Read as a real, so that "1e300" or a number past the integer range is cut rather than read as 0.
    const double value = boundedReal(key, defaultValue, minimum, maximum);
    return static_cast<int>(std::lround(value));
}

double Settings::boundedReal(const QString& key, const QVariant& defaultValue, double minimum, double maximum) {
    bool isNumber = false;
    double value = valueOrStoreDefault(key, defaultValue).toDouble(&isNumber);
    if (!isNumber) value = 0.0;
    if (std::isnan(value)) value = defaultValue.toDouble();
    return std::clamp(value, minimum, maximum);
}

}  // namespace ovqt
