#pragma once

#include "startup/Options.h"
#include "startup/TerminationSignals.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class QApplication;
class Session;
class TraceWriter;
class VcdWriter;

/// What a program says about itself in --help, and the options it adds to the shared ones.
struct Program {
    const char* name;     ///< "tester-paralela": the start of every message on standard error
    const char* synopsis; ///< the lines after "Usage: "
    const char* about;    ///< what it does, before the options (English, context "Startup")
    std::span<const OptionRow> options;
    /// After the options: what the program's user should know (English, context "Startup").
    const char* notes = "";
    /// Why options that are each fine cannot go together; empty when they can.
    QString (*check)(const Options&) = nullptr;
    /// What else ends with ExitStatus::Failed, for --help (English, translated in the context
    /// "Options"); null for nothing else.
    const char* failedToo = nullptr;
    /// Whether its port can be refused (a real one): only then can --self-test end with
    /// ExitStatus::PortUnusable, and --help says so.
    bool portCanRefuse = false;
};

/**
 * The one path from main() to the exit status, the same for both programs.
 *
 * Construction comes first in main: SIGPIPE is ignored (a reader that goes away fails its
 * recording, which is said and changes the exit status), SIGTERM, SIGINT and SIGHUP are caught
 * from then on, and the command line is parsed, before any privilege is used or dropped and
 * before QApplication. run() then opens the recordings, sets up the application, builds the
 * session, shows it and runs it to its end.
 *
 * A termination signal ends the program in every state: before the window (the session is not
 * shown), while a message box is open (the box is closed, also one opened while the window is
 * still being built) and while the window runs. The session is finished as after "Sair", and
 * the status is 128 + the signal's number, or 3 when a recording was cut short.
 *
 * On Wayland the application is not torn down: the destructor, the last thing main() runs,
 * ends the process with run()'s status instead (see there why).
 */
class Startup {
public:
    Startup(int& argc, char** argv, const Program& program);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    const Options& options() const { return m_options; }

    /// The status to end with at once, --help or --version printed or the command line refused
    /// (and said); none when the program goes on.
    std::optional<int> ending() const { return m_ending; }

    /// Says @p text on standard error, after the program's name.
    void say(const QString& text) const;

    /// Prints @p text on standard output; returns the status to end with.
    static int print(const QString& text);

    using MakeSession = std::function<std::unique_ptr<Session>(std::unique_ptr<TraceWriter>,
                                                               std::unique_ptr<VcdWriter>)>;

    /// Opens the recordings the options ask for, sets up the application, builds the session
    /// with @p make, and runs it to its end; returns the exit status.
    int run(const MakeSession& make);

    using Job = std::function<int(TraceWriter* trace, VcdWriter* vcd)>;

    /// Opens the recordings the options ask for, sets up a core application (no window, no
    /// display), runs @p job with the recordings (either may be null), and finishes them;
    /// returns the job's status, unless a recording was cut short (3) or a signal came
    /// (128 + N).
    int runWithoutWindow(const Job& job);

    /// The status for a program that ends before its window: 128 + N when signal N came.
    int statusSoFar(int status);

private:
    void endNow();
    bool openRecordings(std::unique_ptr<TraceWriter>& trace, std::unique_ptr<VcdWriter>& vcd) const;
    /// Run's end with @p status: the application torn down, except on Wayland.
    int ended(int status);

    int& m_argc;
    char** m_argv;
    const Program& m_program;
    Options m_options;
    std::optional<int> m_ending;
    TerminationSignals m_signals;
    Session* m_session = nullptr;
    std::unique_ptr<QApplication> m_app; ///< kept past run() only on Wayland
    int m_status = 0;                    ///< what run() returned
};

/// The text of --help for @p program.
QString usage(const Program& program);
