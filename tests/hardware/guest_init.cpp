// /init of the emulated PC's initramfs: mounts the kernel file systems, runs the guest check
// program with the console as its output, reports how it ended and powers the machine off.
// Linked statically, so it runs before anything else of the image is known to work.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr const char* GuestProgram = "/hw/hwtest-guest";

void say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void mountOrSay(const char* source, const char* target, const char* type)
{
    mkdir(target, 0755);
    if (mount(source, target, type, 0, nullptr) != 0 && errno != EBUSY)
        std::printf("hw: init: mount %s on %s: %s\n", type, target, std::strerror(errno));
}

// The kernel's parallel-port drivers, parport before the drivers that use it; the printer
// driver lp too where the command line asks for it, as Debian's CUPS loads it at boot.
void loadModules()
{
    char cmdline[4096] = {};
    if (int fd = open("/proc/cmdline", O_RDONLY | O_CLOEXEC); fd >= 0) {
        [[maybe_unused]] const ssize_t got = read(fd, cmdline, sizeof cmdline - 1);
        close(fd);
    }
    const bool withLp = std::strstr(cmdline, "paralela.config=classic") != nullptr;
    for (const char* name : {"parport", "parport_pc", "ppdev", "lp"}) {
        if (std::strcmp(name, "lp") == 0 && !withLp)
            continue;
        char path[128];
        std::snprintf(path, sizeof path, "/hw/modules/%s.ko", name);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::printf("hw: init: %s: %s\n", path, std::strerror(errno));
            continue;
        }
        // The emulated firmware announces one port only; a second one is named to parport_pc
        // as an administrator names ports that no firmware lists.
        const bool twoPorts = std::strstr(cmdline, "paralela.config=two") != nullptr;
        const char* parameters =
            twoPorts && std::strcmp(name, "parport_pc") == 0 ? "io=0x278,0x3bc" : "";
        if (syscall(SYS_finit_module, fd, parameters, 0) != 0)
            std::printf("hw: init: loading %s: %s\n", name, std::strerror(errno));
        close(fd);
    }
    // What Debian's udev rules do: the ppdev devices belong to the group lp, mode 0660.
    for (int n = 0; n < 4; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "/dev/parport%d", n);
        if (chown(path, 0, 7) == 0)
            chmod(path, 0660);
    }
}

[[noreturn]] void powerOff()
{
    sync();
    reboot(RB_POWER_OFF);
    // Without power-off the host's time limit ends the machine.
    for (;;)
        pause();
}

} // namespace

int main()
{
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
    // As systemd does: the kernel's lockdown mode is read there.
    mountOrSay("securityfs", "/sys/kernel/security", "securityfs");
    mountOrSay("tmpfs", "/tmp", "tmpfs");
    chmod("/tmp", 01777);
    mkdir("/tmp/runtime", 0700);
    loadModules();

    setenv("PATH", "/usr/bin", 1);
    setenv("HOME", "/tmp", 1);
    setenv("XDG_RUNTIME_DIR", "/tmp/runtime", 1);
    setenv("LD_LIBRARY_PATH", "/usr/lib/x86_64-linux-gnu", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Where a user's own plugins would be named; the guest program loads one from there.
    setenv("QT_PLUGIN_PATH", "/hw/plugins", 1);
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
