# The Windows packages, made from the cross build: `cmake --build DIR --target windows_packages`
# writes into DIR/packages
#   tandrel-threads-<version>-win64.zip  the stripped programs, README.txt and LICENSE.txt in one
#                                        folder, to run from anywhere;
#   tandrel-threads-<version>-setup.exe  the same files installed under Program Files by an
#                                        installer made with NSIS (cmake/Installer.nsi.in).
# scripts/package-windows.sh installs what is missing and does it all.
find_program(TANDREL_MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH)
find_program(TANDREL_ZIP zip NO_CMAKE_FIND_ROOT_PATH)
if(NOT TANDREL_MAKENSIS OR NOT TANDREL_ZIP)
  message(STATUS "makensis or zip not found: the Windows packages cannot be made")
  return()
endif()

set(package_name tandrel-threads-${PROJECT_VERSION})
set(package_dir ${CMAKE_BINARY_DIR}/packages)
set(TANDREL_PACKAGE_STAGE ${package_dir}/${package_name}-win64)
set(TANDREL_SETUP_EXE ${package_dir}/${package_name}-setup.exe)
set(zip_file ${package_dir}/${package_name}-win64.zip)
set(readme ${CMAKE_BINARY_DIR}/packaging/README.txt)
set(license ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt)
set(nsi ${CMAKE_BINARY_DIR}/packaging/tandrel-threads.nsi)
file(MAKE_DIRECTORY ${package_dir})
# Notepad before Windows 10 1809 shows a file with bare LF line ends as one long line.
configure_file(${PROJECT_SOURCE_DIR}/cmake/README-windows.txt.in ${readme} @ONLY
  NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${license} @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/cmake/Installer.nsi.in ${nsi} @ONLY)

add_custom_command(
  OUTPUT ${zip_file} ${TANDREL_SETUP_EXE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TANDREL_PACKAGE_STAGE} ${zip_file}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TANDREL_PACKAGE_STAGE}
  COMMAND ${CMAKE_STRIP} -o ${TANDREL_PACKAGE_STAGE}/tandrel-threads.exe
    $<TARGET_FILE:tandrel-threads>
  COMMAND ${CMAKE_STRIP} -o ${TANDREL_PACKAGE_STAGE}/tandrel-bench-cli.exe
    $<TARGET_FILE:tandrel-bench-cli>
  COMMAND ${CMAKE_COMMAND} -E copy ${readme} ${license} ${TANDREL_PACKAGE_STAGE}
  # -X: no Unix owners or permissions, which Windows would not use.
  COMMAND ${TANDREL_ZIP} -qrX9 ${zip_file} ${package_name}-win64
  # -WX: a warning (a file or a page that went missing) fails the build.
  COMMAND ${TANDREL_MAKENSIS} -V2 -WX ${nsi}
  DEPENDS tandrel-threads tandrel-bench-cli ${readme} ${license} ${nsi} ${TANDREL_APP_ICON}
  WORKING_DIRECTORY ${package_dir}
  COMMENT "Packing the Windows programs: ${package_name}-win64.zip and ${package_name}-setup.exe"
  VERBATIM)
add_custom_target(windows_packages DEPENDS ${zip_file} ${TANDREL_SETUP_EXE})
