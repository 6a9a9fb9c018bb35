// What the user is told when the port cannot be used: each failure leads to its reason, and
// each reason names its remedy in the programs' language, Brazilian Portuguese from the built
// translation or English, the same in the window's box and on standard error.
#include "app/PortAdvice.h"
#include "port/SystemError.h"
#include "startup/Language.h"

#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "MachineTree.h"

using Stage = PpdevIOSpace::Stage;
// testAdviceNamesTheRemedy() keeps a whole PortProblem in a table column, which QVariant can only
// hold for a declared type.
Q_DECLARE_METATYPE(PortProblem)

namespace {

// The argument with which this suite starts itself as another user. main() looks for it before Qt
// Test reads the command line.
constexpr char AdviceProbe[] = "--advice-for-this-login";

// What a user of this process's login is told when opening the port is refused, as the tester
// works it out from the account, in English: printed by the suite run as another user.
int printAdviceForThisLogin(int argc, char** argv)
{
    // The application object exists before any text is asked for, as Qt's translation works
    // through it.
    QCoreApplication app(argc, argv);
    Language::choose(QLocale::c());
    // EACCES on opening gives PermissionDenied; loginLacksLp() then decides which remedy is named.
    // It concerns the process that calls it, so this has to run in the child with the changed user
    // and groups.
    const PortProblem problem = problemOf(PpdevIOSpace::Failure{Stage::Open, EACCES},
                                          QStringLiteral("/dev/parport0"), loginLacksLp());
    // The text goes out as UTF-8, and the parent test decodes it the same way. Nothing else may be
    // printed to standard output, where it would count as advice.
    std::fputs(advise(problem).toUtf8().constData(), stdout);
    return 0;
}

} // namespace

// The advice is formed from a failure and a device's name, taken as text: the names here lead
// nowhere, and nothing in these tests opens, stats or reads a device.
class TestPortAdvice : public QObject {
    Q_OBJECT

private slots:
    void testFailureLeadsToReason_data();
    void testFailureLeadsToReason();
    void testWhyThereIsNoPort_data();
    void testWhyThereIsNoPort();
    void testDirectRefusalLeadsToReason_data();
    void testDirectRefusalLeadsToReason();
    void testAdviceNamesTheRemedy_data();
    void testAdviceNamesTheRemedy();
    void testChoiceLeadsToReason();
    void testSystemReasons_data();
    void testSystemReasons();
    void testLoginAdviceFollowsTheAccount_data();
    void testLoginAdviceFollowsTheAccount();
    // Qt Test calls this after each test, failed ones included, so a language chosen by one test
    // does not reach the next.
    void cleanup() { Language::choose(QLocale::c()); }
};

namespace {
// The advice in Brazilian Portuguese, then in English.
QString inPortuguese(const PortProblem& problem)
{
    // The language is state of the whole process, and advise() forms its text in the language in
    // force at the call. It must therefore be set before advise() and stays set afterwards.
    Language::choose(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Language::install();
    return advise(problem);
}

// Sets the language anew, because the callers ask for the Portuguese text just before this one.
QString inEnglish(const PortProblem& problem)
{
    Language::choose(QLocale(QLocale::English, QLocale::UnitedStates));
    Language::install();
    return advise(problem);
}
} // namespace

// The stage counts as much as the error: ENOENT and ENXIO on opening mean NoDevice, but ENODEV
// from a later register call is only Failed, since the port had been opened by then.
void TestPortAdvice::testFailureLeadsToReason_data()
{
    // Enumerators travel as int through the table, so their types need no declaration for
    // QVariant.
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("kind");

    QTest::newRow("no port") << int(Stage::NoPort) << 0 << int(PortProblem::NoPort);
    QTest::newRow("open: permission")
        << int(Stage::Open) << EACCES << int(PortProblem::PermissionDenied);
    QTest::newRow("open: device gone") << int(Stage::Open) << ENOENT << int(PortProblem::NoDevice);
    QTest::newRow("open: driver gone") << int(Stage::Open) << ENXIO << int(PortProblem::NoDevice);
    // EMFILE says that the process has too many files open, which tells nothing about the port, so
    // the general reason applies.
    QTest::newRow("open: other") << int(Stage::Open) << EMFILE << int(PortProblem::Failed);
    // Of the two claim errors, only the interrupted wait means that somebody else holds the port.
    // ENOTTY means the file does not know the call, and must not be reported as busy.
    QTest::newRow("claim gave up") << int(Stage::Claim) << EINTR << int(PortProblem::Busy);
    QTest::newRow("claim refused") << int(Stage::Claim) << ENOTTY << int(PortProblem::Failed);
    QTest::newRow("register call") << int(Stage::Access) << ENODEV << int(PortProblem::Failed);
}

void TestPortAdvice::testFailureLeadsToReason()
{
    QFETCH(int, stage);
    QFETCH(int, error);
    QFETCH(int, kind);
    // The last argument says that the login does not lack the group lp. The device name must come
    // through unchanged in every row, even where the reason is NoPort.
    const PortProblem problem =
        problemOf(PpdevIOSpace::Failure{Stage(stage), error}, "/test/parport0", false);
    QCOMPARE(int(problem.kind), kind);
    QCOMPARE(problem.device, QStringLiteral("/test/parport0"));
}

// EPERM has two causes that the error number cannot tell apart. The lockdown mode decides: with
// "integrity" the reason is DirectLockdown, without a mode it is DirectNoCapability. ENOSYS needs
// no such help, and error 0 is no problem at all.
void TestPortAdvice::testDirectRefusalLeadsToReason_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("lockdown");
    QTest::addColumn<int>("kind");

