// Static operations on numbers and text: number text and back, tolerant comparisons, text cutting, statistics.
#pragma once

#include <cmath>
#include <cstddef>
#include <ios>
#include <string>
#include <type_traits>
#include <vector>

#include "ov/ov.h"

namespace ov {

class Operation {
public:
    Operation() = delete;

    // "nan", "inf" and "-inf" for non-finite values; otherwise the value in the classic locale with the
    // given notation and digits after the point, and positive zero for any value that would show only zeros.
    static std::string str(scalar x, int decimals = ov::decimals(),
                           std::ios_base::fmtflags format = ov::scalarFormat());

    // Integers are plain decimal digits, whatever the digits and the notation asked for.
    template <typename T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, int> = 0>
    static std::string str(T x, int /*decimals*/ = ov::decimals(),
                           std::ios_base::fmtflags /*format*/ = ov::scalarFormat()) {
        return std::to_string(x);
    }

    // The number that the text wholly is (leading white space allowed), or exactly "nan", "inf", "-inf";
    // throws ov::Exception "[conversion error] from <text> to scalar" otherwise.
    static scalar toScalar(const std::string& x);
    // As above, but returns the alternative instead of throwing; *ok (when given) tells which happened.
    static scalar toScalar(const std::string& x, scalar alternative, bool* ok = nullptr);
    // Whether the throwing toScalar accepts the text.
    static bool isNumeric(const std::string& x);

    // Equal when identical, both NaN, or closer than the tolerance; the orders are strict beyond it.
    // Defined here so that memberships and norms, which compare on every call, inline them.
    static bool isEq(scalar a, scalar b, scalar macheps = ov::macheps()) {
        return a == b || std::abs(a - b) < macheps || (std::isnan(a) && std::isnan(b));
    }
    static bool isLt(scalar a, scalar b, scalar macheps = ov::macheps()) { return !isEq(a, b, macheps) && a < b; }
    static bool isLE(scalar a, scalar b, scalar macheps = ov::macheps()) { return isEq(a, b, macheps) || a < b; }
    static bool isGt(scalar a, scalar b, scalar macheps = ov::macheps()) { return !isEq(a, b, macheps) && a > b; }
    static bool isGE(scalar a, scalar b, scalar macheps = ov::macheps()) { return isEq(a, b, macheps) || a > b; }
    static bool isFinite(scalar x) { return std::isfinite(x); }

    static std::string join(const std::vector<std::string>& x, const std::string& separator);
    // Each value in number text with the library settings.
    static std::string join(const std::vector<scalar>& x, const std::string& separator);
    // The first value always, then the next items - 1 values; never reads past the values given.
    template <typename... Rest>
    static std::string join(int items, const std::string& separator, scalar first, Rest... rest) {
        static_assert((std::is_arithmetic<Rest>::value && ...), "join takes numbers");
        const scalar values[] = {first, static_cast<scalar>(rest)...};
        return joinValues(items, separator, values, 1 + sizeof...(Rest));
    }

    // The pieces between occurrences of the whole delimiter; an empty text or delimiter gives the text alone.
    static std::vector<std::string> split(const std::string& x, const std::string& delimiter, bool ignoreEmpty);
    // Without the blanks, tabs, line ends, vertical tabs and form feeds at both ends.
    static std::string trim(const std::string& x);
    // Replaces every occurrence (or the first only) of a non-empty find text, scanning left to right.
    static std::string findReplace(const std::string& x, const std::string& find, const std::string& replace,
                                   bool replaceAll = true);
    // Only ASCII letters, digits, "_" and "."; "unnamed" for a name that is blank.
    static std::string validName(const std::string& name);

    // One step of an odometer whose last position turns fastest; false once every combination was visited.
    // Positions beyond the lists throw std::out_of_range.
    static bool increment(std::vector<int>& digits, int position, const std::vector<int>& minima,
                          const std::vector<int>& maxima);

    static scalar sum(const std::vector<scalar>& x);
    static scalar mean(const std::vector<scalar>& x);
    static scalar variance(const std::vector<scalar>& x, scalar mean);
    static scalar standardDeviation(const std::vector<scalar>& x);

private:
    static std::string joinValues(int items, const std::string& separator, const scalar* values, std::size_t count);
};

}  // namespace ov
