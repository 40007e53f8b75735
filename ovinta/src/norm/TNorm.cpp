#include "ov/norm/TNorm.h"

namespace ov {

TNorm::~TNorm() = default;

}  // namespace ov