    QTest::newRow("granted") << 0 << QString() << int(PortProblem::None);
    QTest::newRow("kernel without ioperm")
        << ENOSYS << QString() << int(PortProblem::DirectUnsupported);
    QTest::newRow("lockdown") << EPERM << "integrity" << int(PortProblem::DirectLockdown);
    QTest::newRow("no capability") << EPERM << QString() << int(PortProblem::DirectNoCapability);
}

void TestPortAdvice::testDirectRefusalLeadsToReason()
{
    QFETCH(int, error);
    QFETCH(QString, lockdown);
    QFETCH(int, kind);
    QCOMPARE(int(directProblem(error, lockdown).kind), kind);
}

// Each row describes a machine in short words that the test turns into files, then the expected
// reason and the words that its advice must or must not contain.
void TestPortAdvice::testWhyThereIsNoPort_data()
{
    QTest::addColumn<QStringList>("machine"); // "pci ADDRESS CLASS VENDOR DEVICE [DRIVER]",
                                              // "port N BASE BUS", "usb lpN"
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("said");    // in both languages
    QTest::addColumn<QStringList>("english"); // in English
    QTest::addColumn<QStringList>("unsaid");  // in neither

    const QString modprobe = QStringLiteral("sudo modprobe parport_pc");
    // Builds the command that makes parport_pc accept a card it does not know. The ids are the
    // vendor and device numbers in hexadecimal, without 0x and with a blank between them.
    const auto newId = [](const char* ids) {
        return QStringLiteral("echo %1 | sudo tee /sys/bus/pci/drivers/parport_pc/new_id")
            .arg(QLatin1String(ids));
    };
    // A PCI device of class 0x0601 is a bridge and no parallel card, so neither its address nor a
    // driver command may appear.
    QTest::newRow("nothing at all")
        << QStringList{"pci 0000:00:1f.0 0x060100 8086 7000 lpc_ich"} << int(PortProblem::NoPort)
        << QStringList{"firmware"} << QStringList{}
        << QStringList{"parport_pc", "usblp", "0000:00:1f.0"};
    // No driver holds this card, so there is nothing to unbind: loading the module and adding the
    // ids is enough.
    QTest::newRow("a card without a driver")
        << QStringList{"pci 0000:03:00.0 0x070100 1c00 3050"} << int(PortProblem::CardWithoutDriver)
        << QStringList{"0000:03:00.0 (PCI 1c00:3050)", modprobe, newId("1c00 3050")}
        << QStringList{"no parport driver has taken"} << QStringList{"unbind", "firmware"};
    // The driver in place has to let go first, so the advice must add an unbind command made from
    // the card's address and the driver's name.
    QTest::newRow("a card held by another driver")
        << QStringList{"pci 0000:05:00.0 0x070103 125b 9100 vfio-pci"}
        << int(PortProblem::CardWithoutDriver)
        << QStringList{"echo 0000:05:00.0 | sudo tee /sys/bus/pci/drivers/vfio-pci/unbind",
                       modprobe, newId("125b 9100")}
        << QStringList{"held by the driver vfio-pci"} << QStringList{};
    // Each card needs its own new_id command; advice that used only the first card's numbers would
    // fail here.
    QTest::newRow("two cards, each with its numbers")
        << QStringList{"pci 0000:03:00.0 0x070100 1c00 3050", "pci 0000:04:00.0 0x070102 9710 9865"}
        << int(PortProblem::CardWithoutDriver)
        << QStringList{"0000:03:00.0 (PCI 1c00:3050), 0000:04:00.0 (PCI 9710:9865)",
                       newId("1c00 3050"), newId("9710 9865")}
        << QStringList{} << QStringList{};
    // Once parport_pc has the card, it no longer counts as a card without a driver. The port at
    // 53264, which is 0xD010, is the only one and gets chosen, so there is no problem to explain.
    QTest::newRow("a card that parport_pc took gives a port")
        << QStringList{"pci 0000:03:00.0 0x070100 1c00 3050 parport_pc", "port 0 53264 pci"}
        << int(PortProblem::None) << QStringList{} << QStringList{} << QStringList{};
    // The reason stays NoPort, as a printer adapter offers no registers. Loading parport_pc would
    // not help, so the text must not name it.
    QTest::newRow("a USB printer adapter")
        << QStringList{"usb lp0"} << int(PortProblem::NoPort)
        << QStringList{"/dev/usb/lp0", "usblp", "/dev/parportN", "USS-720 (driver uss720)",
                       "MCS7715 (driver mos7720)"}
        << QStringList{"byte stream", "one by one"} << QStringList{"parport_pc"};
}

