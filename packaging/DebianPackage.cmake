# The Debian package as Debian's policy wants it: manual pages, the copyright file and the
# changelog, each compressed with gzip -9n where Debian compresses; stripped programs; the
# dependencies the window needs that no library link shows; a maintainer from a setting.
set(UPDATER_PACKAGE_MAINTAINER "6210 Updater Maintainers <updater-maintainers@vantrel.example.com>"
    CACHE STRING "The package's Maintainer field: a name and a mail address, \"Name <address>\"")
set(UPDATER_PACKAGE_RELEASE 1 CACHE STRING "The package's revision of the project's version")
set(package_version ${PROJECT_VERSION}-${UPDATER_PACKAGE_RELEASE})
set(doc_folder ${CMAKE_INSTALL_DATADIR}/doc/vxi11-updater)
set(package_files ${CMAKE_CURRENT_BINARY_DIR}/package-files)

# The changelog's newest entry must be the package's version: a new version needs its entry.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/changelog.in changelog_top LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern "${package_version}")
if(NOT changelog_top MATCHES "^vxi11-updater \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog.in does not begin with an entry for version "
                      "${package_version}: add one for it")
endif()

# Manual pages: written in scdoc's markup in docs/man, the version filled in at configure time.
find_program(SCDOC scdoc REQUIRED DOC "Manual page compiler (Debian package scdoc)")
set(MAN_PAGES_DIR ${CMAKE_BINARY_DIR}/man CACHE INTERNAL "Folder of the built manual pages")
set(man_outputs)
foreach(program update6210 update6210-cli vxi11-tool unit6210-sim unit6210-mkimage)
  set(source ${package_files}/${program}.1.scd)
  set(page ${MAN_PAGES_DIR}/${program}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${program}.1.scd ${source} @ONLY)
  # The folder is made here: only some generators make an output's folder themselves.
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MAN_PAGES_DIR}
    COMMAND sh -c "\"$0\" <\"$1\" >\"$2\" && gzip -9n -c \"$2\" >\"$2.gz\"" ${SCDOC} ${source} ${page}
    DEPENDS ${source}
    COMMENT "Writing the manual page ${program}(1)"
    VERBATIM)
  list(APPEND man_outputs ${page} ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The Debian changelog, with the maintainer's name from the setting.
configure_file(changelog.in ${package_files}/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${package_files}/changelog.Debian.gz
  COMMAND sh -c "gzip -9n -c \"$0\" >\"$0.gz\"" ${package_files}/changelog.Debian
  DEPENDS ${package_files}/changelog.Debian
  VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${man_outputs} ${package_files}/changelog.Debian.gz)

install(FILES copyright ${package_files}/changelog.Debian.gz DESTINATION ${doc_folder})
install(FILES bash-completion/update6210-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vxi11-updater)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vxi11-updater)
set(CPACK_PACKAGE_VENDOR "6210 updater maintainers")
set(CPACK_PACKAGE_CONTACT "${UPDATER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${UPDATER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${UPDATER_PACKAGE_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "firmware updater for the model 6210 network instrument interface unit")
# The summary above is the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Brings a model 6210 unit up to firmware revision 00.07 over VXI-11: a window
for the service bench (update6210) and a command line for production lines
and scripts (update6210-cli), with the unit's image files, web pages and help.
.
Also included: vxi11-tool to find VXI-11 servers and query them,
unit6210-sim, a simulated 6210 unit for rehearsals and tests, and
unit6210-mkimage, which makes firmware image files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not found by the library links: the font the window is laid out for. The update journal's
# SQLite and the shop's libpq are linked, so dpkg-shlibdeps finds them (libsqlite3-0, libpq5).
# Qt's X11 platform plugin comes with libqt6gui6, which the window links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation | fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xchm")
# The maker's interface library (--interface-library) runs in a 32-bit Windows host under wine.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine, wine32")
# The programs are stripped and their debug information left out. "cpack -D
# CPACK_STRIP_FILES=OFF" makes CPack strip them itself and put the debug information into a
# separate vxi11-updater-dbgsym package.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# A build whose waits the tests may shorten makes no package (its manual pages are still built).
if(NOT UPDATER_TEST_TIME_SCALE)
  include(CPack)
endif()
