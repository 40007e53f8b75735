#include "TextFile.h"

#include "ov/Exception.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {
namespace detail {

namespace {

// Linux gives up on a chain of links after 40 steps; so do we.
constexpr int kMaximumLinks = 40;
// Room kept in a file name for the suffix of the temporary file.
constexpr std::size_t kLongestStem = 200;

// A file descriptor that is closed when it goes out of scope, unless it was closed (and checked) before.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    int get() const { return _fd; }
    bool isOpen() const { return _fd >= 0; }
    bool close() {
        const int fd = _fd;
        _fd = -1;
        // After a failed close (EINTR included) the descriptor is gone on Linux; retrying could close another's.
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t count = ::write(fd, data, left);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (count == 0) return false;
        data += count;
        left -= static_cast<std::size_t>(count);
    }
    return true;
}

int openRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path finally names: a symbolic link is followed (also a dangling one, whose target is then
// created), so that the file it points to is replaced and the link itself stays. Empty when the chain of
// links cannot be read or does not end.
std::string followLinks(const std::string& path) {
    std::string target = path;
    for (int step = 0; step <= kMaximumLinks; ++step) {
        struct stat status;
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
        std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(target.c_str(), &link[0], link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return "";
        link.resize(static_cast<std::size_t>(length));
        if (link[0] == '/' || target.find('/') == std::string::npos) {
            target = link;
        } else {
            target = target.substr(0, target.rfind('/') + 1) + link;
        }
    }
    return "";
}

// A name in the folder of the target that no file has yet; a clash with a leftover just draws again.
std::string temporaryName(const std::string& target, unsigned attempt) {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull;
    seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= (counter.fetch_add(1) + attempt) * 0xBF58476D1CE4E5B9ull;
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        seed ^= seed >> 31;
        seed *= 0x94D049BB133111EBull;
        suffix += kLetters[(seed >> 32) % (sizeof(kLetters) - 1)];
    }
    const std::size_t slash = target.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = target.substr(start, kLongestStem);
    return target.substr(0, start) + stem + "." + suffix;
}

// The two errors of a file that is being written, with the place of the caller.
class FileError {
public:
    FileError(const std::string& path, const char* file, int line, const char* function)
        : _path(path), _file(file), _line(line), _function(function) {}
    [[noreturn]] void notCreated() const { fail("could not be created"); }
    [[noreturn]] void notWritten() const { fail("could not be written"); }

private:
    [[noreturn]] void fail(const char* what) const {
        throw Exception("[file error] file <" + _path + "> " + what, _file, _line, _function);
    }
    const std::string& _path;
    const char* _file;
    int _line;
    const char* _function;
};

// A device, a pipe or anything else that is not a plain file takes the text where it is: a rename would
// replace the node itself.
void writeInPlace(const std::string& path, const std::string& text, const FileError& error) {
    Descriptor fd(openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.isOpen()) error.notCreated();
    const bool written = writeAll(fd.get(), text);
    if (!fd.close() || !written) error.notWritten();
}

bool syncRetrying(int fd) {
    int synced;
    do {
        synced = ::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    return synced == 0;
}

void syncFolder(const std::string& folder) {
    // Makes the rename itself durable; a folder that cannot be synced still holds the whole new file.
    Descriptor fd(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (fd.isOpen()) syncRetrying(fd.get());
}

// Gives the copy of an existing file its owner and mode. Best effort: a file system without owners or
// modes (FAT, say) still takes the text, and only root may hand a file to another owner.
void keepOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only root hands a file to another user; a group the caller belongs to may still be kept.
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0);
    }
    static_cast<void>(::fchmod(fd, old.st_mode & 07777) == 0);
}

}  // namespace

void writeTextFile(const std::string& path, const std::string& text, const char* file, int line, const char* function) {
    const FileError error(path, file, line, function);
    if (path.empty() || path.back() == '/') {
        writeInPlace(path, text, error);
        return;
    }
    const std::string target = followLinks(path);
    if (target.empty()) error.notCreated();
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        writeInPlace(path, text, error);
        return;
    }
    // A file the caller may not write stays as it is, even where its folder would take a new one.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) error.notCreated();

    // The text goes to a new file beside the target, which replaces the target only when it is whole, so
    // that a full disk or a size limit never leaves the target cut short. A new file gets the mode the umask
    // (and any default ACL) gives it; the copy of an existing one stays private until it has the old mode.
    std::string temporary;
    int raw = -1;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(target, attempt);
        raw = openRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (raw >= 0 || errno != EEXIST) break;
    }
    if (raw < 0) error.notCreated();
    Descriptor fd(raw);
    if (exists) keepOwnerAndMode(fd.get(), old);

    bool complete = writeAll(fd.get(), text) && syncRetrying(fd.get());
    if (complete) {
        struct stat written;
        complete = ::fstat(fd.get(), &written) == 0 && written.st_size == static_cast<off_t>(text.size());
    }
    complete = fd.close() && complete;
    complete = complete && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!complete) {
        ::unlink(temporary.c_str());
        error.notWritten();
    }
    syncFolder(folderOf(target));
}

}  // namespace detail
}  // namespace ov
