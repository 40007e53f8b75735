// Loaded into a test program (LD_PRELOAD) to stand for a network file system that refuses a file late: while
// OVQT_REFUSING_FOLDER names a folder, writes to files in it succeed and are dropped, and the file is refused only
// afterwards, with the error OVQT_REFUSING_ERROR names (EDQUOT, the default, EIO or ENOSPC). Where OVQT_REFUSING_AT is
// "close", it stands for a file system that uploads a file when it is closed (a FUSE mount of a cloud store): the sync
// does nothing and succeeds, and the close fails, a duplicate's too, as each close flushes there. Otherwise it stands
// for one over its quota: the sync fails, or the close where no sync came first. As the system tells a failed write to
// an open file once, the first sync or close that fails is the only one. Other files are written as ever. Each sync or
// close it fails is told to the probe's report.
#include "ProbeReport.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

constexpr int kDescriptors = 4096;

bool isRefusing(int fd) {
    const char* folder = std::getenv("OVQT_REFUSING_FOLDER");
    char target[4096];
    return folder != nullptr && fd >= 0 && fd < kDescriptors && ovqt::probe::fileOf(fd, target) &&
           ovqt::probe::isIn(target, folder);
}

bool refusesAtClose() {
    const char* at = std::getenv("OVQT_REFUSING_AT");
    return at != nullptr && std::strcmp(at, "close") == 0;
}

int refusal() {
    const char* error = std::getenv("OVQT_REFUSING_ERROR");
    if (error != nullptr && std::strcmp(error, "EIO") == 0) return EIO;
    if (error != nullptr && std::strcmp(error, "ENOSPC") == 0) return ENOSPC;
    return EDQUOT;
}

// The files written since they were opened, by device and inode: a file's data belong to the file, not to the
// descriptor that wrote them, so every descriptor of it meets the refusal until the last one is closed.
struct File {
    dev_t device = 0;
    ino_t inode = 0;
    bool written = false;
    // Whether a sync or a close has failed since the file was last written.
    bool told = false;
};
constexpr int kFiles = 256;
File files[kFiles];
std::atomic_flag guard = ATOMIC_FLAG_INIT;

class Lock {
public:
    Lock() {
        while (guard.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Lock() { guard.clear(std::memory_order_release); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

bool identify(int fd, struct stat* status) { return fd >= 0 && ::fstat(fd, status) == 0; }

File* find(const struct stat& status) {
    for (File& file : files) {
        if (file.written && file.device == status.st_dev && file.inode == status.st_ino) return &file;
    }
    return nullptr;
}

void markWritten(int fd) {
    struct stat status = {};
    if (!identify(fd, &status)) return;
    const Lock lock;
    if (File* file = find(status)) {
        file->told = false;
        return;
    }
    for (File& file : files) {
        if (!file.written) {
            file = File{status.st_dev, status.st_ino, true, false};
            return;
        }
    }
}

bool isWritten(const struct stat& status) {
    const Lock lock;
    return find(status) != nullptr;
}

// Whether the file is refused now: once after it was written.
bool takeRefusal(const struct stat& status) {
    const Lock lock;
    File* file = find(status);
    if (file == nullptr || file->told) return false;
    file->told = true;
    return true;
}

// Forgets the file once no descriptor of this process stands for it.
void forgetIfClosed(const struct stat& closed) {
    for (int fd = 0; fd < kDescriptors; ++fd) {
        struct stat status = {};
        if (identify(fd, &status) && status.st_dev == closed.st_dev && status.st_ino == closed.st_ino) return;
    }
    const Lock lock;
    if (File* file = find(closed)) file->written = false;
}

// Fails the sync of a written file, as the full file system does; the uploading one takes it and does nothing.
bool refusesSync(int fd) {
    struct stat status = {};
    if (refusesAtClose() || !identify(fd, &status) || !takeRefusal(status)) return false;
    ovqt::probe::tell("failed the sync of descriptor %d\n", fd);
    errno = refusal();
    return true;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    if (isRefusing(fd)) {
        markWritten(fd);
        return static_cast<ssize_t>(count);
    }
    return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, count);
}

extern "C" int fsync(int fd) { return refusesSync(fd) ? -1 : real<int (*)(int)>("fsync")(fd); }

extern "C" int fdatasync(int fd) { return refusesSync(fd) ? -1 : real<int (*)(int)>("fdatasync")(fd); }

extern "C" int close(int fd) {
    struct stat status = {};
    const bool written = identify(fd, &status) && isWritten(status);
    const bool failing = written && takeRefusal(status);
    const int closed = real<int (*)(int)>("close")(fd);
    if (written) forgetIfClosed(status);
    if (!failing || closed != 0) return closed;
    ovqt::probe::tell("failed the close of descriptor %d\n", fd);
    errno = refusal();
    return -1;
}
