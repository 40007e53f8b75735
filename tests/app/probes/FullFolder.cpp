// Loaded into a test program (LD_PRELOAD) to stand for a folder on a nearly full disk, where no privileges allow
// mounting a small file system: a file in the folder named in OVQT_FULL_FOLDER takes its first OVQT_FULL_ROOM bytes;
// a write past them fails with ENOSPC and one across them is cut short, as the system does when the disk fills.
// Files elsewhere take writes as ever. Each write cut short or refused is told to the probe's report.
#include "ProbeReport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

Write realWrite() {
    static const Write write = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    return write;
}

// Whether the descriptor's file lies in the full folder; then its name, and the bytes a write where it stands may
// still add. By the descriptor's name: a file made without one (O_TMPFILE, as Qt's save file is) names its folder.
bool inFullFolder(int fd, char (&target)[4096], off_t* room) {
    const char* folder = std::getenv("OVQT_FULL_FOLDER");
    const char* bytes = std::getenv("OVQT_FULL_ROOM");
    if (folder == nullptr || bytes == nullptr) return false;
    if (!ovqt::probe::fileOf(fd, target) || !ovqt::probe::isIn(target, folder)) return false;
    off_t position = 0;
    struct stat status = {};
    if ((::fcntl(fd, F_GETFL) & O_APPEND) != 0) {
        if (::fstat(fd, &status) != 0) return false;
        position = status.st_size;
    } else {
        position = ::lseek(fd, 0, SEEK_CUR);
        if (position < 0) return false;
    }
    const off_t total = static_cast<off_t>(std::atoll(bytes));
    *room = position < total ? total - position : 0;
    return true;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    char target[4096];
    off_t room = 0;
    if (count > 0 && inFullFolder(fd, target, &room) && static_cast<off_t>(count) > room) {
        ovqt::probe::tell("cut a write of %zu bytes to %s to %lld bytes\n", count, target,
                          static_cast<long long>(room));
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        count = static_cast<size_t>(room);
    }
    return realWrite()(fd, buffer, count);
}
