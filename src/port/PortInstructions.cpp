/*
 * Passes permission requests and 16-bit port accesses to the C library's ioperm, outw and inw, or
 * refuses permission in builds without port instructions.
 */
#include "port/PortInstructions.h"

#include <cerrno>

#if TESTER_PORT_INSTRUCTIONS
#include <sys/io.h>

int PortInstructions::permit(unsigned base, unsigned count, bool on)
{
    return ioperm(base, count, on ? 1 : 0) == 0 ? 0 : errno;
}

void PortInstructions::out16(std::uint16_t address, std::uint16_t word)
{
    // The C library's outw takes the value first, then the port.
    outw(word, address);
}

std::uint16_t PortInstructions::in16(std::uint16_t address)
{
    return inw(address);
}
#else
#include <cstdlib>

int PortInstructions::permit(unsigned, unsigned, bool)
{
    return ENOSYS;
}

// No address is ever permitted, so nothing calls these.
void PortInstructions::out16(std::uint16_t, std::uint16_t)
{
    std::abort();
}

std::uint16_t PortInstructions::in16(std::uint16_t)
{
    std::abort();
}
#endif
