// The start of programs as the installed --direct tester does it, for a test that runs this
// program with a file capability as an ordinary user (so in the C library's secure-execution
// mode): a launcher forked first, which drops every capability. It says on standard output
// whether this process runs in that mode and whether TMPDIR reached it, and then asks the
// launcher to start its arguments (an absolute path first). Exit status: 0 once started, else
// the errno value of the failure.
//   launcher-standin PROGRAM [ARGUMENT...]

#include "launch/Launcher.h"
#include "launch/Privileges.h"

#include <sys/auxv.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    std::printf("secure %lu, TMPDIR %s\n", ::getauxval(AT_SECURE),
                std::getenv("TMPDIR") ? "set" : "unset");
    std::fflush(stdout);
    if (const int error = Launcher::start(dropAllCapabilities))
        return error;
    std::vector<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return Launcher::request(arguments);
}
