/*
 * Builds the classic BPF program that seccomp runs on each system call, from the numbers in one
 * Table. It checks the architecture first, since a number has a meaning only within its own table,
 * then the number, and for clone the flags. The checks on single numbers jump forward to one of
 * three returns at the end, so the positions of those returns are worked out before the jumps are
 * added.
 */
#include "launch/StartFilter.h"

#include <linux/seccomp.h>
#include <sched.h>
#include <sys/syscall.h>

#include <array>
#include <cerrno>
#include <cstddef>

#if TESTER_PORT_INSTRUCTIONS
// The numbers of the table this build uses are those of the C library's headers.
static_assert(StartFilter::native()->execve == SYS_execve &&
              StartFilter::native()->execveat == SYS_execveat &&
              StartFilter::native()->fork == SYS_fork &&
              StartFilter::native()->vfork == SYS_vfork &&
              StartFilter::native()->clone == SYS_clone &&
              StartFilter::native()->clone3 == SYS_clone3);
#endif

std::vector<sock_filter> StartFilter::program(const Table& table)
{
    constexpr std::uint32_t Deny = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    // ENOSYS rather than EPERM lets a C library that tries clone3 first fall back to clone, whose
    // flags can be checked, so threads can still be created.
    constexpr std::uint32_t NoSuchCall = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);
    // clone's flags are its first argument on both tables; the low 32 bits hold CLONE_THREAD.
    constexpr std::uint32_t FlagsLow = offsetof(seccomp_data, args);
    const std::array refused{table.execve, table.execveat, table.fork, table.vfork};

    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, table.arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, Deny),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    if (table.sharedWithX32) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, X32Bit, 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, Deny));
    }
    // The three returns end the program; the jumps before them are counted to them.
    const std::size_t allow = program.size() + refused.size() + 4;
    // For I386 the program holds 4 instructions so far, so allow is 4 + 4 + 4 = 12, deny 13 and
    // noSuchCall 14.
    const std::size_t deny = allow + 1;
    const std::size_t noSuchCall = allow + 2;
    // A BPF jump counts from the instruction after it, and program.size() is the index of the one
    // about to be added: from 4 to 13 the offset is 8.
    const auto to = [&program](std::size_t target) {
        return static_cast<std::uint8_t>(target - program.size() - 1);
    };
    for (const std::uint32_t number : refused)
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, to(deny), 0));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, table.clone3, to(noSuchCall), 0));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, table.clone, 0, to(allow)));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, FlagsLow));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, to(allow), to(deny)));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, Deny));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, NoSuchCall));
    return program;
}
