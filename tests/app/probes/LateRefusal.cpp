// Loaded into a test program (LD_PRELOAD) to stand for a network file system over its quota: while
// OVQT_REFUSING_FOLDER names a folder, writes to files in it succeed and are dropped, and the sync or close of such a
// file fails with EDQUOT, which is when such a file system tells. Other files are written as ever. Each sync or close
// it fails is told to the probe's report.
#include "ProbeReport.h"

#include <dlfcn.h>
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
// The descriptors written since they were opened, whose sync and close must fail.
std::atomic<bool> refused[kDescriptors];

bool isRefusing(int fd) {
    const char* folder = std::getenv("OVQT_REFUSING_FOLDER");
    char target[4096];
    return folder != nullptr && fd >= 0 && fd < kDescriptors && ovqt::probe::fileOf(fd, target) &&
           ovqt::probe::isIn(target, folder);
}

bool takeRefused(int fd) { return fd >= 0 && fd < kDescriptors && refused[fd].exchange(false); }

// Fails the sync of a descriptor written since it was opened, as the full file system does.
bool refusesSync(int fd) {
    if (fd < 0 || fd >= kDescriptors || !refused[fd]) return false;
    ovqt::probe::tell("failed the sync of descriptor %d\n", fd);
    errno = EDQUOT;
    return true;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    if (isRefusing(fd)) {
        refused[fd] = true;
        return static_cast<ssize_t>(count);
    }
    return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, count);
}

extern "C" int fsync(int fd) { return refusesSync(fd) ? -1 : real<int (*)(int)>("fsync")(fd); }

extern "C" int fdatasync(int fd) { return refusesSync(fd) ? -1 : real<int (*)(int)>("fdatasync")(fd); }

extern "C" int close(int fd) {
    const bool failing = takeRefused(fd);
    const int closed = real<int (*)(int)>("close")(fd);
    if (closed == 0 && failing) {
        ovqt::probe::tell("failed the close of descriptor %d\n", fd);
        errno = EDQUOT;
        return -1;
    }
    return closed;
}