// Why there is no port, read from a machine's /sys and /dev alone, and the remedy.
void TestPortAdvice::testWhyThereIsNoPort()
{
    QFETCH(QStringList, machine);
    QFETCH(int, kind);
    QFETCH(QStringList, said);
    QFETCH(QStringList, english);
    QFETCH(QStringList, unsaid);

    Machine tree;
    // The first word of each entry picks the helper, and the rest are its arguments.
    for (const QString& thing : machine) {
        const QStringList f = thing.split(' ');
        // value(5) yields an empty string when the entry names no driver, where f[5] would be out
        // of range. The ids get the 0x prefix that /sys files carry, while the advice is expected
        // without it.
        if (f[0] == QLatin1String("pci"))
            tree.addPciDevice(f[1], f[2].toLatin1(), f.value(5), "0x" + f[3].toLatin1(),
                              "0x" + f[4].toLatin1());
        else if (f[0] == QLatin1String("port"))
            tree.addPort(f[1].toInt(), f[2].toLatin1(), f[3]);
        else
            tree.write(QStringLiteral("/dev/usb/") + f[1], {});
    }
    // The whole path of the program is run: survey, choice, reason and then text. A fault in any
    // of these steps can therefore show up as a wrong kind or missing words.
    const PortSurvey survey = surveyPorts(tree.root());
    const PortProblem problem = problemOf(choosePort(survey), survey);
    QCOMPARE(int(problem.kind), kind);
    // Each text is stored before the next language is set; the two calls share the one language
    // setting.
    const QString pt = inPortuguese(problem);
    const QString en = inEnglish(problem);
    for (const QString& text : {pt, en}) {
        for (const QString& word : said)
            QVERIFY2(text.contains(word), qPrintable(word + ": " + text));
        for (const QString& word : unsaid)
            QVERIFY2(!text.contains(word), qPrintable(word + ": " + text));
    }
    // English words found in the Portuguese text would mean that a sentence had stayed
    // untranslated.
    for (const QString& words : english) {
        QVERIFY2(en.contains(words), qPrintable(words + ": " + en));
        QVERIFY2(!pt.contains(words), qPrintable(words + ": " + pt));
    }
}

