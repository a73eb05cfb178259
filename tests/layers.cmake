# The order of the layers, held by cmake/check_layer_includes.cmake: on the
# tree as it is, with the include directories the build gives each layer,
# and on small planted trees, each of one include the check must refuse or
# let through, so that the check itself is seen to catch what it claims.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/layer_include_dirs.txt CONTENT
"platform;$<TARGET_PROPERTY:arbolith_platform,INCLUDE_DIRECTORIES>
numeric;$<TARGET_PROPERTY:arbolith_numeric,INCLUDE_DIRECTORIES>
model;$<TARGET_PROPERTY:arbolith_model,INCLUDE_DIRECTORIES>
driver/grower;$<TARGET_PROPERTY:arbolith_grower,INCLUDE_DIRECTORIES>
driver/console;$<TARGET_PROPERTY:arbolith_console,INCLUDE_DIRECTORIES>
driver/console;$<TARGET_PROPERTY:arbolith,INCLUDE_DIRECTORIES>
web;$<TARGET_PROPERTY:arbolith_web,INCLUDE_DIRECTORIES>
")
add_test(NAME Layers.IncludesReachOnlyDownwards
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -DBINARY_DIR=${PROJECT_BINARY_DIR}
                 -DINCLUDE_DIRS=${CMAKE_CURRENT_BINARY_DIR}/layer_include_dirs.txt
                 -P ${PROJECT_SOURCE_DIR}/cmake/check_layer_includes.cmake)

# The same order in what each layer's library needs of the others, where a
# hand-written declaration stands in for an include.
if(CMAKE_NM AND NOT MSVC)
  add_test(NAME Layers.LibrariesNeedOnlyLayersBelow
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM}
                   "-DLAYERS=platform=$<TARGET_FILE:arbolith_platform>;numeric=$<TARGET_FILE:arbolith_numeric>;model=$<TARGET_FILE:arbolith_model>;driver/grower=$<TARGET_FILE:arbolith_grower>;driver/console=$<TARGET_FILE:arbolith_console>;web=$<TARGET_FILE:arbolith_web>"
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_layer_symbols.cmake)
endif()

# name | folder | the planted line | what the check must print ("" where it
# must let the line through) | the line it names, if not 2. "{open}" in a
# planted line is a "[", which a CMake list would otherwise pair.
set(_arbolith_planted
  "RelativeUpward|numeric|#include \"../driver/grower/seed.h\"|reaching out of its folder"
  "RelativeSideways|platform|#include \"../numeric/primitives.h\"|reaching out of its folder"
  "RelativeThroughOwnFolder|model|#  include \"model/../driver/grower/seed.h\"|reaching out of its folder"
  "Upward|numeric|#include \"model/turtle.h\"|numeric/ may use only numeric"
  "Sideways|platform|#include \"numeric/primitives.h\"|platform/ may use only platform"
  "SidewaysUp|numeric|#include \"platform/memory.h\"|numeric/ may use only numeric"
  "ModelToGrower|model|#include \"driver/grower/seed.h\"|model/ may use only model"
  "AngleUpward|model|#include <driver/grower/seed.h>|model/ may use only model"
  "IntoTests|driver/grower|#include \"tests/support.h\"|driver/grower/ may use only driver/grower"
  "BareName|driver/console|#include \"seed.h\"|named from the top of the tree"
  "GrowerUsesConsole|driver/grower|#include \"driver/console/console.h\"|driver/grower/ may use only"
  "WebUsesConsole|web|#include \"driver/console/dialogue.h\"|web/ may use only"
  "ConsoleUsesWeb|driver/console|#include \"web/growth_page.h\"|driver/console/ may use only"
  "GrowerSeesWeb|driver/grower|#include \"web/page.h\"|driver/grower/ may use only"
  "DriverFolderItself|driver/console|#include \"driver/stray.h\"|driver/console/ may use only"
  "WebUsesGrower|web|#include \"driver/grower/answers.h\"|"
  "ConsoleUsesGrower|driver/console|#include \"driver/grower/seed.h\"|"
  "Downward|driver/grower|#include \"model/turtle.h\"|"
  "SystemHeader|numeric|#include <cstdint>|"
  "NamedByAMacro|numeric|#include UP|a header named by a macro"
  "Continued|model|#include \\\n  \"../driver/grower/seed.h\"|reaching out of its folder"
  "Imported|model|#import \"driver/grower/seed.h\"|model/ may use only"
  "IncludeNext|numeric|#include_next \"model/turtle.h\"|numeric/ may use only"
  "AfterAnOpenBracket|numeric|case '{open}':\n#include \"model/turtle.h\"|numeric/ may use only numeric|3"
  "AfterAContinuedLine|numeric|#define TWO \\\n  2\n#include \"model/turtle.h\"|numeric/ may use only numeric|4")
foreach(row IN LISTS _arbolith_planted)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 folder)
  list(GET row 2 line)
  list(GET row 3 said)
  set(at 2)
  list(LENGTH row fields)
  if(fields GREATER 4)
    list(GET row 4 at)
  endif()
  string(REPLACE "{open}" "[" line "${line}")
  set(tree ${CMAKE_CURRENT_BINARY_DIR}/planted/${name})
  file(WRITE ${tree}/${folder}/planted.cpp "// planted by tests/layers.cmake\n${line}\n")
  add_test(NAME Layers.Planted.${name}
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_layer_includes.cmake)
  if(said STREQUAL "")
    set_tests_properties(Layers.Planted.${name} PROPERTIES FAIL_REGULAR_EXPRESSION "refused")
  else()
    set_tests_properties(Layers.Planted.${name} PROPERTIES PASS_REGULAR_EXPRESSION
                         "refused: ${folder}/planted.cpp:${at}: .*${said}")
  endif()
endforeach()
