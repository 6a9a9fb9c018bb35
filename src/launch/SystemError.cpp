/*
 * Gives the reason for an errno value as a short Portuguese phrase.
 */
#include "launch/SystemError.h"

#include <cerrno>
#include <cstring>

namespace SystemError {

QString portuguese(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("arquivo ou diretório inexistente");
    case EACCES:
        return QStringLiteral("permissão negada");
    case EBUSY:
        return QStringLiteral("dispositivo ou recurso ocupado");
    case ENODEV:
        return QStringLiteral("dispositivo inexistente");
    case ENOSPC:
        return QStringLiteral("não há espaço livre no dispositivo");
    case EPIPE:
        return QStringLiteral("pipe quebrado: o leitor fechou o outro lado");
    case EIO:
        return QStringLiteral("erro de entrada e saída");
    default:
        // strerror answers in the language and encoding of the process's locale, so its bytes are
        // decoded as local 8-bit text and need not be Portuguese.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace SystemError