void TestPortAdvice::testAdviceNamesTheRemedy_data()
{
    QTest::addColumn<PortProblem>("problem");
    QTest::addColumn<QStringList>("both");   // in both texts
    QTest::addColumn<QString>("portuguese"); // only in the Portuguese text
    QTest::addColumn<QString>("english");    // only in the English text
    QTest::addColumn<QStringList>("absent"); // in neither

    // One problem is altered from row to row. Each row stores its own copy, so later changes do
    // not touch it, but a field that is not reset carries over into the next rows.
    PortProblem p;
    p.kind = PortProblem::NoPort;
    QTest::newRow("no port") << p << QStringList{"/proc/sys/dev/parport", "tester-paralela-sim"}
                             << "Nenhuma porta paralela"
                             << "No parallel port" << QStringList{"USB"};
    p.usbPrinters = QStringList{"/dev/usb/lp0"};
    QTest::newRow("no port, a USB printer cable")
        << p << QStringList{"/dev/usb/lp0", "USB"}
        << "/dev/usb/lp0 é um cabo de impressora USB: ele só envia"
        << "/dev/usb/lp0 is a USB printer cable: it only sends" << QStringList{};
    // With two adapters the sentence turns to the plural in both languages: "são" for "é", "are"
    // for "is".
    p.usbPrinters = QStringList{"/dev/usb/lp0", "/dev/usb/lp1"};
    QTest::newRow("no port, two USB printer cables")
        << p << QStringList{"/dev/usb/lp0, /dev/usb/lp1"}
        << "/dev/usb/lp0, /dev/usb/lp1 são cabos de impressora USB: eles só enviam"
        << "/dev/usb/lp0, /dev/usb/lp1 are USB printer cables: they only send" << QStringList{};

    // Starts afresh, so that the USB printers of the rows above do not get into the device
    // problems.
    p = {};
    p.device = "/test/parport1";
    p.kind = PortProblem::NoDevice;
    QTest::newRow("no ppdev") << p << QStringList{"/test/parport1", "sudo modprobe ppdev"}
                              << "não está carregado"
                              << "not loaded" << QStringList{};
    p.kind = PortProblem::PermissionDenied;
    QTest::newRow("permission") << p << QStringList{"/test/parport1", "sudo adduser $USER lp"}
                                << "saia da sessão e entre de novo"
                                << "log in again" << QStringList{};
    // The account already has the group, so adduser would change nothing; only a new login picks
    // the group up. The flag is cleared again before the next kind.
    p.loginLacksLp = true;
    QTest::newRow("permission, group not in this login")
        << p << QStringList{"/test/parport1", "lp"} << "já está no grupo"
        << "already in the group" << QStringList{"adduser"};
    p.loginLacksLp = false;
    p.kind = PortProblem::Busy;
    QTest::newRow("busy") << p << QStringList{"/test/parport1"} << "outro programa ou driver"
                          << "another program or driver" << QStringList{};
    p.kind = PortProblem::NoSuchPort;
    QTest::newRow("no such port") << p << QStringList{"/test/parport1", "--list-ports"}
                                  << "não existe"
                                  << "There is no port" << QStringList{};
    // For this kind the advice ends with the reason for p.error. ENODEV has a translated text of
    // its own, so each language has a full sentence to compare.
    p.kind = PortProblem::Failed;
    p.error = ENODEV;
    QTest::newRow("other failure")
        << p << QStringList{"/test/parport1"}
        << "Não foi possível usar a porta /test/parport1: dispositivo inexistente."
        << "Could not use the port /test/parport1: no such device." << QStringList{};
    // The system's text is the same whichever language the program speaks, so it stands in the
    // column for both.
    p.error = EROFS; // without a text of our own: the system's
    QTest::newRow("other failure, a rarer reason")
        << p << QStringList{"/test/parport1", QString::fromLocal8Bit(std::strerror(EROFS))}
        << "Não foi possível usar"
        << "Could not use" << QStringList{};

    // The advice shows a command ready to use, with the first of the choices after --port, and
    // also names the other one.
    p = {};
    p.kind = PortProblem::Ambiguous;
    p.choices = QStringList{"/test/parport0", "/test/parport1"};
    QTest::newRow("several ports") << p
                                   << QStringList{"--port", "tester-paralela --port /test/parport0",
                                                  "/test/parport1", "--list-ports", "0x378"}
                                   << "várias portas"
                                   << "several parallel ports" << QStringList{};

    // The kernel has no ioperm at all here, so a capability would not help and must not be
    // mentioned. The way out named is ppdev.
    p = {};
    p.kind = PortProblem::DirectUnsupported;
    QTest::newRow("direct: no ioperm")
        << p << QStringList{"--direct", "ioperm", "ppdev"} << "sem permissões de porta"
        << "without port permissions" << QStringList{"CAP_SYS_RAWIO"};
    p.kind = PortProblem::DirectLockdown;
    p.lockdown = "integrity";
    QTest::newRow("direct: lockdown")
        << p << QStringList{"--direct", "lockdown", "(integrity)"} << "até para o root"
        << "even to root" << QStringList{};
    p.kind = PortProblem::DirectNoCapability;
    QTest::newRow("direct: no capability")
        << p << QStringList{"--direct", "CAP_SYS_RAWIO", "sudo tester-paralela-habilitar-porta"}
        << "grupo lp"
        << "group lp" << QStringList{"setcap"};
}

