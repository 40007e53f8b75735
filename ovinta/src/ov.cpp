#include "ov/ov.h"

#include <cstring>
#include <iostream>

namespace ov {

namespace {
int decimalsSetting = 3;
std::ios_base::fmtflags scalarFormatSetting = std::ios_base::fixed;
scalar machepsSetting = 1e-6;
bool loggingSetting = true;
bool debuggingSetting = false;
}  // namespace

int decimals() { return decimalsSetting; }
void setDecimals(int decimals) { decimalsSetting = decimals; }

std::ios_base::fmtflags scalarFormat() { return scalarFormatSetting; }
void setScalarFormat(std::ios_base::fmtflags format) { scalarFormatSetting = format; }

scalar macheps() { return machepsSetting; }
void setMacheps(scalar macheps) { machepsSetting = macheps; }

bool isLogging() { return loggingSetting; }
void setLogging(bool logging) { loggingSetting = logging; }

bool isDebugging() { return debuggingSetting; }
void setDebugging(bool debugging) { debuggingSetting = debugging; }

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
