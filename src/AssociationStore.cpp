#include "AssociationStore.h"

#include <QSettings>

namespace ovqt {

namespace {

// Settings of one root: the registry's current user on Windows, or an INI file.
class SettingsStore final : public AssociationStore {
public:
    SettingsStore(const QString& root, QSettings::Format format) : _settings(root, format) {}
    void setValue(const QString& key, const QString& value) override {
        _settings.setValue(key, value);
        _settings.sync();
    }
    QString value(const QString& key) const override { return _settings.value(key).toString(); }
    void remove(const QString& key) override {
        _settings.remove(key);
        _settings.sync();
    }

private:
    QSettings _settings;
};

// Other desktops register file types through their own files; nothing is kept.
class NoStore final : public AssociationStore {
public:
    void setValue(const QString&, const QString&) override {}
    QString value(const QString&) const override { return QString(); }
    void remove(const QString&) override {}
};

}  // namespace

std::unique_ptr<AssociationStore> AssociationStore::platform() {
#ifdef Q_OS_WIN
    return std::make_unique<SettingsStore>("HKEY_CURRENT_USER", QSettings::NativeFormat);
#else
    return std::make_unique<NoStore>();
#endif
}

std::unique_ptr<AssociationStore> AssociationStore::iniFile(const QString& path) {
    return std::make_unique<SettingsStore>(path, QSettings::IniFormat);
}

}  // namespace ovqt
