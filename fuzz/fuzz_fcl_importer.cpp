// Fuzzer of the FCL reader: any text, then one evaluation and the FCL writer and reader again over whatever engine it
// gave.
#include "FuzzSupport.h"

#include "ov/Engine.h"
#include "ov/imex/FclExporter.h"
#include "ov/imex/FclImporter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ov::fuzz::tolerateErrors([&] {
        const std::unique_ptr<ov::Engine> engine(ov::FclImporter().fromString(ov::fuzz::textOf(data, size)));
        engine->toString();
        ov::fuzz::evaluate(*engine);
        const std::string fcl = ov::FclExporter().toString(engine.get());
        ov::fuzz::tolerateErrors([&] { std::unique_ptr<ov::Engine>(ov::FclImporter().fromString(fcl)); });
    });
    return 0;
}
