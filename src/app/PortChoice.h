#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One parallel port the kernel knows, as /proc and /sys describe it.
struct PortInfo {
    QString name;   ///< "parport0"
    QString device; ///< "/dev/parport0", the ppdev device that belongs to it
    bool deviceExists = false;
    std::optional<quint32> base; ///< the I/O address of its first register; none for USB
    QString bus; ///< "PnP", "platform", "PCI 1c00:3050", "USB 047e:1001" (or "USB") or ""

    /// The device behind the port, and what the port can do.
    QString hardware;  ///< the device behind it, as the kernel names it: "00:08", "0000:03:00.0"
    QString driver;    ///< the driver bound to that device: "parport_pc", "uss720"; "" unknown
    QStringList modes; ///< what the port can do, as the kernel lists it: "PCSPP", "TRISTATE"…
};

/// A parallel port card on the PCI bus (class 0x0701) that no parport driver has taken.
struct PciCard {
    QString address; ///< "0000:03:00.0"
    QString vendor;  ///< "1c00", as the new_id of a driver takes it
    QString device;  ///< "3050"
    QString driver;  ///< the driver that holds it instead, or ""
};

/// What the machine offers, read under a root folder ("" for the real one; tests use a tree).
struct PortSurvey {
    QList<PortInfo> ports;    ///< in the order of their numbers
    QStringList usbPrinters;  ///< /dev/usb/lp* devices: byte streams to a printer, no pins
    QStringList looseDevices; ///< /dev/parport* without a port in /proc

    /// Parallel port cards on the PCI bus without a parport driver.
    QList<PciCard> unboundCards;
};

/// Reads /proc/sys/dev/parport/parportN/base-addr, /dev and /sys under @p root.
PortSurvey surveyPorts(const QString& root = QString());

/// The kernel lockdown mode in force ("integrity", "confidentiality"), or "" for none.
QString lockdownMode(const QString& root = QString());

/// "/dev/parport1  0xd010  PCI 1c00:3050 0000:03:00.0 (parport_pc)  SPP, EPP" per port,
/// aligned; "" without ports.
QString portListing(const PortSurvey& survey);

/// The modes of a port (the kernel's names, "PCSPP,TRISTATE,COMPAT,EPP,ECP") as a user reads
/// them: "SPP, PS/2 bidirectional, EPP, ECP".
QString readableModes(const QStringList& modes);

/// Why the tester cannot use the port, with what the advice needs to name.
struct PortProblem {
    enum Kind {
        None,
        NoPort,             ///< no parallel port at all
        NoDevice,           ///< the port exists, its ppdev device does not
        NoSuchPort,         ///< --port names a port that does not exist
        Ambiguous,          ///< several ports, none at 0x378
        PermissionDenied,   ///< the device may not be opened
        Busy,               ///< another program or driver holds the port
        Failed,             ///< any other failure, with its errno value
        DirectUnsupported,  ///< --direct: kernel without port permissions
        DirectLockdown,     ///< --direct: kernel lockdown
        DirectNoCapability, ///< --direct: the process lacks CAP_SYS_RAWIO
        CardWithoutDriver,  ///< no port, but a PCI parallel card that no parport driver took
    };
    Kind kind = None;
    QString device;            ///< "/dev/parport0"
    int error = 0;             ///< Failed: the errno value
    QStringList usbPrinters;   ///< NoPort: USB printer devices, which cannot drive pins
    bool loginLacksLp = false; ///< PermissionDenied: listed in group lp, not in this login
    QString lockdown;          ///< DirectLockdown: the mode
    QStringList choices;       ///< Ambiguous: the ports' devices

    /// CardWithoutDriver: the cards.
    QList<PciCard> unboundCards;
};

/// The outcome of choosing the port to use.
struct PortChoice {
    /// None when port holds the port; else NoPort, NoDevice, NoSuchPort or Ambiguous.
    PortProblem::Kind outcome = PortProblem::NoPort;
    PortInfo port;
    /// Said on standard error when a port other than the one at 0x378 was taken.
    QString note;
};

/// Chooses the port at 0x378, else the only port; @p requested ("/dev/parportN") chooses
/// itself.
PortChoice choosePort(const PortSurvey& survey, const QString& requested = QString());

/// Whether @p device has the form /dev/parportN.
bool isPortDeviceName(const QString& device);
