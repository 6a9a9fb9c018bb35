#pragma once

#include "IOSpace.h"

#include <bitset>

/**
 * The real I/O port space of an x86 PC, reached with the 16-bit in/out instructions.
 *
 * Before the first access to an address it asks the kernel (ioperm) for exactly the two
 * addresses that a 16-bit access touches, and remembers what was granted. Any refusal throws
 * PortRefused before a port instruction runs: an instruction without the permission would kill
 * the process. On Linux the permission needs CAP_SYS_RAWIO and a kernel with port-permission
 * support, and covers the addresses 0x000-0x3FF only. On other processors every access throws.
 */
class DirectIOSpace final : public IOSpace {
public:
    void outw(quint16 address, quint16 word) override;
    quint16 inw(quint16 address) override;

private:
    void requestAccess(quint16 address);

    std::bitset<0x10000> m_granted;
};
