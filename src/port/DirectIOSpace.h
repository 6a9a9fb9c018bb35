#pragma once

#include "port/IOSpace.h"

#include <bitset>
#include <functional>

/**
 * The real I/O port space of an x86 PC, reached with the 16-bit in/out instructions.
 *
 * It uses only the addresses that grant() gave the process beforehand, while it still had the
 * privilege, and never asks the kernel again: an access that touches any other address (a
 * 16-bit access touches two) throws PortRefused before a port instruction runs, since an
 * instruction without the permission would kill the process. On Linux the grant needs
 * CAP_SYS_RAWIO and a kernel with port-permission support, and covers the addresses
 * 0x000-0x3FF only. Where there are no port instructions (PortInstructions::Exist) every
 * access throws.
 */
class DirectIOSpace final : public IOSpace {
public:
    /// A space over the @p count addresses from @p base that grant() gave the process (none
    /// when @p granted is false).
    DirectIOSpace(quint16 base, int count, bool granted);

    /// The two port instructions, as the space performs them on an address it holds.
    struct Instructions {
        std::function<void(quint16 address, quint16 word)> out;
        std::function<quint16(quint16 address)> in;
    };
    /// A space that holds the @p count addresses from @p base and performs @p instructions in
    /// place of the processor's: for tests, which must never run a port instruction. Any other
    /// address throws PortRefused, as with a grant taken beforehand.
    DirectIOSpace(quint16 base, int count, Instructions instructions);

    /// Asks the kernel for the @p count addresses from @p base for this process, the threads
    /// it creates later and the programs it starts. 0, or the errno value of the refusal
    /// (ENOSYS: no port permissions in the kernel; EPERM: no capability, or kernel lockdown).
    static int grant(quint16 base, int count);

    void outw(quint16 address, quint16 word) override;
    quint16 inw(quint16 address) override;

private:
    void requestAccess(quint16 address);

    std::bitset<0x10000> m_granted;
    Instructions m_instructions;
    bool m_replaced = false; ///< m_instructions stand in for the processor's
};

/**
 * Gives up, in a child process before it runs another program, the port addresses that its
 * parent was granted: the kernel passes them on through fork and exec. Only makes system calls
 * that are safe between fork and exec. Returns 0, or the errno value when the grant could not
 * be given up (a kernel without port permissions has none to give up).
 */
int revokeInheritedPortGrant();
