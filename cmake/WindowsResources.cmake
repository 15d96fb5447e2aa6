# The Windows programs' resources: a version resource from the project's version and the
# program's icon, made at build time from the same SVG as the window's and the desktop's icon.
if(NOT WIN32)
  return()
endif()

enable_language(RC)

# The icon: PNGs rendered from the one drawing of it, desktop/tandrel-threads.svg, by
# rsvg-convert (Debian's librsvg2-bin), packed into an .ico by a small program for the build
# machine, compiled by its own compiler.
find_program(TANDREL_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(TANDREL_RSVG_CONVERT NAMES rsvg-convert REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(icon_svg ${PROJECT_SOURCE_DIR}/desktop/tandrel-threads.svg)
set(icon_dir ${CMAKE_BINARY_DIR}/resources)
set(TANDREL_APP_ICON ${icon_dir}/tandrel-threads.ico)
set(icon_render_commands)
set(icon_pngs)
foreach(size 16 24 32 48 64 256)
  list(APPEND icon_render_commands
    COMMAND ${TANDREL_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon_dir}/icon-${size}.png ${icon_svg})
  list(APPEND icon_pngs ${icon_dir}/icon-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${TANDREL_APP_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  ${icon_render_commands}
  COMMAND ${TANDREL_HOST_CXX} -std=c++20 -O1 ${PROJECT_SOURCE_DIR}/tools/MakeIco.cpp
    -o ${icon_dir}/make-ico
  COMMAND ${icon_dir}/make-ico ${TANDREL_APP_ICON} ${icon_pngs}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/MakeIco.cpp ${icon_svg}
  COMMENT "Drawing the program's icon"
  VERBATIM)
add_custom_target(tandrel_app_icon DEPENDS ${TANDREL_APP_ICON})

set(TANDREL_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/Program.manifest)

# Gives `target` the icon and a version resource describing it as `description`.
function(tandrel_windows_resources target description)
  set(TANDREL_RC_DESCRIPTION "${description}")
  set(TANDREL_RC_FILE_NAME "${target}.exe")
  set(TANDREL_RC_ICON "${TANDREL_APP_ICON}")
  set(TANDREL_RC_MANIFEST "${TANDREL_MANIFEST}")
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${TANDREL_APP_ICON};${TANDREL_MANIFEST}")
  add_dependencies(${target} tandrel_app_icon)
endfunction()

# Gives `target` (a test program that opens the window) the programs' manifest alone, so that
# it meets the screen's resolution as they do.
function(tandrel_windows_manifest target)
  set(TANDREL_RC_MANIFEST "${TANDREL_MANIFEST}")
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}-manifest.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Manifest.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TANDREL_MANIFEST})
endfunction()
