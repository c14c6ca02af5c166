// Loaded into a real program of the build (LD_PRELOAD) by tests that stop it for good, or make
// one of its calls fail, at the n-th change it makes below one folder: the n-th rename, link,
// unlink, rmdir or mkdir with a path below TOVIFAX_FAULT_DIR, or write into a file below it
// (TOVIFAX_FAULT_AT = n), is met by
// SIGKILL before it happens (TOVIFAX_FAULT = kill), fails once with EIO (fail), fails with EIO
// from then on (failfrom), or is held up by SIGSTOP (stop) until the test sends SIGCONT, when it
// happens. The count goes on without a fault when n is 0, and the number of calls
// counted is written to the file TOVIFAX_FAULT_COUNT at exit. Programs the process starts run
// without it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum Mode { kKill, kFail, kFailFrom, kStop };

static char g_dir[4096];
static size_t g_dirLength;
static long g_at;
static enum Mode g_mode = kKill;
static char g_countFile[4096];
static atomic_long g_count;

static void WriteCount(void)
{
    FILE* file = fopen(g_countFile, "w");
    if (file) {
        fprintf(file, "%ld\n", atomic_load(&g_count));
        fclose(file);
    }
}

__attribute__((constructor)) static void Init(void)
{
    const char* dir = getenv("TOVIFAX_FAULT_DIR");
    const char* at = getenv("TOVIFAX_FAULT_AT");
    const char* mode = getenv("TOVIFAX_FAULT");
    const char* count = getenv("TOVIFAX_FAULT_COUNT");
    if (dir && strlen(dir) + 2 < sizeof g_dir) {
        snprintf(g_dir, sizeof g_dir, "%s/", dir);
        g_dirLength = strlen(g_dir);
    }
    g_at = at ? atol(at) : 0;
    if (mode && strcmp(mode, "fail") == 0)
        g_mode = kFail;
    else if (mode && strcmp(mode, "failfrom") == 0)
        g_mode = kFailFrom;
    else if (mode && strcmp(mode, "stop") == 0)
        g_mode = kStop;
    if (count && strlen(count) < sizeof g_countFile) {
        strcpy(g_countFile, count);
        atexit(WriteCount);
    }
    unsetenv("LD_PRELOAD");
}

static int Below(const char* path)
{
    return g_dirLength && path && strncmp(path, g_dir, g_dirLength) == 0;
}

// Whether this call fails; a call that is to be killed never returns.
static int Counted(void)
{
    const long n = atomic_fetch_add(&g_count, 1) + 1;
    if (g_at <= 0)
        return 0;
    if (g_mode == kKill && n == g_at)
        kill(getpid(), SIGKILL);
    if (g_mode == kStop && n == g_at)
        kill(getpid(), SIGSTOP);
    if ((g_mode == kFail && n == g_at) || (g_mode == kFailFrom && n >= g_at)) {
        errno = EIO;
        return 1;
    }
    return 0;
}

// Whether an open descriptor is a file below the folder.
static int FileBelow(int fd)
{
    if (!g_dirLength || fd < 0)
        return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    return Below(path);
}

static int Fault(const char* a, const char* b)
{
    return (Below(a) || Below(b)) && Counted();
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

int rename(const char* from, const char* to)
{
    return Fault(from, to) ? -1 : REAL("rename", int (*)(const char*, const char*))(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    return Fault(from, to) ? -1 : REAL("renameat", int (*)(int, const char*, int, const char*))(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    return Fault(from, to) ? -1
                           : REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned int))(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    return Fault(from, to) ? -1 : REAL("link", int (*)(const char*, const char*))(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    return Fault(from, to) ? -1 : REAL("linkat", int (*)(int, const char*, int, const char*, int))(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    return Fault(path, NULL) ? -1 : REAL("unlink", int (*)(const char*))(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    return Fault(path, NULL) ? -1 : REAL("unlinkat", int (*)(int, const char*, int))(dir, path, flags);
}

int rmdir(const char* path)
{
    return Fault(path, NULL) ? -1 : REAL("rmdir", int (*)(const char*))(path);
}

int mkdir(const char* path, mode_t mode)
{
    return Fault(path, NULL) ? -1 : REAL("mkdir", int (*)(const char*, mode_t))(path, mode);
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    return FileBelow(fd) && Counted() ? -1 : REAL("write", ssize_t (*)(int, const void*, size_t))(fd, bytes, size);
}
