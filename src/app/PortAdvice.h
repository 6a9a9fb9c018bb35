#pragma once

#include "app/PortChoice.h"
#include "port/PpdevIOSpace.h"

#include <QString>
#include <QStringList>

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

/// The reason and the remedy, in the programs' language (Language): the same text goes to the
/// report's box and to standard error. Empty for PortProblem::None.
QString advise(const PortProblem& problem);

/// The problem a choice of port leaves, or None when a port was chosen.
PortProblem problemOf(const PortChoice& choice, const PortSurvey& survey);

/// The problem behind a refused ppdev access to @p device; @p loginLacksLp as
/// loginLacksLp() says it.
PortProblem problemOf(const PpdevIOSpace::Failure& failure, const QString& device,
                      bool loginLacksLp);

/// Whether the user is listed as a member of group lp but this login does not have the group
/// yet (it was added after the login).
bool loginLacksLp();

/// The problem behind a refused --direct grant (@p error from ioperm); @p lockdown is the
/// kernel's lockdown mode, "" for none.
PortProblem directProblem(int error, const QString& lockdown);
