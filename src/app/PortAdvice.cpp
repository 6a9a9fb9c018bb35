/*
 * Turns a failure to reach the parallel port into one translated paragraph that says what is wrong
 * and how to put it right. The work has two halves that meet in PortProblem: problemOf() and
 * directProblem() classify a choice of port, a ppdev failure or an errno into a kind plus the
 * details its message needs, and advise() turns that kind into text. loginLacksLp() asks the user
 * database and the process's credentials about the group lp; its answer is passed in to the
 * classifier as a flag. No state is kept between calls, so a new kind needs both a place that sets
 * it and a case in advise().
 */
#include "app/PortAdvice.h"

#include "port/SystemError.h"
#include "startup/Language.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// The context given here has to match the one in each QT_TRANSLATE_NOOP below: that macro only
// marks a string for extraction and returns it unchanged, so a mismatch would leave the text
// untranslated at run time.
QString text(const char* source)
{
    return Language::translate("PortAdvice", source);
}

// Translates the frame and the reason separately, then puts the reason in place of %1. A reason
// may carry a %1 of its own, which survives this arg() and is left for the caller to fill, as the
// lockdown case of advise() does.
QString direct(const char* reason)
{
    return text(QT_TRANSLATE_NOOP("PortAdvice", "Direct port access (--direct) was refused: %1 "
                                                "Start without --direct to use the port through "
                                                "ppdev."))
        .arg(text(reason));
}

QString noPort(const PortProblem& p)
{
    QString advice = text(QT_TRANSLATE_NOOP(
        "PortAdvice", "No parallel port was found: the kernel lists none in "
                      "/proc/sys/dev/parport. Enable the motherboard's parallel port in the "
                      "firmware set-up (BIOS or UEFI), fit a PCIe parallel port card or use the "
                      "simulator, tester-paralela-sim."));
    // One cable and several need different sentences, not just a joined list, because verb and
    // noun change with the number. With no cable the advice ends at the general text.
    if (p.usbPrinters.size() == 1) {
        advice += QLatin1Char(' ') +
                  text(QT_TRANSLATE_NOOP("PortAdvice",
                                         "%1 is a USB printer cable: it only sends data to a "
                                         "printer and cannot drive single pins."))
                      .arg(p.usbPrinters.first());
    } else if (!p.usbPrinters.isEmpty()) {
        advice += QLatin1Char(' ') +
                  text(QT_TRANSLATE_NOOP("PortAdvice",
                                         "%1 are USB printer cables: they only send data to a "
                                         "printer and cannot drive single pins."))
                      .arg(p.usbPrinters.join(QLatin1String(", ")));
    }
    return advice;
}

// A USB printer adapter's driver, usblp, gives it a byte stream to a printer: the adapters
// that set pins one by one are those that the kernel makes a parallel port of.
QString usbAdaptersThatCan()
{
    return text(QT_TRANSLATE_NOOP("PortAdvice",
                                  "The usblp driver only passes a byte stream on to the printer. "
                                  "The USB adapters that can set pins one by one are those that "
                                  "the kernel makes a /dev/parportN of: USS-720 (driver uss720) "
                                  "and MCS7715 (driver mos7720)."));
}

// The remedy for parallel port cards on the PCI bus that no parport driver took: load
// parport_pc, and for a card it does not know, give it the card's numbers.
QString cardWithoutDriver(const PortProblem& p)
{
    QStringList cards;
    QStringList newIds;
    QStringList held;
    for (const PciCard& card : p.unboundCards) {
        cards << QStringLiteral("%1 (PCI %2:%3)").arg(card.address, card.vendor, card.device);
        const QString newId =
            QStringLiteral("echo %1 %2 | sudo tee /sys/bus/pci/drivers/parport_pc/new_id")
                .arg(card.vendor, card.device);
        // Registering an ID covers every card that has it, so two identical cards give two entries
        // in the card list but one echo command.
        if (!newIds.contains(newId))
            newIds << newId;
        if (!card.driver.isEmpty()) {
            // The two-argument arg() fills both places of %1 and of %2 in a single pass, so text
            // inside an inserted value is not taken for a marker.
            held << text(QT_TRANSLATE_NOOP("PortAdvice",
                                           "%1 is held by the driver %2, which must let it go "
                                           "first: echo %1 | sudo tee "
                                           "/sys/bus/pci/drivers/%2/unbind"))
                        .arg(card.address, card.driver);
        }
    }
    QStringList advice{
        text(QT_TRANSLATE_NOOP("PortAdvice", "No parallel port was found, but the PCI bus has a "
                                             "parallel port card that no parport driver has "
                                             "taken: %1."))
            .arg(cards.join(QStringLiteral(", ")))};
    // These steps come before the modprobe advice because a card still bound to another driver
    // cannot be taken by parport_pc. The list is empty when no card has a driver, and then adds
    // nothing.
    advice << held;
    advice << text(QT_TRANSLATE_NOOP("PortAdvice",
                                     "Load the driver with: sudo modprobe parport_pc. If no "
                                     "/dev/parportN appears, the driver does not know the card: "
                                     "give it the card's numbers with: %1"))
                  .arg(newIds.join(QStringLiteral("; ")));
    return advice.join(QLatin1Char(' '));
}

} // namespace

