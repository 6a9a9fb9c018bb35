#pragma once

#include <QtGlobal>

#include <stdexcept>

/**
 * The processor's I/O port space as the port component sees it: one 16-bit output and one
 * 16-bit input, each a single operation at a 16-bit address.
 *
 * A backend that may not touch the port throws PortRefused and performs nothing.
 */
class IOSpace {
public:
    virtual ~IOSpace() = default;

    /// One 16-bit output of @p word to @p address.
    virtual void outw(quint16 address, quint16 word) = 0;
    /// One 16-bit input from @p address.
    virtual quint16 inw(quint16 address) = 0;
    /// Hands the port over to other programs until the next access, which takes it back.
    /// A space that holds nothing does nothing.
    virtual void release() {}

    /// Whether an input from @p address reads that register of the port itself. False where
    /// the backend can only give back its own copy of what was last written there, which
    /// proves nothing about the hardware (ppdev's control register). True by default: port
    /// instructions read the register, and the in-memory model is its own hardware.
    virtual bool readsHardware(quint16 address) const
    {
        Q_UNUSED(address);
        return true;
    }
};

/// Raised when the process is not allowed to use the port instructions.
class PortRefused : public std::runtime_error {
public:
    PortRefused();
};
