#include "ov/activation/Activation.h"

#include "ov/imex/OvlExporter.h"

namespace ov {

// Delegates to OvlExporter, so the text matches the exported form.
std::string Activation::toString() const { return OvlExporter("  ", "\n").toString(this); }

}  // namespace ov
