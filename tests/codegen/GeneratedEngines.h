// The engines rebuilt by generated C++: each function runs the statements that ov::CppExporter wrote for
// its engine with the flags given, and returns the new engine, owned by the caller.
#pragma once

#include "ov/Engine.h"

namespace codegen {

ov::Engine* heater(bool usingNamespace, bool usingVariableNames);
ov::Engine* takagiSugeno(bool usingNamespace, bool usingVariableNames);
ov::Engine* allFeatures(bool usingNamespace, bool usingVariableNames);
ov::Engine* laterVariables(bool usingNamespace, bool usingVariableNames);
ov::Engine* awkward(bool usingNamespace, bool usingVariableNames);

}  // namespace codegen
