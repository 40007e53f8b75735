// What the preloaded probes share: how a probe tells a test what it did, a line for each call it failed or cut short,
// appended to the file named in OVQT_PROBE_REPORT, so that a row can check that its fault was in place (written by
// system calls alone, which no probe stands before: a probe's own report never meets a fault it puts in); and the name
// of the file a descriptor stands for.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ovqt {
namespace probe {

inline void tell(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void tell(const char* format, ...) {
    const char* report = std::getenv("OVQT_PROBE_REPORT");
    if (report == nullptr) return;
    char line[8192];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length <= 0) return;
    const long fd = ::syscall(SYS_openat, AT_FDCWD, report, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const size_t size = static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1;
    ::syscall(SYS_write, fd, line, size);
    ::syscall(SYS_close, fd);
}

// Whether the descriptor stands for a file with a name; then the name. A file made without one (O_TMPFILE, as Qt's
// save file is) is named after its folder.
inline bool fileOf(int fd, char (&name)[4096]) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, name, sizeof name - 1);
    if (length <= 0) return false;
    name[length] = '\0';
    return true;
}

// Whether the file's name lies in the folder.
inline bool isIn(const char* name, const char* folder) {
    const size_t length = std::strlen(folder);
    return std::strncmp(name, folder, length) == 0 && name[length] == '/';
}

}  // namespace probe
}  // namespace ovqt
