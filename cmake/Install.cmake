# Installation as a desktop program, and the Debian package (cpack -G DEB).
#
# Installing grants nothing: the tester reaches the port through ppdev, which the group lp may
# use. Only for --direct does the administrator opt in with sbin/tester-paralela-habilitar-porta,
# which restricts the real tester to the group lp and gives it CAP_SYS_RAWIO (see
# data/man/tester-paralela.1).

include(GNUInstallDirs)

set(TP_DATA ${PROJECT_SOURCE_DIR}/data)

# Facts a distribution's packager sets, with defaults that are honest placeholders: the project
# has no web home of its own, so the homepage (and the AppStream ID built the same way) lie
# under the reserved top-level domain .invalid, which can never be someone else's.
set(TESTER_MAINTAINER "Tester de porta paralela developers <tester-paralela@packages.invalid>"
    CACHE STRING "The Debian package's Maintainer: \"Name <address>\"")
set(TESTER_HOMEPAGE "https://tester-paralela.invalid"
    CACHE STRING "The project's homepage, under which the AppStream screenshots lie")
set(TESTER_APPSTREAM_ID "invalid.tester_paralela.TesterParalela"
    CACHE STRING "The AppStream component ID (reverse DNS)")
# This release's date, in the changelog and the AppStream metadata.
set(TESTER_RELEASE_DATE 2027-01-01)
set(TESTER_RELEASE_DATE_RFC2822 "Fri, 01 Jan 2027 00:00:00 +0000")

install(TARGETS tester-paralela tester-paralela-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${TP_DATA}/tester-paralela-habilitar-porta
    DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(FILES ${TP_DATA}/tester-paralela.desktop ${TP_DATA}/tester-paralela-sim.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# AppStream: what software centres list; the ID's file name is the ID.
configure_file(${TP_DATA}/tester-paralela.metainfo.xml.in
    ${CMAKE_CURRENT_BINARY_DIR}/${TESTER_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${TESTER_APPSTREAM_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The licence and the changelog, where Debian keeps them: a native package's changelog is
# changelog.gz, compressed as man pages are.
set(tp_doc ${CMAKE_INSTALL_DATADIR}/doc/tester-paralela)
configure_file(${TP_DATA}/debian/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright @ONLY)
configure_file(${TP_DATA}/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
        > ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
    VERBATIM)
add_custom_target(package-doc ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz
    DESTINATION ${tp_doc})
install(FILES ${TP_DATA}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME tester-paralela)
install(FILES ${TP_DATA}/icons/tester-paralela.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man pages go out compressed, as Debian ships them; -n keeps the archive reproducible. The
# Brazilian Portuguese pages, under the same names, go to man/pt_BR/, where man looks under a
# pt_BR locale.
set(tp_man_pages)
foreach(lang "" pt_BR)
    foreach(page tester-paralela.1 tester-paralela-sim.1 tester-paralela-habilitar-porta.8)
        if(lang)
            set(src ${TP_DATA}/man/${lang}/${page})
            set(outdir ${CMAKE_CURRENT_BINARY_DIR}/man/${lang})
            set(dest ${CMAKE_INSTALL_MANDIR}/${lang})
        else()
            set(src ${TP_DATA}/man/${page})
            set(outdir ${CMAKE_CURRENT_BINARY_DIR}/man)
            set(dest ${CMAKE_INSTALL_MANDIR})
        endif()
        set(out ${outdir}/${page}.gz)
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
            COMMAND gzip -9 -n -c ${src} > ${out}
            DEPENDS ${src}
            VERBATIM)
        list(APPEND tp_man_pages ${out})
        string(REGEX MATCH "[0-9]$" section ${page})
        install(FILES ${out} DESTINATION ${dest}/man${section})
    endforeach()
endforeach()
add_custom_target(man-pages ALL DEPENDS ${tp_man_pages})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tester-paralela)
set(CPACK_PACKAGE_VENDOR "Tester de porta paralela")
set(CPACK_PACKAGE_CONTACT "${TESTER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESTER_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "parallel port tester with LEDs (Portuguese UI)")
# Lines of at most 80 columns, as Debian's policy asks; cpack copies them as they are.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A desktop tool for testing a PC's parallel port with LEDs wired to its\n"
    "pins. Its window (in Portuguese) switches each data and control line,\n"
    "sends a typed byte and runs a running-light effect.\n"
    "\n"
    "The package also holds tester-paralela-sim, the same window on a\n"
    "simulated port. The tester reaches the port through ppdev: membership of\n"
    "the group lp is the whole set-up, and installing grants nothing. For\n"
    "kernels without ppdev, tester-paralela-habilitar-porta lets the members\n"
    "of the group lp use direct port access (tester-paralela --direct).")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The form is laid out for Liberation Sans: without it the captions run into the boxes. The
# libraries found by dpkg-shlibdeps are added after it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
# setcap, for the opt-in to --direct only.
# Qt's own texts (the context menus) in Brazilian Portuguese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcap2-bin, qt6-translations-l10n")
# An upgrade replaces the binary and with it the capability; the maintainer script gives it
# back when the administrator has opted in.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${TP_DATA}/debian/postinst ${TP_DATA}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A build for another architecture (cmake/cross/) is packaged for that one, not for this machine's.
if(TESTER_CROSS_DEB_ARCH)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TESTER_CROSS_DEB_ARCH})
endif()
include(CPack)