QString advise(const PortProblem& p)
{
    const QString& dev = p.device;
    switch (p.kind) {
    case PortProblem::None:
        return {};
    case PortProblem::NoPort:
        return p.usbPrinters.isEmpty() ? noPort(p)
                                       : noPort(p) + QLatin1Char(' ') + usbAdaptersThatCan();
    case PortProblem::CardWithoutDriver:
        return cardWithoutDriver(p);
    case PortProblem::NoDevice:
        return text(QT_TRANSLATE_NOOP("PortAdvice",
                                      "The port exists but %1 does not: the ppdev driver is not "
                                      "loaded. Load it with: sudo modprobe ppdev"))
            .arg(dev);
    case PortProblem::NoSuchPort:
        return text(QT_TRANSLATE_NOOP("PortAdvice", "There is no port %1. tester-paralela "
                                                    "--list-ports lists the ports of this "
                                                    "computer."))
            .arg(dev);
    case PortProblem::Ambiguous:
        // The example names the first port of the list, so it can be typed as shown; value() falls
        // back to /dev/parport0 if the list is empty, where first() would be invalid.
        return text(QT_TRANSLATE_NOOP("PortAdvice",
                                      "There are several parallel ports (%1) and none at 0x378. "
                                      "Choose one with --port, for example: tester-paralela "
                                      "--port %2 (tester-paralela --list-ports lists them all)."))
            .arg(p.choices.join(QLatin1String(", ")),
                 p.choices.value(0, QStringLiteral("/dev/parport0")));
    case PortProblem::PermissionDenied:
        if (p.loginLacksLp)
            return text(QT_TRANSLATE_NOOP("PortAdvice",
                                          "Permission denied opening %1. Your user is already in "
                                          "the group lp, but this login started before that: "
                                          "log out and log in again."))
                .arg(dev);
        return text(QT_TRANSLATE_NOOP("PortAdvice",
                                      "Permission denied opening %1. Add your user to the group "
                                      "lp with: sudo adduser $USER lp, then log out and log in "
                                      "again."))
            .arg(dev);
    case PortProblem::Busy:
        return text(QT_TRANSLATE_NOOP("PortAdvice", "The port %1 is busy: another program or "
                                                    "driver is using it. Close it and try "
                                                    "again."))
            .arg(dev);
    case PortProblem::Failed:
        return text(QT_TRANSLATE_NOOP("PortAdvice", "Could not use the port %1: %2."))
            .arg(dev, SystemError::text(p.error));
    case PortProblem::DirectUnsupported:
        return direct(QT_TRANSLATE_NOOP("PortAdvice", "this kernel was built without port "
                                                      "permissions (ioperm)."));
    case PortProblem::DirectLockdown:
        // direct() has already used up its own %1, so this arg() fills the one inside the reason
        // with the lockdown mode.
        return direct(QT_TRANSLATE_NOOP("PortAdvice",
                                        "the kernel is in lockdown mode (%1), as under UEFI "
                                        "Secure Boot, and refuses port instructions even to "
                                        "root."))
            .arg(p.lockdown);
    case PortProblem::DirectNoCapability:
        return direct(QT_TRANSLATE_NOOP("PortAdvice",
                                        "the program lacks the CAP_SYS_RAWIO capability.")) +
               QLatin1Char(' ') +
               text(QT_TRANSLATE_NOOP("PortAdvice", "To allow --direct to the members of the "
                                                    "group lp: sudo "
                                                    "tester-paralela-habilitar-porta"));
    }
    // Reached only by a kind that no case handles. With no default label, compilers that check
    // switches over enumerations can warn when a kind is added without its text.
    return {};
}

