/*
 * Turns what the kernel publishes under /proc, /sys and /dev into a PortSurvey, then picks a port
 * from it. surveyPorts() does the reading, helped by the small file and link readers; choosePort()
 * and portListing() work from the finished survey and touch no file. Paths are read under a root
 * folder, while the device names stored in the survey leave that root out. A file or link that
 * cannot be read comes out as an empty string, which the later steps take as unknown.
 */
#include "app/PortChoice.h"

#include "startup/Language.h"

#include "port/ParallelPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The first line without its newline, at most 256 bytes of it. A missing file and a blank line
// both give "", so callers cannot tell them apart.
QString readLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLatin1(file.readLine(256)).trimmed();
}

// The number in "parport12", for ordering.
int portNumber(const QString& name)
{
    // As numbers 2 comes before 10; as text "parport10" would come before "parport2".
    return name.mid(int(qstrlen("parport"))).toInt();
}

// The file's line without a leading "0x": "0x1c00" is "1c00".
QString hexId(const QString& path)
{
    const QString value = readLine(path);
    return value.startsWith(QLatin1String("0x")) ? value.mid(2) : value;
}

// The name of the folder a sysfs link leads to ("driver" → "parport_pc"), or "".
QString linkedName(const QString& link)
{
    // canonicalFilePath() is empty when the link or its target does not exist, so a device without
    // a driver gives "" here.
    const QString target = QFileInfo(link).canonicalFilePath();
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

// The device behind a port, the one that ppdev's class device (or else the parport bus device)
// hangs from: its bus, its name and its driver.
void describeHardware(const QString& root, PortInfo& port)
{
    // Follows the link to the real folder in /sys, because the folder's own name and its parents
    // are needed below, not the link's.
    QString device = QFileInfo(root + QStringLiteral("/sys/class/ppdev/") + port.name +
                               QStringLiteral("/device"))
                         .canonicalFilePath();
    if (device.isEmpty()) {
        const QString own =
            QFileInfo(root + QStringLiteral("/sys/bus/parport/devices/") + port.name)
                .canonicalFilePath();
        // Here the path found is the port's own folder, so its parent is the device:
        // ".../00:08/parport0" gives ".../00:08".
        if (!own.isEmpty())
            device = QFileInfo(own).path();
    }
    // Bus, hardware and driver stay empty; portListing() then shows "?" for the device behind the
    // port.
    if (device.isEmpty())
        return;
    port.hardware = QFileInfo(device).fileName();
    port.driver = linkedName(device + QStringLiteral("/driver"));
    const QString subsystem = linkedName(device + QStringLiteral("/subsystem"));
    // The numbers lose their "0x" on the way: a vendor file of "0x1c00" and a device file of
    // "0x3050" give "PCI 1c00:3050".
    if (subsystem == QLatin1String("pci")) {
        port.bus = QStringLiteral("PCI %1:%2")
                       .arg(hexId(device + QStringLiteral("/vendor")),
                            hexId(device + QStringLiteral("/device")));
    } else if (subsystem == QLatin1String("pnp")) {
        port.bus = QStringLiteral("PnP");
    } else if (subsystem == QLatin1String("platform")) {
        port.bus = QStringLiteral("platform");
    } else if (subsystem == QLatin1String("usb")) {
        // The port hangs from the adapter's interface; the adapter's numbers are its parent's.
        const QString adapter = QFileInfo(device).path();
        const QString vendor = readLine(adapter + QStringLiteral("/idVendor"));
        const QString product = readLine(adapter + QStringLiteral("/idProduct"));
        port.bus = vendor.isEmpty() ? QStringLiteral("USB")
                                    : QStringLiteral("USB %1:%2").arg(vendor, product);
    } else {
        // Another kind of bus keeps the kernel's name for it; without a subsystem link this is "".
        port.bus = subsystem;
    }
}

// PCI class 0x0701xx: a parallel port controller (SPP, bidirectional, ECP, IEEE 1284).
constexpr unsigned PciParallelClass = 0x0701;

// The drivers that make a parportN of a PCI parallel port.
bool isParportDriver(const QString& driver)
{
    return driver == QLatin1String("parport_pc") || driver == QLatin1String("parport_serial");
}

// Cards held by some other driver are included, with that driver's name, as well as cards without
// one. The list is in the order of the addresses.
QList<PciCard> unboundCards(const QString& root)
{
    QList<PciCard> cards;
    const QString bus = root + QStringLiteral("/sys/bus/pci/devices");
    for (const QString& address :
         QDir(bus).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString device = bus + QLatin1Char('/') + address;
        bool ok = false;
        // Base 16 accepts the leading "0x". The shift drops the low byte, the programming
        // interface: 0x070103 >> 8 is 0x0701. An unreadable class leaves ok false and the entry is
        // skipped.
        const unsigned pciClass = readLine(device + QStringLiteral("/class")).toUInt(&ok, 16);
        if (!ok || pciClass >> 8 != PciParallelClass)
            continue;
        const QString driver = linkedName(device + QStringLiteral("/driver"));
        if (isParportDriver(driver))
            continue;
        PciCard card{address, hexId(device + QStringLiteral("/vendor")),
                     hexId(device + QStringLiteral("/device")), driver};
        // The advice puts these into commands to be pasted into a shell: only names of the
        // kernel's own form get there.
        static const QRegularExpression pciAddress(QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9a-f]{4,}:[0-9a-f]{2}:[0-9a-f]{2}\\.[0-7]")));
        static const QRegularExpression pciId(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{4}")));
        static const QRegularExpression driverName(
            QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]+")));
        // One malformed field drops the whole card. An empty driver passes, since it means that
        // nothing holds the card.
        if (!pciAddress.match(card.address).hasMatch() || !pciId.match(card.vendor).hasMatch() ||
            !pciId.match(card.device).hasMatch() ||
            (!card.driver.isEmpty() && !driverName.match(card.driver).hasMatch()))
            continue;
        cards << card;
    }
    return cards;
}

// QDir::System is what lets device nodes in /dev be listed; the ports in /proc are folders. The
// pattern must match the whole entry name. A missing folder gives an empty list.
QStringList devicesMatching(const QString& folder, const QString& pattern)
{
    QStringList found;
    const QRegularExpression name(QRegularExpression::anchoredPattern(pattern));
    for (const QString& entry :
         QDir(folder).entryList(QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.match(entry).hasMatch())
            found << entry;
    }
    return found;
}

// Lower case and without padding: 888 becomes "0x378".
QString hex(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

} // namespace

// Checks the form alone, not that the device exists: "/dev/parport0" passes, "/dev/parport" and
// "/dev/parport0/x" do not. choosePort() finds out whether there is such a port.
bool isPortDeviceName(const QString& device)
{
    // The whole name must match: "$" alone would also let a trailing newline through.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("/dev/parport[0-9]+")));
    return form.match(device).hasMatch();
}

// Opens no port device, so it needs no right to one and does not disturb a program that uses the
// port. A machine without parallel ports gives empty lists, not an error.
PortSurvey surveyPorts(const QString& root)
{
    PortSurvey survey;
    const QString proc = root + QStringLiteral("/proc/sys/dev/parport");
    QStringList names = devicesMatching(proc, QStringLiteral("parport[0-9]+"));
    // The folder listing is in the order of the text. choosePort() takes the first port that fits,
    // so this order also decides which one wins.
    std::ranges::sort(names, {}, portNumber);
    for (const QString& name : names) {
        PortInfo port;
        port.name = name;
        port.device = QStringLiteral("/dev/") + name;
        port.deviceExists = QFileInfo::exists(root + port.device);
        // "BASE ECPBASE" in decimal; a USB adapter's base is 0, which is no address at all.
        bool ok = false;
        // A line of "888 1912" is cut at the first blank to "888", which is 0x378. An empty line
        // or a number too large for 32 bits leaves ok false, and the port without a base.
        const quint32 base = readLine(proc + QLatin1Char('/') + name + QStringLiteral("/base-addr"))
                                 .section(QRegularExpression(QStringLiteral("\\s+")), 0, 0)
                                 .toUInt(&ok);
        if (ok && base != 0)
            port.base = base;
        port.modes = readLine(proc + QLatin1Char('/') + name + QStringLiteral("/modes"))
                         .split(QLatin1Char(','), Qt::SkipEmptyParts);
        describeHardware(root, port);
        survey.ports << port;
    }
    // Device nodes can exist without a port behind them. They are kept apart from the ports, so
    // choosePort() does not pick one.
    for (const QString& name :
         devicesMatching(root + QStringLiteral("/dev"), QStringLiteral("parport[0-9]+"))) {
        if (!names.contains(name))
            survey.looseDevices << QStringLiteral("/dev/") + name;
    }
    for (const QString& name :
         devicesMatching(root + QStringLiteral("/dev/usb"), QStringLiteral("lp[0-9]+")))
        survey.usbPrinters << QStringLiteral("/dev/usb/") + name;
    survey.unboundCards = unboundCards(root);
    return survey;
}

// "[none] integrity confidentiality" and a missing file both give "", as without brackets nothing
// is captured.
QString lockdownMode(const QString& root)
{
    // "none [integrity] confidentiality": the mode in force is the one in brackets.
    const QString line = readLine(root + QStringLiteral("/sys/kernel/security/lockdown"));
    static const QRegularExpression chosen(QStringLiteral("\\[(\\w+)\\]"));
    const QString mode = chosen.match(line).captured(1);
    return mode == QLatin1String("none") ? QString() : mode;
}

// Keeps the order of the input and passes unknown names through as they are: PCSPP, COMPAT, EPP
// becomes "SPP, EPP".
QString readableModes(const QStringList& modes)
{
    // COMPAT is the chip's printer FIFO, which sets no pin: nothing the tester can use.
    static const std::array<std::pair<const char*, const char*>, 5> names{{
        {"PCSPP", QT_TRANSLATE_NOOP("PortChoice", "SPP")},
        {"TRISTATE", QT_TRANSLATE_NOOP("PortChoice", "PS/2 bidirectional")},
        {"EPP", QT_TRANSLATE_NOOP("PortChoice", "EPP")},
        {"ECP", QT_TRANSLATE_NOOP("PortChoice", "ECP")},
        {"DMA", QT_TRANSLATE_NOOP("PortChoice", "DMA")},
    }};
    QStringList shown;
    for (const QString& mode : modes) {
        const QString token = mode.trimmed();
        if (token == QLatin1String("COMPAT") || token.isEmpty())
            continue;
        const auto* const known = std::ranges::find_if(
            names, [&](const auto& name) { return token == QLatin1String(name.first); });
        // The table holds source texts that are merely marked for translation; they are translated
        // here, at each call, in the language then in use.
        shown << (known == names.end() ? token : Language::translate("PortChoice", known->second));
    }
    return shown.join(QStringLiteral(", "));
}

QString portListing(const PortSurvey& survey)
{
    // Aligned in columns: device, address, the device behind it, then the modes.
    QList<QStringList> rows;
    // Three widths for four columns: the modes come last and need no padding.
    std::array<qsizetype, 3> widths{};
    for (const PortInfo& port : survey.ports) {
        QString behind = port.bus.isEmpty() ? QStringLiteral("?") : port.bus;
        if (!port.hardware.isEmpty())
            behind += QLatin1Char(' ') + port.hardware;
        if (!port.driver.isEmpty())
            behind += QStringLiteral(" (%1)").arg(port.driver);
        QString modes = readableModes(port.modes);
        // The remark goes into the last column, where its length does not widen the others. When
        // there are no modes, the trimming below removes its leading blanks.
        if (!port.deviceExists)
            modes += QStringLiteral("  ") + Language::translate("PortChoice", "(no device: sudo "
                                                                              "modprobe ppdev)");
        rows << QStringList{port.device, port.base ? hex(*port.base) : QStringLiteral("-"), behind,
                            modes.trimmed()};
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], rows.back()[qsizetype(i)].size());
    }
    QString listing;
    for (const QStringList& row : rows) {
        QString line;
        // Two blanks separate the columns: if "/dev/parport0", 13 characters, is the longest
        // device, the address starts after 15.
        for (std::size_t i = 0; i < widths.size(); ++i)
            line += row[qsizetype(i)].leftJustified(widths[i] + 2);
        listing += (line + row.back()).trimmed() + QLatin1Char('\n');
    }
    return listing;
}

