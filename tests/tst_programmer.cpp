// Where "Programar ATMEL" finds the companion programmer, and what it runs, over a temporary
// folder that stands in for the tester's own directory, the PATH's directories and the
// current directory.

#include "ProgrammerStandIn.h"
#include "launch/Programmer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const QString Prefix = QStringLiteral("Could not start \"Vorpaxo.exe\": ");
const QString NoWine = Prefix + QStringLiteral("it is a Windows program and Wine was not found (to "
                                               "run it: sudo apt install wine)");

// Switches to @p dir for as long as it lives, so that relative PATH entries have somewhere to
// point at.
class CurrentDir {
public:
    explicit CurrentDir(const QString& dir)
        : m_old(QDir::currentPath())
    {
        // A failed change aborts the run, because the rows with relative entries would otherwise
        // pass without testing anything.
        if (!QDir::setCurrent(dir))
            qFatal("cannot change to %s", qPrintable(dir));
    }
    ~CurrentDir() { QDir::setCurrent(m_old); }
    // A copy would change the directory back when it died, while the original was still in use.
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    QString m_old;
};

} // namespace

class TestProgrammer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void testFind_data();
    void testFind();
    void testStartReportsWhatFindFound();
    void testStartReturnsWhileTheProgrammerRuns();

private:
    QStringList m_inherited; // descriptors this test was started with, other than 0, 1 and 2
};

void TestProgrammer::testFind_data()
{
    // Folders below the temporary root, which is also the current directory: "own" is the
    // tester's; "a", "b" and "w" are named on the PATH as "{a}" (absolute); "rel" is relative.
    // A file is "folder/name:kind", kind one of exec (an executable script), plain (the script
    // without execute permission), pe (a Windows program, not executable) and dir (a folder).
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("failure");

    const QString none;
    const QStringList noArguments;

    QTest::newRow("beside the tester before the PATH")
        << QStringList{"own/Vorpaxo.exe:exec", "a/Vorpaxo.exe:exec"} << "{a}"
        << "{own}/Vorpaxo.exe" << noArguments << none;
    QTest::newRow("on the PATH when none is beside the tester")
        << QStringList{"a/Vorpaxo.exe:exec"} << "{a}"
        << "{a}/Vorpaxo.exe" << noArguments << none;
    QTest::newRow("PATH entries in their order")
        << QStringList{"a/Vorpaxo.exe:exec", "b/Vorpaxo.exe:exec"} << "{b}:{a}"
        << "{b}/Vorpaxo.exe" << noArguments << none;
    QTest::newRow("a folder of that name is passed over")
        << QStringList{"own/Vorpaxo.exe:dir", "a/Vorpaxo.exe:dir", "b/Vorpaxo.exe:exec"}
        << "{a}:{b}"
        << "{b}/Vorpaxo.exe" << noArguments << none;
    QTest::newRow("the first file found is used even when it cannot run")
        << QStringList{"own/Vorpaxo.exe:plain", "a/Vorpaxo.exe:exec"} << "{a}" << none
        << noArguments << Prefix + "permission denied";
    QTest::newRow("nowhere") << QStringList{"a/wine:exec"} << "{a}" << none << noArguments
                             << Prefix + "no such file or directory";
    QTest::newRow("empty PATH") << QStringList{} << "" << none << noArguments
                                << Prefix + "no such file or directory";

    QTest::newRow("Windows program beside the tester under wine")
        << QStringList{"own/Vorpaxo.exe:pe", "w/wine:exec"} << "{a}:{w}"
        << "{w}/wine" << QStringList{"{own}/Vorpaxo.exe"} << none;
    QTest::newRow("Windows program on the PATH under wine")
        << QStringList{"a/Vorpaxo.exe:pe", "w/wine:exec"} << "{w}:{a}"
        << "{w}/wine" << QStringList{"{a}/Vorpaxo.exe"} << none;
    QTest::newRow("Windows program without Wine")
        << QStringList{"own/Vorpaxo.exe:pe", "a/Vorpaxo.exe:exec"} << "{a}" << none << noArguments
        << NoWine;
    QTest::newRow("wine without execute permission is passed over")
        << QStringList{"own/Vorpaxo.exe:pe", "a/wine:plain", "w/wine:exec"} << "{a}:{w}"
        << "{w}/wine" << QStringList{"{own}/Vorpaxo.exe"} << none;
    QTest::newRow("wine beside the tester is not looked for")
        << QStringList{"own/Vorpaxo.exe:pe", "own/wine:exec"} << "{a}" << none << noArguments
        << NoWine;

    QTest::newRow("empty and relative entries are skipped")
        << QStringList{"Vorpaxo.exe:exec", "rel/Vorpaxo.exe:exec", "b/Vorpaxo.exe:exec"}
        << ":rel:./rel::{b}:"
        << "{b}/Vorpaxo.exe" << noArguments << none;
    QTest::newRow("only empty and relative entries")
        << QStringList{"Vorpaxo.exe:exec", "rel/Vorpaxo.exe:exec"} << ":rel:." << none
        << noArguments << Prefix + "no such file or directory";
    QTest::newRow("wine in a relative or empty entry is skipped")
        << QStringList{"own/Vorpaxo.exe:pe", "wine:exec", "rel/wine:exec"} << "rel::{a}" << none
        << noArguments << NoWine;
}

