// The grid of input values that the OVD writer and the benchmark evaluate an engine over.
#pragma once

#include "ov/imex/OvdExporter.h"
#include "ov/ov.h"
#include "ov/variable/InputVariable.h"
#include "src/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ov {
namespace detail {

// The number of steps across each active input's range: values - 1 for EachVariable; for AllVariables the
// whole part of the inputs-th root of values, at least 1, less 1, so that the grid holds about that many rows.
inline int gridResolution(int values, OvdExporter::ScopeOfValues scope, std::size_t inputs) {
    if (scope == OvdExporter::AllVariables) {
        // Without inputs the root is infinite; the grid then is its one empty row anyway.
        scalar root = std::pow(static_cast<scalar>(values), 1.0 / static_cast<scalar>(inputs));
        if (std::isnan(root)) root = 1.0;
        return saturateToInt(std::floor(std::max(1.0, root)) - 1.0);
    }
    return saturateToInt(static_cast<scalar>(values) - 1.0);
}

// The input's value at that step of a grid of the resolution (a resolution below 1 counts as 1).
inline scalar gridValue(const InputVariable* inputVariable, int step, int resolution) {
    const scalar divisor = static_cast<scalar>(std::max(1, resolution));
    return inputVariable->getMinimum() + (inputVariable->range() * static_cast<scalar>(step)) / divisor;
}

}  // namespace detail
}  // namespace ov
