// Library-wide basics: the number type, the library's identity, its settings and its diagnostic lines.
#pragma once

#include <cstddef>
#include <ios>
#include <limits>
#include <string>
#include <string_view>
#include <typeinfo>

namespace ov {

using scalar = double;

constexpr scalar nan = std::numeric_limits<scalar>::quiet_NaN();
constexpr scalar inf = std::numeric_limits<scalar>::infinity();
constexpr std::nullptr_t null = nullptr;

inline const std::string libraryName = "ovinta";
inline const std::string libraryVersion = "6.0";
inline const std::string libraryNameAndVersion = libraryName + " " + libraryVersion;

namespace detail {

// Storage of the process-wide settings. The getters below read it inline: the tolerance is read for every
// comparison on the evaluation path, where a call per read costs more than the comparison itself.
inline int decimalsSetting = 3;
inline std::ios_base::fmtflags scalarFormatSetting = std::ios_base::fixed;
inline scalar machepsSetting = 1e-6;
inline bool loggingSetting = true;
inline bool debuggingSetting = false;

}  // namespace detail

// Process-wide settings. Nothing caches them, so a change applies to every later operation.

// Digits after the decimal point of number text; a negative value leaves the precision to the stream.
inline int decimals() { return detail::decimalsSetting; }
void setDecimals(int decimals);

// Notation of number text: fixed, scientific, or empty for the stream's general notation.
inline std::ios_base::fmtflags scalarFormat() { return detail::scalarFormatSetting; }
void setScalarFormat(std::ios_base::fmtflags format);

// Tolerance of every approximate comparison of the library.
inline scalar macheps() { return detail::machepsSetting; }
void setMacheps(scalar macheps);

// Whether warnings are written to standard output.
inline bool isLogging() { return detail::loggingSetting; }
void setLogging(bool logging);

// Whether trace lines are written to standard output.
inline bool isDebugging() { return detail::debuggingSetting; }
void setDebugging(bool debugging);

namespace detail {

// Writes "file (line):message" and flushes; OV_LOG calls it only while logging is on.
void writeLog(std::string_view file, int line, std::string_view message);

// Writes "file::function[line]:message" and flushes; OV_DEBUG calls it only while debugging is on.
void writeDebug(std::string_view file, int line, std::string_view function, std::string_view message);

// The compiler's spelling of T, such as "ov::TNorm*", for the places of errors raised inside templates.
template <typename T>
const char* prettyFunctionOf() {
#if defined(__GNUC__) || defined(__clang__)
    return __PRETTY_FUNCTION__;
#else
    return nullptr;
#endif
}

std::string typeNameFromPrettyFunction(const char* prettyFunction, const char* fallback);

template <typename T>
std::string qualifiedTypeName() {
    return typeNameFromPrettyFunction(prettyFunctionOf<T>(), typeid(T).name());
}

}  // namespace detail
}  // namespace ov

// The place of a throw: the source file below the library root without extension, the line, and the
// qualified function, as in throw ov::Exception("[engine error] ...", OV_AT("src/Engine", "ov::Engine::f")).
#define OV_AT(FILE_, FUNCTION_) FILE_, __LINE__, FUNCTION_

// The message is evaluated only while its switch is on: both macros sit on the evaluation's hot path.
#define OV_LOG(FILE_, MESSAGE_)                                    \
    do {                                                           \
        if (::ov::isLogging()) {                                   \
            ::ov::detail::writeLog((FILE_), __LINE__, (MESSAGE_)); \
        }                                                          \
    } while (0)

#define OV_DEBUG(FILE_, FUNCTION_, MESSAGE_)                                      \
    do {                                                                          \
        if (::ov::isDebugging()) {                                                \
            ::ov::detail::writeDebug((FILE_), __LINE__, (FUNCTION_), (MESSAGE_)); \
        }                                                                         \
    } while (0)
