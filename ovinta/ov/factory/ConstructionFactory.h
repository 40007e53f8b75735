// A factory that makes new default objects of a family by key, through registered constructor functions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ov/Exception.h"
#include "ov/ov.h"

namespace ov {

// T is a pointer to the family's base, such as TNorm*.
template <typename T>
class ConstructionFactory {
public:
    typedef T (*Constructor)();

    explicit ConstructionFactory(const std::string& name) : _name(name) {}
    ConstructionFactory(const ConstructionFactory&) = default;
    ConstructionFactory& operator=(const ConstructionFactory&) = default;
    ConstructionFactory(ConstructionFactory&&) = default;
    ConstructionFactory& operator=(ConstructionFactory&&) = default;
    virtual ~ConstructionFactory() = default;

    virtual std::string name() const { return _name; }

    // Replaces a constructor already registered under the key; a null constructor makes the key give null.
    virtual void registerConstructor(const std::string& key, Constructor constructor) {
        _constructors[key] = constructor;
    }

    // A key that is not registered is ignored.
    virtual void deregisterConstructor(const std::string& key) { _constructors.erase(key); }

    // True also for a key registered with a null constructor.
    virtual bool hasConstructor(const std::string& key) const { return _constructors.find(key) != _constructors.end(); }

    // Null when the key is not registered or registered with null.
    virtual Constructor getConstructor(const std::string& key) const {
        const auto it = _constructors.find(key);
        return it == _constructors.end() ? nullptr : it->second;
    }

    // A new object owned by the caller, or null for a key registered with a null constructor; throws
    // ov::Exception for a key that is not registered. Keys are case-sensitive and never trimmed.
    virtual T constructObject(const std::string& key) const {
        const auto it = _constructors.find(key);
        if (it == _constructors.end()) {
            throw Exception("[factory error] constructor of " + _name + " <" + key + "> not registered",
                            OV_AT("ov/factory/ConstructionFactory",
                                  "ov::ConstructionFactory<" + detail::qualifiedTypeName<T>() + ">::constructObject"));
        }
        return it->second == nullptr ? nullptr : it->second();
    }

    // Every key in byte-wise order, the empty key first when registered.
    virtual std::vector<std::string> available() const {
        std::vector<std::string> result;
        result.reserve(_constructors.size());
        for (const auto& entry : _constructors) result.push_back(entry.first);
        return result;
    }

    virtual std::map<std::string, Constructor>& constructors() { return _constructors; }
    virtual const std::map<std::string, Constructor>& constructors() const { return _constructors; }

private:
    std::string _name;
    std::map<std::string, Constructor> _constructors;
};

}  // namespace ov
