/*
 * Turns errno values into readable text: text() picks a literal for the listed values and
 * translates it, and leaves the rest to systemText().
 */
#include "port/SystemError.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace SystemError {

QString systemText(int error)
{
    // Copies the text into a QString at once, because a later strerror() call may overwrite its
    // buffer.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString text(int error)
{
    const char* reason = nullptr;
    switch (error) {
    case ENOENT:
        // The macro only marks the literal for extraction; translate() below looks it up, so both
        // need the same context.
        reason = QT_TRANSLATE_NOOP("SystemError", "no such file or directory");
        break;
    case EACCES:
        reason = QT_TRANSLATE_NOOP("SystemError", "permission denied");
        break;
    case EBUSY:
        reason = QT_TRANSLATE_NOOP("SystemError", "device or resource busy");
        break;
    case ENODEV:
        reason = QT_TRANSLATE_NOOP("SystemError", "no such device");
        break;
    case ENOSPC:
        reason = QT_TRANSLATE_NOOP("SystemError", "no space left on device");
        break;
    case EPIPE:
        reason = QT_TRANSLATE_NOOP("SystemError", "broken pipe: the reader closed the other end");
        break;
    case EIO:
        reason = QT_TRANSLATE_NOOP("SystemError", "input/output error");
        break;
    default:
        return systemText(error);
    }
    return QCoreApplication::translate("SystemError", reason);
}

} // namespace SystemError
