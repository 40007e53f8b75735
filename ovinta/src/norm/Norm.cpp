#include "ov/norm/Norm.h"

namespace ov {

Norm::~Norm() = default;

}  // namespace ov
