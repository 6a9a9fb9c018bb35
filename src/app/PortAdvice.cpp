#include "app/PortAdvice.h"

#include "launch/SystemError.h"
#include "startup/Language.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

QString text(const char* source)
{
    return Language::translate("PortAdvice", source);
}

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

} // namespace

QString advise(const PortProblem& p)
{
    const QString& dev = p.device;
    switch (p.kind) {
    case PortProblem::None:
        return {};
    case PortProblem::NoPort:
        return noPort(p);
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
    return {};
}

PortProblem problemOf(const PortChoice& choice, const PortSurvey& survey)
{
    PortProblem problem;
    problem.device = choice.port.device;
    switch (choice.outcome) {
    case PortChoice::Chosen:
        break;
    case PortChoice::NoPort:
        problem.kind = PortProblem::NoPort;
        problem.usbPrinters = survey.usbPrinters;
        break;
    case PortChoice::NoDevice:
        problem.kind = PortProblem::NoDevice;
        break;
    case PortChoice::NoSuchPort:
        problem.kind = PortProblem::NoSuchPort;
        break;
    case PortChoice::Ambiguous:
        problem.kind = PortProblem::Ambiguous;
        for (const PortInfo& port : survey.ports)
            problem.choices << port.device;
        break;
    }
    return problem;
}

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
            problem.loginLacksLp = loginLacksLp;
        } else if (failure.error == ENOENT || failure.error == ENODEV || failure.error == ENXIO) {
            problem.kind = PortProblem::NoDevice;
        } else {
            problem.kind = PortProblem::Failed;
        }
        break;
    case Stage::Claim:
        problem.kind = failure.error == EINTR ? PortProblem::Busy : PortProblem::Failed;
        break;
    case Stage::Access:
        problem.kind = PortProblem::Failed;
        break;
    case Stage::Address:
        problem.kind = PortProblem::Failed;
        problem.error = EFAULT;
        break;
    }
    return problem;
}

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

bool loginLacksLp()
{
    const group* lp = getgrnam("lp");
    if (!lp)
        return false;
    const gid_t lpGid = lp->gr_gid;
    std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)) + 1);
    const int count = getgroups(int(groups.size()), groups.data());
    for (int i = 0; i < count; ++i) {
        if (groups[size_t(i)] == lpGid)
            return false;
    }
    if (getegid() == lpGid)
        return false;
    const passwd* user = getpwuid(getuid());
    if (!user)
        return false;
    if (user->pw_gid == lpGid)
        return true;
    const QByteArray name(user->pw_name);
    // getgrnam's entry may have been overwritten by getpwuid: look again.
    lp = getgrnam("lp");
    for (char** member = lp ? lp->gr_mem : nullptr; member && *member; ++member) {
        if (name == *member)
            return true;
    }
    return false;
}
