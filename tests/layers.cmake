# The order of the layers, held by cmake/CheckLayerIncludes.cmake: on the
# tree as it is, with the include directories the build gives each layer,
# and on small planted trees, each of one include the check must refuse or
# let through, so that the check itself is seen to catch what it claims.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/layer_include_dirs.txt CONTENT
"platform;$<TARGET_PROPERTY:arbolith_platform,INCLUDE_DIRECTORIES>
numeric;$<TARGET_PROPERTY:arbolith_numeric,INCLUDE_DIRECTORIES>
model;$<TARGET_PROPERTY:arbolith_model,INCLUDE_DIRECTORIES>
driver;$<TARGET_PROPERTY:arbolith_driver,INCLUDE_DIRECTORIES>
driver;$<TARGET_PROPERTY:arbolith,INCLUDE_DIRECTORIES>
")
add_test(NAME Layers.IncludesReachOnlyDownwards
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -DBINARY_DIR=${PROJECT_BINARY_DIR}
                 -DINCLUDE_DIRS=${CMAKE_CURRENT_BINARY_DIR}/layer_include_dirs.txt
                 -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)

# The same order in what each layer's library needs of the others, where a
# hand-written declaration stands in for an include.
if(CMAKE_NM AND NOT MSVC)
  add_test(NAME Layers.LibrariesNeedOnlyLayersBelow
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM}
                   "-DLAYERS=platform=$<TARGET_FILE:arbolith_platform>;numeric=$<TARGET_FILE:arbolith_numeric>;model=$<TARGET_FILE:arbolith_model>;driver=$<TARGET_FILE:arbolith_driver>"
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerSymbols.cmake)
endif()

# name | folder | the planted line | what the check must print ("" where it
# must let the line through).
set(_arbolith_planted
  "RelativeUpward|numeric|#include \"../driver/seed.h\"|reaching out of its folder"
  "RelativeSideways|platform|#include \"../numeric/primitives.h\"|reaching out of its folder"
  "RelativeThroughOwnFolder|model|#  include \"model/../driver/seed.h\"|reaching out of its folder"
  "Upward|numeric|#include \"model/turtle.h\"|numeric/ may use only numeric"
  "Sideways|platform|#include \"numeric/primitives.h\"|platform/ may use only platform"
  "SidewaysUp|numeric|#include \"platform/memory.h\"|numeric/ may use only numeric"
  "ModelToDriver|model|#include \"driver/seed.h\"|model/ may use only model"
  "AngleUpward|model|#include <driver/seed.h>|model/ may use only model"
  "IntoTests|driver|#include \"tests/support.h\"|driver/ may use only driver"
  "BareName|driver|#include \"seed.h\"|named from the top of the tree"
  "WebUsesDriver|web|#include \"driver/dialogue.h\"|"
  "DriverSeesWeb|driver|#include \"web/page.h\"|driver/ may use only driver"
  "Downward|driver|#include \"model/turtle.h\"|"
  "SystemHeader|numeric|#include <cstdint>|")
foreach(row IN LISTS _arbolith_planted)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 folder)
  list(GET row 2 line)
  list(GET row 3 said)
  set(tree ${CMAKE_CURRENT_BINARY_DIR}/planted/${name})
  file(WRITE ${tree}/${folder}/planted.cpp "// planted by tests/layers.cmake\n${line}\n")
  add_test(NAME Layers.Planted.${name}
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
  if(said STREQUAL "")
    set_tests_properties(Layers.Planted.${name} PROPERTIES FAIL_REGULAR_EXPRESSION "refused")
  else()
    set_tests_properties(Layers.Planted.${name} PROPERTIES PASS_REGULAR_EXPRESSION
                         "refused: ${folder}/planted.cpp:2: .*${said}")
  endif()
endforeach()
