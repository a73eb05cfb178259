# arbolith_layer(TARGET FOLDER [LINKS LIBRARY ...]): the include root of one
# layer's library, and the layers it uses.
#
# Headers are named from the top of the tree ("model/turtle.h"), but a layer
# must see only its own folder and those of the layers it links. So each
# library's include root is a folder of the build tree holding one link,
# FOLDER -> the source folder, and a library reaches another layer's headers
# only through linking it: an include of a layer above (numeric/ naming
# "model/turtle.h") finds no such file and fails the build. Each header of
# the folder is also compiled on its own with the layer's include roots
# (the target TARGET_headers), so that a header no source of its layer
# includes is held to the same rule, and stands alone. A path relative to
# the including file ("../driver/grower/seed.h") is found beside it whatever the
# roots: the test Layers.IncludesReachOnlyDownwards
# (cmake/check_layer_includes.cmake) refuses those, and any include root that
# exposes the source tree, and Layers.LibrariesNeedOnlyLayersBelow
# (cmake/check_layer_symbols.cmake) a library needing what only a layer not
# below defines.
#
# Where links cannot be made (Windows without the right to make them) the
# root of the source tree stands in: that build compiles, but no longer
# refuses an upward include, and that test fails to say so; the Linux
# builds still refuse.
function(arbolith_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LINKS")
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  set(link ${root}/${folder})
  set(target_folder ${PROJECT_SOURCE_DIR}/${folder})
  # The link is made again unless it names this source tree's folder: a
  # build tree moved or copied with its checkout keeps links to the old
  # tree's absolute paths, which would dangle, or silently build against
  # the other tree's headers.
  set(made 0)
  set(current "")
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
  endif()
  if(NOT current STREQUAL target_folder)
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    elseif(EXISTS ${link})
      file(REMOVE_RECURSE ${link})  # a copy made by a copier that follows links
    endif()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${target_folder} ${link} RESULT made SYMBOLIC)
  endif()
  if(made STREQUAL "0")
    target_include_directories(${target} PUBLIC ${root})
  else()
    message(STATUS "${folder}/: no link in the build tree (${made}); upward includes not refused")
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
  target_compile_options(${target} PRIVATE ${ARBOLITH_WARNINGS})
  if(arg_LINKS)
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
  endif()

  if(NOT ARBOLITH_TESTS OR NOT ARBOLITH_HEADER_CHECKS)
    return()
  endif()
  file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR}/${folder} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  set(checks)
  foreach(header ${headers})
    string(REPLACE ".h" ".cpp" check ${root}/headers/${header})
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${folder}/${header}\"\n")
    list(APPEND checks ${check})
  endforeach()
  add_library(${target}_headers OBJECT ${checks})
  # The library's own usage: its include root, those of the layers it
  # links, and its public flags.
  target_link_libraries(${target}_headers PRIVATE ${target})
  target_compile_options(${target}_headers PRIVATE ${ARBOLITH_WARNINGS})
endfunction()
