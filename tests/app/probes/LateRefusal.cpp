// Loaded into a test program (LD_PRELOAD) to stand for a network file system over its quota: while
// OVQT_REFUSING_FOLDER names a folder, writes to files in it succeed and are dropped, and the sync or close of such a
// file fails with EDQUOT, which is when such a file system tells. Other files are written as ever.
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
    if (folder == nullptr || fd < 0 || fd >= kDescriptors) return false;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    const size_t prefix = std::strlen(folder);
    return std::strncmp(target, folder, prefix) == 0 && target[prefix] == '/';
}

bool takeRefused(int fd) { return fd >= 0 && fd < kDescriptors && refused[fd].exchange(false); }

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    if (isRefusing(fd)) {
        refused[fd] = true;
        return static_cast<ssize_t>(count);
    }
    return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, count);
}

extern "C" int fsync(int fd) {
    if (fd >= 0 && fd < kDescriptors && refused[fd]) {
        errno = EDQUOT;
        return -1;
    }
    return real<int (*)(int)>("fsync")(fd);
}

extern "C" int fdatasync(int fd) {
    if (fd >= 0 && fd < kDescriptors && refused[fd]) {
        errno = EDQUOT;
        return -1;
    }
    return real<int (*)(int)>("fdatasync")(fd);
}

extern "C" int close(int fd) {
    const bool failing = takeRefused(fd);
    const int closed = real<int (*)(int)>("close")(fd);
    if (closed == 0 && failing) {
        errno = EDQUOT;
        return -1;
    }
    return closed;
}
