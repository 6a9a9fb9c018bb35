#pragma once

// A fake ppdev device that keeps the kernel driver's rules, for the suites that put a ppdev
// space over it.
#include "port/ParallelPortModel.h"
#include "port/PpdevIOSpace.h"

#include <QString>
#include <QStringList>

#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>

inline QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

// A ppdev device as the kernel's driver behaves: register ioctls only while claimed, a claim
// after open resets the control register to the driver's default 0x0C with the data lines
// driven, PPWCONTROL writes bits 0-3 (and reverses the data lines when bit 5 is set, without
// ever turning them back), PPRCONTROL returns the bits 0-3 written.
class FakePpdev final : public PpdevDevice {
public:
    quint8 data = 0;
    quint8 control = 0;
    quint8 status = ParallelPortModel::StatusIdle;
    bool reverse = false;
    bool opened = false;
    bool claimed = false;
    int openError = 0;
    int claimError = 0;
    int accessError = 0;
    int opens = 0;
    QStringList log; ///< every call: "open", "claim", "data 5a", "read status", …
    QStringList* lastWords = nullptr; ///< receives the log when the device is destroyed

    ~FakePpdev() override
    {
        if (lastWords)
            *lastWords = log;
    }

    int open() override
    {
        log << QStringLiteral("open");
        if (openError)
            return openError;
        opened = true;
        fresh = true;
        ++opens;
        return 0;
    }
    void close() override
    {
        log << QStringLiteral("close");
        opened = false;
        claimed = false;
    }
    int ioctl(unsigned long request, void* argument) override
    {
        if (!opened)
            return EBADF;
        if (request == PPCLAIM) {
            log << QStringLiteral("claim");
            if (claimError)
                return claimError;
            if (claimed)
                return EINVAL;
            claimed = true;
            if (fresh) {
                control = 0x0C;
                reverse = false;
                fresh = false;
            }
            return 0;
        }
        if (request == PPRELEASE) {
            log << QStringLiteral("release");
            if (!claimed)
                return EINVAL;
            claimed = false;
            return 0;
        }
        if (!claimed)
            return EINVAL;
        if (accessError)
            return accessError;
        auto* byte = static_cast<quint8*>(argument);
        switch (request) {
        case PPWDATA:
            data = *byte;
            log << QStringLiteral("data ") + hex2(data);
            break;
        case PPRDATA:
            *byte = reverse ? 0xFF : data;
            log << QStringLiteral("read data");
            break;
        case PPRSTATUS:
            *byte = status;
            log << QStringLiteral("read status");
            break;
        case PPWCONTROL:
            control = *byte & 0x0F;
            reverse = reverse || (*byte & 0x20);
            log << QStringLiteral("control ") + hex2(*byte);
            break;
        case PPRCONTROL:
            *byte = control;
            log << QStringLiteral("read control");
            break;
        case PPDATADIR:
            reverse = *static_cast<int*>(argument) != 0;
            log << QStringLiteral("dir %1").arg(reverse ? 1 : 0);
            break;
        default:
            return ENOTTY;
        }
        return 0;
    }

    /// The log without the claim bookkeeping: only what reached the registers.
    QStringList registerLog() const
    {
        QStringList lines;
        for (const QString& line : log) {
            if (line != QLatin1String("open") && line != QLatin1String("close") &&
                line != QLatin1String("claim") && line != QLatin1String("release"))
                lines << line;
        }
        return lines;
    }

private:
    bool fresh = false;
};
