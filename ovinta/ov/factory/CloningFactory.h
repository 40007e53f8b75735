// A factory that makes objects by key as copies of prototypes that it owns.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ov/Exception.h"
#include "ov/ov.h"

namespace ov {

// T is a pointer to a type whose clone() returns a new object convertible to T.
template <typename T>
class CloningFactory {
public:
    explicit CloningFactory(const std::string& name) : _name(name) {}

    // A copy owns clones of the prototypes, so that neither factory deletes the other's.
    CloningFactory(const CloningFactory& other) : _name(other._name) {
        try {
            copyObjectsFrom(other);
        } catch (...) {
            deleteObjects();
            throw;
        }
    }

    CloningFactory& operator=(const CloningFactory& other) {
        if (this != &other) {
            CloningFactory copy(other);
            std::swap(_name, copy._name);
            std::swap(_objects, copy._objects);
        }
        return *this;
    }

    CloningFactory(CloningFactory&& other) noexcept
        : _name(std::move(other._name)), _objects(std::move(other._objects)) {
        other._objects.clear();
    }

    CloningFactory& operator=(CloningFactory&& other) noexcept {
        if (this != &other) {
            deleteObjects();
            _name = std::move(other._name);
            _objects = std::move(other._objects);
            other._objects.clear();
        }
        return *this;
    }

    virtual ~CloningFactory() { deleteObjects(); }

    virtual std::string name() const { return _name; }

    // The factory owns the prototype from now on; one already stored under the key is deleted.
    virtual void registerObject(const std::string& key, T object) {
        const auto it = _objects.find(key);
        if (it == _objects.end()) {
            _objects.emplace(key, object);
        } else if (it->second != object) {
            delete it->second;
            it->second = object;
        }
    }

    // Deletes the prototype of the key; a key that is not registered is ignored.
    virtual void deregisterObject(const std::string& key) {
        const auto it = _objects.find(key);
        if (it == _objects.end()) return;
        delete it->second;
        _objects.erase(it);
    }

    virtual bool hasObject(const std::string& key) const { return _objects.find(key) != _objects.end(); }

    // The prototype itself, still owned by the factory, or null when the key is not registered.
    virtual T getObject(const std::string& key) const {
        const auto it = _objects.find(key);
        return it == _objects.end() ? nullptr : it->second;
    }

    // A clone of the prototype owned by the caller, or null for a null prototype; throws ov::Exception
    // for a key that is not registered.
    virtual T cloneObject(const std::string& key) const {
        const auto it = _objects.find(key);
        if (it == _objects.end()) {
            throw Exception("[cloning error] " + _name + " object by name <" + key + "> not registered",
                            OV_AT("ov/factory/CloningFactory",
                                  "ov::CloningFactory<" + detail::qualifiedTypeName<T>() + ">::cloneObject"));
        }
        return it->second == nullptr ? nullptr : it->second->clone();
    }

    // Every key once, in byte-wise order.
    virtual std::vector<std::string> available() const {
        std::vector<std::string> result;
        result.reserve(_objects.size());
        for (const auto& entry : _objects) result.push_back(entry.first);
        return result;
    }

    // The prototypes stay owned by the factory: whoever changes the map directly keeps that in mind.
    virtual std::map<std::string, T>& objects() { return _objects; }
    virtual const std::map<std::string, T>& objects() const { return _objects; }

private:
    void deleteObjects() {
        for (auto& entry : _objects) delete entry.second;
        _objects.clear();
    }

    void copyObjectsFrom(const CloningFactory& other) {
        for (const auto& entry : other._objects) {
            _objects.emplace(entry.first, entry.second == nullptr ? nullptr : entry.second->clone());
        }
    }

    std::string _name;
    std::map<std::string, T> _objects;
};

}  // namespace ov
