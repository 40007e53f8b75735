// Loaded into a test program (LD_PRELOAD) to stand for a failing disk: reads of the file named in
// OVQT_FAILING_FILE hand out its first OVQT_FAILING_AFTER bytes, then fail with EIO. Other files read as ever. Each
// read it fails is told to the probe's report.
#include "ProbeReport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Read = ssize_t (*)(int, void*, size_t);

Read realRead() {
    static const Read read = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    return read;
}

// Whether the descriptor is the failing file; then where it stands, and where its reads fail.
bool isFailing(int fd, off_t* position, off_t* end) {
    const char* failing = std::getenv("OVQT_FAILING_FILE");
    const char* after = std::getenv("OVQT_FAILING_AFTER");
    if (failing == nullptr || after == nullptr) return false;
    char target[4096];
    if (!ovqt::probe::fileOf(fd, target) || std::strcmp(target, failing) != 0) return false;
    *position = ::lseek(fd, 0, SEEK_CUR);
    *end = std::atoll(after);
    return *position >= 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    off_t position = 0;
    off_t end = 0;
    if (isFailing(fd, &position, &end)) {
        if (position >= end) {
            ovqt::probe::tell("failed a read of %s at byte %lld\n", std::getenv("OVQT_FAILING_FILE"),
                              static_cast<long long>(position));
            errno = EIO;
            return -1;
        }
        count = std::min(count, size_t(end - position));
    }
    return realRead()(fd, buffer, count);
}

extern "C" ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) { return read(fd, buffer, count); }
