// What the fuzzers share: the input as text, tolerated errors, and one bounded evaluation of an engine.
#pragma once

#include "ov/Engine.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace ov {
namespace fuzz {

inline std::string textOf(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Runs f; a reader's error (any standard exception) is an answer, not a fault. Crashes, undefined
// behaviour and leaks are what the sanitizers report.
template <typename F>
void tolerateErrors(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Evaluates a ready engine at the ends and the middle of its input ranges. Engines whose integral
// defuzzifiers sample more finely than the default are skipped: a fine resolution is slow, not faulty.
inline void evaluate(Engine& engine) {
    if (!engine.isReady()) return;
    for (const OutputVariable* output : engine.outputVariables()) {
        const auto* integral = dynamic_cast<const IntegralDefuzzifier*>(output->getDefuzzifier());
        if (integral != nullptr && integral->getResolution() > 1000) return;
    }
    for (int step = 0; step < 3; ++step) {
        tolerateErrors([&] {
            for (InputVariable* input : engine.inputVariables()) {
                const scalar minimum = input->getMinimum();
                const scalar maximum = input->getMaximum();
                input->setValue(step == 0 ? minimum : step == 1 ? maximum : minimum + 0.5 * (maximum - minimum));
            }
            engine.process();
        });
    }
}

}  // namespace fuzz
}  // namespace ov
