# cmake -DNM=<nm> -DLAYERS="platform=<lib>;numeric=<lib>;..."
#       -P check_layer_symbols.cmake
#
# The include check (check_layer_includes.cmake) sees only what a source
# names through #include; a function of a layer above declared by hand
# ("namespace arbolith { void Grow(); }") and called from below would still
# link, since the program links every layer. So this reads each layer's
# library and refuses a symbol of the program's namespace that it needs and
# that only a layer it may not use defines.
# Each refusal is printed as "refused: LAYER needs SYMBOL of OTHER".
cmake_minimum_required(VERSION 3.20)  # the policies of the project (IN_LIST)

include(${CMAKE_CURRENT_LIST_DIR}/layer_order.cmake)

# Lines "name type [value size]" (POSIX format); the program's own symbols
# are those whose mangled name holds its namespace.
function(symbols_of library kind out)
  execute_process(COMMAND ${NM} -g -P ${kind} ${library} OUTPUT_VARIABLE text
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]*8arbolith[^\n]*" lines "${text}")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ([A-Za-z])")
      set(name "${CMAKE_MATCH_1}")
      set(type "${CMAKE_MATCH_2}")
      if(kind STREQUAL "--undefined-only" OR NOT type MATCHES "^[Uu]$")
        list(APPEND names "${name}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(layers)
foreach(pair IN LISTS LAYERS)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 layer)
  list(GET pair 1 library)
  list(APPEND layers ${layer})
  set(library_${layer} ${library})
  symbols_of(${library} --defined-only defined_${layer})
endforeach()

set(refusals 0)
foreach(layer IN LISTS layers)
  symbols_of(${library_${layer}} --undefined-only needed)
  foreach(symbol IN LISTS needed)
    set(found_in)
    foreach(other IN LISTS layers)
      if(symbol IN_LIST defined_${other})
        list(APPEND found_in ${other})
      endif()
    endforeach()
    if(NOT found_in)
      continue()  # from outside the layers (a test's seam): the link decides
    endif()
    set(reachable OFF)
    foreach(other IN LISTS found_in)
      if(other IN_LIST allowed_${layer})
        set(reachable ON)
      endif()
    endforeach()
    if(NOT reachable)
      message("refused: ${layer} needs ${symbol} of ${found_in}")
      math(EXPR refusals "${refusals} + 1")
    endif()
  endforeach()
endforeach()

if(refusals GREATER 0)
  message(FATAL_ERROR "${refusals} symbol(s) needed from a layer not below")
endif()
message("every layer's library needs only its own symbols and those of the layers below")
