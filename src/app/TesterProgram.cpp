/*
 * Describes the tester's command line as data: a table of option rows, two checks, and the help
 * texts, joined in one Program that main() hands to Startup. After the parsing,
 * TesterOptions::of() looks the options up by the same name constants that the rows use and gives
 * them back as plain fields. The checks return an empty string to accept, or else the message to
 * show.
 */
#include "app/TesterProgram.h"

#include "app/PortChoice.h"
#include "port/PortInstructions.h"
#include "startup/Language.h"

#include <QSysInfo>

#include <array>

namespace {

constexpr const char* PortOption = "--port";
constexpr const char* ListPortsOption = "--list-ports";
constexpr const char* DirectOption = "--direct";
constexpr const char* PinsOption = "--pins";

// Looks at the form of the name alone. A well-formed name without a port behind it is accepted
// here and becomes NoSuchPort in choosePort().
QString checkPort(const QString& device)
{
    if (isPortDeviceName(device))
        return {};
    return Language::translate("Options", "--port needs a device such as "
                                          "/dev/parport0, not \"%1\"")
        .arg(device);
}

// Refuses combinations in which main() would otherwise ignore one of the options. The first
// conflict found is the one reported.
QString checkTogether(const Options& options)
{
    const TesterOptions tester = TesterOptions::of(options);
    if (tester.direct && !PortInstructions::Exist)
        return Language::translate("Options",
                                   "--direct needs the port instructions of x86 processors, "
                                   "which this build for %1 does not have; without it the "
                                   "port is used through ppdev")
            .arg(QSysInfo::buildCpuArchitecture());
    // The direct branch in main() uses the fixed address and does not look at the port option.
    if (tester.direct && !tester.port.isEmpty())
        return Language::translate("Options",
                                   "--direct uses the port at 0x378 and takes no --port");
    // The self-test branch in main() returns before a TesterSession, and with it the connector
    // view, is built.
    if (!options.selfTest.isEmpty() && tester.pins)
        return Language::translate("Options", "--self-test opens no window and takes no --pins");
    return {};
}

// Rows without field names depend on the order of OptionRow's members, with nullptr for what an
// option lacks. The array's size must follow the number of rows: one too few does not compile, one
// too many leaves an empty row.
const std::array<OptionRow, 4> TesterRows{{
    {PortOption, nullptr, "/dev/parportN", nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "--port needs a device, such as /dev/parport0"), checkPort,
     QT_TRANSLATE_NOOP("Options", "use this port; by default the port at 0x378, or the\n"
                                  "only one")},
    {.name = ListPortsOption,
     .help = QT_TRANSLATE_NOOP("Options", "list the parallel ports with device, base address and\n"
                                          "bus"),
     .printsAndEnds = true},
    {DirectOption, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "write the port at 0x378 with port instructions instead\n"
                                  "of ppdev, for kernels without ppdev (x86 only; needs\n"
                                  "CAP_SYS_RAWIO, see tester-paralela-habilitar-porta)")},
    {PinsOption, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "show the DB-25 connector beside the window: the twelve\n"
                                  "outputs as the port's registers read back, the five\n"
                                  "status inputs live, and which outputs do not follow\n"
                                  "their register")},
}};

// The usage lines mirror checkTogether(): --port and --direct are alternatives, and --pins is
// missing beside --self-test. A change to one needs the other changed too.
const Program Tester{
    "tester-paralela",
    "tester-paralela [--port /dev/parportN | --direct] [--pins] [--trace FILE]\n"
    "                       [--vcd FILE] [Qt options]\n"
    "       tester-paralela [--port /dev/parportN | --direct] --self-test PLUG\n"
    "                       [--trace FILE] [--vcd FILE]\n"
    "       tester-paralela --list-ports",
    QT_TRANSLATE_NOOP("Startup", "Tests a PC's parallel port with LEDs wired to its pins."),
    TesterRows,
    QT_TRANSLATE_NOOP("Startup",
                      "The port is reached through ppdev (/dev/parportN), which the members of "
                      "the\n"
                      "group lp may use: sudo adduser $USER lp, then log in again. The tester's\n"
                      "recordings hold the port's registers as read back after every write.\n"
                      "\n"),
    checkTogether,
    QT_TRANSLATE_NOOP("Options", "the process's capabilities could not be given up"),
    true,
};

} // namespace

// Serves both checkTogether() and main(). An empty port leaves the choice to choosePort(). The
// initialisers must keep the order in which the struct declares its fields.
TesterOptions TesterOptions::of(const Options& options)
{
    return {.pins = options.given(PinsOption),
            .listPorts = options.given(ListPortsOption),
            .direct = options.given(DirectOption),
            .port = options.value(PortOption)};
}

const Program& testerProgram()
{
    return Tester;
}
