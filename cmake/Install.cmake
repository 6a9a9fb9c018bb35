# Installation as a desktop program, and the Debian package (cpack -G DEB).
#
# Installing grants nothing: the tester reaches the port through ppdev, which the group lp may
# use. Only for --direct does the administrator opt in with sbin/tester-paralela-habilitar-porta,
# which restricts the real tester to the group lp and gives it CAP_SYS_RAWIO (see
# data/man/tester-paralela.1).

include(GNUInstallDirs)

set(TP_DATA ${PROJECT_SOURCE_DIR}/data)

install(TARGETS tester-paralela tester-paralela-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${TP_DATA}/tester-paralela-habilitar-porta
    DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(FILES ${TP_DATA}/tester-paralela.desktop ${TP_DATA}/tester-paralela-sim.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TP_DATA}/icons/tester-paralela.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man pages go out compressed, as Debian ships them; -n keeps the archive reproducible.
set(tp_man_pages)
foreach(page tester-paralela.1 tester-paralela-sim.1 tester-paralela-habilitar-porta.8)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
        COMMAND gzip -9 -n -c ${TP_DATA}/man/${page} > ${out}
        DEPENDS ${TP_DATA}/man/${page}
        VERBATIM)
    list(APPEND tp_man_pages ${out})
    string(REGEX MATCH "[0-9]$" section ${page})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man-pages ALL DEPENDS ${tp_man_pages})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tester-paralela)
set(CPACK_PACKAGE_VENDOR "Tester de porta paralela")
set(CPACK_PACKAGE_CONTACT "Tester de porta paralela developers <tester-paralela@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "parallel port tester with LEDs (Portuguese UI)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A desktop tool for testing a PC's parallel port with LEDs wired to its pins. "
    "Its window (in Portuguese) switches each data and control line, sends a typed byte and "
    "runs a running-light effect.\n"
    "The package also holds tester-paralela-sim, the same window on a simulated port. "
    "The tester reaches the port through ppdev: membership of the group lp is the whole "
    "set-up, and installing grants nothing. For kernels without ppdev, "
    "tester-paralela-habilitar-porta lets the members of the group lp use direct port "
    "access (tester-paralela --direct).")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# setcap, for the opt-in to --direct only.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libcap2-bin)
# An upgrade replaces the binary and with it the capability; the maintainer script gives it
# back when the administrator has opted in.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${TP_DATA}/debian/postinst ${TP_DATA}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
