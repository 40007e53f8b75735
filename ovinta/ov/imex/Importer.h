// Base of every engine reader: a whole text, or a file, turned into a new engine.
#pragma once

#include <string>

namespace ov {

class Engine;

class Importer {
public:
    Importer() = default;
    virtual ~Importer();

    // A new engine parsed from the whole text, owned by the caller; throws on malformed text.
    virtual Engine* fromString(const std::string& text) const = 0;
    // Reads the regular file at path line by line (each line followed by "\n") and parses it;
    // throws ov::Exception when the file cannot be opened or read.
    virtual Engine* fromFile(const std::string& path) const;
    // The class name, such as "FisImporter".
    virtual std::string name() const = 0;
    // A new importer with the same settings, owned by the caller.
    virtual Importer* clone() const = 0;

protected:
    Importer(const Importer&) = default;
    Importer& operator=(const Importer&) = default;
};

}  // namespace ov
