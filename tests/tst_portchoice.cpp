// Finding the parallel ports in /proc, /dev and /sys, choosing one, and the command line that
// steers the choice, over temporary trees laid out as the kernel lays them out.
#include "MachineTree.h"
#include "app/PortChoice.h"

#include <QTest>

// Most tests lay out a temporary Machine and pass its root on, so the results do not depend on the
// ports of the computer running them. The tests of mode names and device names work on plain
// strings.
class TestPortChoice : public QObject {
    Q_OBJECT

private slots:
    void testSurveyReadsEachPort();
    void testListingShowsModesAndDevice();
    void testReadableModes_data();
    void testReadableModes();
    void testUnboundCards_data();
    void testUnboundCards();
    void testChoice_data();
    void testChoice();
    void testLockdownMode_data();
    void testLockdownMode();
    void testPortDeviceName_data();
    void testPortDeviceName();
};

void TestPortChoice::testSurveyReadsEachPort()
{
    Machine machine;
    // The first number is the base address in decimal: 888 is 0x378, 53264 is 0xD010 and 632 is
    // 0x278. The survey keeps this one and ignores the second.
    machine.addPort(0, "888 1912", QStringLiteral("pnp"));
    machine.addPort(1, "53264 53256", QStringLiteral("pci"));
    // A base of 0 means that the port has no address, as with this USB one, and the survey leaves
    // its base unset. The false leaves out the device node /dev/parport2.
    machine.addPort(2, "0", QStringLiteral("usb"), false);
    // Number 10 tests the order: sorted as text, parport10 would come before parport2, while the
    // survey must sort by number.
    machine.addPort(10, "632", QStringLiteral("platform"));
    // A device node without a port behind it. It must be listed as a loose device and not raise
    // the count of four ports.
    machine.write(QStringLiteral("/dev/parport7"), {});
    machine.write(QStringLiteral("/dev/usb/lp0"), {});

    const PortSurvey survey = surveyPorts(machine.root());
    QCOMPARE(survey.ports.size(), 4);
    QStringList seen;
    // Puts each port into one line, with "-" for a missing address, so a single comparison covers
    // both the fields and the order.
    for (const PortInfo& port : survey.ports)
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(port.device, port.base ? QString::number(*port.base, 16) : "-", port.bus,
                         port.deviceExists ? "present" : "missing");
    QCOMPARE(seen, (QStringList{"/dev/parport0 378 PnP present",
                                "/dev/parport1 d010 PCI 1c00:3050 present",
                                "/dev/parport2 - USB 047e:1001 missing",
                                "/dev/parport10 278 platform present"}));
    QCOMPARE(survey.looseDevices, QStringList{"/dev/parport7"});
    QCOMPARE(survey.usbPrinters, QStringList{"/dev/usb/lp0"});

    const QStringList listing = portListing(survey).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(listing.size(), 4);
    QVERIFY2(listing[1].contains("0xd010") && listing[1].contains("PCI 1c00:3050"),
             qPrintable(listing[1]));
    // The third port has no device node, so its line must say how to get one.
    QVERIFY2(listing[2].contains("modprobe ppdev"), qPrintable(listing[2]));

    // A root without any of the expected directories must give an empty survey and not an error.
    QVERIFY(surveyPorts(machine.root() + "/nothing").ports.isEmpty());
}

void TestPortChoice::testListingShowsModesAndDevice()
{
    Machine machine;
    machine.addPort(0, "888 1912", QStringLiteral("pnp"), true, "PCSPP,TRISTATE,COMPAT,EPP,ECP",
                    QStringLiteral("parport_pc"));
    machine.addPort(1, "53264 53256", QStringLiteral("pci"), true, "PCSPP,TRISTATE",
                    QStringLiteral("parport_serial"));
    machine.addPort(2, "0", QStringLiteral("usb"), true, "PCSPP,TRISTATE",
                    QStringLiteral("uss720"));
    // This port has neither modes nor a driver, so it covers the lines where those parts are left
    // out.
    machine.addPort(3, "632", QStringLiteral("platform"));

    const PortSurvey survey = surveyPorts(machine.root());
    QCOMPARE(survey.ports[0].modes, (QStringList{"PCSPP", "TRISTATE", "COMPAT", "EPP", "ECP"}));
    QCOMPARE(survey.ports[0].hardware, QStringLiteral("dev0"));
    QCOMPARE(survey.ports[0].driver, QStringLiteral("parport_pc"));
    QCOMPARE(survey.ports[3].modes, QStringList());
    QCOMPARE(survey.ports[3].driver, QString());

    // One line a port, in columns: device, address, what is behind it, what it can do.
    const QString listing = portListing(survey);
    // Each column is as wide as its longest entry plus two blanks: "0xd010" sets the address
    // column, so "0x378" is followed by three. The last line, without modes, must end without
    // trailing blanks.
    QCOMPARE(listing, QStringLiteral("/dev/parport0  0x378   PnP dev0 (parport_pc)                "
                                     "SPP, PS/2 bidirectional, EPP, ECP\n"
                                     "/dev/parport1  0xd010  PCI 1c00:3050 dev1 (parport_serial)  "
                                     "SPP, PS/2 bidirectional\n"
                                     "/dev/parport2  -       USB 047e:1001 dev2 (uss720)          "
                                     "SPP, PS/2 bidirectional\n"
                                     "/dev/parport3  0x278   platform dev3\n"));
}