// Checks each phrase in both directions: it must be in its own language's text and missing from
// the other. A lost translation, which would leave English in both, fails on the second half.
void TestPortAdvice::testAdviceNamesTheRemedy()
{
    QFETCH(PortProblem, problem);
    QFETCH(QStringList, both);
    QFETCH(QString, portuguese);
    QFETCH(QString, english);
    QFETCH(QStringList, absent);

    const QString pt = inPortuguese(problem);
    const QString en = inEnglish(problem);
    for (const QString& word : both) {
        QVERIFY2(pt.contains(word), qPrintable(word + ": " + pt));
        QVERIFY2(en.contains(word), qPrintable(word + ": " + en));
    }
    QVERIFY2(pt.contains(portuguese), qPrintable(pt));
    QVERIFY2(en.contains(english), qPrintable(en));
    QVERIFY2(!en.contains(portuguese), qPrintable(en));
    QVERIFY2(!pt.contains(english), qPrintable(pt));
    for (const QString& word : absent) {
        QVERIFY2(!pt.contains(word), qPrintable(pt));
        QVERIFY2(!en.contains(word), qPrintable(en));
    }
}

void TestPortAdvice::testChoiceLeadsToReason()
{
    // The survey and the outcome are filled in by hand, so this tests problemOf() alone, whatever
    // choosePort() would decide.
    PortSurvey survey;
    // Neither address is 0x378, the one preferred when several ports exist, so the ambiguous
    // outcome set below fits these ports.
    survey.ports = {
        PortInfo{"parport0", "/test/parport0", true, 0xD010, "PCI 1c00:3050", {}, {}, {}},
        PortInfo{"parport1", "/test/parport1", true, 0x278, "PnP", {}, {}, {}}};
    survey.usbPrinters = QStringList{"/dev/usb/lp0"};

    PortChoice choice;
    choice.outcome = PortProblem::Ambiguous;
    const PortProblem several = problemOf(choice, survey);
    // All devices of the survey become choices, in the survey's order, for the advice to list.
    QCOMPARE(several.kind, PortProblem::Ambiguous);
    QCOMPARE(several.choices, (QStringList{"/test/parport0", "/test/parport1"}));

    choice.outcome = PortProblem::NoPort;
    // A survey with no ports, only a USB printer, which must be handed on so that the advice can
    // mention it.
    const PortProblem none = problemOf(choice, PortSurvey{{}, {"/dev/usb/lp0"}, {}, {}});
    QCOMPARE(none.kind, PortProblem::NoPort);
    QCOMPARE(none.usbPrinters, QStringList{"/dev/usb/lp0"});

    choice.outcome = PortProblem::None;
    choice.port = survey.ports[0];
    // The survey still holds two ports and a USB printer, but a successful choice must not be
    // turned into a problem by them.
    QCOMPARE(problemOf(choice, survey).kind, PortProblem::None);
}

// The first seven errors have texts in both languages. They start in lower case and have no full
// stop, since they are set into longer sentences.
void TestPortAdvice::testSystemReasons_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("portuguese");
    QTest::addColumn<QString>("english");

    QTest::newRow("ENOENT") << ENOENT << "arquivo ou diretório inexistente"
                            << "no such file or directory";
    QTest::newRow("EACCES") << EACCES << "permissão negada"
                            << "permission denied";
    QTest::newRow("EBUSY") << EBUSY << "dispositivo ou recurso ocupado"
                           << "device or resource busy";
    QTest::newRow("ENODEV") << ENODEV << "dispositivo inexistente"
                            << "no such device";
    QTest::newRow("ENOSPC") << ENOSPC << "não há espaço livre no dispositivo"
                            << "no space left on device";
    QTest::newRow("EPIPE") << EPIPE << "pipe quebrado: o leitor fechou o outro lado"
                           << "broken pipe: the reader closed the other end";
    QTest::newRow("EIO") << EIO << "erro de entrada e saída"
                         << "input/output error";
    // Any other: the system's own text.
    const QString erofs = QString::fromLocal8Bit(std::strerror(EROFS));
    // The expected text is asked of strerror() in this same process, as its wording depends on the
    // C library and the locale. Both columns are equal because the program's language has no say
    // in it.
    QTest::newRow("EROFS") << EROFS << erofs << erofs;
    const QString enotty = QString::fromLocal8Bit(std::strerror(ENOTTY));
    QTest::newRow("ENOTTY") << ENOTTY << enotty << enotty;
}

