// Tests of the file form shared by every engine writer.
#include "ov/imex/Exporter.h"

#include "EngineSamples.h"
#include "TestSupport.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/imex/CppExporter.h"
#include "ov/imex/FclExporter.h"
#include "ov/imex/FisExporter.h"
#include "ov/imex/JavaExporter.h"
#include "ov/imex/OvdExporter.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/RScriptExporter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ov {
namespace {

namespace fs = std::filesystem;

// A folder of its own below the test temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    // The random number in the folder name gives each test, and each loop case that makes its own
    // folder, a separate path. create_directories also makes any missing parent folders and throws
    // if it cannot create the folder.
    TemporaryFolder() {
        std::random_device random;
        _path = fs::path(::testing::TempDir()) / ("ovinta-exporter-" + std::to_string(random()));
        fs::create_directories(_path);
    }
    ~TemporaryFolder() {
        // The error_code overload of remove_all never throws. A throw from a destructor during
        // stack unwinding would end the process. Tests that take permissions away restore 0700
        // first so that the removal can reach every entry.
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    // Only joins the name to the folder path; nothing is created on disk.
    std::string file(const std::string& name) const { return (_path / name).string(); }
    std::string path() const { return _path.string(); }
    // The names of everything in the folder, so that a stray temporary file shows.
    std::set<std::string> names() const {
        std::set<std::string> result;
        // directory_iterator lists only the direct entries and does not resolve them. A dangling
        // symbolic link therefore still appears under its own name.
        for (const auto& entry : fs::directory_iterator(_path)) result.insert(entry.path().filename().string());
        return result;
    }

private:
    fs::path _path;
};

std::string contentOf(const std::string& path) {
    // Binary mode keeps every byte, including NUL bytes and line ends, so comparisons with
    // expected text are exact.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void write(const std::string& path, const std::string& content) {
    // The trunc flag makes the given content the whole file, even when an older and longer content
    // was there.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

unsigned modeOf(const std::string& path) {
    struct stat status {};
    // lstat describes a symbolic link itself rather than its target, so a link cannot report the
    // mode of the file it names.
    EXPECT_EQ(0, ::lstat(path.c_str(), &status)) << path;
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    // For example, a regular file with st_mode 0100640 yields 0640.
    return status.st_mode & 07777;
}

// Runs the preparation and then the action in a child process, so that limits and a changed user stay
// there, and returns what the action threw: the message of an ov::Exception, or a note saying what else
// happened.
std::string messageInChild(const std::function<void()>& prepare, const std::function<void()>& action) {
    int channel[2];
    // Data sent through the pipe is how the child's result reaches the parent. The child's memory,
    // limits and user are gone once it exits.
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    // Only the child takes this branch. It closes its copy of the read end, since it only writes.
    if (child == 0) {
        ::close(channel[0]);
        std::string message;
        try {
            prepare();
            action();
            message = "nothing thrown";
        } catch (const Exception& e) {
            // An ov::Exception yields its bare message, so the caller can compare it with the
            // expected text and location.
            message = e.what();
        } catch (const std::exception& e) {
            message = std::string("another exception: ") + e.what();
        }
        // The message goes in one write, and a short write counts as failure. The child then
        // leaves by _exit, which skips the handlers and stream flushes copied from the parent that
        // a normal exit would run twice.
        const bool sent = ::write(channel[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent closed its write end above. read therefore returns 0 once the child has exited,
    // which ends the loop.
    std::string message;
    char buffer[512];
    ssize_t count;
    while ((count = ::read(channel[0], buffer, sizeof(buffer))) > 0) message.append(buffer, count);
    ::close(channel[0]);
    int status = 0;
    // Exit status 0 means the child sent its whole message. Status 1 means the message arrived
    // only in part.
    EXPECT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child process failed";
    return message;
}

// Lets a file grow to the given size at most; a write beyond fails with EFBIG instead of a signal.
std::function<void()> fileSizeLimit(rlim_t bytes) {
    // The returned function is a preparation for messageInChild, so the limit lives only in the
    // child. Soft and hard limits are both set to the given size, so the child cannot raise them
    // again.
    return [bytes] {
        // Ignoring SIGXFSZ is what turns an oversized write into an EFBIG error from write rather
        // than the process being killed.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("no file size limit");
    };
}

// Runs as a user without privileges: root would write where the folder's mode forbids it.
void dropRoot() {
    // Without root the modes already apply, so there is nothing to give up.
    if (::geteuid() != 0) return;
    const gid_t nobodyGroup = 65534;
    const uid_t nobody = 65534;
    // The order matters: supplementary groups and the group must change while still root. After
    // setuid has given up root, setgroups and setgid are no longer allowed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobody) != 0) {
        throw std::runtime_error("root could not be given up");
    }
}

// A writer whose text always fails, as a writer does for an engine its language cannot express.
class FailingExporter final : public Exporter {
public:
    std::string toString(const Engine*) const override {
        // Throws before toFile can open anything. This lets tests check that a failing text
        // touches no file.
        throw Exception("[export error] engine cannot be written", OV_AT("tests/FailingExporter", "toString"));
    }
    std::string name() const override { return "FailingExporter"; }
    // A copy is enough to clone, because the class holds no state.
    FailingExporter* clone() const override { return new FailingExporter(*this); }
};

TEST(ExporterTest, ToFileWritesTheTextAndOneLineEnd) {
    TemporaryFolder folder;
    const std::string path = folder.file("heater.ovl");
    // The old content is longer than the new text. The exact comparison below therefore shows that
    // no tail of it survives.
    write(path, "an older and much longer content that must go away entirely");
    const auto heater = test::makeHeater();
    OvlExporter("  ", "\n").toFile(path, heater.get());
    // The file holds the writer's text followed by exactly one line end.
    EXPECT_EQ(test::readFixture("heater.ovl") + "\n", contentOf(path));
}

TEST(ExporterTest, ToFileReportsPathsThatCannotBeCreated) {
    TemporaryFolder folder;
    const auto heater = test::makeHeater();
    const OvlExporter exporter("  ", "\n");
    // One path lies in a folder that does not exist; the other is the folder itself, which cannot
    // be opened as a file.
    for (const std::string& path : {folder.file("missing/heater.ovl"), folder.path()}) {
        test::expectOvErrorAt([&] { exporter.toFile(path, heater.get()); },
                              "[file error] file <" + path + "> could not be created",
                              "src/imex/Exporter::ov::Exporter::toFile");
    }
    // toFile creates no missing parent folder, even while failing.
    EXPECT_FALSE(fs::exists(folder.file("missing")));
}

TEST(ExporterTest, AFailingTextLeavesAnExistingFileUntouched) {
    TemporaryFolder folder;
    const std::string path = folder.file("kept.ovl");
    write(path, "Engine: kept\n");
    const auto heater = test::makeHeater();
    test::expectOvError([&] { FailingExporter().toFile(path, heater.get()); },
                        "[export error] engine cannot be written");
    // The exception from toString leaves the earlier content byte for byte.
    EXPECT_EQ("Engine: kept\n", contentOf(path));

    // Nor is a missing file created.
    const std::string absent = folder.file("absent.ovl");
    EXPECT_THROW(FailingExporter().toFile(absent, heater.get()), Exception);
    EXPECT_FALSE(fs::exists(absent));
}

TEST(ExporterTest, AFailingWriteIsReported) {
    // The full device accepts the file but no byte of it.
    if (!fs::exists("/dev/full")) {
        // GTEST_SKIP ends the test here without counting it as failed.
        GTEST_SKIP() << "no /dev/full on this system";
    }
    const auto heater = test::makeHeater();
    // /dev/full opens but fails every write. The error must therefore come from writing, not from
    // creating.
    test::expectOvErrorAt([&] { OvlExporter("  ", "\n").toFile("/dev/full", heater.get()); },
                          "[file error] file </dev/full> could not be written",
                          "src/imex/Exporter::ov::Exporter::toFile");
}

// label names the case in the trace, place is the location expected in the error message, and
// toFile sends the engine to a path in one particular way.
struct FileCase {
    const char* label;
    const char* place;
    std::function<void(const std::string& path, Engine* engine)> toFile;
};

// The plain toFile of the base class reports its own location. The OVD and R script overloads that
// take rows, grids or variables report theirs.
const char* const kBase = "src/imex/Exporter::ov::Exporter::toFile";
const char* const kOvd = "src/imex/OvdExporter::ov::OvdExporter::toFile";
const char* const kRScript = "src/imex/RScriptExporter::ov::RScriptExporter::toFile";

// Every way an engine reaches a file.
std::vector<FileCase> everyToFile() {
    return {
        {"OvlExporter", kBase, [](const std::string& path, Engine* e) { OvlExporter("  ", "\n").toFile(path, e); }},
        {"OvdExporter", kBase, [](const std::string& path, Engine* e) { OvdExporter(" ").toFile(path, e); }},
        {"OvdExporter rows", kOvd,
         [](const std::string& path, Engine* e) {
             std::istringstream rows("10\n20\n30\n");
             // The rows are read from the stream as input values for the dataset.
             OvdExporter(" ").toFile(path, e, rows);
         }},
        {"OvdExporter grid", kOvd,
         [](const std::string& path, Engine* e) { OvdExporter(" ").toFile(path, e, 16, OvdExporter::EachVariable); }},
        {"OvdExporter active grid", kOvd,
         [](const std::string& path, Engine* e) {
             OvdExporter(" ").toFile(path, e, 16, OvdExporter::EachVariable, e->inputVariables());
         }},
        {"FisExporter", kBase, [](const std::string& path, Engine* e) { FisExporter().toFile(path, e); }},
        {"FclExporter", kBase, [](const std::string& path, Engine* e) { FclExporter().toFile(path, e); }},
        {"CppExporter", kBase, [](const std::string& path, Engine* e) { CppExporter().toFile(path, e); }},
        {"JavaExporter", kBase, [](const std::string& path, Engine* e) { JavaExporter().toFile(path, e); }},
        {"RScriptExporter", kRScript, [](const std::string& path, Engine* e) { RScriptExporter().toFile(path, e); }},
        {"RScriptExporter rows", kRScript,
         [](const std::string& path, Engine* e) {
             std::istringstream rows("10\n20\n");
             InputVariable* input = e->getInputVariable(0);
             // The same input variable serves as both axes of the script.
             RScriptExporter().toFile(path, e, input, input, rows, e->outputVariables());
         }},
        {"RScriptExporter grid", kRScript,
         [](const std::string& path, Engine* e) {
             InputVariable* input = e->getInputVariable(0);
             RScriptExporter().toFile(path, e, input, input, 8, OvdExporter::EachVariable, e->outputVariables());
         }},
    };
}

TEST(ExporterTest, AWriteCutShortKeepsTheOldFileWhole) {
    // Bytes no writer produces, without a final line end, so that any change to them shows.
    const char bytes[] = "old\0bytes of a file that must stay";
    // Taking sizeof minus one drops only the literal's final NUL and keeps the embedded one.
    // Building the string from a char pointer would stop at "old".
    const std::string old(bytes, sizeof(bytes) - 1);
    for (const FileCase& c : everyToFile()) {
        SCOPED_TRACE(c.label);
        TemporaryFolder folder;
        const std::string path = folder.file("kept.txt");
        write(path, old);
        const auto heater = test::makeHeater();
        // A limit of 16 bytes is far below any writer's text, so every writer meets EFBIG while
        // writing. That happens in the child, where the limit stays.
        const std::string message = messageInChild(fileSizeLimit(16), [&] { c.toFile(path, heater.get()); });
        EXPECT_TRUE(test::isOvMessage(message, "[file error] file <" + path + "> could not be written", c.place))
            << message;
        // After the failed write the old bytes are still whole.
        EXPECT_EQ(old, contentOf(path));
        // Only the original name is left, so no partial or temporary file remains beside it.
        EXPECT_EQ(std::set<std::string>{"kept.txt"}, folder.names());
    }
}

TEST(ExporterTest, ADeviceIsWrittenInPlace) {
    // A device node of our own, so that a writer that renamed over it could never harm the machine's.
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
    struct Case {
        const char* name;
        unsigned minor;
        bool fails;
    };
    // Both nodes are character devices with major number 1 and the minor number of the case. Only
    // the one labelled full is expected to fail on write.
    for (const Case& c : {Case{"full", 7, true}, Case{"null", 3, false}}) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const std::string path = folder.file(c.name);
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, c.minor)) != 0) {
            // GTEST_SKIP inside the loop ends the whole test, not just this case.
            GTEST_SKIP() << "device nodes cannot be made here";
        }
        const auto heater = test::makeHeater();
        const auto exportTo = [&] { OvlExporter("  ", "\n").toFile(path, heater.get()); };
        if (c.fails) {
            test::expectOvErrorAt(exportTo, "[file error] file <" + path + "> could not be written", kBase);
        } else {
            EXPECT_NO_THROW(exportTo());
        }
        struct stat status {};
        ASSERT_EQ(0, ::lstat(path.c_str(), &status));
        // The node is still a character device with the same numbers. This means the writer wrote
        // through it rather than putting a regular file in its place.
        EXPECT_TRUE(S_ISCHR(status.st_mode));
        EXPECT_EQ(makedev(1, c.minor), status.st_rdev);
        EXPECT_EQ(std::set<std::string>{c.name}, folder.names());
    }
}

