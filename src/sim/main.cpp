#include "ErrorReport.h"
#include "ParallelPortModel.h"
#include "SimOptions.h"
#include "TraceWriter.h"
#include "Unit1.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();

    // The command line is settled before any window opens.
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
    std::unique_ptr<TraceWriter> trace;
    if (!options.tracePath.isEmpty()) {
        QString error;
        trace = TraceWriter::open(options.tracePath, &error);
        if (!trace) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(error));
            return 2;
        }
    }

    QApplication app(argc, argv);
    ParallelPortModel port;
    port.setRecording(false);
    if (trace)
        port.addObserver([&trace](const PortOperation& op) { trace->write(op); });

    TForm1 form(port, ErrorReport::show);
    form.show();
    return app.exec();
}
