#include "launch/Privileges.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>

int dropAllCapabilities()
{
    // The ambient set goes first: it may only hold what is permitted and inheritable.
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return errno;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> data{};
    if (syscall(SYS_capset, &header, data.data()) != 0)
        return errno;
    // Check what the kernel now holds for this process.
    if (syscall(SYS_capget, &header, data.data()) != 0)
        return errno;
    for (const auto& set : data) {
        if (set.permitted || set.effective || set.inheritable)
            return EPERM;
    }
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, CAP_SYS_RAWIO, 0, 0) == 1)
        return EPERM;
    return 0;
}
