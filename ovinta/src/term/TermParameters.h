// Reading and writing of the fixed-count parameter texts that the term kinds share.
#pragma once

#include "ov/ov.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ov {
namespace detail {

// The values in number text joined by blanks, then the height unless it is approximately 1.
std::string parameterText(const std::vector<scalar>& values, scalar height);

// The blank-separated pieces of a non-empty text; throws the configuration error of the kind, with the
// kind's place (pass it with OV_AT), when there are fewer than required.
std::vector<std::string> requireParameters(const std::string& text, std::size_t required, const std::string& className,
                                           const std::string& file, int line, const std::string& function);

}  // namespace detail
}  // namespace ov
