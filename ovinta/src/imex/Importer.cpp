#include "ov/imex/Importer.h"

#include "ov/Exception.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace ov {

Importer::~Importer() = default;

Engine* Importer::fromFile(const std::string& path) const {
    const auto notOpened = [&path]() {
        return Exception("[file error] file <" + path + "> could not be opened",
                         OV_AT("src/imex/Importer", "ov::Importer::fromFile"));
    };
    // A folder opens as a stream on some systems and then reads as nothing; only regular files count.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw notOpened();
    }
    std::ifstream file(path);
    if (!file.is_open()) {
        throw notOpened();
    }
    std::string text;
    std::string line;
    while (std::getline(file, line)) {
        text += line;
        text += "\n";
    }
    if (file.bad()) {
        throw notOpened();
    }
    file.close();
    return fromString(text);
}

}  // namespace ov
