#include "ov/imex/Exporter.h"

#include "TextFile.h"
#include "ov/ov.h"

namespace ov {

Exporter::~Exporter() = default;

void Exporter::toFile(const std::string& path, const Engine* engine) const {
    // The whole text first: a failing toString must not truncate an existing file.
    detail::writeTextFile(path, toString(engine) + "\n", OV_AT("src/imex/Exporter", "ov::Exporter::toFile"));
}

}  // namespace ov
