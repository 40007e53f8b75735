// The form in which the writers put a name into a text as an identifier.
#pragma once

#include "ov/Operation.h"

#include <string>

namespace ov {
namespace detail {

// Every written identifier must read back, so a name with nothing left after the filter becomes
// "unnamed", the readers' own stand-in.
inline std::string writtenName(const std::string& name) {
    const std::string valid = Operation::validName(name);
    return valid.empty() ? std::string("unnamed") : valid;
}

}  // namespace detail
}  // namespace ov
