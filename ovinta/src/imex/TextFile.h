// The writing of an exporter's text to a file.
#pragma once

#include <string>

namespace ov {
namespace detail {

// Replaces the file's contents by the text. The text is written to a new file in the same folder, which
// takes the place of the old one only once it is whole, so a failure leaves an existing file as it was; the
// old file's mode is kept and a symbolic link keeps pointing at the replaced file. Devices, pipes and other
// files that are not plain files are written in place. Throws ov::Exception when the file cannot be created
// or written, with the place given (pass it with OV_AT).
void writeTextFile(const std::string& path, const std::string& text, const char* file, int line, const char* function);

}  // namespace detail
}  // namespace ov
