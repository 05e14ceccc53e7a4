# The folders of src/ in layer order: a file may include headers of its own folder and of the
# folders before it, never of one after it, so every arrow runs downward. Folders on one line
# are peers (joined by commas) and include none of each other: the two widget kits.
#
# Toolkits stay where they belong: Qt headers only in the Qt kit, the entry points and the
# Qt-backed system files (*_qt.cpp); Windows headers never in the layers that hold no
# platform code (the view, the catalogue, the protocol, the update loop, the forms, the Qt kit).
#
# Used two ways: included at configure time (tarvik_check_layers fails the configuration),
# and as a test: cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

set(TARVIK_LAYERS
  "platform"
  "view"
  "catalogue"
  "settings"
  "serial"
  "protocol"
  "engine"
  "records"
  "remote"
  "forms"
  "ui_qt,ui_win32"
  "cli"
  "startup")

# The folders without platform code of their own: no Windows header there.
set(TARVIK_PORTABLE_LAYERS view catalogue protocol engine forms ui_qt)

# Rank of a folder in the table, or -1 for a folder the table does not know.
function(_tarvik_layer_rank folder out)
  set(rank 0)
  foreach(line IN LISTS TARVIK_LAYERS)
    string(REPLACE "," ";" peers "${line}")
    if(folder IN_LIST peers)
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# Every include of src/ that breaks the rules, one per line, in problems_var.
function(tarvik_layer_problems src_dir problems_var)
  set(problems "")
  file(GLOB_RECURSE files RELATIVE "${src_dir}" "${src_dir}/*.h" "${src_dir}/*.cpp")
  foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" folder "${file}")
    if(folder STREQUAL file)
      continue()  # a file at the top of src/
    endif()
    _tarvik_layer_rank("${folder}" rank)
    if(rank EQUAL -1)
      string(APPEND problems "${file}: its folder ${folder} is not in the layer table\n")
      continue()
    endif()
    get_filename_component(name "${file}" NAME_WE)
    file(STRINGS "${src_dir}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "\"([^/\"]+)/[^\"]+\"")
        set(target "${CMAKE_MATCH_1}")
        if(target STREQUAL folder)
          continue()
        endif()
        _tarvik_layer_rank("${target}" target_rank)
        if(target_rank EQUAL -1 OR NOT target_rank LESS rank)
          string(APPEND problems "${file}: ${line} (${folder} may not include ${target})\n")
        endif()
      elseif(line MATCHES "<(Q[A-Za-z]*(/[^>]*)?|qt[a-z0-9]*/[^>]*)>")
        if(NOT folder MATCHES "^(ui_qt|startup)$" AND NOT name MATCHES "_qt$")
          string(APPEND problems "${file}: ${line} (Qt outside the Qt kit)\n")
        endif()
      elseif(line MATCHES "<(windows|winsock2|ws2tcpip|commctrl|shellapi|setupapi)\\.h>")
        if(folder IN_LIST TARVIK_PORTABLE_LAYERS)
          string(APPEND problems "${file}: ${line} (Windows in a portable layer)\n")
        endif()
      endif()
    endforeach()
  endforeach()
  set(${problems_var} "${problems}" PARENT_SCOPE)
endfunction()

function(tarvik_check_layers src_dir)
  tarvik_layer_problems("${src_dir}" problems)
  if(problems)
    message(FATAL_ERROR "Includes that run against the layers (cmake/CheckLayers.cmake):\n${problems}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SOURCE_DIR)
  tarvik_layer_problems("${SOURCE_DIR}" problems)
  if(problems)
    message(FATAL_ERROR "Includes that run against the layers:\n${problems}")
  endif()
  message(STATUS "Every include of ${SOURCE_DIR} runs downward")
endif()
