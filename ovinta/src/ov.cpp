#include "ov/ov.h"

#include <cstring>
#include <iostream>

namespace ov {

void setDecimals(int decimals) { detail::decimalsSetting = decimals; }

void setScalarFormat(std::ios_base::fmtflags format) { detail::scalarFormatSetting = format; }

void setMacheps(scalar macheps) { detail::machepsSetting = macheps; }

void setLogging(bool logging) { detail::loggingSetting = logging; }

void setDebugging(bool debugging) { detail::debuggingSetting = debugging; }

namespace detail {

// The line number goes through to_string: the application may imbue std::cout with a locale that
// groups digits, and these lines must read the same everywhere.
void writeLog(std::string_view file, int line, std::string_view message) {
    std::cout << file << " (" << std::to_string(line) << "):" << message << std::endl;
}

void writeDebug(std::string_view file, int line, std::string_view function, std::string_view message) {
    std::cout << file << "::" << function << "[" << std::to_string(line) << "]:" << message << std::endl;
}

std::string typeNameFromPrettyFunction(const char* prettyFunction, const char* fallback) {
    if (prettyFunction == nullptr) return fallback;
    // GCC writes "... [with T = ov::TNorm*]", Clang "... [T = ov::TNorm *]".
    const char* start = std::strstr(prettyFunction, "T = ");
    const char* end = std::strrchr(prettyFunction, ']');
    if (start == nullptr || end == nullptr || end < start) return fallback;
    start += 4;
    std::string result;
    for (const char* c = start; c != end; ++c) {
        if (*c == ';') break;
        if (*c == ' ' && (c + 1 != end) && (c[1] == '*' || c[1] == '&')) continue;
        result += *c;
    }
    return result;
}

}  // namespace detail
}  // namespace ov
