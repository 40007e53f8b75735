// Fuzzer of the formula parser: any text loaded as the formula of a function term, then evaluated.
#include "FuzzSupport.h"

#include "ov/Engine.h"
#include "ov/term/Function.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const ov::Engine& engine() {
    // The engine is built once, on the first call, and then shared by every input. A formula can
    // name alpha (2.5) or temperature (21.0).
    static const std::unique_ptr<ov::Engine> instance = [] {
        auto result = std::make_unique<ov::Engine>("fuzz");
        auto* alpha = new ov::InputVariable("alpha", 0.0, 10.0);
        alpha->setValue(2.5);
        result->addInputVariable(alpha);
        auto* temperature = new ov::InputVariable("temperature", 0.0, 40.0);
        temperature->setValue(21.0);
        result->addInputVariable(temperature);
        result->addOutputVariable(new ov::OutputVariable("o_wsum", -1.0, 1.0));
        return result;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string formula = ov::fuzz::textOf(data, size);
    ov::fuzz::tolerateErrors([&] {
        ov::Function function("f");
        // Each input gets a fresh Function, so no parse carries over to the next input.
        function.load(formula, &engine());
        function.membership(0.5);
        // Evaluating a copy at -1.0 also exercises the copying of whatever the load produced.
        const ov::Function copy(function);
        copy.membership(-1.0);
        // A load can leave no root.
        if (function.root() != nullptr) {
            function.root()->toInfix();
            function.root()->toPostfix();
            function.root()->toPrefix();
        }
    });
    // This call sits in its own guard, so the conversion to postfix runs even when the load above
    // threw.
    ov::fuzz::tolerateErrors([&] { ov::Function().toPostfix(formula); });
    return 0;
}
