#include "ov/hedge/Hedge.h"

namespace ov {

Hedge::~Hedge() = default;

}  // namespace ov
