/*
 * Splits the command line in two: the options known here go into an Options value and are taken
 * out of argv, while the rest move down in their order for whoever reads argv next. A problem does
 * not stop the scan; it is left as text in the error field, which the caller has to check.
 */
#include "app/Options.h"

#include "app/PortChoice.h"
#include "app/SessionOptions.h"

#include <cstring>

Options Options::parse(int& argc, char** argv)
{
    Options options;
    // Starts at 1 to keep the program name. Since kept never passes i, only entries already read
    // are overwritten: "prog --direct --pins" ends with argc 2 and "--pins" in argv[1].
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--list-ports")) {
            options.listPorts = true;
        } else if (arg == QLatin1String("--direct")) {
            options.direct = true;
        } else if (arg == QLatin1String("--port") || arg.startsWith(QLatin1String("--port="))) {
            // The separate form takes the next argument as the device whatever it looks like, and
            // ++i keeps the loop from reading it again. When --port is repeated, the last device
            // wins.
            if (arg == QLatin1String("--port")) {
                if (i + 1 >= argc) {
                    options.error = QStringLiteral("--port needs a device, such as /dev/parport0");
                    continue;
                }
                options.port = QString::fromLocal8Bit(argv[++i]);
            } else {
                options.port = arg.mid(int(std::strlen("--port=")));
            }
            if (!isPortDeviceName(options.port) && options.error.isEmpty())
                options.error =
                    QStringLiteral("--port needs a device such as /dev/parport0, not \"%1\"")
                        .arg(options.port);
        } else {
            argv[kept++] = argv[i];
        }
    }
    // Checked after the loop so that the order of the two options does not matter. An earlier
    // error is kept.
    if (options.direct && !options.port.isEmpty() && options.error.isEmpty())
        options.error = QStringLiteral("--direct uses the port at 0x378 and takes no --port");
    argc = kept;
    // Keeps the null entry that C programs expect after the last argument, now at the shortened
    // end.
    argv[argc] = nullptr;
    return options;
}

QString usage()
{
    const QString text = QStringLiteral(
        "Usage: tester-paralela [--port /dev/parportN | --direct] [--pins] [--trace FILE]\n"
        "                       [--vcd FILE] [Qt options]\n"
        "       tester-paralela --list-ports\n"
        "Tests a PC's parallel port with LEDs wired to its pins.\n"
        "\n"
        "  --port /dev/parportN  use this port; by default the port at 0x378, or the only one\n"
        "  --list-ports          list the parallel ports with device, base address and bus\n"
        "  --direct              write the port at 0x378 with port instructions instead of\n"
        "                        ppdev, for kernels without ppdev (needs CAP_SYS_RAWIO, see\n"
        "                        tester-paralela-habilitar-porta)\n"
        "%1"
        "  --help                show this help\n"
        "\n"
        "The port is reached through ppdev (/dev/parportN), which the members of the group\n"
        "lp may use: sudo adduser $USER lp, then log in again.\n"
        "\n"
        "Exit status:\n"
        "  0      the window was closed and every recording is complete\n"
        "  1      the process's capabilities could not be given up\n"
        "  2      the command line was refused or an output file could not be opened\n"
        "  3      a recording stopped before the end (said on standard error)\n"
        "  128+N  ended by signal N, every recording complete: 129 SIGHUP, 130 SIGINT,\n"
        "         143 SIGTERM\n");
    // The session options' help fills the %1 line, so the text above must hold no other numbered %
    // marker.
    return text.arg(sessionUsage());
}