// The outcome of the choice becomes the kind as it is, except that NoPort is refined by what the
// survey found on the PCI bus.
PortProblem problemOf(const PortChoice& choice, const PortSurvey& survey)
{
    PortProblem problem;
    problem.device = choice.port.device;
    problem.kind = choice.outcome;
    if (problem.kind == PortProblem::NoPort) {
        // No port, but a parallel card on the bus that no driver took: that is what to say.
        if (!survey.unboundCards.isEmpty())
            problem.kind = PortProblem::CardWithoutDriver;
        problem.usbPrinters = survey.usbPrinters;
        problem.unboundCards = survey.unboundCards;
    }
    if (problem.kind == PortProblem::Ambiguous) {
        for (const PortInfo& port : survey.ports)
            problem.choices << port.device;
    }
    return problem;
}

// The stage is looked at first, since the same errno calls for different advice depending on
// whether opening, claiming or using the device failed.
PortProblem problemOf(const PpdevIOSpace::Failure& failure, const QString& device,
                      bool loginLacksLp)
{
    PortProblem problem;
    problem.device = device;
    problem.error = failure.error;
    using Stage = PpdevIOSpace::Stage;
    switch (failure.stage) {
    case Stage::None:
        break;
    case Stage::NoPort:
        problem.kind = PortProblem::NoPort;
        break;
    case Stage::Open:
        if (failure.error == EACCES || failure.error == EPERM) {
            problem.kind = PortProblem::PermissionDenied;
            // Matters for this kind alone: it decides between telling the user to log in again and
            // telling them to join the group.
            problem.loginLacksLp = loginLacksLp;
        } else if (failure.error == ENOENT || failure.error == ENODEV || failure.error == ENXIO) {
            problem.kind = PortProblem::NoDevice;
        } else {
            problem.kind = PortProblem::Failed;
        }
        break;
    case Stage::Claim:
        // EINTR from a claim is reported as a port in use; another error keeps its number, which
        // advise() prints as text.
        problem.kind = failure.error == EINTR ? PortProblem::Busy : PortProblem::Failed;
        break;
    case Stage::Access:
        problem.kind = PortProblem::Failed;
        break;
    case Stage::Address:
        problem.kind = PortProblem::Failed;
        // Replaces whatever error the failure carried, so the message always reads as a bad
        // address.
        problem.error = EFAULT;
        break;
    }
    return problem;
}

// The order of the tests matters, because EPERM alone does not tell lockdown from a missing
// capability. EPERM with a lockdown mode given yields DirectLockdown, and with an empty one
// DirectNoCapability; ENOSYS is tested before both, as no privilege helps a kernel without the
// call.
PortProblem directProblem(int error, const QString& lockdown)
{
    PortProblem problem;
    problem.device = QStringLiteral("0x378");
    if (error == 0)
        return problem;
    problem.error = error;
    if (error == ENOSYS) {
        problem.kind = PortProblem::DirectUnsupported;
    } else if (!lockdown.isEmpty()) {
        problem.kind = PortProblem::DirectLockdown;
        problem.lockdown = lockdown;
    } else if (error == EPERM) {
        problem.kind = PortProblem::DirectNoCapability;
    } else {
        problem.kind = PortProblem::Failed;
    }
    return problem;
}

// True when the user database puts the user in lp but this process does not have the group, which
// happens when the membership was added after login. It first rules out that the process has the
// group, then looks for the membership; a failed lookup counts as false.
bool loginLacksLp()
{
    const group* lp = getgrnam("lp");
    if (!lp)
        return false;
    // Copied now because the entry lives in static storage that later lookups may reuse.
    const gid_t lpGid = lp->gr_gid;
    // The first call only asks for the number of groups, and -1 on failure is raised to 0. The
    // extra slot keeps the size above zero, since a size of 0 would make the second call count
    // again instead of filling the array: 3 groups give 4 slots and a count of 3.
    std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)) + 1);
    const int count = getgroups(int(groups.size()), groups.data());
    for (int i = 0; i < count; ++i) {
        if (groups[size_t(i)] == lpGid)
            return false;
    }
    // getgroups() need not include the effective group, so it is checked separately.
    if (getegid() == lpGid)
        return false;
    const passwd* user = getpwuid(getuid());
    if (!user)
        return false;
    // A primary group is recorded in the user's own entry and is usually absent from the group's
    // member list, so the loop below could miss it.
    if (user->pw_gid == lpGid)
        return true;
    const QByteArray name(user->pw_name);
    // getgrnam's entry may have been overwritten by getpwuid: look again.
    lp = getgrnam("lp");
    // The member list ends with a null pointer. If the second lookup fails, the loop is skipped
    // and the answer is false.
    for (char** member = lp ? lp->gr_mem : nullptr; member && *member; ++member) {
        if (name == *member)
            return true;
    }
    return false;
}
