#pragma once

#include "port/PortInstructions.h"

#include <linux/audit.h>
#include <linux/filter.h>

#include <cstdint>
#include <vector>

/**
 * The seccomp program that Launcher::forbidStartingPrograms installs, made from the table of the
 * system calls that start programs. It exists where port grants do (PortInstructions), for the
 * two x86 system call tables; both are here on every build, so that either program can be
 * checked anywhere.
 */
namespace StartFilter {

/// One system call table: what a call through it shows the filter, and the numbers of the calls
/// that start programs.
struct Table {
    std::uint32_t arch; ///< seccomp_data.arch of a call through this table (AUDIT_ARCH_...)
    /// Whether x32's calls come with the same arch, their numbers marked by X32Bit.
    bool sharedWithX32;
    std::uint32_t execve, execveat, fork, vfork, clone, clone3;
};

/// The bit that marks the number of an x32 call.
inline constexpr std::uint32_t X32Bit = 0x40000000;

/// The kernel's numbers of the i386 and the amd64 tables (arch/x86/entry/syscalls/). i386 also
/// has the multiplexers socketcall and ipc, behind which no call starts a program, so they need
/// no rule.
inline constexpr Table I386{AUDIT_ARCH_I386, false, 11, 358, 2, 190, 120, 435};
inline constexpr Table Amd64{AUDIT_ARCH_X86_64, true, 59, 322, 57, 58, 56, 435};

/// The table that this build's calls go through; none without port instructions.
constexpr const Table* native()
{
    switch (PortInstructions::Native) {
    case PortInstructions::Processor::I386:
        return &I386;
    case PortInstructions::Processor::Amd64:
        return &Amd64;
    case PortInstructions::Processor::None:
        break;
    }
    return nullptr;
}

/**
 * The program for the process whose calls go through @p table: a call through any other table
 * (i386's int 0x80 from amd64, amd64's syscall from i386, x32's numbers) is refused whole with
 * EPERM; so are execve, execveat, fork, vfork and clone without CLONE_THREAD; clone3, whose
 * flags a filter cannot read, fails with ENOSYS; everything else is allowed.
 */
std::vector<sock_filter> program(const Table& table);

} // namespace StartFilter
