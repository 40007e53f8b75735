/*
 * Builds an error message that grows as context is added. Each append adds either free text ending
 * in a newline or a location line naming the file, function and line, and what() returns the
 * accumulated text. The constructor that takes a location records it at once, so the message
 * starts with its origin.
 */
#include "ov/Exception.h"

namespace ov {

Exception::Exception(const std::string& what) : _what(what) {
    OV_DEBUG("src/Exception", "ov::Exception::Exception", _what);
}

Exception::Exception(const std::string& what, const std::string& file, int line, const std::string& function)
    : _what(what) {
    append(file, line, function);
    OV_DEBUG("src/Exception", "ov::Exception::Exception", _what);
}

Exception::~Exception() = default;

// The pointer stays valid only until _what is changed by setWhat or an append.
const char* Exception::what() const noexcept { return _what.c_str(); }

void Exception::setWhat(const std::string& what) { _what = what; }

std::string Exception::getWhat() const { return _what; }

void Exception::append(const std::string& whatElse, const std::string& file, int line, const std::string& function) {
    // The text goes in before its location, so the location line reads as the place where that
    // text was added.
    append(whatElse);
    append(file, line, function);
}

void Exception::append(const std::string& file, int line, const std::string& function) {
    // For example, append("src/X", 12, "f") adds a new line reading {at src/X::f() [line:12]}.
    _what += "\n{at " + file + "::" + function + "() [line:" + std::to_string(line) + "]}";
}

void Exception::append(const std::string& whatElse) { _what += whatElse + "\n"; }

std::string Exception::backtrace() { return "[backtrace disabled] ovinta was built without -DOV_BACKTRACE"; }

}  // namespace ov