TEST(ExporterTest, APipeIsWrittenInPlace) {
    TemporaryFolder folder;
    const std::string path = folder.file("pipe");
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    // A reader first, so that opening the pipe for writing does not wait; the text fits in its buffer.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto heater = test::makeHeater();
    // The whole text must fit in the pipe's buffer, because nothing reads until toFile has
    // returned.
    OvlExporter("  ", "\n").toFile(path, heater.get());
    std::string received;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(reader, buffer, sizeof(buffer))) > 0) received.append(buffer, count);
    ::close(reader);
    EXPECT_EQ(test::readFixture("heater.ovl") + "\n", received);
    struct stat status {};
    ASSERT_EQ(0, ::lstat(path.c_str(), &status));
    // The path is still a FIFO after the write.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(ExporterTest, AReplacedFileKeepsItsModeAndItsLinks) {
    TemporaryFolder folder;
    const auto heater = test::makeHeater();
    const OvlExporter exporter("  ", "\n");
    const std::string text = test::readFixture("heater.ovl") + "\n";

    const std::string guarded = folder.file("guarded.ovl");
    write(guarded, "old");
    fs::permissions(guarded, fs::perms(0640));
    // Root saving someone else's file leaves it theirs.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only root can give the file to another owner. The check below shows that saving keeps
        // that owner and group.
        ASSERT_EQ(0, ::chown(guarded.c_str(), 65534, 65534));
    }
    exporter.toFile(guarded, heater.get());
    EXPECT_EQ(text, contentOf(guarded));
    // The replaced file keeps its 0640 mode instead of taking a mode from the umask.
    EXPECT_EQ(0640u, modeOf(guarded));
    if (root) {
        struct stat status {};
        ASSERT_EQ(0, ::stat(guarded.c_str(), &status));
        EXPECT_EQ(65534u, status.st_uid);
        EXPECT_EQ(65534u, status.st_gid);
    }

    // Through a link the linked file takes the text; a dangling link gets the file it names.
    write(folder.file("real.ovl"), "old");
    fs::create_symlink("real.ovl", folder.file("link.ovl"));
    fs::create_symlink("made.ovl", folder.file("dangling.ovl"));
    // The live link writes real.ovl. The dangling link creates made.ovl, the file it names.
    for (const char* link : {"link.ovl", "dangling.ovl"}) exporter.toFile(folder.file(link), heater.get());
    EXPECT_EQ(text, contentOf(folder.file("real.ovl")));
    EXPECT_EQ(text, contentOf(folder.file("made.ovl")));
    // Both links are still links with their original targets, and no file has taken their place.
    EXPECT_EQ(fs::path("real.ovl"), fs::read_symlink(folder.file("link.ovl")));
    EXPECT_EQ(fs::path("made.ovl"), fs::read_symlink(folder.file("dangling.ovl")));
    // Exactly these five entries are present, so no temporary file was left behind.
    EXPECT_EQ((std::set<std::string>{"guarded.ovl", "real.ovl", "link.ovl", "made.ovl", "dangling.ovl"}),
              folder.names());
}

