// Fuzzer of the OVL reader: any text, then one evaluation and the writers over whatever engine it gave.
#include "FuzzSupport.h"

#include "ov/Engine.h"
#include "ov/imex/FclExporter.h"
#include "ov/imex/OvlImporter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ov::fuzz::tolerateErrors([&] {
        const std::unique_ptr<ov::Engine> engine(ov::OvlImporter("\n").fromString(ov::fuzz::textOf(data, size)));
        ov::fuzz::evaluate(*engine);
        const ov::Engine copy(*engine);
        ov::fuzz::tolerateErrors(
            [&] { std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromString(copy.toString())); });
        ov::fuzz::tolerateErrors([&] { ov::FclExporter().toString(engine.get()); });
    });
    return 0;
}
