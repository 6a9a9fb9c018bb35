#include "app/PortAdvice.h"

#include "launch/SystemError.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

const QString DirectPt = QStringLiteral("O acesso direto à porta (--direct) foi recusado: ");
const QString DirectEn = QStringLiteral("Direct port access (--direct) was refused: ");
const QString UsePpdevPt =
    QStringLiteral(" Inicie o programa sem --direct para usar a porta pelo ppdev.");
const QString UsePpdevEn = QStringLiteral(" Start without --direct to use the port through ppdev.");

PortAdvice noPort(const PortProblem& p)
{
    PortAdvice a{
        QStringLiteral(
            "Nenhuma porta paralela foi encontrada: o kernel não lista nenhuma em "
            "/proc/sys/dev/parport. Ative a porta paralela da placa-mãe na configuração do "
            "firmware (BIOS ou UEFI), instale uma placa PCIe com porta paralela ou "
            "use o simulador, tester-paralela-sim."),
        QStringLiteral("No parallel port was found: the kernel lists none in "
                       "/proc/sys/dev/parport. Enable the motherboard's parallel port in the "
                       "firmware set-up (BIOS or UEFI), fit a PCIe parallel port card or use the "
                       "simulator, tester-paralela-sim."),
    };
    if (!p.usbPrinters.isEmpty()) {
        const QString devices = p.usbPrinters.join(QLatin1String(", "));
        if (p.usbPrinters.size() == 1) {
            a.portuguese += QStringLiteral(" %1 é um cabo de impressora USB: ele só envia dados "
                                           "para uma impressora e não controla pinos isolados.")
                                .arg(devices);
            a.english += QStringLiteral(" %1 is a USB printer cable: it only sends data to a "
                                        "printer and cannot drive single pins.")
                             .arg(devices);
        } else {
            a.portuguese += QStringLiteral(" %1 são cabos de impressora USB: eles só enviam dados "
                                           "para uma impressora e não controlam pinos isolados.")
                                .arg(devices);
            a.english += QStringLiteral(" %1 are USB printer cables: they only send data to a "
                                        "printer and cannot drive single pins.")
                             .arg(devices);
        }
    }
    return a;
}

} // namespace

PortAdvice advise(const PortProblem& p)
{
    const QString& dev = p.device;
    switch (p.kind) {
    case PortProblem::None:
        return {};
    case PortProblem::NoPort:
        return noPort(p);
    case PortProblem::NoDevice:
        return {QStringLiteral("A porta existe, mas %1 não: o driver ppdev não está carregado. "
                               "Carregue-o com: sudo modprobe ppdev")
                    .arg(dev),
                QStringLiteral("The port exists but %1 does not: the ppdev driver is not loaded. "
                               "Load it with: sudo modprobe ppdev")
                    .arg(dev)};
    case PortProblem::NoSuchPort:
        return {QStringLiteral("A porta %1 não existe. tester-paralela --list-ports mostra as "
                               "portas deste computador.")
                    .arg(dev),
                QStringLiteral("There is no port %1. tester-paralela --list-ports lists the ports "
                               "of this computer.")
                    .arg(dev)};
    case PortProblem::Ambiguous: {
        const QString example = p.choices.value(0, QStringLiteral("/dev/parport0"));
        const QString all = p.choices.join(QLatin1String(", "));
        return {QStringLiteral("Há várias portas paralelas (%1) e nenhuma em 0x378. Escolha uma "
                               "com --port, por exemplo: tester-paralela --port %2 "
                               "(tester-paralela --list-ports mostra todas).")
                    .arg(all, example),
                QStringLiteral("There are several parallel ports (%1) and none at 0x378. Choose "
                               "one with --port, for example: tester-paralela --port %2 "
                               "(tester-paralela --list-ports lists them all).")
                    .arg(all, example)};
    }
    case PortProblem::PermissionDenied:
        if (p.loginLacksLp)
            return {QStringLiteral("Permissão negada para abrir %1. Seu usuário já está no grupo "
                                   "lp, mas esta sessão começou antes disso: saia da sessão e "
                                   "entre de novo.")
                        .arg(dev),
                    QStringLiteral("Permission denied opening %1. Your user is already in the "
                                   "group lp, but this login started before that: log out and "
                                   "log in again.")
                        .arg(dev)};
        return {QStringLiteral("Permissão negada para abrir %1. Adicione seu usuário ao grupo "
                               "lp com: sudo adduser $USER lp, e depois saia da sessão e entre "
                               "de novo.")
                    .arg(dev),
                QStringLiteral("Permission denied opening %1. Add your user to the group lp "
                               "with: sudo adduser $USER lp, then log out and log in again.")
                    .arg(dev)};
    case PortProblem::Busy:
        return {QStringLiteral("A porta %1 está ocupada: outro programa ou driver a está "
                               "usando. Feche-o e tente de novo.")
                    .arg(dev),
                QStringLiteral("The port %1 is busy: another program or driver is using it. "
                               "Close it and try again.")
                    .arg(dev)};
    case PortProblem::Failed: {
        const QString reason = QString::fromLocal8Bit(std::strerror(p.error));
        return {QStringLiteral("Não foi possível usar a porta %1: %2.")
                    .arg(dev, SystemError::portuguese(p.error)),
                QStringLiteral("Could not use the port %1: %2.").arg(dev, reason)};
    }
    case PortProblem::DirectUnsupported:
        return {DirectPt +
                    QStringLiteral("este kernel foi compilado sem permissões de porta (ioperm).") +
                    UsePpdevPt,
                DirectEn +
                    QStringLiteral("this kernel was built without port permissions (ioperm).") +
                    UsePpdevEn};
    case PortProblem::DirectLockdown:
        return {DirectPt +
                    QStringLiteral("o kernel está em modo lockdown (%1), como acontece com o UEFI "
                                   "Secure Boot, e recusa instruções de porta até para o root.")
                        .arg(p.lockdown) +
                    UsePpdevPt,
                DirectEn +
                    QStringLiteral("the kernel is in lockdown mode (%1), as under UEFI Secure "
                                   "Boot, and refuses port instructions even to root.")
                        .arg(p.lockdown) +
                    UsePpdevEn};
    case PortProblem::DirectNoCapability:
        return {DirectPt + QStringLiteral("o programa não tem a capacidade CAP_SYS_RAWIO.") +
                    UsePpdevPt +
                    QStringLiteral(" Para permitir --direct aos membros do grupo lp: "
                                   "sudo tester-paralela-habilitar-porta"),
                DirectEn + QStringLiteral("the program lacks the CAP_SYS_RAWIO capability.") +
                    UsePpdevEn +
                    QStringLiteral(" To allow --direct to the members of the group lp: "
                                   "sudo tester-paralela-habilitar-porta")};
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
