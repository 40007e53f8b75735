/*
 * Shared helpers that turn a term's numeric parameters into blank-separated text, with the height
 * last, and split such text back while checking the count.
 */
#include "TermParameters.h"

#include "ov/Exception.h"
#include "ov/Operation.h"

namespace ov {
namespace detail {

std::string parameterText(const std::vector<scalar>& values, scalar height) {
    std::string result = Operation::join(values, " ");
    // The height is written only when it differs from 1, so a default height leaves the text at
    // exactly the fixed count.
    if (!Operation::isEq(height, 1.0)) result += " " + Operation::str(height);
    return result;
}

std::vector<std::string> requireParameters(const std::string& text, std::size_t required, const std::string& className,
                                           const std::string& file, int line, const std::string& function) {
    std::vector<std::string> values = Operation::split(text, " ", true);
    if (values.size() < required) {
        throw Exception(
            "[configuration error] term <" + className + "> requires <" + std::to_string(required) + "> parameters",
            file, line, function);
    }
    // All pieces are returned, extras included, so callers can read an optional trailing height.
    return values;
}

}  // namespace detail
}  // namespace ov
