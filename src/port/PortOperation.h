#pragma once

#include <QtGlobal>

#include <functional>

/// One operation that reached the I/O space.
struct PortOperation {
    enum Kind { Out, In };
    Kind kind;
    quint16 address;
    quint16 word; ///< the word written, or the word read

    friend bool operator==(const PortOperation&, const PortOperation&) = default;
};

/**
 * A port whose operations can be followed as they take place: the in-memory model, or a real
 * port that the tester writes through a read-back source. The trace follows either this way.
 */
class ObservedPort {
public:
    using Observer = std::function<void(const PortOperation&)>;

    /// @p observer is called after every operation that took place, in order.
    virtual void addObserver(Observer observer) = 0;

protected:
    ObservedPort() = default;
    ~ObservedPort() = default;
    ObservedPort(const ObservedPort&) = default;
    ObservedPort& operator=(const ObservedPort&) = default;
};
