# A release's window on Windows, <release>.exe: the forms over the Win32 kit, a GUI program
# linked statically (no DLL beside it), with its resources: the manifest (common controls
# version 6, the screen density per monitor, no elevation), the program's icon (made from
# packaging/icon.svg by rsvg-convert and icotool, where both are found) and a version
# resource that names the release and the program's version.
#
#   tarvik_add_windows_window(<target> <release data target> "<identity>")
#   tarvik_add_windows_resources(<target> "<identity>" WINDOW|TOOL)   (also for the tool)
if(NOT WIN32)
  return()
endif()
enable_language(RC)

find_program(TARVIK_RSVG_CONVERT rsvg-convert)
find_program(TARVIK_ICOTOOL icotool)
set(_tarvik_windows_icon "${PROJECT_BINARY_DIR}/windows-icon/tarvik.ico")
if(TARVIK_RSVG_CONVERT AND TARVIK_ICOTOOL)
  set(_sizes 16 24 32 48 64 128)
  set(_pngs "")
  set(_commands "")
  foreach(size IN LISTS _sizes ITEMS 256)
    set(png "${PROJECT_BINARY_DIR}/windows-icon/icon-${size}.png")
    list(APPEND _pngs "${png}")
    list(APPEND _commands COMMAND "${TARVIK_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}"
                          "${PROJECT_SOURCE_DIR}/packaging/icon.svg")
  endforeach()
  list(POP_BACK _pngs _large)
  # The small sizes as bitmaps, the largest as PNG, as Windows keeps icons.
  add_custom_command(OUTPUT "${_tarvik_windows_icon}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/windows-icon"
    ${_commands}
    COMMAND "${TARVIK_ICOTOOL}" -c -o "${_tarvik_windows_icon}" ${_pngs} "--raw=${_large}"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/icon.svg"
    COMMENT "Making the Windows icon" VERBATIM)
  add_custom_target(tarvik_windows_icon DEPENDS "${_tarvik_windows_icon}")
else()
  message(STATUS "rsvg-convert or icotool missing: the Windows window is built without its icon")
endif()

# The resources of a program on Windows: its manifest, the icon and a version resource that
# names the release. A window asks for the common controls of version 6 and declares the
# density per monitor; the console tool needs neither. Both run without elevation.
#
#   tarvik_add_windows_resources(<target> "<identity>" WINDOW|TOOL)
function(tarvik_add_windows_resources target identity kind)
  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${target}.windows")
  file(MAKE_DIRECTORY "${gen}")
  set(TARGET "${target}")
  set(PROGRAM_VERSION "${PROJECT_VERSION}")
  # Four numbers, as a version resource counts.
  string(REPLACE "." ";" numbers "${PROJECT_VERSION}")
  list(APPEND numbers 0 0 0 0)
  list(SUBLIST numbers 0 4 numbers)
  list(JOIN numbers "." WINDOWS_VERSION)
  list(JOIN numbers "," WINDOWS_VERSION_COMMAS)
  if(identity STREQUAL "")
    set(RELEASE_TEXT "${target}")
  else()
    set(RELEASE_TEXT "${identity}")
  endif()
  if(kind STREQUAL "WINDOW")
    set(DESCRIPTION "Tarvik ${RELEASE_TEXT}")
  elseif(kind STREQUAL "TOOL")
    set(DESCRIPTION "Tarvik ${RELEASE_TEXT} headless tool")
  else()
    message(FATAL_ERROR "tarvik_add_windows_resources: WINDOW or TOOL, not '${kind}'")
  endif()
  # The manifest is XML; the resource script's strings double their quotes.
  set(XML_DESCRIPTION "${DESCRIPTION}")
  string(REPLACE "&" "&amp;" XML_DESCRIPTION "${XML_DESCRIPTION}")
  string(REPLACE "<" "&lt;" XML_DESCRIPTION "${XML_DESCRIPTION}")
  string(REPLACE ">" "&gt;" XML_DESCRIPTION "${XML_DESCRIPTION}")
  string(REPLACE "\"" "&quot;" XML_DESCRIPTION "${XML_DESCRIPTION}")
  string(REPLACE "\"" "\"\"" DESCRIPTION "${DESCRIPTION}")
  string(REPLACE "\"" "\"\"" RELEASE_TEXT "${RELEASE_TEXT}")
  set(MANIFEST_FILE "${gen}/${target}.manifest")
  set(template "${PROJECT_SOURCE_DIR}/src/startup/windows.manifest.in")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${template}")
  file(READ "${template}" manifest)
  if(kind STREQUAL "TOOL")
    string(REGEX REPLACE " *<!-- window -->.*<!-- /window -->\n" "" manifest "${manifest}")
  endif()
  file(CONFIGURE OUTPUT "${MANIFEST_FILE}" CONTENT "${manifest}" @ONLY)
  set(depends "${MANIFEST_FILE}")
  set(icon "${PROJECT_BINARY_DIR}/windows-icon/tarvik.ico")
  if(TARGET tarvik_windows_icon)
    set(ICON_LINE "1 ICON \"${icon}\"")
    list(APPEND depends "${icon}")
    add_dependencies(${target} tarvik_windows_icon)
  else()
    set(ICON_LINE "")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/src/startup/windows.rc.in" "${gen}/${target}.rc" @ONLY)
  set_source_files_properties("${gen}/${target}.rc" PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE "${gen}/${target}.rc")
endfunction()

function(tarvik_add_windows_window target data identity)
  add_executable(${target} WIN32 "${PROJECT_SOURCE_DIR}/src/startup/main_win32.cpp")
  target_link_libraries(${target} PRIVATE ${data} tarvik_win32)
  tarvik_add_windows_resources(${target} "${identity}" WINDOW)
endfunction()
