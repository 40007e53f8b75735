/*
 * Text and number utilities: conversion between scalars and text under the classic locale, string
 * splitting, joining, trimming and replacing, an odometer-style counter over digit vectors, and
 * basic statistics. All parsing goes through readScalar, which tries the stream first and the
 * words nan, inf and -inf second. toScalar, its fallback overload and isNumeric differ only in how
 * they report a failed read. str writes nan and the infinities as those same words, so its output
 * reads back through readScalar.
 */
#include "ov/Operation.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

#include "ov/Exception.h"

namespace ov {

namespace {
// The standard streams format a number in a stack buffer as long as the precision, so a huge decimals
// setting would overflow the stack. No double has a nonzero digit beyond 1074 places after the point
// (767 significant digits), so digits past this limit are zeros that are appended afterwards.
constexpr int largestStreamPrecision = 1100;

bool isAsciiWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// Reads one number that must span the whole text; the stream alone decides what a number is, so the
// words it does not know ("inf", "nan") are handled by the caller.
bool readWholeNumber(const std::string& x, scalar& result) {
    std::istringstream stream(x);
    // With the classic locale, "1.5" reads the same whatever the global locale uses as a decimal
    // point.
    stream.imbue(std::locale::classic());
    scalar value = 0.0;
    stream >> value;
    if (stream.fail()) return false;
    // Leftover text fails the read: "12abc" is rejected. Leading whitespace is skipped by the
    // stream, but trailing whitespace is leftover, so " 1" reads and "1 " does not.
    if (stream.peek() != std::istringstream::traits_type::eof()) return false;
    result = value;
    return true;
}

bool readWord(const std::string& x, scalar& result) {
    if (x == "nan") {
        result = nan;
    } else if (x == "inf") {
        result = inf;
    } else if (x == "-inf") {
        result = -inf;
    } else {
        return false;
    }
    return true;
}

bool readScalar(const std::string& x, scalar& result) { return readWholeNumber(x, result) || readWord(x, result); }
}  // namespace

std::string Operation::str(scalar x, int decimals, std::ios_base::fmtflags format) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    // Empty flags keep the stream's default general notation.
    if (format != std::ios_base::fmtflags()) stream.flags(format);
    if (decimals >= 0) {
        // With decimals 3 in fixed notation, -0.0004 is below 10^-3 and prints as 0.000 rather
        // than -0.000.
        stream.precision(std::min(decimals, largestStreamPrecision));
        // Values whose digits would all be zero, negative zero among them, come out without a sign.
        if (x == 0.0 || std::abs(x) < std::pow(10.0, -decimals)) x = 0.0;
    }
    stream << x;
    std::string result = stream.str();
    // With decimals 1105 in fixed notation, the stream writes 1100 places and 5 zeros are
    // appended. In scientific notation they go just before the exponent marker. In any other
    // notation the text stays as the stream wrote it.
    if (decimals > largestStreamPrecision) {
        const std::size_t zeros = static_cast<std::size_t>(decimals - largestStreamPrecision);
        const std::ios_base::fmtflags notation = stream.flags() & std::ios_base::floatfield;
        if (notation == std::ios_base::fixed) {
            result.append(zeros, '0');
        } else if (notation == std::ios_base::scientific) {
            result.insert(result.find_first_of("eE"), zeros, '0');
        }
    }
    return result;
}

scalar Operation::toScalar(const std::string& x) {
    scalar result = 0.0;
    if (readScalar(x, result)) return result;
    // The message quotes the rejected text and records where the failure happened.
    throw Exception("[conversion error] from <" + x + "> to scalar", OV_AT("src/Operation", "ov::Operation::toScalar"));
}

scalar Operation::toScalar(const std::string& x, scalar alternative, bool* ok) {
    scalar result = 0.0;
    const bool read = readScalar(x, result);
    // A null ok means the caller wants only the value or the alternative.
    if (ok != nullptr) *ok = read;
    return read ? result : alternative;
}

bool Operation::isNumeric(const std::string& x) {
    scalar ignored = 0.0;
    return readScalar(x, ignored);
}

std::string Operation::join(const std::vector<std::string>& x, const std::string& separator) {
    std::string result;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The separator goes only between elements, so an empty vector gives an empty string.
        if (i != 0) result += separator;
        result += x[i];
    }
    return result;
}

