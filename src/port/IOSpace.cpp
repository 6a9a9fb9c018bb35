#include "IOSpace.h"

PortRefused::PortRefused()
    : std::runtime_error("Privileged instruction")
{
}
