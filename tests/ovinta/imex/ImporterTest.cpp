// Tests of the file form shared by every engine reader.
#include "ov/imex/Importer.h"

#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace ov {
namespace {

namespace fs = std::filesystem;

// Keeps the text it was given and returns an engine named after its first line; "fail" fails.
class RecordingImporter final : public Importer {
public:
    // Stores the text in received before it checks for "fail", so a test can see what the base's
    // fromFile passed on even when reading then throws. The engine's name is everything before the
    // first line feed, or the whole text when there is none.
    Engine* fromString(const std::string& text) const override {
        received = text;
        if (text.rfind("fail", 0) == 0) {
            throw Exception("[import error] cannot read", OV_AT("tests/RecordingImporter", "fromString"));
        }
        return new Engine(text.substr(0, text.find('\n')));
    }
    std::string name() const override { return "RecordingImporter"; }
    RecordingImporter* clone() const override { return new RecordingImporter(*this); }

    // Mutable because fromString is const. Tests reset it to a marker so they can tell whether the
    // reader was reached at all.
    mutable std::string received;
};

class ImporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // A random suffix gives each fixture its own folder under the test framework's temporary
        // directory, so files from another run do not share it.
        folder = fs::path(::testing::TempDir()) / ("ovinta-importer-" + std::to_string(random()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(folder, ignored);
    }
    std::string file(const std::string& name, const std::string& content) const {
        // Binary mode stores line ends byte for byte. Reusing a name truncates the earlier file,
        // so each loop pass reads only its own content.
        const std::string path = (folder / name).string();
        std::ofstream out(path, std::ios::binary);
        out << content;
        return path;
    }

    fs::path folder;
    RecordingImporter importer;
};

TEST_F(ImporterTest, EveryLineEndsWithALineEnd) {
    struct Case {
        const char* content;
        const char* text;
    };
    // Only a missing final line end is added ("first\nsecond" gains one). Empty input stays empty,
    // and lines that are already empty are kept as they are.
    const Case cases[] = {
        {"first\nsecond\n", "first\nsecond\n"},
        {"first\nsecond", "first\nsecond\n"},
        {"", ""},
        {"\n\n", "\n\n"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Engine> engine(importer.fromFile(file("engine.txt", c.content)));
        EXPECT_EQ(c.text, importer.received);
        ASSERT_NE(null, engine);
    }
    // "named\nrest" passes the whole text on, and the engine takes only "named" from it.
    std::unique_ptr<Engine> engine(importer.fromFile(file("named.txt", "named\nrest")));
    EXPECT_EQ("named", engine->getName());
}

TEST_F(ImporterTest, PathsThatAreNoReadableFileCannotBeOpened) {
    // A missing file and the folder itself must both fail to open.
    for (const std::string& path : {(folder / "missing.txt").string(), folder.string()}) {
        importer.received = "untouched";
        // The error is raised and located in the base's fromFile before the reader runs, which is
        // why received keeps its marker.
        test::expectOvErrorAt([&] { importer.fromFile(path); }, "[file error] file <" + path + "> could not be opened",
                              "src/imex/Importer::ov::Importer::fromFile");
        EXPECT_EQ("untouched", importer.received);
    }
}

TEST_F(ImporterTest, ErrorsOfTheReaderPassUnchanged) {
    const std::string path = file("bad.txt", "fail here");
    const std::string message = test::expectOvError([&] { importer.fromFile(path); }, "[import error] cannot read");
    // The reader's own exception leaves fromFile with no location of the base appended.
    EXPECT_EQ(std::string::npos, message.find("ov::Importer::fromFile"));
}

TEST_F(ImporterTest, CloneKeepsTheKind) {
    std::unique_ptr<Importer> copy(importer.clone());
    EXPECT_EQ("RecordingImporter", copy->name());
    std::unique_ptr<Engine> engine(copy->fromString("copied\n"));
    EXPECT_EQ("copied", engine->getName());
}

}  // namespace
}  // namespace ov
