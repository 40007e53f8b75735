// Tests of the file form shared by every engine writer.
#include "ov/imex/Exporter.h"

#include "EngineSamples.h"
#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/imex/OvlExporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace ov {
namespace {

namespace fs = std::filesystem;

// A folder of its own below the test temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device random;
        _path = fs::path(::testing::TempDir()) / ("ovinta-exporter-" + std::to_string(random()));
        fs::create_directories(_path);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    std::string file(const std::string& name) const { return (_path / name).string(); }
    std::string path() const { return _path.string(); }

private:
    fs::path _path;
};

std::string contentOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void write(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

// A writer whose text always fails, as a writer does for an engine its language cannot express.
class FailingExporter final : public Exporter {
public:
    std::string toString(const Engine*) const override {
        throw Exception("[export error] engine cannot be written", OV_AT("tests/FailingExporter", "toString"));
    }
    std::string name() const override { return "FailingExporter"; }
    FailingExporter* clone() const override { return new FailingExporter(*this); }
};

TEST(ExporterTest, ToFileWritesTheTextAndOneLineEnd) {
    TemporaryFolder folder;
    const std::string path = folder.file("heater.ovl");
    write(path, "an older and much longer content that must go away entirely");
    const auto heater = test::makeHeater();
    OvlExporter("  ", "\n").toFile(path, heater.get());
    EXPECT_EQ(test::readFixture("heater.ovl") + "\n", contentOf(path));
}

TEST(ExporterTest, ToFileReportsPathsThatCannotBeCreated) {
    TemporaryFolder folder;
    const auto heater = test::makeHeater();
    const OvlExporter exporter("  ", "\n");
    for (const std::string& path : {folder.file("missing/heater.ovl"), folder.path()}) {
        test::expectOvErrorAt([&] { exporter.toFile(path, heater.get()); },
                              "[file error] file <" + path + "> could not be created",
                              "src/imex/Exporter::ov::Exporter::toFile");
    }
    EXPECT_FALSE(fs::exists(folder.file("missing")));
}

TEST(ExporterTest, AFailingTextLeavesAnExistingFileUntouched) {
    TemporaryFolder folder;
    const std::string path = folder.file("kept.ovl");
    write(path, "Engine: kept\n");
    const auto heater = test::makeHeater();
    test::expectOvError([&] { FailingExporter().toFile(path, heater.get()); },
                        "[export error] engine cannot be written");
    EXPECT_EQ("Engine: kept\n", contentOf(path));

    // Nor is a missing file created.
    const std::string absent = folder.file("absent.ovl");
    EXPECT_THROW(FailingExporter().toFile(absent, heater.get()), Exception);
    EXPECT_FALSE(fs::exists(absent));
}

TEST(ExporterTest, AFailingWriteIsReported) {
    // The full device accepts the file but no byte of it.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    const auto heater = test::makeHeater();
    test::expectOvErrorAt([&] { OvlExporter("  ", "\n").toFile("/dev/full", heater.get()); },
                          "[file error] file </dev/full> could not be written",
                          "src/imex/Exporter::ov::Exporter::toFile");
}

}  // namespace
}  // namespace ov