// The order of the rules matters: a requested port first, then one at 0x378, then a port that is
// the only one. Nothing is guessed among several.
PortChoice choosePort(const PortSurvey& survey, const QString& requested)
{
    PortChoice choice;
    // Fills in the port even when its device is missing, so that the advice can name it. It
    // returns a copy of choice, so whatever else the caller sets must be set before the call.
    const auto take = [&](const PortInfo& port) {
        choice.port = port;
        choice.outcome = port.deviceExists ? PortProblem::None : PortProblem::NoDevice;
        return choice;
    };
    // A requested port is compared by its exact device name, and gets no note even away from
    // 0x378.
    if (!requested.isEmpty()) {
        for (const PortInfo& port : survey.ports) {
            if (port.device == requested)
                return take(port);
        }
        // The name asked for is kept although no port has it, so that the message can repeat it.
        choice.port.device = requested;
        choice.port.name = QFileInfo(requested).fileName();
        choice.outcome = PortProblem::NoSuchPort;
        return choice;
    }
    for (const PortInfo& port : survey.ports) {
        // A port without a base compares unequal here, as an empty optional equals no number.
        if (port.base == ParallelPort::DataPort)
            return take(port);
    }
    // This takes in a USB adapter, which has no address; the note then says so in place of a
    // number.
    if (survey.ports.size() == 1) {
        const PortInfo& port = survey.ports.front();
        choice.note =
            Language::translate("PortChoice", "using %1 at %2 in place of 0x378")
                .arg(port.name,
                     port.base ? hex(*port.base) : Language::translate("PortChoice", "no address"));
        return take(port);
    }
    // Printers on USB and loose devices do not count as ports. The port in the result stays empty
    // in both cases.
    choice.outcome = survey.ports.isEmpty() ? PortProblem::NoPort : PortProblem::Ambiguous;
    return choice;
}
