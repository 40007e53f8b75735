// Fuzzer of the rule parser: any text loaded as a rule against a small engine, then fired once.
#include "FuzzSupport.h"

#include "ov/Engine.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/variable/OutputVariable.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Names of the shared fixtures' engines, so that rules taken from them load.
const char* const kEngine =
    "Engine: fuzz\n"
    "InputVariable: alpha\n  range: 0 10\n  term: tri Triangle 0 2.5 5\n  term: trap Trapezoid 2 4 6 8\n"
    "InputVariable: beta\n  range: -5 5\n  term: bell Bell 0 2 3\n  term: cos Cosine 1 4\n"
    "InputVariable: temperature\n  range: 0 40\n  term: cold Triangle 0 10 20\n  term: hot Ramp 20 40\n"
    "OutputVariable: o_centroid\n  range: 0 1\n  aggregation: Maximum\n  defuzzifier: Centroid 100\n"
    "  term: low Triangle 0 0.25 0.5\n  term: mid Triangle 0.25 0.5 0.75\n  term: high Triangle 0.5 0.75 1\n"
    "OutputVariable: power\n  range: 0 100\n  aggregation: Maximum\n  defuzzifier: Centroid 100\n"
    "  term: low Triangle 0 25 50\n  term: high Triangle 50 75 100\n";

ov::Engine& engine() {
    static const std::unique_ptr<ov::Engine> instance = [] {
        std::unique_ptr<ov::Engine> result(ov::OvlImporter("\n").fromString(kEngine));
        result->setInputValue("alpha", 3.0);
        result->setInputValue("beta", -1.0);
        result->setInputValue("temperature", 12.0);
        return result;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ov::Engine& target = engine();
    ov::fuzz::tolerateErrors([&] {
        const std::unique_ptr<ov::Rule> rule(ov::Rule::parse(ov::fuzz::textOf(data, size), &target));
        const ov::Minimum minimum;
        const ov::Maximum maximum;
        rule->activateWith(&minimum, &maximum);
        rule->trigger(&minimum);
        rule->toString();
        std::unique_ptr<ov::Rule>(rule->clone());
    });
    // The fuzzy outputs must not grow from one input to the next.
    for (ov::OutputVariable* output : target.outputVariables()) output->clear();
    return 0;
}
