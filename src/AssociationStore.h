// Where the desktop's file associations are kept: the user's part of the Windows registry on Windows, nowhere
// on other desktops, an INI file in tests.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace ovqt {

class AssociationStore {
public:
    virtual ~AssociationStore() = default;
    // Keys below the user's root, such as "Software/Classes/.ovl/Default" (a key's own value is "Default").
    virtual void setValue(const QString& key, const QString& value) = 0;
    virtual QString value(const QString& key) const = 0;
    // Removes the key with everything below it.
    virtual void remove(const QString& key) = 0;

    // The store of this desktop.
    static std::unique_ptr<AssociationStore> platform();
    // A store in an INI file.
    static std::unique_ptr<AssociationStore> iniFile(const QString& path);
};

}  // namespace ovqt
