# The page's face (web/): under Emscripten the worker's module, and with
# the tests its growth, a library the native tests hold to the console's
# bytes. Under Emscripten (emcmake) also the console program as a Node
# script, build-cross/wasm/arbolith.js.
if(ARBOLITH_TESTS OR EMSCRIPTEN)
  add_subdirectory(${PROJECT_SOURCE_DIR}/web ${CMAKE_BINARY_DIR}/web)
endif()
if(NOT EMSCRIPTEN)
  return()
endif()

# The console program under Node: the host's files and standard streams
# through NODERAWFS, the wasm inlined so that no loader fetches a file, the
# runtime ended with the program so that its exit status is Node's.
set(ARBOLITH_NODE_LINK_OPTIONS
  -sNODERAWFS=1 -sSINGLE_FILE=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB)
target_link_options(arbolith PRIVATE ${ARBOLITH_NODE_LINK_OPTIONS})
if(TARGET arbolith_tests)
  target_link_options(arbolith_tests PRIVATE ${ARBOLITH_NODE_LINK_OPTIONS})
endif()

