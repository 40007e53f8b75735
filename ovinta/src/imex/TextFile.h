// The writing of an exporter's text to a file.
#pragma once

#include <string>

namespace ov {
namespace detail {

// Replaces the file's contents by the text. Callers build the whole text first, so that a failed export
// leaves an existing file as it was. Throws ov::Exception when the file cannot be created or written, with
// the place given (pass it with OV_AT).
void writeTextFile(const std::string& path, const std::string& text, const char* file, int line, const char* function);

}  // namespace detail
}  // namespace ov
