# The Debian package: `cpack -G DEB` in a configured build directory (scripts/package.sh does
# it all). Its dependencies are read from the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME tandrel-threads)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${TANDREL_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${TANDREL_VENDOR} <tandrel-threads@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CPU benchmark timing two workloads on threads of their own")
# One string: a list would reach the control file with ";" between its lines.
set(CPACK_PACKAGE_DESCRIPTION "\
A small CPU benchmark: a naive recursive Fibonacci and a spigot computation of\n\
15,000 digits of Pi run at the same time, each on a thread of its own, and are\n\
scored against a reference machine. The package holds the window program\n\
tandrel-threads, with its menu entry, and the console runner tandrel-bench-cli\n\
for servers, scripts and CI.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  # cpack would name the build machine's architecture.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The licence where Debian keeps every package's: /usr/share/doc/<package>/copyright, in the
# machine-readable form, its text indented and its empty lines written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" license_text "${license_text}")
string(STRIP "${license_text}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
set(copyright ${CMAKE_BINARY_DIR}/copyright)
file(WRITE ${copyright} "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: 2026 ${TANDREL_VENDOR}
License: MIT
 ${license_text}
")
install(FILES ${copyright} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

include(CPack)
