// Loaded into a test program (LD_PRELOAD) to stand for a system without /proc, as a container may be, where no
// privileges allow hiding it: every path under /proc is missing to the functions Qt and the program open, look up
// and list files with, from the program's start. Each path hidden is told to the probe's report.
#include "ProbeReport.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

// The function of the libraries after this one that the function of that name here stands before.
#define OVQT_NEXT(name) (reinterpret_cast<decltype(&::name)>(::dlsym(RTLD_NEXT, #name)))

namespace {

// Whether the path lies under /proc; then the call fails as for a missing path, and the probe tells it.
bool hidden(const char* path) {
    if (path == nullptr || std::strncmp(path, "/proc", 5) != 0 || (path[5] != '\0' && path[5] != '/')) return false;
    ovqt::probe::tell("hid %s\n", path);
    errno = ENOENT;
    return true;
}

// The mode that open and openat take after their flags where they make a file.
bool takesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

extern "C" {

int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(open);
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(open64);
    return next(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(openat);
    return next(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(openat64);
    return next(folder, path, flags, mode);
}

// What a program built with _FORTIFY_SOURCE calls for an open without a mode.
int __open_2(const char* path, int flags) {
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(__open_2);
    return next(path, flags);
}

int __open64_2(const char* path, int flags) {
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(__open64_2);
    return next(path, flags);
}

FILE* fopen(const char* path, const char* mode) {
    if (hidden(path)) return nullptr;
    static const auto next = OVQT_NEXT(fopen);
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    if (hidden(path)) return nullptr;
    static const auto next = OVQT_NEXT(fopen64);
    return next(path, mode);
}

DIR* opendir(const char* path) {
    if (hidden(path)) return nullptr;
    static const auto next = OVQT_NEXT(opendir);
    return next(path);
}

int stat(const char* path, struct stat* status) noexcept {
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(stat);
    return next(path, status);
}

int stat64(const char* path, struct stat64* status) noexcept {
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(stat64);
    return next(path, status);
}

int lstat(const char* path, struct stat* status) noexcept {
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(lstat);
    return next(path, status);
}

int lstat64(const char* path, struct stat64* status) noexcept {
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(lstat64);
    return next(path, status);
}

int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* status) noexcept {
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(statx);
    return next(folder, path, flags, mask, status);
}

int access(const char* path, int mode) noexcept {
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(access);
    return next(path, mode);
}

ssize_t readlink(const char* path, char* target, size_t size) noexcept {
    if (hidden(path)) return -1;
    static const auto next = OVQT_NEXT(readlink);
    return next(path, target, size);
}

char* realpath(const char* path, char* resolved) noexcept {
    if (hidden(path)) return nullptr;
    static const auto next = OVQT_NEXT(realpath);
    return next(path, resolved);
}

}  // extern "C"
