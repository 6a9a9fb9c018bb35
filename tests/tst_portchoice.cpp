// Finding the parallel ports in /proc, /dev and /sys, choosing one, and the command line that
// steers the choice, over temporary trees laid out as the kernel lays them out.
#include "app/PortChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The survey reads a temporary tree (Machine) standing in for /proc, /sys and /dev: the device
// names it reports ("/dev/parport0" …) are names inside that tree, and nothing in these tests
// reaches this machine's own devices.
namespace {

// A machine's /proc, /dev and /sys in a temporary folder.
class Machine {
public:
    // Stops the whole run if there is no folder: root() would then lead to no temporary tree.
    Machine()
    {
        if (!m_dir.isValid())
            qFatal("no temporary folder");
    }
    // Has no trailing slash, so the paths joined to it must begin with one.
    QString root() const { return m_dir.path(); }

    // Creates the missing parent folders and replaces the content of an existing file. Empty
    // content gives an empty file, which is how device nodes are represented.
    void write(const QString& path, const QByteArray& content)
    {
        const QString full = root() + path;
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        // A short write counts as a failure too, so that no test reads a truncated file.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(full));
    }
    // Makes a symbolic link between two paths of the tree. QFile::link fails when the link already
    // exists, so adding the same port number twice to one machine ends the run.
    void link(const QString& path, const QString& target)
    {
        const QString full = root() + path;
        QDir().mkpath(QFileInfo(full).path());
        // The target folder is created first, so the link never dangles and callers may link in
        // any order.
        QDir().mkpath(root() + target);
        if (!QFile::link(root() + target, full))
            qFatal("cannot link %s", qPrintable(full));
    }

    /// A port as parport_pc announces it: base-addr in /proc, the ppdev device, and the
    /// hardware device behind ppdev's class device in /sys. @p bus: "pnp", "pci", "usb" or
    /// "platform".
    void addPort(int number, const QByteArray& baseAddr, const QString& bus, bool device = true)
    {
        const QString name = QStringLiteral("parport%1").arg(number);
        // The kernel writes addresses in decimal: "888 1912" is the base 0x378 followed by a
        // second address, 0x778.
        write(QStringLiteral("/proc/sys/dev/parport/%1/base-addr").arg(name), baseAddr + '\n');
        if (device)
            write(QStringLiteral("/dev/") + name, {});
        const QString hardware = QStringLiteral("/sys/devices/%1/dev%2").arg(bus).arg(number);
        // The bus is known by where the subsystem link leads: the last part of its target is the
        // bus name.
        link(hardware + QStringLiteral("/subsystem"), QStringLiteral("/sys/bus/") + bus);
        // The PCI rows alone need vendor and device numbers, from which the survey forms "PCI
        // 1c00:3050".
        if (bus == QLatin1String("pci")) {
            write(hardware + QStringLiteral("/vendor"), "0x1c00\n");
            write(hardware + QStringLiteral("/device"), "0x3050\n");
        }
        link(QStringLiteral("/sys/class/ppdev/%1/device").arg(name), hardware);
    }

private:
    // Deletes the tree when the Machine goes, so a Machine must outlive the calls that read its
    // root.
    QTemporaryDir m_dir;
};

} // namespace

class TestPortChoice : public QObject {
    Q_OBJECT

private slots:
    void testSurveyReadsEachPort();
    void testChoice_data();
    void testChoice();
    void testLockdownMode_data();
    void testLockdownMode();
    void testPortDeviceName_data();
    void testPortDeviceName();
};

// One machine mixes the cases: a port on each kind of bus, one without a base address or device
// node, a device node without a port, and a USB printer.
void TestPortChoice::testSurveyReadsEachPort()
{
    Machine machine;
    machine.addPort(0, "888 1912", QStringLiteral("pnp"));
    machine.addPort(1, "53264 53256", QStringLiteral("pci"));
    // A base of 0 means that the port has no address, and the last argument leaves out its device
    // node.
    machine.addPort(2, "0", QStringLiteral("usb"), false);
    // Number 10 tests the order: sorted as text, parport10 would come before parport2.
    machine.addPort(10, "632", QStringLiteral("platform"));
    // There is no /proc entry for this one, so it must be reported as a loose device and not as a
    // port.
    machine.write(QStringLiteral("/dev/parport7"), {});
    machine.write(QStringLiteral("/dev/usb/lp0"), {});

    const PortSurvey survey = surveyPorts(machine.root());
    QCOMPARE(survey.ports.size(), 4);
    QStringList seen;
    // Each port is folded into one string, so a single comparison checks fields and order and
    // prints the whole list on failure. The base appears in hexadecimal: 53264 is d010.
    for (const PortInfo& port : survey.ports)
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(port.device, port.base ? QString::number(*port.base, 16) : "-", port.bus,
                         port.deviceExists ? "present" : "missing");
    QCOMPARE(seen, (QStringList{
                       "/dev/parport0 378 PnP present", "/dev/parport1 d010 PCI 1c00:3050 present",
                       "/dev/parport2 - USB missing", "/dev/parport10 278 platform present"}));
    QCOMPARE(survey.looseDevices, QStringList{"/dev/parport7"});
    QCOMPARE(survey.usbPrinters, QStringList{"/dev/usb/lp0"});

    const QStringList listing = portListing(survey).split('\n', Qt::SkipEmptyParts);
    // One line per port, in survey order; the loose device and the printer add none. The check
    // also guards the indexing below.
    QCOMPARE(listing.size(), 4);
    QVERIFY2(listing[1].contains("0xd010") && listing[1].contains("PCI 1c00:3050"),
             qPrintable(listing[1]));
    QVERIFY2(listing[2].contains("modprobe ppdev"), qPrintable(listing[2]));

    // Missing folders mean no ports, not an error.
    QVERIFY(surveyPorts(machine.root() + "/nothing").ports.isEmpty());
}

