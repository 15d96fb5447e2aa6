# The Windows programs' resources: a version resource from the project's version and the
# program's icon, made at build time from the same drawing as the Qt window's icon.
if(NOT WIN32)
  return()
endif()

enable_language(RC)

# The icon is drawn by a small program for the build machine, compiled by its own compiler.
find_program(TANDREL_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(TANDREL_APP_ICON ${CMAKE_BINARY_DIR}/resources/tandrel-threads.ico)
add_custom_command(
  OUTPUT ${TANDREL_APP_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND ${TANDREL_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/tools/MakeIco.cpp ${PROJECT_SOURCE_DIR}/platform/AppIconPixels.cpp
    -o ${CMAKE_BINARY_DIR}/resources/make-ico
  COMMAND ${CMAKE_BINARY_DIR}/resources/make-ico ${TANDREL_APP_ICON}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/MakeIco.cpp ${PROJECT_SOURCE_DIR}/platform/AppIconPixels.cpp
    ${PROJECT_SOURCE_DIR}/platform/AppIconPixels.h
  COMMENT "Drawing the program's icon"
  VERBATIM)
add_custom_target(tandrel_app_icon DEPENDS ${TANDREL_APP_ICON})

# Gives `target` the icon and a version resource describing it as `description`.
function(tandrel_windows_resources target description)
  set(TANDREL_RC_DESCRIPTION "${description}")
  set(TANDREL_RC_FILE_NAME "${target}.exe")
  set(TANDREL_RC_ICON "${TANDREL_APP_ICON}")
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TANDREL_APP_ICON})
  add_dependencies(${target} tandrel_app_icon)
endfunction()
