# cmake -DSOURCE_DIR=<tree> [-DINCLUDE_DIRS=<file>] [-DBINARY_DIR=<build>]
#       -P check_layer_includes.cmake
#
# Holds the layers to their order where the compiler alone would not. The
# include roots of cmake/arbolith_layer.cmake refuse "model/turtle.h" named
# from numeric/, but a path relative to the including file
# ("../driver/grower/seed.h") is found beside it before any root is searched, and
# an include root that exposes the source tree would let everything through.
# So this reads every #include of each layer's folder and refuses:
#  - any path with a "..", whatever the layer;
#  - a path not named from the top of the tree by a layer that folder may
#    use: its own, or one below it (numeric/ and platform/ see nothing of
#    each other; driver/console/ and web/, the two faces, may use
#    driver/grower/ and all below, and nothing of each other);
#  - an <...> include whose first folder is one of the project's own;
#  - a header named by a macro (#include NAME), whose path it cannot read.
# A directive continued by a backslash is read whole, as the preprocessor
# reads it; #include_next and #import are read as #include.
# With INCLUDE_DIRS (lines "folder;dir;dir...", the include directories of
# each layer's targets as the build has them) it also refuses a directory in
# the source tree outside the build tree, and a layer root of build/layers/
# that the folder may not use.
# Each refusal is printed as "refused: FILE:LINE: ... (reason)".
cmake_minimum_required(VERSION 3.20)  # the policies of the project (IN_LIST)

include(${CMAKE_CURRENT_LIST_DIR}/layer_order.cmake)
set(layers platform numeric model driver/grower driver/console web)
# Folders of the tree that a layer's source must never name.
set(project_folders platform numeric model driver web tests tools fuzz bench scene scripts cmake)

# The layer a path named from the top of the tree belongs to: the longest
# layer folder it starts with, else its first folder (tests/, or driver/
# itself, which holds no sources of its own).
function(layer_of path out)
  string(REGEX MATCH "^[^/]*" owner "${path}")
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}/" n)
    string(SUBSTRING "${path}" 0 ${n} start)
    if(start STREQUAL "${layer}/")
      set(owner ${layer})
    endif()
  endforeach()
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

set(refusals 0)
string(ASCII 1 aside_backslash)
string(ASCII 2 aside_semicolon)
string(ASCII 3 aside_open)
string(ASCII 4 aside_close)
macro(refuse where what why)
  message("refused: ${where}: ${what} (${why})")
  math(EXPR refusals "${refusals} + 1")
endmacro()

foreach(layer ${layers})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${layer})
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
       ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.hpp ${SOURCE_DIR}/${layer}/*.inc
       ${SOURCE_DIR}/${layer}/*.c ${SOURCE_DIR}/${layer}/*.cc ${SOURCE_DIR}/${layer}/*.cpp
       ${SOURCE_DIR}/${layer}/*.in)
  foreach(file ${files})
    # The file as a list of its lines. In a CMake list a ";" would cut a
    # line, a "[" would join the lines up to its "]" and a backslash would
    # join a line to the next, so the three stand aside as control
    # characters until a line is taken whole.
    file(READ ${SOURCE_DIR}/${file} text)
    string(REPLACE "\\" "${aside_backslash}" text "${text}")
    string(REPLACE ";" "${aside_semicolon}" text "${text}")
    string(REPLACE "[" "${aside_open}" text "${text}")
    string(REPLACE "]" "${aside_close}" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    set(continued OFF)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REPLACE "${aside_semicolon}" ";" line "${line}")
      string(REPLACE "${aside_open}" "[" line "${line}")
      string(REPLACE "${aside_close}" "]" line "${line}")
      # A line ending in a backslash goes on on the next, for the
      # preprocessor as here; the directive is told by its first line.
      if(continued)
        set(line "${head}${line}")
      else()
        set(first_number ${number})
      endif()
      if(line MATCHES "${aside_backslash}\r?$")
        string(REGEX REPLACE "${aside_backslash}\r?$" "" head "${line}")
        set(continued ON)
        continue()
      endif()
      set(continued OFF)
      string(REPLACE "${aside_backslash}" "\\" line "${line}")
      if(NOT line MATCHES "^[ \t]*#[ \t]*(include|include_next|import)([^A-Za-z0-9_].*)?$")
        continue()
      endif()
      set(where "${file}:${first_number}")
      # A header named by a macro is found where the compiler finds it, which
      # this reading cannot tell: refused, as the tree has none.
      if(NOT line MATCHES "^[ \t]*#[ \t]*[a-z_]+[ \t]*([\"<])([^\">]*)[\">]")
        refuse("${where}" "${line}" "a header named by a macro")
        continue()
      endif()
      set(angle OFF)
      if(CMAKE_MATCH_1 STREQUAL "<")
        set(angle ON)
      endif()
      set(path "${CMAKE_MATCH_2}")
      string(REGEX MATCH "^[^/\\\\]*" first "${path}")
      layer_of("${path}" owner)
      if(path MATCHES "(^|[/\\\\])\\.\\.([/\\\\]|$)")
        refuse("${where}" "${path}" "a path reaching out of its folder by ..")
      elseif(NOT angle AND NOT path MATCHES "[/\\\\]")
        refuse("${where}" "${path}" "headers are named from the top of the tree")
      elseif(NOT angle OR first IN_LIST project_folders)
        if(NOT owner IN_LIST allowed_${layer})
          refuse("${where}" "${path}" "${layer}/ may use only ${allowed_${layer}}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(DEFINED INCLUDE_DIRS)
  file(STRINGS ${INCLUDE_DIRS} entries)
  foreach(entry IN LISTS entries)
    list(POP_FRONT entry layer)
    foreach(dir IN LISTS entry)
      file(TO_CMAKE_PATH "${dir}" dir)
      string(FIND "${dir}/" "${BINARY_DIR}/" in_build)
      string(FIND "${dir}/" "${SOURCE_DIR}/" in_source)
      string(FIND "${dir}/" "${BINARY_DIR}/layers/" in_layers)
      if(in_layers EQUAL 0)
        string(LENGTH "${BINARY_DIR}/layers/" skip)
        string(SUBSTRING "${dir}/" ${skip} -1 rest)
        layer_of("${rest}" root)
        if(NOT root IN_LIST allowed_${layer})
          refuse("${layer}/'s include directories" "${dir}"
                 "${layer}/ may use only ${allowed_${layer}}")
        endif()
      elseif(in_build EQUAL 0)
      elseif(in_source EQUAL 0)
        refuse("${layer}/'s include directories" "${dir}"
               "exposes the source tree; were the links of build/layers/ not made?")
      endif()
    endforeach()
  endforeach()
endif()

if(refusals GREATER 0)
  message(FATAL_ERROR "${refusals} include(s) reach outside what the layer may use")
endif()
message("every include of the layers reaches only its own layer or those below")
