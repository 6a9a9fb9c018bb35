#pragma once

// A machine's /proc, /sys and /dev laid out as the kernel lays them out, in a temporary folder,
// for the suites that survey ports.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// The survey reads this tree in place of /proc, /sys and /dev: the device names it reports
// ("/dev/parport0" …) are names inside the tree, and nothing reaches this machine's own devices.
class Machine {
public:
    Machine()
    {
        if (!m_dir.isValid())
            qFatal("no temporary folder");
    }
    QString root() const { return m_dir.path(); }

    void write(const QString& path, const QByteArray& content)
    {
        const QString full = root() + path;
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(full));
    }
    void link(const QString& path, const QString& target)
    {
        const QString full = root() + path;
        QDir().mkpath(QFileInfo(full).path());
        QDir().mkpath(root() + target);
        if (!QFile::link(root() + target, full))
            qFatal("cannot link %s", qPrintable(full));
    }

    /// A port as parport_pc announces it: base-addr (and modes, when given) in /proc, the
    /// ppdev device, and the hardware device behind ppdev's class device in /sys, with its
    /// driver when given. @p bus: "pnp", "pci", "usb" or "platform".
    void addPort(int number, const QByteArray& baseAddr, const QString& bus, bool device = true,
                 const QByteArray& modes = {}, const QString& driver = {})
    {
        const QString name = QStringLiteral("parport%1").arg(number);
        write(QStringLiteral("/proc/sys/dev/parport/%1/base-addr").arg(name), baseAddr + '\n');
        if (!modes.isEmpty())
            write(QStringLiteral("/proc/sys/dev/parport/%1/modes").arg(name), modes + '\n');
        if (device)
            write(QStringLiteral("/dev/") + name, {});
        const QString hardware = QStringLiteral("/sys/devices/%1/dev%2").arg(bus).arg(number);
        link(hardware + QStringLiteral("/subsystem"), QStringLiteral("/sys/bus/") + bus);
        if (!driver.isEmpty())
            link(hardware + QStringLiteral("/driver"),
                 QStringLiteral("/sys/bus/%1/drivers/%2").arg(bus, driver));
        if (bus == QLatin1String("pci")) {
            write(hardware + QStringLiteral("/vendor"), "0x1c00\n");
            write(hardware + QStringLiteral("/device"), "0x3050\n");
        }
        if (bus == QLatin1String("usb")) {
            // The adapter's numbers are on the USB device, the port hangs from its interface.
            write(QStringLiteral("/sys/devices/usb/idVendor"), "047e\n");
            write(QStringLiteral("/sys/devices/usb/idProduct"), "1001\n");
        }
        link(QStringLiteral("/sys/class/ppdev/%1/device").arg(name), hardware);
    }

    /// A PCI device as /sys/bus/pci/devices shows it: a link to its folder, with its class,
    /// its numbers and, when given, its driver.
    void addPciDevice(const QString& address, const QByteArray& pciClass, const QString& driver,
                      const QByteArray& vendor = "0x1c00", const QByteArray& device = "0x3050")
    {
        const QString folder = QStringLiteral("/sys/devices/pci0000:00/") + address;
        link(QStringLiteral("/sys/bus/pci/devices/") + address, folder);
        write(folder + QStringLiteral("/class"), pciClass + '\n');
        write(folder + QStringLiteral("/vendor"), vendor + '\n');
        write(folder + QStringLiteral("/device"), device + '\n');
        if (!driver.isEmpty())
            link(folder + QStringLiteral("/driver"),
                 QStringLiteral("/sys/bus/pci/drivers/") + driver);
    }

private:
    QTemporaryDir m_dir;
};
