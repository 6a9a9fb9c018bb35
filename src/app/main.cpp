#include "Application.h"
#include "DirectIOSpace.h"
#include "ErrorReport.h"
#include "ExitStatus.h"
#include "SessionOptions.h"
#include "TerminationSignals.h"
#include "TesterSession.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "tester-paralela: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    // A reader that goes away fails its recording, which is said and changes the exit status;
    // it does not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    const SessionOptions options = SessionOptions::take(argc, argv);
    if (!options.error.isEmpty()) {
        say(options.error);
        return ExitStatus::CommandLine;
    }
    // The output files are settled before any window opens.
    QString error;
    std::unique_ptr<TraceWriter> trace;
    if (!options.tracePath.isEmpty() && !(trace = TraceWriter::open(options.tracePath, &error))) {
        say(error);
        return ExitStatus::CommandLine;
    }
    std::unique_ptr<VcdWriter> vcd;
    if (!options.vcdPath.isEmpty() && !(vcd = VcdWriter::open(options.vcdPath, &error))) {
        say(error);
        return ExitStatus::CommandLine;
    }

    Application::prepare();
    QApplication app(argc, argv);
    Application::setUp();
    DirectIOSpace port;
    TerminationSignals termination;
    TesterSession session(port, ErrorReport::show, options.pins, std::move(trace),
                          std::move(vcd));
    QObject::connect(&termination, &TerminationSignals::received, &app,
                     [&session] { session.close(); });
    session.show();
    QApplication::exec();
    return ExitStatus::status(session.finish(), termination.caught());
}
