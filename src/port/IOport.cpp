/*
 * Each output passes through OutWord(), which doubles the low byte before the space sees it.
 */
#include "port/IOport.h"

#include "port/IOSpace.h"

TIOport::TIOport(IOSpace& space, QObject* parent)
    : QObject(parent)
    , m_space(space)
{
}

void TIOport::WritePort()
{
    OutWord(m_address, m_data);
}

void TIOport::OutWord(quint16 address, quint16 value)
{
    m_space.outw(address, word(value));
}

quint8 TIOport::InByte(quint16 address)
{
    return quint8(m_space.inw(address));
}

void TIOport::ToggleBit(qint32 bit)
{
    const quint8 b = InByte(m_address);
    // With b = 0x01, bit 9 emits 0x0301: low byte unchanged.
    OutWord(m_address, quint16(b ^ toggleMask(bit)));
}

void TIOport::release()
{
    m_space.release();
}
