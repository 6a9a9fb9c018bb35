# The preset arm64: Debian's cross compiler g++-aarch64-linux-gnu and Qt's arm64 packages.
set(TESTER_CROSS_PROCESSOR aarch64)
set(TESTER_CROSS_COMPILER aarch64-linux-gnu)
set(TESTER_CROSS_MULTIARCH aarch64-linux-gnu)
set(TESTER_CROSS_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianMultiarch.cmake)

# The suites run on QEMU's user-mode emulation of arm64, where it is installed.
find_program(TESTER_ARM64_EMULATOR NAMES qemu-aarch64 qemu-aarch64-static)
if(TESTER_ARM64_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESTER_ARM64_EMULATOR})
endif()
