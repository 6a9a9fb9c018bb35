#include "pins/TraceWriter.h"
#include "pins/VcdWriter.h"
#include "sim/SimOptions.h"
#include "sim/Simulator.h"
#include "startup/Application.h"
#include "startup/TerminationSignals.h"

#include <QApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[])
{
    // A reader that goes away fails its recording, which is said and changes the exit status;
    // it does not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();

    // The command line and the output files are settled before any window opens.
    const SimOptions options = parseSimOptions(arguments);
    if (options.help) {
        std::fputs(qPrintable(simUsage(program)), stdout);
        return SimExit::Closed;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qPrintable(program),
                     qPrintable(options.error), qPrintable(program));
        return SimExit::CommandLine;
    }
    QString error;
    std::unique_ptr<TraceWriter> trace;
    if (!options.tracePath.isEmpty() && !(trace = TraceWriter::open(options.tracePath, &error))) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(error));
        return SimExit::CommandLine;
    }
    std::unique_ptr<VcdWriter> vcd;
    if (!options.vcdPath.isEmpty() && !(vcd = VcdWriter::open(options.vcdPath, &error))) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(error));
        return SimExit::CommandLine;
    }

    Application::prepare();
    QApplication app(argc, argv);
    Application::setUp();
    TerminationSignals termination;
    Simulator simulator(std::move(trace), std::move(vcd));
    QObject::connect(&termination, &TerminationSignals::received, &app,
                     [&simulator] { simulator.close(); });
    simulator.show();
    QApplication::exec();
    const bool complete = simulator.finish();
    return SimExit::status(complete, termination.caught());
}