void TestPortAdvice::testSystemReasons()
{
    QFETCH(int, error);
    QFETCH(QString, portuguese);
    QFETCH(QString, english);
    Language::choose(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Language::install();
    QCOMPARE(SystemError::text(error), portuguese);
    // Choosing the C locale is enough to get the English texts back, even after the Portuguese
    // translation was installed.
    Language::choose(QLocale::c());
    QCOMPARE(SystemError::text(error), english);
}

// The two rows lead to opposite remedies, and each also forbids the key words of the other.
void TestPortAdvice::testLoginAdviceFollowsTheAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("loginGroup"); // the login's group; it has no others
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("notTold");

    // Debian's user lp has the group lp as its primary group: a login of it without that
    // group is one that began before the user got it.
    QTest::newRow("primary group lp, not in this login")
        << "lp" << "nogroup" << "already in the group lp, but this login started before that"
        << "adduser";
    // This account is not expected to have the group lp, so the remedy is to join it.
    QTest::newRow("not in the group lp") << "nobody" << "nogroup" << "sudo adduser $USER lp"
                                         << "already in the group";
}

// The account's facts come from the system's own user and group files, so the advice is asked
// of this suite run again as that user, with only the login's group.
void TestPortAdvice::testLoginAdviceFollowsTheAccount()
{
    QFETCH(QString, user);
    QFETCH(QString, loginGroup);
    QFETCH(QString, told);
    QFETCH(QString, notTold);

    // The child has to take on another user's ids, which only root may do, so an ordinary run
    // skips this test.
    if (geteuid() != 0)
        QSKIP("starting a process as another user needs root");
    // Each lookup's answer is copied at once: the next one overwrites it.
    const passwd* account = getpwnam(user.toLocal8Bit().constData());
    if (!account)
        QSKIP("this system has no such user");
    const uid_t uid = account->pw_uid;
    const gid_t primary = account->pw_gid;
    const group* found = getgrnam(loginGroup.toLocal8Bit().constData());
    if (!found)
        QSKIP("this system has no such group");
    const gid_t gid = found->gr_gid;
    // The pointer is used again for another group; the login group's id was copied beforehand.
    found = getgrnam("lp");
    if (!found)
        QSKIP("this system has no group lp");
    // The first row rests on lp being this user's primary group. Where the system has it
    // otherwise, the expected advice would be wrong, so the row is skipped.
    if (user == QLatin1String("lp") && primary != found->gr_gid)
        QSKIP("the user lp's primary group is not lp here");

    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({QLatin1String(AdviceProbe)});
    // Runs in the child before the new program starts. The order matters: the extra groups go
    // first, then the group, and the user last, because after setuid() the process may no longer
    // change its groups. If a step fails, _exit() ends the child at once with 97, without running
    // the parent's exit handlers, and the check of the exit code below fails.
    process.setChildProcessModifier([uid, gid] {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(97);
    });
    process.start();
    QVERIFY2(process.waitForFinished(30000), "the suite run as another user did not end in 30 s");
    const QString advice = QString::fromUtf8(process.readAllStandardOutput());
    // Both are needed: after a crash the exit code means nothing, and a normal end can still carry
    // an error code such as 97.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(QStringLiteral("status %1: %2")
                            .arg(process.exitCode())
                            .arg(QString::fromLocal8Bit(process.readAllStandardError()))));
    // The wanted remedy must be there and the other one missing, as text naming both would leave
    // the user without a clear answer.
    QVERIFY2(advice.contains(told), qPrintable(advice));
    QVERIFY2(!advice.contains(notTold), qPrintable(advice));
}

// Written out instead of using a Qt Test macro, because the probe argument must be caught before
// Qt Test sees it and rejects it as unknown.
int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], AdviceProbe) == 0)
        return printAdviceForThisLogin(argc, argv);
    // The login test needs the application object to find this program's own path and to run the
    // child process.
    QCoreApplication app(argc, argv);
    TestPortAdvice test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_portadvice.moc"
