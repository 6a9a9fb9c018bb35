# What the toolchain files beside this one share: a build for another Debian architecture by
# Debian's cross compiler, against the development packages of that architecture installed
# through multiarch (qt6-base-dev:ARCH), with the build machine's own moc and uic
# (qt6-base-dev-tools, and qt6-base-dev for the CMake files that describe them). The including
# file sets TESTER_CROSS_PROCESSOR, TESTER_CROSS_COMPILER (the cross compiler's prefix) and
# TESTER_CROSS_MULTIARCH (where that architecture's libraries are), and TESTER_CROSS_DEB_ARCH (the
# Debian architecture, which cmake/Install.cmake packages for). scripts/cross-build makes
# such a machine in a root of its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${TESTER_CROSS_PROCESSOR})
set(CMAKE_CXX_COMPILER ${TESTER_CROSS_COMPILER}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TESTER_CROSS_MULTIARCH})

# Only that architecture's libraries, headers and pkg-config files; programs are the build
# machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TESTER_CROSS_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)

# Qt's tools that run during the build (moc, uic) are those of the build machine.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
    OUTPUT_VARIABLE build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${build_multiarch}/cmake)