TEST(ExporterTest, ANewFileTakesItsModeFromTheUmask) {
    TemporaryFolder folder;
    const std::string path = folder.file("new.ovl");
    const auto heater = test::makeHeater();
    // umask is process-wide and returns the previous mask. With 027, a file created with mode 0666
    // ends up 0666 & ~027 = 0640.
    const mode_t previous = ::umask(027);
    OvlExporter("  ", "\n").toFile(path, heater.get());
    ::umask(previous);
    EXPECT_EQ(0640u, modeOf(path));
}

TEST(ExporterTest, WhatTheUserMayNotWriteStaysAsItWas) {
    struct Case {
        const char* label;
        unsigned folderMode;
        // fileMode 0 makes the case start with no file at all.
        unsigned fileMode;  // 0: no file
    };
    const Case cases[] = {
        {"new file in a read-only folder", 0555, 0},
        {"writable file in a read-only folder", 0555, 0666},
        {"read-only file in a writable folder", 0777, 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TemporaryFolder folder;
        const std::string path = folder.file("kept.ovl");
        if (c.fileMode != 0) {
            write(path, "old");
            fs::permissions(path, fs::perms(c.fileMode));
        }
        fs::permissions(folder.path(), fs::perms(c.folderMode));
        const auto heater = test::makeHeater();
        const std::string message =
            messageInChild(dropRoot, [&] { OvlExporter("  ", "\n").toFile(path, heater.get()); });
        // Every case, even a writable file inside a read-only folder, is refused with the creation
        // message.
        EXPECT_TRUE(test::isOvMessage(message, "[file error] file <" + path + "> could not be created", kBase))
            << message;
        // Restoring 0700 lets the checks below list and read the folder and lets the destructor
        // remove it.
        fs::permissions(folder.path(), fs::perms(0700));
        if (c.fileMode != 0) {
            EXPECT_EQ("old", contentOf(path));
            EXPECT_EQ(std::set<std::string>{"kept.ovl"}, folder.names());
        } else {
            // A new file refused in a read-only folder leaves the folder empty.
            EXPECT_TRUE(folder.names().empty());
        }
    }
}

}  // namespace
}  // namespace ov
