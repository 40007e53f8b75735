// Base of every engine writer: the engine as text of the writer's language, and that text as a file.
#pragma once

#include <string>

namespace ov {

class Engine;

class Exporter {
public:
    Exporter() = default;
    virtual ~Exporter();

    // The whole engine as text; the engine is only read.
    virtual std::string toString(const Engine* engine) const = 0;
    // Writes toString(engine) and one line end to the file at path. The text is built first, so an
    // error of toString leaves an existing file untouched; throws ov::Exception when the file cannot
    // be created or written.
    virtual void toFile(const std::string& path, const Engine* engine) const;
    // The class name, such as "OvlExporter".
    virtual std::string name() const = 0;
    // A new exporter with the same settings, owned by the caller.
    virtual Exporter* clone() const = 0;

protected:
    Exporter(const Exporter&) = default;
    Exporter& operator=(const Exporter&) = default;
};

}  // namespace ov
