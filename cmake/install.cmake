# Install and package: the two programs, their manual page, the guides,
# the example door directory, the licence and the change log, laid out as a Debian
# package lays them out.
#
#   cmake --install build [--prefix P] [--strip]
#   cd build && cpack -G DEB

include(GNUInstallDirs)

set(KVRN_PACKAGE_NAME "kvrn-door")
# The project has no mail address of its own: the default names the
# developers with an address under .invalid, which never reaches anyone
# and says so. Whoever hands a package on sets their own.
set(KVRN_PACKAGE_MAINTAINER "KVRN door developers <kvrn-door@noreply.invalid>"
    CACHE STRING "The Debian package's Maintainer field")
set(KVRN_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${KVRN_PACKAGE_NAME}")

install(TARGETS KVRN1 KVRN2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# One manual page describes both programs; KVRN1's is a link to it.
# Compressed as Debian's policy asks (-n: no time stamp, so builds repeat).
set(kvrn_man_dir "${PROJECT_BINARY_DIR}/man")
add_custom_command(
  OUTPUT "${kvrn_man_dir}/KVRN2.1.gz"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${kvrn_man_dir}"
  COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/man/KVRN2.1" > "${kvrn_man_dir}/KVRN2.1.gz"
  COMMAND ${CMAKE_COMMAND} -E create_symlink KVRN2.1.gz "${kvrn_man_dir}/KVRN1.1.gz"
  DEPENDS "${PROJECT_SOURCE_DIR}/man/KVRN2.1"
  COMMENT "Compressing the manual page")
add_custom_target(manual_page ALL DEPENDS "${kvrn_man_dir}/KVRN2.1.gz")
install(FILES "${kvrn_man_dir}/KVRN2.1.gz" "${kvrn_man_dir}/KVRN1.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The licence as Debian's machine-readable copyright file, made from
# LICENSE so that its text stands in one place: the holder from its
# copyright line, the terms below it as the Expat licence (Debian's name
# for this MIT licence).
set(kvrn_packaging_dir "${PROJECT_BINARY_DIR}/packaging")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" kvrn_license)
if(NOT kvrn_license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(Permission [^\n].*)$")
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence's terms")
endif()
set(KVRN_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" kvrn_terms)
string(REPLACE "\n\n" "\n.\n" kvrn_terms "${kvrn_terms}")
string(REPLACE "\n" "\n " KVRN_LICENSE_TERMS " ${kvrn_terms}")
configure_file(packaging/copyright.in "${kvrn_packaging_dir}/copyright" @ONLY)

# The change log, compressed as the manual page is.
add_custom_command(
  OUTPUT "${kvrn_packaging_dir}/changelog.gz"
  COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/packaging/changelog" > "${kvrn_packaging_dir}/changelog.gz"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog"
  COMMENT "Compressing the change log")
add_custom_target(change_log ALL DEPENDS "${kvrn_packaging_dir}/changelog.gz")

install(FILES README.md "${kvrn_packaging_dir}/copyright" "${kvrn_packaging_dir}/changelog.gz"
        DESTINATION "${KVRN_DOC_DIR}")
# The guides keep their folder beside the README, so its links hold.
install(DIRECTORY docs/ DESTINATION "${KVRN_DOC_DIR}/docs")
install(DIRECTORY examples/ DESTINATION "${KVRN_DOC_DIR}/examples"
        REGEX "/(try|run|check|resend|[^/]*\\.BAT)$"
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                    WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME "${KVRN_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "KVRN door developers")
set(CPACK_PACKAGE_CONTACT "${KVRN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS door for archive restore requests (KVRN1, KVRN2)")
set(CPACK_PACKAGE_DESCRIPTION
    "A door program for bulletin-board systems on Linux. Started by the BBS with\n"
    "the caller's connection open on a serial port or a pseudo-terminal, it shows\n"
    "the caller a menu to read a help text, page through the list of files kept\n"
    "in an offline archive and request that one be restored, handing each\n"
    "request to the operator's script. The operator watches the visit on the\n"
    "local terminal. Two programs, KVRN2 (Vorbeck) and KVRN1 (Quandrel), differ\n"
    "only in a few texts.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KVRN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "comm")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The install and the package checked by their layout.
if(KVRN_TESTS)
  add_test(NAME install_layout
           COMMAND "${PROJECT_SOURCE_DIR}/tests/install/check-layout" "${PROJECT_BINARY_DIR}"
                   "${PROJECT_VERSION}")
endif()