// PCSPP becomes SPP and TRISTATE becomes PS/2 bidirectional, COMPAT is dropped, and the other
// names pass through in their order.
void TestPortChoice::testReadableModes_data()
{
    QTest::addColumn<QString>("modes"); // as /proc/sys/dev/parport/parportN/modes has them
    QTest::addColumn<QString>("readable");

    QTest::newRow("an ECP chip") << "PCSPP,TRISTATE,COMPAT,EPP,ECP"
                                 << "SPP, PS/2 bidirectional, EPP, ECP";
    QTest::newRow("with DMA") << "PCSPP,TRISTATE,COMPAT,ECP,DMA"
                              << "SPP, PS/2 bidirectional, ECP, DMA";
    QTest::newRow("a plain port") << "PCSPP"
                                  << "SPP";
    QTest::newRow("none listed") << ""
                                 << "";
    QTest::newRow("a name of a later kernel is kept") << "PCSPP,NEWMODE"
                                                      << "SPP, NEWMODE";
}

void TestPortChoice::testReadableModes()
{
    QFETCH(QString, modes);
    QFETCH(QString, readable);
    // SkipEmptyParts turns a port without modes into an empty list; a plain split would give one
    // empty name.
    QCOMPARE(readableModes(modes.split(',', Qt::SkipEmptyParts)), readable);
}

// In a PCI class the first four digits decide here: 0x0701 is a parallel controller, whatever the
// last two say. 0x0700 is a serial one and must not be reported.
void TestPortChoice::testUnboundCards_data()
{
    QTest::addColumn<QByteArray>("pciClass");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("unbound");

    QTest::newRow("parallel card, no driver") << QByteArray("0x070100") << QString() << true;
    QTest::newRow("ECP card, no driver") << QByteArray("0x070102") << QString() << true;
    QTest::newRow("IEEE 1284 card, no driver") << QByteArray("0x070103") << QString() << true;
    // A card held by a driver that gives no parallel port counts as unbound, just like one without
    // a driver.
    QTest::newRow("held by another driver") << QByteArray("0x070101") << "vfio-pci" << true;
    QTest::newRow("taken by parport_pc") << QByteArray("0x070100") << "parport_pc" << false;
    QTest::newRow("taken by parport_serial") << QByteArray("0x070102") << "parport_serial" << false;
    QTest::newRow("a serial card") << QByteArray("0x070002") << QString() << false;
    QTest::newRow("a network card") << QByteArray("0x020000") << QString() << false;
    // Its name goes into a command to be pasted into a shell.
    QTest::newRow("a driver name unlike the kernel's")
        << QByteArray("0x070100") << "x;reboot" << false;
}

// A parallel port card on the bus that no parport driver took, read from /sys alone.
void TestPortChoice::testUnboundCards()
{
    QFETCH(QByteArray, pciClass);
    QFETCH(QString, driver);
    QFETCH(bool, unbound);

    Machine machine;
    // A device of another class is present in every row, so the survey has to pass over it and
    // pick the card by class.
    machine.addPciDevice(QStringLiteral("0000:00:1f.0"), "0x060100", QStringLiteral("lpc_ich"));
    machine.addPciDevice(QStringLiteral("0000:03:00.0"), pciClass, driver);
    const PortSurvey survey = surveyPorts(machine.root());
    QCOMPARE(survey.unboundCards.size(), unbound ? 1 : 0);
    if (unbound) {
        // Reached only with exactly one card, since a failed QCOMPARE leaves the test, so front()
        // has an element to return.
        const PciCard& card = survey.unboundCards.front();
        QCOMPARE(card.address, QStringLiteral("0000:03:00.0"));
        // The ids are the ones Machine gives when none are passed, and they are expected without
        // the 0x prefix.
        QCOMPARE(card.vendor, QStringLiteral("1c00"));
        QCOMPARE(card.device, QStringLiteral("3050"));
        QCOMPARE(card.driver, driver);
    }
}