// The rows go from no port to a chosen one without its device. The note is filled when a port away
// from 0x378 is used without having been asked for.
void TestPortChoice::testChoice_data()
{
    QTest::addColumn<QStringList>("ports"); // "number base-addr bus [nodev]"
    QTest::addColumn<QString>("requested");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("note");

    QTest::newRow("none") << QStringList{} << QString() << int(PortChoice::NoPort) << QString()
                          << QString();
    // 888 is 0x378. That address decides, not the order: the port stands second and is still
    // chosen, without a note.
    QTest::newRow("the one at 0x378 among others")
        << QStringList{"0 53264 pci", "1 888 pnp", "2 632 pnp"} << QString()
        << int(PortChoice::Chosen) << "/dev/parport1" << QString();
    QTest::newRow("the only one, elsewhere, is named")
        << QStringList{"1 53264 pci"} << QString() << int(PortChoice::Chosen) << "/dev/parport1"
        << "using parport1 at 0xd010 in place of 0x378";
    QTest::newRow("the only one, at 0x278")
        << QStringList{"0 632 pnp"} << QString() << int(PortChoice::Chosen) << "/dev/parport0"
        << "using parport0 at 0x278 in place of 0x378";
    // With no port at 0x378 and more than one candidate, nothing is guessed; the user has to
    // choose.
    QTest::newRow("several, none at 0x378") << QStringList{"0 53264 pci", "1 632 pnp"} << QString()
                                            << int(PortChoice::Ambiguous) << QString() << QString();
    // An explicit request is followed without a note, although 53264 is not the usual address.
    QTest::newRow("requested wins over 0x378")
        << QStringList{"0 888 pnp", "1 53264 pci"} << "/dev/parport1" << int(PortChoice::Chosen)
        << "/dev/parport1" << QString();
    // The outcome keeps the requested name, so that the message can say which port is missing.
    QTest::newRow("requested port that does not exist")
        << QStringList{"0 888 pnp"} << "/dev/parport4" << int(PortChoice::NoSuchPort)
        << "/dev/parport4" << QString();
    // Having no device node does not take a port out of the choice: it is still picked, and the
    // missing node is the outcome.
    QTest::newRow("port without its ppdev device")
        << QStringList{"0 888 pnp nodev"} << QString() << int(PortChoice::NoDevice)
        << "/dev/parport0" << QString();
}

void TestPortChoice::testChoice()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, requested);
    QFETCH(int, outcome);
    QFETCH(QString, device);
    QFETCH(QString, note);

    Machine machine;
    for (const QString& port : ports) {
        const QStringList f = port.split(' ');
        // A fourth word in the row, whatever it says, leaves out the device node.
        machine.addPort(f[0].toInt(), f[1].toLatin1(), f[2], f.size() < 4);
    }
    const PortChoice choice = choosePort(surveyPorts(machine.root()), requested);
    QCOMPARE(int(choice.outcome), outcome);
    // Rows without a chosen port leave the device empty, and it is not compared for them. The note
    // is compared in every row.
    if (!device.isEmpty())
        QCOMPARE(choice.port.device, device);
    QCOMPARE(choice.note, note);
}

// The kernel lists the modes and puts the active one in brackets. An active "none" gives the same
// empty answer as a missing file.
void TestPortChoice::testLockdownMode_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<QString>("mode");
    QTest::newRow("no security filesystem") << QByteArray() << QString();
    QTest::newRow("none") << QByteArray("[none] integrity confidentiality\n") << QString();
    QTest::newRow("integrity") << QByteArray("none [integrity] confidentiality\n") << "integrity";
    QTest::newRow("confidentiality")
        << QByteArray("none integrity [confidentiality]\n") << "confidentiality";
}

void TestPortChoice::testLockdownMode()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, mode);
    Machine machine;
    if (!content.isEmpty())
        machine.write(QStringLiteral("/sys/kernel/security/lockdown"), content);
    QCOMPARE(lockdownMode(machine.root()), mode);
}

void TestPortChoice::testPortDeviceName_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("first port") << "/dev/parport0" << true;
    QTest::newRow("two digits") << "/dev/parport12" << true;
    // In a regular expression a plain $ also matches before a final newline, so this row fails if
    // the match is not anchored at the very end.
    QTest::newRow("trailing newline") << "/dev/parport0\n" << false;
    QTest::newRow("leading newline") << "\n/dev/parport0" << false;
    // Would pass if the pattern were matched line by line.
    QTest::newRow("newline inside") << "/dev/parport0\n/dev/watchdog" << false;
    QTest::newRow("trailing blank") << "/dev/parport0 " << false;
    QTest::newRow("no number") << "/dev/parport" << false;
    QTest::newRow("relative") << "parport0" << false;
    QTest::newRow("another device") << "/dev/watchdog" << false;
    // Starts like a valid name but leads to another device, so a matching prefix must not be
    // enough.
    QTest::newRow("a path through it") << "/dev/parport0/../watchdog" << false;
}

// --port names a ppdev device and nothing else: the whole string must match.
void TestPortChoice::testPortDeviceName()
{
    QFETCH(QString, device);
    QFETCH(bool, accepted);
    QCOMPARE(isPortDeviceName(device), accepted);
}

QTEST_GUILESS_MAIN(TestPortChoice)
#include "tst_portchoice.moc"
