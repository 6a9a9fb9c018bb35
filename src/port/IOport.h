#pragma once

#include <QObject>

class IOSpace;

/**
 * The tester's only way to the hardware: one I/O address and one data byte, and the writes,
 * reads and bit flips that use them.
 *
 * Setting PortAddress or PortData writes nothing; WritePort() does. Every output is a single
 * 16-bit operation of the byte doubled into both halves, so the byte also reaches the next
 * address (0x379 for the data register, 0x37B for the control register). A refused access
 * throws PortRefused from the I/O space and changes nothing here.
 */
class TIOport : public QObject {
    Q_OBJECT
    /// The I/O address that WritePort() and ToggleBit() use. Default 0.
    Q_PROPERTY(quint16 PortAddress READ PortAddress WRITE setPortAddress)
    /// The byte that WritePort() outputs. Default 0.
    Q_PROPERTY(quint8 PortData READ PortData WRITE setPortData)

public:
    /// The port reaches the hardware through @p space, which must outlive it.
    explicit TIOport(IOSpace& space, QObject* parent = nullptr);

    quint16 PortAddress() const { return m_address; }
    void setPortAddress(quint16 address) { m_address = address; }
    quint8 PortData() const { return m_data; }
    void setPortData(quint8 data) { m_data = data; }

    /// OutWord(PortAddress, PortData).
    void WritePort();
    /// One 16-bit output to @p address of (value + (value mod 256) × 256) mod 65536.
    void OutWord(quint16 address, quint16 value);
    /// One 16-bit input from @p address; the low byte of the word read.
    quint8 InByte(quint16 address);
    /// Reads b = InByte(PortAddress) and outputs b XOR (1 << (bit mod 32)), the mask computed
    /// in 16 bits: bits 0-7 flip one line, 8-15 leave the byte at PortAddress as it was, and
    /// 16-31 or a negative bit write it back unchanged. PortData is neither read nor changed.
    void ToggleBit(qint32 bit);
    /// Lets other programs use the port until the next access; writes nothing.
    void release();

    /// The word OutWord() emits for @p value.
    static constexpr quint16 word(quint16 value)
    {
        return quint16((unsigned(value) + (unsigned(value) % 256) * 256) % 65536);
    }
    /// The 16-bit mask ToggleBit() applies for @p bit.
    static constexpr quint16 toggleMask(qint32 bit)
    {
        return quint16((1u << (unsigned(bit) % 32)) & 0xFFFF);
    }

private:
    IOSpace& m_space;
    quint16 m_address = 0;
    quint8 m_data = 0;
};
