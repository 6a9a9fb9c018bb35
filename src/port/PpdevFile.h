#pragma once

#include "port/PpdevIOSpace.h"

#include <QString>

/**
 * A ppdev device file such as /dev/parport0, opened read-write with O_CLOEXEC.
 *
 * PPCLAIM blocks while another program or driver holds the port; here it gives up after
 * claimBoundMs with EINTR. The bound is a timer signal sent to the calling thread alone, so no
 * other thread's system calls are interrupted. The default keeps a click on a busy port well
 * within a tenth of a second; a free port is claimed in a few milliseconds.
 */
class PpdevFile final : public PpdevDevice {
public:
    static constexpr int DefaultClaimBoundMs = 50;

    explicit PpdevFile(QString path, int claimBoundMs = DefaultClaimBoundMs);
    ~PpdevFile() override;

    int open() override;
    void close() override;
    int ioctl(unsigned long request, void* argument) override;

private:
    int boundedClaim() const;

    QString m_path;
    int m_claimBoundMs;
    int m_fd = -1;
};
