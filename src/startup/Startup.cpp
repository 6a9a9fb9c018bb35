#include "startup/Startup.h"

#include "recording/Recordings.h"
#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"
#include "startup/Application.h"
#include "startup/ExitStatus.h"
#include "startup/Language.h"
#include "startup/Session.h"

#include <QApplication>
#include <QDialog>

#include <array>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <vector>

#include <unistd.h>

Startup::Startup(int& argc, char** argv, const Program& program)
    : m_argc(argc)
    , m_argv(argv)
    , m_program(program)
{
    // A reader that goes away fails its recording, which is said and changes the exit status;
    // it does not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // The system's reasons (strerror) in the user's language as well, where the C library has
    // it, from the start: QApplication would set the whole locale only later.
    std::setlocale(LC_MESSAGES, "");
    Language::choose();
    const std::vector<char*> given(argv, argv + argc + 1);
    m_options = CommandLine::parse(argc, argv, program.options);
    if (m_options.error.isEmpty() && program.check)
        m_options.error = program.check(m_options);
    if (!m_options.error.isEmpty()) {
        // Some checks (a plug's pairs) are made below this library and translated through the
        // application's translators, which need an application: the refused command line is
        // read again inside a core application that exists only to say why, as the program
        // ends here.
        std::vector<char*> again = given;
        int count = int(again.size()) - 1;
        int appCount = 1;
        std::array<char*, 2> appArguments{given[0], nullptr};
        const QCoreApplication app(appCount, appArguments.data());
        Language::install();
        m_options.error = CommandLine::parse(count, again.data(), program.options).error;
        if (m_options.error.isEmpty() && program.check)
            m_options.error = program.check(m_options);
        const QString name = QLatin1String(program.name);
        const QString tryHelp = Language::translate("Startup", "Try '%1 --help'.").arg(name);
        std::fprintf(stderr, "%s: %s\n%s\n", program.name,
                     m_options.error.toLocal8Bit().constData(), tryHelp.toLocal8Bit().constData());
        m_ending = ExitStatus::CommandLine;
    } else if (m_options.help) {
        m_ending = print(usage(program));
    } else if (m_options.version) {
        m_ending = print(CommandLine::versionText(QLatin1String(program.name)));
    }
}

Startup::~Startup()
{
    // Only on Wayland: everything else of main() has ended, the recordings are written and the
    // windows are gone. What is left, Qt's own teardown, is skipped, because Qt 6.4's Wayland
    // plugin can wait forever in it: its event thread, stopped while a read the main thread
    // prepared is still pending, never cancels that read, and its frame thread then waits for
    // it (the window closed after "Sair", the process stayed; one run in a few on a busy
    // machine). The compositor frees what the connection held when the process ends.
    if (m_app) {
        std::fflush(nullptr);
        _exit(m_status);
    }
}

void Startup::say(const QString& text) const
{
    std::fprintf(stderr, "%s: %s\n", m_program.name, text.toLocal8Bit().constData());
}

int Startup::print(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) !=
            std::size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        return ExitStatus::Failed;
    return ExitStatus::Closed;
}

int Startup::statusSoFar(int status)
{
    m_signals.poll();
    return m_signals.caught() && status == ExitStatus::Closed
               ? ExitStatus::status(true, m_signals.caught())
               : status;
}

bool Startup::openRecordings(std::unique_ptr<TraceWriter>& trace,
                             std::unique_ptr<VcdWriter>& vcd) const
{
    QString error;
    const auto cannotWrite = [&](const char* what, const QString& path) {
        const auto text = [](const char* source) {
            return Language::translate("OutputFile", source);
        };
        say(text(QT_TRANSLATE_NOOP("OutputFile", "cannot write %1 to %2: %3"))
                .arg(text(what),
                     path == QLatin1String("-")
                         ? text(QT_TRANSLATE_NOOP("OutputFile", "standard output"))
                         : path,
                     error));
        return false;
    };
    if (!m_options.tracePath.isEmpty()) {
        trace = TraceWriter::open(m_options.tracePath, &error);
        if (!trace)
            return cannotWrite(QT_TRANSLATE_NOOP("OutputFile", "the trace"), m_options.tracePath);
    }
    if (!m_options.vcdPath.isEmpty()) {
        vcd = VcdWriter::open(m_options.vcdPath, &error);
        if (!vcd)
            return cannotWrite(QT_TRANSLATE_NOOP("OutputFile", "the waveform"), m_options.vcdPath);
    }
    return true;
}

