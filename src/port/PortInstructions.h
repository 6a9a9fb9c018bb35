#pragma once

#include <cstdint>

/**
 * The x86 port instructions (in, out) and the kernel's permission for them (ioperm): the one
 * place that knows on which processors they exist.
 *
 * They exist in builds for i386 and amd64; not for x32, whose system calls the filter that
 * guards a port grant does not know, nor for any other processor. Where they do not exist, no
 * address is ever granted: the direct backend refuses every access and the tester refuses
 * --direct. Everything else is built and runs the same on every processor.
 */
namespace PortInstructions {

/// The processors with port instructions, by the system call table that a build's calls go
/// through.
enum class Processor { None, I386, Amd64 };

#if defined(__x86_64__) && !defined(__ILP32__)
#define TESTER_PORT_INSTRUCTIONS 1
inline constexpr Processor Native = Processor::Amd64;
#elif defined(__i386__)
#define TESTER_PORT_INSTRUCTIONS 1
inline constexpr Processor Native = Processor::I386;
#else
#define TESTER_PORT_INSTRUCTIONS 0
inline constexpr Processor Native = Processor::None;
#endif

/// Whether this build has port instructions.
inline constexpr bool Exist = Native != Processor::None;

/// ioperm: turns this process's permission for the @p count addresses from @p base on or off.
/// Returns 0 or the errno value; ENOSYS where there are no port instructions. One system call
/// and nothing else, so it may be called between fork and exec.
int permit(unsigned base, unsigned count, bool on);

/// A 16-bit out and in. Only for addresses that permit() turned on: a port instruction without
/// the permission kills the process.
void out16(std::uint16_t address, std::uint16_t word);
std::uint16_t in16(std::uint16_t address);

} // namespace PortInstructions
