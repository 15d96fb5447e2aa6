# The Debian package: `cpack -G DEB` in a configured build directory (scripts/package.sh does
# it all). Its dependencies are read from the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME tandrel-threads)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tandrel Threads Benchmark developers")
set(CPACK_PACKAGE_CONTACT "The Tandrel Threads Benchmark developers <tandrel-threads@localhost>")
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
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
include(CPack)