int Startup::runWithoutWindow(const Job& job)
{
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<VcdWriter> vcd;
    if (!openRecordings(trace, vcd))
        return ExitStatus::CommandLine;
    // Qt's options stay in the arguments; a core application leaves them alone.
    QCoreApplication app(m_argc, m_argv);
    Language::install();
    m_signals.listen();
    m_signals.poll();
    const int status = m_signals.caught() ? ExitStatus::Closed : job(trace.get(), vcd.get());
    const bool complete = finishRecordings(trace.get(), vcd.get());
    m_signals.poll();
    if (!complete || m_signals.caught())
        return ExitStatus::status(complete, m_signals.caught());
    return status;
}

int Startup::run(const MakeSession& make)
{
    // The output files are settled before any window opens, with no privilege left.
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<VcdWriter> vcd;
    if (!openRecordings(trace, vcd))
        return ExitStatus::CommandLine;

    Application::prepare();
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    QApplication& app = *m_app;
    Language::install();
    Application::setUp(m_program.name);
    m_signals.listen();
    QObject::connect(&m_signals, &TerminationSignals::received, &app, [this] { endNow(); });
    // A signal that came during the start-up ends the program before any window.
    m_signals.poll();
    if (m_signals.caught())
        return ended(
            ExitStatus::status(finishRecordings(trace.get(), vcd.get()), m_signals.caught()));

    std::unique_ptr<Session> session = make(std::move(trace), std::move(vcd));
    m_session = session.get();
    // The window's start-up may have opened a report box, and a signal may have closed it.
    m_signals.poll();
    if (!m_signals.caught()) {
        session->show();
        QApplication::exec();
    }
    // The windows leave the screen before the recordings are finished, and the display is told
    // at once: a stalled reader may keep finish() waiting for it (OutputFile's close), and the
    // windows must not stay frozen on screen meanwhile.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QGuiApplication::sync();
    const bool complete = session->finish();
    m_session = nullptr;
    session.reset();
    return ended(ExitStatus::status(complete, m_signals.caught()));
}

int Startup::ended(int status)
{
    m_status = status;
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        m_app.reset();
    return status;
}

void Startup::endNow()
{
    // Every box goes, also the one the window's start-up opens before the session exists: a
    // box runs an event loop of its own, which would otherwise keep the program waiting.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    if (m_session)
        m_session->close();
    // Ends every event loop running now, and any box opened from here on returns at once.
    QCoreApplication::exit(0);
}

QString usage(const Program& program)
{
    const auto text = [](const char* source) {
        return Language::translate("Startup", source);
    };
    return text(QT_TRANSLATE_NOOP("Startup", "Usage: %1")).arg(QLatin1String(program.synopsis)) +
           QLatin1Char('\n') + text(program.about) + QStringLiteral("\n\n") +
           CommandLine::optionsHelp(program.options) + QLatin1Char('\n') + text(program.notes) +
           text(QT_TRANSLATE_NOOP(
               "Startup",
               "Writing a recording never holds up the window: what a slow reader has not\n"
               "taken waits in memory. A FIFO is written once its reader opens it. The first\n"
               "write that fails (a full disk, a reader gone, the file removed) stops that\n"
               "recording and is said on standard error. SIGTERM, SIGINT and SIGHUP close the\n"
               "window as \"Sair\" does, open message boxes included, and the recordings get\n"
               "their end.\n"
               "\n")) +
           CommandLine::exitStatusHelp(program.options, program.failedToo, program.portCanRefuse);
}
