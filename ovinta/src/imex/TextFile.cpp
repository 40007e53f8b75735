#include "TextFile.h"

#include "ov/Exception.h"

#include <fstream>

namespace ov {
namespace detail {

void writeTextFile(const std::string& path, const std::string& text, const char* file, int line, const char* function) {
    std::ofstream stream(path, std::ios::out | std::ios::trunc);
    if (!stream.is_open()) {
        throw Exception("[file error] file <" + path + "> could not be created", file, line, function);
    }
    stream << text;
    stream.flush();
    const bool written = static_cast<bool>(stream);
    stream.close();
    if (!written || stream.fail()) {
        throw Exception("[file error] file <" + path + "> could not be written", file, line, function);
    }
}

}  // namespace detail
}  // namespace ov
