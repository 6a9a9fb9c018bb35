// Start-up to first frame, of several programs side by side.
//   bench-startup RUNS PROGRAM_A PROGRAM_B [PROGRAM_C...] -- [ARG...]
// Starts the programs in turn RUNS times each (after one unmeasured start of each, which warms
// the file and font caches), each with the ARGs and with BENCH_T0_NS set to the monotonic
// clock read just before it was spawned; each prints "first_frame_ms=X" (and the phases of its
// start-up) and exits. Prints every line each printed, prefixed with "a_", "b_", "c_"... for
// the first, second, third program, in run order.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Runs @p argv once and returns what it printed, or nothing when it did not report its first
// frame.
std::string runOnce(std::vector<char*> argv)
{
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    const std::string t0 = std::to_string(nowNs());
    setenv("BENCH_T0_NS", t0.c_str(), 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }

    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    if (text.find("first_frame_ms=") == std::string::npos || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    char** const first = argv + std::min(argc, 2);
    char** const last = argv + argc;
    char** const separator =
        std::find_if(first, last, [](const char* arg) { return std::strcmp(arg, "--") == 0; });
    const std::vector<char*> programs(first, separator);
    if (programs.size() < 2 || programs.size() > 26 || separator == last) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM_A PROGRAM_B [PROGRAM_C...] -- [ARG...]\n",
                     argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::vector<char*> args(separator + 1, last);
    const auto command = [&args](char* program) {
        std::vector<char*> v{program};
        v.insert(v.end(), args.begin(), args.end());
        return v;
    };

    for (int i = -1; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            char* program = programs[p];
            const std::string text = runOnce(command(program));
            if (text.empty()) {
                std::fprintf(stderr, "%s did not report its first frame\n", program);
                return 1;
            }
            if (i < 0)
                continue;
            const char prefix[] = {char('a' + p), '_', '\0'};
            std::size_t begin = 0;
            while (begin < text.size()) {
                std::size_t end = text.find('\n', begin);
                if (end == std::string::npos)
                    end = text.size();
                std::printf("%s%s\n", prefix, text.substr(begin, end - begin).c_str());
                begin = end + 1;
            }
        }
    }
    return 0;
}
