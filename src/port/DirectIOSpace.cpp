#include "port/DirectIOSpace.h"

#include <cerrno>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define HAVE_PORT_INSTRUCTIONS 1
#endif

DirectIOSpace::DirectIOSpace(quint16 base, int count, bool granted)
    : m_fixed(true)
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
#ifdef HAVE_PORT_INSTRUCTIONS
    return ioperm(base, count, 1) == 0 ? 0 : errno;
#else
    Q_UNUSED(base);
    Q_UNUSED(count);
    return ENOSYS;
#endif
}

int revokeInheritedPortGrant()
{
#ifdef HAVE_PORT_INSTRUCTIONS
    // Turning access off needs no privilege, and a process without any grant is unaffected.
    if (ioperm(0, 0x10000, 0) != 0 && errno != ENOSYS)
        return errno;
#endif
    return 0;
}

void DirectIOSpace::requestAccess(quint16 address)
{
    // A 16-bit access also reaches the next address.
    for (unsigned a = address; a <= unsigned(address) + 1; ++a) {
        if (a > 0xFFFF)
            throw PortRefused();
        if (m_granted.test(a))
            continue;
        if (m_fixed)
            throw PortRefused();
#ifdef HAVE_PORT_INSTRUCTIONS
        if (ioperm(a, 1, 1) != 0)
            throw PortRefused();
        m_granted.set(a);
#else
        throw PortRefused();
#endif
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
#ifdef HAVE_PORT_INSTRUCTIONS
    ::outw(word, address);
#else
    Q_UNUSED(word);
#endif
}

quint16 DirectIOSpace::inw(quint16 address)
{
    requestAccess(address);
    if (m_replaced) {
        if (!m_instructions.in)
            throw PortRefused();
        return m_instructions.in(address);
    }
#ifdef HAVE_PORT_INSTRUCTIONS
    return ::inw(address);
#else
    return 0;
#endif
}
