/*
 * Preloaded into the draw3d command by the write-failure tests: the first call
 * of one kind on the file being written fails with one error, and the rest
 * go through. DRAW3D_FAIL names the call (open, write, fsync, close, rename
 * or folder-fsync, the flush of a folder) and DRAW3D_FAIL_ERRNO the error's
 * number. DRAW3D_MOVE_FOLDER ("FROM:TO") moves a folder instead, just before
 * the first flush of a file, as another program might while it is written.
 * Only files opened for writing count (standard output and error never), and
 * only opens that create a file.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define NEXT(name, type) ((type)dlsym(RTLD_NEXT, name))

static int done;

/* True, once, when this call is the one to fail. */
static int failsNow(const char* call)
{
    const char* which = getenv("DRAW3D_FAIL");
    if (done || which == NULL || strcmp(which, call) != 0) {
        return 0;
    }
    done = 1;
    errno = atoi(getenv("DRAW3D_FAIL_ERRNO") ? getenv("DRAW3D_FAIL_ERRNO") : "5");
    return 1;
}

static int isWrittenFile(int fd)
{
    struct stat status;
    const int flags = fcntl(fd, F_GETFL);
    return fd > 2 && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &status) == 0 &&
           S_ISREG(status.st_mode);
}

static int isFolder(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

static void moveFolderOnce(void)
{
    static int moved;
    const char* move = getenv("DRAW3D_MOVE_FOLDER");
    const char* colon = move != NULL ? strchr(move, ':') : NULL;
    if (moved || colon == NULL) {
        return;
    }
    moved = 1;
    char from[4096];
    snprintf(from, sizeof from, "%.*s", (int)(colon - move), move);
    NEXT("rename", int (*)(const char*, const char*))(from, colon + 1);
}

int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list arguments;
        va_start(arguments, flags);
        mode = (mode_t)va_arg(arguments, int);
        va_end(arguments);
        if (failsNow("open")) {
            return -1;
        }
    }
    return NEXT("openat", int (*)(int, const char*, int, ...))(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list arguments;
        va_start(arguments, flags);
        mode = (mode_t)va_arg(arguments, int);
        va_end(arguments);
        if (failsNow("open")) {
            return -1;
        }
    }
    return NEXT("openat64", int (*)(int, const char*, int, ...))(folder, path, flags, mode);
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    if (isWrittenFile(fd) && failsNow("write")) {
        return -1;
    }
    return NEXT("write", ssize_t(*)(int, const void*, size_t))(fd, bytes, size);
}

int fsync(int fd)
{
    if (isWrittenFile(fd)) {
        moveFolderOnce();
        if (failsNow("fsync")) {
            return -1;
        }
    } else if (isFolder(fd) && failsNow("folder-fsync")) {
        return -1;
    }
    return NEXT("fsync", int (*)(int))(fd);
}

int close(int fd)
{
    const int fails = isWrittenFile(fd) && failsNow("close");
    const int cause = errno;
    const int closed = NEXT("close", int (*)(int))(fd);
    if (fails) {
        /* As Linux does, the descriptor is closed whatever close reports. */
        errno = cause;
        return -1;
    }
    return closed;
}

int rename(const char* from, const char* to)
{
    if (failsNow("rename")) {
        return -1;
    }
    return NEXT("rename", int (*)(const char*, const char*))(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (failsNow("rename")) {
        return -1;
    }
    return NEXT("renameat", int (*)(int, const char*, int, const char*))(fromFolder, from, toFolder, to);
}
