#include "ov/imex/Exporter.h"

#include "ov/Exception.h"

#include <fstream>

namespace ov {

Exporter::~Exporter() = default;

void Exporter::toFile(const std::string& path, const Engine* engine) const {
    // The whole text first: a failing toString must not truncate an existing file.
    const std::string text = toString(engine);
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        throw Exception("[file error] file <" + path + "> could not be created",
                        OV_AT("src/imex/Exporter", "ov::Exporter::toFile"));
    }
    file << text << "\n";
    file.flush();
    const bool written = static_cast<bool>(file);
    file.close();
    if (!written || file.fail()) {
        throw Exception("[file error] file <" + path + "> could not be written",
                        OV_AT("src/imex/Exporter", "ov::Exporter::toFile"));
    }
}

}  // namespace ov