void TestProgrammer::testFind()
{
    QFETCH(QStringList, files);
    QFETCH(QString, path);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, failure);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const char* folder : {"own", "a", "b", "w", "rel"})
        QVERIFY(dir.mkdir(QLatin1String(folder)));
    for (const QString& file : files) {
        const QString name = file.section(u':', 0, 0);
        const QString kind = file.section(u':', 1);
        if (kind == QLatin1String("dir")) {
            QVERIFY(dir.mkdir(name));
            continue;
        }
        QFile out(dir.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // This write() overload stops at the first zero byte, so the "pe" file holds three bytes:
        // M, Z and 0x90.
        QVERIFY(out.write(kind == QLatin1String("pe") ? "MZ\x90\0" : "#!/bin/sh\n") > 0);
        auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (kind == QLatin1String("exec"))
            permissions |= QFileDevice::ExeOwner;
        QVERIFY(out.setPermissions(permissions));
    }
    // Takes its text by value, so the row's own strings stay unchanged. "rel" is left out of the
    // list because its entries have to remain relative.
    const auto absolute = [&](QString text) {
        for (const char* folder : {"own", "a", "b", "w"})
            text.replace(QStringLiteral("{%1}").arg(QLatin1String(folder)),
                         dir.filePath(QLatin1String(folder)));
        return text;
    };
    for (QString& argument : arguments)
        argument = absolute(argument);

    // Declared after the temporary folder, so it is destroyed first: the process leaves the folder
    // before that is deleted, also when a comparison below fails and returns early.
    const CurrentDir current(root.path());
    const Programmer::Command command =
        Programmer::find(dir.filePath(QStringLiteral("own")), absolute(path));

    QCOMPARE(command.program, absolute(program));
    QCOMPARE(command.arguments, arguments);
    QCOMPARE(command.failure, failure);
}

void TestProgrammer::testStartReportsWhatFindFound()
{
    // Nothing to run: the search's message is the report.
    try {
        Programmer::start({{}, {}, NoWine});
        // Reached only if nothing was thrown; QFAIL records the failure and leaves the test
        // function.
        QFAIL("nothing to run, yet start() returned");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), NoWine);
    }
    // A program that the system cannot start: its reason follows the same prefix.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    try {
        Programmer::start({QDir(root.path()).filePath(QStringLiteral("gone")), {}, {}});
        QFAIL("a missing program was reported as started");
    } catch (const std::exception& e) {
        const QString report = QString::fromUtf8(e.what());
        // The wording after the prefix comes from the system, so only its presence is checked, not
        // its text.
        QVERIFY2(report.startsWith(Prefix) && report.size() > Prefix.size(), qPrintable(report));
    }
}

void TestProgrammer::initTestCase()
{
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd"))
                                   .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const int flags = ::fcntl(name.toInt(), F_GETFD);
        if (name.toInt() > 2 && flags >= 0 && !(flags & FD_CLOEXEC))
            m_inherited << name;
    }
}

// "Programar ATMEL" returns while the programmer runs on: the window never waits for it. The
// stand-in cannot end until the test lets it go; a start that waits for it is let go after
// 20 s and fails here. And the programmer gets no descriptor of the tester's.
void TestProgrammer::testStartReturnsWhileTheProgrammerRuns()
{
    ProgrammerStandIn standIn;
    standIn.hold();
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    bool letGo = false;
    std::thread bound([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return returned; })) {
            letGo = true;
            standIn.release();
        }
    });
    QString error;
    try {
        Programmer::start(Programmer::find({}, qEnvironmentVariable("PATH")));
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    bool waited = false;
    {
        const std::lock_guard lock(mutex);
        returned = true;
        waited = letGo;
    }
    changed.notify_all();
    bound.join();
    QCOMPARE(error, QString());
    QVERIFY2(!waited, "the start returned only once the programmer had ended");
    QTRY_COMPARE_WITH_TIMEOUT(standIn.held(), 1, 20000);
    QCOMPARE(standIn.runs().size(), 0);

    const QList<QStringList> descriptors = standIn.descriptors();
    QCOMPARE(descriptors.size(), 1);
    QStringList ours;
    for (const QString& held : descriptors.constFirst()) {
        if (!m_inherited.contains(held.section(u' ', 0, 0)))
            ours << held;
    }
    QVERIFY2(ours.isEmpty(), qPrintable(QStringLiteral("the programmer holds: ") +
                                        ours.join(QStringLiteral(", "))));

    standIn.release();
    QTRY_COMPARE_WITH_TIMEOUT(standIn.runs().size(), 1, 20000);
}

QTEST_GUILESS_MAIN(TestProgrammer)
#include "tst_programmer.moc"
