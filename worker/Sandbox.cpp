#include "Sandbox.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Above what the worker maps at its start (its libraries): twice the largest
// memory budget (conversion's 96 MiB), as the budget's estimates leave out
// the demuxer's and encoders' smaller tables.
constexpr rlim_t MemoryAboveStart = 256 << 20;

void Fail(const char* step, int error) { throw std::runtime_error(std::string(step) + ": " + std::strerror(error)); }

// The address space mapped now, from /proc: read before anything is closed.
rlim_t MappedNow()
{
    FILE* statm = std::fopen("/proc/self/statm", "re");
    unsigned long pages = 0;
    const bool read = statm && std::fscanf(statm, "%lu", &pages) == 1;
    if (statm) std::fclose(statm);
    if (!read) Fail("/proc/self/statm", errno ? errno : EIO);
    return (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE);
}

void Limit(int resource, rlim_t value, const char* step)
{
    const rlimit limit = {value, value};
    if (setrlimit(resource, &limit) != 0) Fail(step, errno);
}

// The system calls decoding makes, and nothing else.
void InstallFilter()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter) Fail("seccomp_init", ENOMEM);
    int code = 0;
    const auto allow = [&](int call, unsigned count = 0, scmp_arg_cmp a = {}, scmp_arg_cmp b = {}) {
        if (code < 0) return;
        if (count == 0) code = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
        else if (count == 1) code = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, a);
        else code = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 2, a, b);
    };
    // The socket to the program, descriptor 0, and nothing else.
    for (int call : {SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(sendmsg)}) allow(call, 1, SCMP_A0(SCMP_CMP_EQ, 0));
    // Memory, never executable.
    allow(SCMP_SYS(mmap), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    allow(SCMP_SYS(mprotect), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    for (int call : {SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise)}) allow(call);
    // The CPU limit of the next job, and only that.
    allow(SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU));
    allow(SCMP_SYS(setrlimit), 1, SCMP_A0(SCMP_CMP_EQ, RLIMIT_CPU));
    // Time, the processor count FFmpeg asks for, and the end.
    for (int call : {SCMP_SYS(clock_gettime), SCMP_SYS(gettimeofday), SCMP_SYS(sched_getaffinity),
                     SCMP_SYS(sched_yield), SCMP_SYS(futex), SCMP_SYS(getrusage), SCMP_SYS(getpid), SCMP_SYS(gettid),
                     SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(getrandom), SCMP_SYS(exit),
                     SCMP_SYS(exit_group)})
        allow(call);
    if (code >= 0) code = seccomp_load(filter);
    seccomp_release(filter);
    if (code < 0) Fail("seccomp", -code);
}
} // namespace

void EnterSandbox()
{
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer's runtime maps and calls what the limits and the
    // filter forbid: a sanitizer build's worker runs unconfined, and its
    // confinement is tested in the ordinary build.
    return;
#endif
    const rlim_t mapped = MappedNow();
    // Whatever the program left open, the socket aside.
    if (::close_range(1, UINT_MAX, 0) != 0) Fail("close_range", errno);
    Limit(RLIMIT_AS, mapped + MemoryAboveStart, "RLIMIT_AS");
    Limit(RLIMIT_FSIZE, 0, "RLIMIT_FSIZE");
    Limit(RLIMIT_NOFILE, 1, "RLIMIT_NOFILE");
    Limit(RLIMIT_NPROC, 0, "RLIMIT_NPROC");
    Limit(RLIMIT_CORE, 0, "RLIMIT_CORE");
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("no_new_privs", errno);
    InstallFilter();
}

void LimitCpu(unsigned seconds)
{
    rusage used = {};
    getrusage(RUSAGE_SELF, &used);
    const rlim_t now = (rlim_t)(used.ru_utime.tv_sec + used.ru_stime.tv_sec);
    // Only the soft limit moves: the hard one stays open, as the worker
    // serves many jobs.
    const rlimit limit = {now + seconds + 1, RLIM_INFINITY};
    setrlimit(RLIMIT_CPU, &limit);
}