void TestPortChoice::testChoice_data()
{
    QTest::addColumn<QStringList>("ports"); // "number base-addr bus [nodev]"
    QTest::addColumn<QString>("requested");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("note");

    QTest::newRow("none") << QStringList{} << QString() << int(PortProblem::NoPort) << QString()
                          << QString();
    // 888 is 0x378, the usual address. It wins although it is not the first port, and needs no
    // note.
    QTest::newRow("the one at 0x378 among others")
        << QStringList{"0 53264 pci", "1 888 pnp", "2 632 pnp"} << QString()
        << int(PortProblem::None) << "/dev/parport1" << QString();
    // A single port is used wherever it is, but the note tells the user that the address is not
    // the usual one.
    QTest::newRow("the only one, elsewhere, is named")
        << QStringList{"1 53264 pci"} << QString() << int(PortProblem::None) << "/dev/parport1"
        << "using parport1 at 0xd010 in place of 0x378";
    QTest::newRow("the only one, at 0x278")
        << QStringList{"0 632 pnp"} << QString() << int(PortProblem::None) << "/dev/parport0"
        << "using parport0 at 0x278 in place of 0x378";
    // With two ports and neither at 0x378 there is no ground for a choice, so the user has to make
    // it.
    QTest::newRow("several, none at 0x378")
        << QStringList{"0 53264 pci", "1 632 pnp"} << QString() << int(PortProblem::Ambiguous)
        << QString() << QString();
    QTest::newRow("requested wins over 0x378")
        << QStringList{"0 888 pnp", "1 53264 pci"} << "/dev/parport1" << int(PortProblem::None)
        << "/dev/parport1" << QString();
    // The port at 0x378 must not step in for the one asked for; the device keeps the requested
    // name so that the advice can name it.
    QTest::newRow("requested port that does not exist")
        << QStringList{"0 888 pnp"} << "/dev/parport4" << int(PortProblem::NoSuchPort)
        << "/dev/parport4" << QString();
    // The port is found but cannot be opened through ppdev. The choice still carries its device,
    // which the advice needs.
    QTest::newRow("port without its ppdev device")
        << QStringList{"0 888 pnp nodev"} << QString() << int(PortProblem::NoDevice)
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
        // A fourth word, "nodev", makes the last argument false, and the port gets no device node.
        machine.addPort(f[0].toInt(), f[1].toLatin1(), f[2], f.size() < 4);
    }
    const PortChoice choice = choosePort(surveyPorts(machine.root()), requested);
    QCOMPARE(int(choice.outcome), outcome);
    // Rows that expect no device leave this field unchecked; the note is compared in every row.
    if (!device.isEmpty())
        QCOMPARE(choice.port.device, device);
    QCOMPARE(choice.note, note);
}

// The kernel lists all modes and puts the active one in brackets, so the test must not be fooled
// by the other names in the line. An active "none" counts as no lockdown.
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
    // Without content no file is written at all, which is how a system without the security
    // filesystem looks.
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
    // A pattern that ends in a plain $ would let this name through, because $ also matches before
    // a final newline.
    QTest::newRow("trailing newline") << "/dev/parport0\n" << false;
    QTest::newRow("leading newline") << "\n/dev/parport0" << false;
    QTest::newRow("newline inside") << "/dev/parport0\n/dev/watchdog" << false;
    QTest::newRow("trailing blank") << "/dev/parport0 " << false;
    QTest::newRow("no number") << "/dev/parport" << false;
    QTest::newRow("relative") << "parport0" << false;
    QTest::newRow("another device") << "/dev/watchdog" << false;
    // The start of this path looks right, but opening it would lead to another device.
    QTest::newRow("a path through it") << "/dev/parport0/../watchdog" << false;
}

// --port names a ppdev device and nothing else: the whole string must match.
void TestPortChoice::testPortDeviceName()
{
    QFETCH(QString, device);
    QFETCH(bool, accepted);
    QCOMPARE(isPortDeviceName(device), accepted);
}

// Nothing here needs a window, so this main creates only a QCoreApplication and the suite runs
// without a display.
QTEST_GUILESS_MAIN(TestPortChoice)
#include "tst_portchoice.moc"
