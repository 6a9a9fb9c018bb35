/*
 * Gives PortRefused its one fixed message, whatever address was refused.
 */
#include "port/IOSpace.h"

PortRefused::PortRefused()
    : std::runtime_error("Privileged instruction")
{
}
