#include "app/PortChoice.h"

#include "startup/Language.h"

#include "port/ParallelPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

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
    return name.mid(int(qstrlen("parport"))).toInt();
}

// The bus of the device behind a port: the subsystem of the device that ppdev's class device
// (or else the parport bus device) hangs from.
QString busOf(const QString& root, const QString& name)
{
    QString device =
        QFileInfo(root + QStringLiteral("/sys/class/ppdev/") + name + QStringLiteral("/device"))
            .canonicalFilePath();
    if (device.isEmpty()) {
        const QString own = QFileInfo(root + QStringLiteral("/sys/bus/parport/devices/") + name)
                                .canonicalFilePath();
        if (!own.isEmpty())
            device = QFileInfo(own).path();
    }
    if (device.isEmpty())
        return {};
    QString subsystem =
        QFileInfo(QFileInfo(device + QStringLiteral("/subsystem")).canonicalFilePath()).fileName();
    if (subsystem == QLatin1String("pci")) {
        const auto id = [&](const char* file) {
            QString value = readLine(device + QLatin1Char('/') + QLatin1String(file));
            if (value.startsWith(QLatin1String("0x")))
                value = value.mid(2);
            return value;
        };
        return QStringLiteral("PCI %1:%2").arg(id("vendor"), id("device"));
    }
    if (subsystem == QLatin1String("pnp"))
        return QStringLiteral("PnP");
    if (subsystem == QLatin1String("platform"))
        return QStringLiteral("platform");
    if (subsystem == QLatin1String("usb"))
        return QStringLiteral("USB");
    return subsystem;
}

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

QString hex(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

} // namespace

bool isPortDeviceName(const QString& device)
{
    // The whole name must match: "$" alone would also let a trailing newline through.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("/dev/parport[0-9]+")));
    return form.match(device).hasMatch();
}

PortSurvey surveyPorts(const QString& root)
{
    PortSurvey survey;
    const QString proc = root + QStringLiteral("/proc/sys/dev/parport");
    QStringList names = devicesMatching(proc, QStringLiteral("parport[0-9]+"));
    std::ranges::sort(names, {}, portNumber);
    for (const QString& name : names) {
        PortInfo port;
        port.name = name;
        port.device = QStringLiteral("/dev/") + name;
        port.deviceExists = QFileInfo::exists(root + port.device);
        // "BASE ECPBASE" in decimal; a USB adapter's base is 0, which is no address at all.
        bool ok = false;
        const quint32 base = readLine(proc + QLatin1Char('/') + name + QStringLiteral("/base-addr"))
                                 .section(QRegularExpression(QStringLiteral("\\s+")), 0, 0)
                                 .toUInt(&ok);
        if (ok && base != 0)
            port.base = base;
        port.bus = busOf(root, name);
        survey.ports << port;
    }
    for (const QString& name :
         devicesMatching(root + QStringLiteral("/dev"), QStringLiteral("parport[0-9]+"))) {
        if (!names.contains(name))
            survey.looseDevices << QStringLiteral("/dev/") + name;
    }
    for (const QString& name :
         devicesMatching(root + QStringLiteral("/dev/usb"), QStringLiteral("lp[0-9]+")))
        survey.usbPrinters << QStringLiteral("/dev/usb/") + name;
    return survey;
}

QString lockdownMode(const QString& root)
{
    // "none [integrity] confidentiality": the mode in force is the one in brackets.
    const QString line = readLine(root + QStringLiteral("/sys/kernel/security/lockdown"));
    static const QRegularExpression chosen(QStringLiteral("\\[(\\w+)\\]"));
    const QString mode = chosen.match(line).captured(1);
    return mode == QLatin1String("none") ? QString() : mode;
}

QString portListing(const PortSurvey& survey)
{
    QString listing;
    for (const PortInfo& port : survey.ports) {
        QString line = port.device.leftJustified(16) +
                       (port.base ? hex(*port.base) : QStringLiteral("-")).leftJustified(8) +
                       (port.bus.isEmpty() ? QStringLiteral("?") : port.bus);
        if (!port.deviceExists)
            line += QStringLiteral("  ") + Language::translate("PortChoice", "(no device: sudo "
                                                                             "modprobe ppdev)");
        listing += line.trimmed() + QLatin1Char('\n');
    }
    return listing;
}

PortChoice choosePort(const PortSurvey& survey, const QString& requested)
{
    PortChoice choice;
    const auto take = [&](const PortInfo& port) {
        choice.port = port;
        choice.outcome = port.deviceExists ? PortChoice::Chosen : PortChoice::NoDevice;
        return choice;
    };
    if (!requested.isEmpty()) {
        for (const PortInfo& port : survey.ports) {
            if (port.device == requested)
                return take(port);
        }
        choice.port.device = requested;
        choice.port.name = QFileInfo(requested).fileName();
        choice.outcome = PortChoice::NoSuchPort;
        return choice;
    }
    for (const PortInfo& port : survey.ports) {
        if (port.base == ParallelPort::DataPort)
            return take(port);
    }
    if (survey.ports.size() == 1) {
        const PortInfo& port = survey.ports.front();
        choice.note =
            Language::translate("PortChoice", "using %1 at %2 in place of 0x378")
                .arg(port.name,
                     port.base ? hex(*port.base) : Language::translate("PortChoice", "no address"));
        return take(port);
    }
    choice.outcome = survey.ports.isEmpty() ? PortChoice::NoPort : PortChoice::Ambiguous;
    return choice;
}