std::string Operation::join(const std::vector<scalar>& x, const std::string& separator) {
    std::string result;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (i != 0) result += separator;
        result += str(x[i]);
    }
    return result;
}

std::string Operation::joinValues(int items, const std::string& separator, const scalar* values, std::size_t count) {
    std::string result = str(values[0]);
    // Output stops at the smaller of items and count: items 2 and count 4 give "a,b". The first
    // value is written even when items is zero or less.
    for (std::size_t i = 1; i < count && static_cast<long long>(i) < items; ++i) {
        result += separator + str(values[i]);
    }
    return result;
}

std::vector<std::string> Operation::split(const std::string& x, const std::string& delimiter, bool ignoreEmpty) {
    // An empty text or delimiter gives a single element holding x, even when ignoreEmpty is set.
    if (x.empty() || delimiter.empty()) return {x};
    std::vector<std::string> result;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = x.find(delimiter, from);
        const std::size_t to = at == std::string::npos ? x.size() : at;
        // split("a,,b", ",", true) gives {"a","b"}; with false it gives {"a","","b"}, and "a,"
        // gives {"a",""}.
        if (!(ignoreEmpty && to == from)) result.push_back(x.substr(from, to - from));
        if (at == std::string::npos) break;
        from = at + delimiter.size();
    }
    return result;
}

std::string Operation::trim(const std::string& x) {
    // Only the six ASCII whitespace characters are stripped, whatever the locale.
    std::size_t start = 0;
    std::size_t end = x.size();
    while (start < end && isAsciiWhitespace(x[start])) ++start;
    while (end > start && isAsciiWhitespace(x[end - 1])) --end;
    return x.substr(start, end - start);
}

std::string Operation::findReplace(const std::string& x, const std::string& find, const std::string& replace,
                                   bool replaceAll) {
    // An empty find text would match everywhere without advancing; it finds nothing instead.
    if (find.empty()) return x;
    std::string result;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = x.find(find, from);
        if (at == std::string::npos) break;
        // The text between matches is copied as is, and the remainder is appended after the loop:
        // findReplace("aXbX", "X", "-", false) gives "a-bX".
        result.append(x, from, at - from);
        result += replace;
        from = at + find.size();
        if (!replaceAll) break;
    }
    result.append(x, from, std::string::npos);
    return result;
}

std::string Operation::validName(const std::string& name) {
    // Blank or whitespace-only names become "unnamed". Otherwise only letters, digits, underscore
    // and dot are kept, so "my var!" becomes "myvar".
    if (trim(name).empty()) return "unnamed";
    std::string result;
    for (char c : name) {
        if (isNameCharacter(c)) result += c;
    }
    return result;
}

bool Operation::increment(std::vector<int>& digits, int position, const std::vector<int>& minima,
                          const std::vector<int>& maxima) {
    if (digits.empty() || position < 0) return false;
    // Works as an odometer whose least significant digit sits at position and carries leftward,
    // with per-digit bounds. For digits {0,1} with minima {0,0} and maxima {1,1} at position 1,
    // digit 1 resets to 0 and digit 0 rises, giving {1,0} and true. Once every digit is at its
    // maximum, all reset to minima and the result is false. Digits after position are untouched,
    // and an index past any vector throws std::out_of_range.
    for (auto i = static_cast<std::size_t>(position);; --i) {
        if (digits.at(i) < maxima.at(i)) {
            ++digits[i];
            return true;
        }
        digits[i] = minima.at(i);
        if (i == 0) return false;
    }
}

scalar Operation::sum(const std::vector<scalar>& x) {
    scalar result = 0.0;
    for (scalar value : x) result += value;
    return result;
}

scalar Operation::mean(const std::vector<scalar>& x) { return sum(x) / static_cast<scalar>(x.size()); }

scalar Operation::variance(const std::vector<scalar>& x, scalar mean) {
    if (x.empty()) return nan;
    // This is the sample variance over n-1; a single value returns 0 before that division would
    // divide by zero.
    if (x.size() == 1) return 0.0;
    scalar result = 0.0;
    for (scalar value : x) result += (value - mean) * (value - mean);
    return result / static_cast<scalar>(x.size() - 1);
}

// The mean is computed first and passed in, so the data is walked twice.
scalar Operation::standardDeviation(const std::vector<scalar>& x) { return std::sqrt(variance(x, mean(x))); }

}  // namespace ov
