// /init of the emulated PC's initramfs: mounts the kernel file systems, runs the guest check
// program with the console as its output, reports how it ended and powers the machine off.
// Linked statically, so it runs before anything else of the image is known to work.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* GuestProgram = "/hw/hwtest-guest";

void say(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void mountOrSay(const char* source, const char* target, const char* type) {
    mkdir(target, 0755);
    if (mount(source, target, type, 0, nullptr) != 0 && errno != EBUSY)
        std::printf("hw: init: mount %s on %s: %s\n", type, target, std::strerror(errno));
}

[[noreturn]] void powerOff() {
    sync();
    reboot(RB_POWER_OFF);
    // Without power-off the host's time limit ends the machine.
    for (;;)
        pause();
}

} // namespace

int main() {
    mountOrSay("devtmpfs", "/dev", "devtmpfs");
    // The archive holds no device nodes, so the kernel could not give us a console.
    if (int fd = open("/dev/console", O_RDWR | O_NOCTTY); fd >= 0) {
        dup2(fd, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        if (fd > 2)
            close(fd);
    }
    mountOrSay("proc", "/proc", "proc");
    mountOrSay("sysfs", "/sys", "sysfs");
    mountOrSay("tmpfs", "/tmp", "tmpfs");
    mkdir("/tmp/runtime", 0700);

    setenv("PATH", "/usr/bin", 1);
    setenv("HOME", "/tmp", 1);
    setenv("XDG_RUNTIME_DIR", "/tmp/runtime", 1);
    setenv("LD_LIBRARY_PATH", "/usr/lib/x86_64-linux-gnu", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_FONT_DPI", "96", 1);
    setenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // The guest program touches the ports only where this marker and the kernel command line
    // both say it runs in the emulated PC.
    setenv("PARALELA_HWGUEST", "1", 1);

    say("hw: init: starting the guest program\n");
    const pid_t child = fork();
    if (child == 0) {
        char* const argv[] = {const_cast<char*>(GuestProgram), nullptr};
        execv(GuestProgram, argv);
        std::printf("hw: init: cannot start %s: %s\n", GuestProgram, std::strerror(errno));
        _exit(127);
    }
    if (child < 0) {
        std::printf("hw: init: fork: %s\n", std::strerror(errno));
        powerOff();
    }

    // As PID 1 this also reaps whatever the guest left behind.
    for (;;) {
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid < 0 && errno == EINTR)
            continue;
        if (pid < 0)
            break;
        if (pid != child)
            continue;
        if (WIFEXITED(status))
            std::printf("hw: guest exited with status %d\n", WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            std::printf("hw: guest killed by signal %d (%s)\n", WTERMSIG(status),
                        strsignal(WTERMSIG(status)));
        break;
    }
    std::fflush(stdout);
    powerOff();
}
