#include "ov/norm/SNorm.h"

namespace ov {

SNorm::~SNorm() = default;

}  // namespace ov
