#include "port/DirectIOSpace.h"

#include "port/PortInstructions.h"

#include <cerrno>

DirectIOSpace::DirectIOSpace(quint16 base, int count, bool granted)
{
    for (unsigned a = base; granted && a < unsigned(base) + unsigned(count) && a <= 0xFFFF; ++a)
        m_granted.set(a);
}

DirectIOSpace::DirectIOSpace(quint16 base, int count, Instructions instructions)
    : DirectIOSpace(base, count, true)
{
    // Replaced as a whole: an instruction left out is refused, never the processor's.
    m_instructions = std::move(instructions);
    m_replaced = true;
}

int DirectIOSpace::grant(quint16 base, int count)
{
    return PortInstructions::permit(base, unsigned(count), true);
}

int revokeInheritedPortGrant()
{
    // Turning access off needs no privilege, and a process without any grant is unaffected;
    // a kernel or a processor without port permissions has none to give up.
    const int error = PortInstructions::permit(0, 0x10000, false);
    return error == ENOSYS ? 0 : error;
}

void DirectIOSpace::requestAccess(quint16 address)
{
    // Without port instructions no grant was ever taken, whatever the space was told; the
    // instructions of a test stand in for the processor's and need none.
    if (!PortInstructions::Exist && !m_replaced)
        throw PortRefused();
    // A 16-bit access also reaches the next address.
    for (unsigned a = address; a <= unsigned(address) + 1; ++a) {
        if (a > 0xFFFF || !m_granted.test(a))
            throw PortRefused();
    }
}

void DirectIOSpace::outw(quint16 address, quint16 word)
{
    requestAccess(address);
    if (m_replaced) {
        if (!m_instructions.out)
            throw PortRefused();
        m_instructions.out(address, word);
        return;
    }
    PortInstructions::out16(address, word);
}

quint16 DirectIOSpace::inw(quint16 address)
{
    requestAccess(address);
    if (m_replaced) {
        if (!m_instructions.in)
            throw PortRefused();
        return m_instructions.in(address);
    }
    return PortInstructions::in16(address);
}
