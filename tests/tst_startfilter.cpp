// The seccomp programs that forbid a process holding a port grant to start programs, for both
// x86 system call tables, run here by a small interpreter of the classic BPF instructions they
// use, over calls made up for the purpose: no filter is installed. tst_launcher installs the
// table of this build in a child and checks the same calls for real.
#include "launch/StartFilter.h"

#include <QTest>

#include <linux/audit.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// What the program returns for @p call; none when it reads outside the call, jumps outside the
// program or uses an instruction the interpreter does not know, which the kernel would refuse.
std::optional<std::uint32_t> run(const std::vector<sock_filter>& program, const seccomp_data& call)
{
    std::uint32_t a = 0;
    for (std::size_t pc = 0; pc < program.size(); ++pc) {
        const sock_filter& i = program[pc];
        std::size_t jump = 0;
        switch (i.code) {
        case BPF_LD | BPF_W | BPF_ABS:
            if (i.k % 4 != 0 || i.k + 4 > sizeof call)
                return std::nullopt;
            std::memcpy(&a, reinterpret_cast<const char*>(&call) + i.k, 4);
            continue;
        case BPF_JMP | BPF_JEQ | BPF_K:
            jump = a == i.k ? i.jt : i.jf;
            break;
        case BPF_JMP | BPF_JGE | BPF_K:
            jump = a >= i.k ? i.jt : i.jf;
            break;
        case BPF_JMP | BPF_JSET | BPF_K:
            jump = (a & i.k) != 0 ? i.jt : i.jf;
            break;
        case BPF_RET | BPF_K:
            return i.k;
        default:
            return std::nullopt;
        }
        pc += jump;
    }
    return std::nullopt; // ran off the end
}

constexpr std::uint32_t Allowed = SECCOMP_RET_ALLOW;
constexpr std::uint32_t Refused = SECCOMP_RET_ERRNO | EPERM;
constexpr std::uint32_t NoSuchCall = SECCOMP_RET_ERRNO | ENOSYS;

// Calls that start no program, by table: write and getpid.
constexpr std::uint32_t I386Write = 4, Amd64Write = 1, Amd64Getpid = 39;

} // namespace

class TestStartFilter : public QObject {
    Q_OBJECT

private slots:
    void testCall_data();
    void testCall();
    void testNativeTable();
};

void TestStartFilter::testCall_data()
{
    QTest::addColumn<bool>("amd64");   // the program of amd64's table, or of i386's
    QTest::addColumn<quint32>("arch"); // the table the call comes through
    QTest::addColumn<quint32>("nr");
    QTest::addColumn<quint64>("firstArgument");
    QTest::addColumn<quint32>("returned");

    using StartFilter::Amd64;
    using StartFilter::I386;
    const quint64 threadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD |
                                CLONE_SYSVSEM | CLONE_SETTLS | CLONE_PARENT_SETTID |
                                CLONE_CHILD_CLEARTID;
    const quint64 spawnFlags = CLONE_VM | CLONE_VFORK | SIGCHLD;                   // posix_spawn
    const quint64 forkFlags = CLONE_CHILD_SETTID | CLONE_CHILD_CLEARTID | SIGCHLD; // fork()
    for (const bool amd64 : {true, false}) {
        const StartFilter::Table& t = amd64 ? Amd64 : I386;
        const quint32 own = t.arch;
        const quint32 write = amd64 ? Amd64Write : I386Write;
        const auto row = [amd64](const char* what) -> QTestData& {
            return QTest::addRow("%s: %s", amd64 ? "amd64" : "i386", what) << amd64;
        };
        row("an ordinary call") << own << write << quint64(1) << Allowed;
        row("execve") << own << t.execve << quint64(0) << Refused;
        row("execveat") << own << t.execveat << quint64(0) << Refused;
        row("fork") << own << t.fork << quint64(0) << Refused;
        row("vfork") << own << t.vfork << quint64(0) << Refused;
        row("clone of a thread") << own << t.clone << threadFlags << Allowed;
        row("clone of a process, as fork") << own << t.clone << forkFlags << Refused;
        row("clone of a process, as posix_spawn") << own << t.clone << spawnFlags << Refused;
        // CLONE_THREAD is a bit of the flags' low word; the high word is no flag of clone's.
        row("clone with a high word only")
            << own << t.clone << (quint64(CLONE_THREAD) << 32) << Refused;
        row("clone3") << own << t.clone3 << quint64(0) << NoSuchCall;
    }
    // The other table is refused whole, whatever the call: i386's int 0x80 from an amd64
    // process, amd64's syscall instruction from an i386 one.
    QTest::newRow("amd64: a call through i386's table")
        << true << quint32(AUDIT_ARCH_I386) << I386Write << quint64(1) << Refused;
    QTest::newRow("amd64: execve through i386's table")
        << true << quint32(AUDIT_ARCH_I386) << I386.execve << quint64(0) << Refused;
    QTest::newRow("i386: a call through amd64's table")
        << false << quint32(AUDIT_ARCH_X86_64) << Amd64Write << quint64(1) << Refused;
    QTest::newRow("i386: execve through amd64's table")
        << false << quint32(AUDIT_ARCH_X86_64) << Amd64.execve << quint64(0) << Refused;
    // x32's calls share amd64's arch, their numbers marked.
    QTest::newRow("amd64: an x32 call")
        << true << quint32(AUDIT_ARCH_X86_64) << (StartFilter::X32Bit | Amd64Getpid) << quint64(0)
        << Refused;
    QTest::newRow("amd64: x32's execve") << true << quint32(AUDIT_ARCH_X86_64)
                                         << (StartFilter::X32Bit | 520u) << quint64(0) << Refused;
    QTest::newRow("i386: the number of amd64's execve is i386's oldolduname")
        << false << quint32(AUDIT_ARCH_I386) << Amd64.execve << quint64(0) << Allowed;
}

void TestStartFilter::testCall()
{
    QFETCH(bool, amd64);
    QFETCH(quint32, arch);
    QFETCH(quint32, nr);
    QFETCH(quint64, firstArgument);
    QFETCH(quint32, returned);
    seccomp_data call{};
    call.nr = int(nr);
    call.arch = arch;
    call.args[0] = firstArgument;
    const auto got =
        run(StartFilter::program(amd64 ? StartFilter::Amd64 : StartFilter::I386), call);
    QVERIFY2(got, "the program reads outside the call, leaves the program or is not BPF it knows");
    QCOMPARE(*got, returned);
}

// The build uses the table of the processor it is for, and none without port instructions.
void TestStartFilter::testNativeTable()
{
    switch (PortInstructions::Native) {
    case PortInstructions::Processor::Amd64:
        QCOMPARE(StartFilter::native(), &StartFilter::Amd64);
        QCOMPARE(sizeof(void*), std::size_t(8));
        break;
    case PortInstructions::Processor::I386:
        QCOMPARE(StartFilter::native(), &StartFilter::I386);
        QCOMPARE(sizeof(void*), std::size_t(4));
        break;
    case PortInstructions::Processor::None:
        QCOMPARE(StartFilter::native(), nullptr);
        break;
    }
}

QTEST_GUILESS_MAIN(TestStartFilter)
#include "tst_startfilter.moc"
