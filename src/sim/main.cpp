#include "Application.h"
#include "SimOptions.h"
#include "Simulator.h"
#include "TraceWriter.h"
#include "VcdWriter.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();

    // The command line and the output files are settled before any window opens.
    const SimOptions options = parseSimOptions(arguments);
    if (options.help) {
        std::fputs(qPrintable(simUsage(program)), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qPrintable(program),
                     qPrintable(options.error), qPrintable(program));
        return 2;
    }
    QString error;
    std::unique_ptr<TraceWriter> trace;
    if (!options.tracePath.isEmpty() && !(trace = TraceWriter::open(options.tracePath, &error))) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(error));
        return 2;
    }
    std::unique_ptr<VcdWriter> vcd;
    if (!options.vcdPath.isEmpty() && !(vcd = VcdWriter::open(options.vcdPath, &error))) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(error));
        return 2;
    }

    Application::prepare();
    QApplication app(argc, argv);
    Application::setUp();
    Simulator simulator(std::move(trace), std::move(vcd));
    simulator.show();
    return QApplication::exec();
}
