# The preset i386: Debian's cross compiler g++-i686-linux-gnu and Qt's i386 packages. The suites
# run as they are on an amd64 kernel that runs 32-bit programs (IA32 emulation).
set(TESTER_CROSS_PROCESSOR i686)
set(TESTER_CROSS_COMPILER i686-linux-gnu)
set(TESTER_CROSS_MULTIARCH i386-linux-gnu)
set(TESTER_CROSS_DEB_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/DebianMultiarch.cmake)
