// Writes, for each test engine, a C++ source whose function rebuilds the engine with the statements that
// ov::CppExporter writes, one branch for each combination of the exporter's two flags.
// Usage: ovinta_codegen_generator FIXTURE_DIRECTORY OUTPUT_DIRECTORY

#include "AwkwardEngine.h"
#include "ov/Engine.h"
#include "ov/imex/CppExporter.h"
#include "ov/imex/OvlImporter.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Returns the whole definition of codegen::<function>: an if-block for each of the four flag
// pairs, each holding the exporter's statements for that pair followed by a return of engine, so
// those statements must declare a variable named engine.
std::string functionSource(const std::string& function, const ov::Engine& engine) {
    // This signature matches the declarations in GeneratedEngines.h, which the written file
    // includes.
    std::string result = "ov::Engine* codegen::" + function + "(bool usingNamespace, bool usingVariableNames) {\n";
    // Nested in this order, the blocks test (false, false), (false, true), (true, false) and
    // (true, true), which covers every pair of flag values.
    for (const bool usingNamespace : {false, true}) {
        for (const bool usingVariableNames : {false, true}) {
            result += std::string("    if (") + (usingNamespace ? "" : "!") + "usingNamespace && " +
                      (usingVariableNames ? "" : "!") + "usingVariableNames) {\n";
            result += ov::CppExporter(usingNamespace, usingVariableNames).toString(&engine);
            result += "return engine;\n    }\n";
        }
    }
    return result + "    return nullptr;\n}\n";
}

void write(const std::filesystem::path& path, const std::string& function, const ov::Engine& engine) {
    // Truncating means a rebuild replaces the whole earlier file.
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    file << "// Written at build time by ovinta_codegen_generator; changes are overwritten.\n"
         << "#include \"GeneratedEngines.h\"\n"
         << "#include \"Library.h\"\n\n"
         << functionSource(function, engine);
    // Closing flushes the buffer, so a failure that shows only at flush still sets the stream
    // state checked next.
    file.close();
    if (!file) throw std::runtime_error("could not write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for wrong usage, 1 for any exception below and 0 on success.
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " FIXTURE_DIRECTORY OUTPUT_DIRECTORY\n";
        return 2;
    }
    try {
        const std::filesystem::path fixtures = argv[1];
        const std::filesystem::path output = argv[2];
        std::filesystem::create_directories(output);
        const ov::OvlImporter importer("\n");
        const struct {
            const char* fixture;
            const char* function;
        } sources[] = {{"heater", "heater"},
                       {"takagi_sugeno", "takagiSugeno"},
                       {"all_features", "allFeatures"},
                       {"later_variables", "laterVariables"}};
        // Each fixture name is the stem of both the .ovl file read and the .cpp file written; for
        // example, takagi_sugeno reads takagi_sugeno.ovl and writes takagi_sugeno.cpp, which
        // defines takagiSugeno.
        for (const auto& source : sources) {
            const std::unique_ptr<ov::Engine> engine(
                importer.fromFile((fixtures / (std::string(source.fixture) + ".ovl")).string()));
            write(output / (std::string(source.fixture) + ".cpp"), source.function, *engine);
        }
        // This engine is built by codegen::awkwardEngine rather than read from a fixture file.
        write(output / "awkward.cpp", "awkward", *codegen::awkwardEngine());
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
