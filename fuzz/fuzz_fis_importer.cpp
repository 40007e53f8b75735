// Fuzzer of the FIS reader: any text, then one evaluation and the FIS and OVL writers over whatever engine it gave.
#include "FuzzSupport.h"

#include "ov/Engine.h"
#include "ov/imex/FisExporter.h"
#include "ov/imex/FisImporter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ov::fuzz::tolerateErrors([&] {
        const std::unique_ptr<ov::Engine> engine(ov::FisImporter().fromString(ov::fuzz::textOf(data, size)));
        engine->toString();
        ov::fuzz::evaluate(*engine);
        ov::fuzz::tolerateErrors([&] {
            const std::string fis = ov::FisExporter().toString(engine.get());
            std::unique_ptr<ov::Engine>(ov::FisImporter().fromString(fis));
        });
    });
    return 0;
}
