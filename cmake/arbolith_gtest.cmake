# GoogleTest for the tests: the installed package for a native build, or
# built from source with this build's compiler and flags when the installed
# libraries would not fit the target (a cross build, or a flag that changes
# the ABI such as -mlong-double-64). Either way the tests link to
# GTest::gtest and GTest::gtest_main.
#
# ARBOLITH_GTEST_SOURCE: the GoogleTest source tree, by default Debian's
# googletest package.
if(CMAKE_CROSSCOMPILING)
  set(_arbolith_gtest_from_source ON)
else()
  set(_arbolith_gtest_from_source OFF)
endif()
option(ARBOLITH_GTEST_FROM_SOURCE "Build GoogleTest from source for this target"
       ${_arbolith_gtest_from_source})
set(ARBOLITH_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")

# The program builds without GoogleTest; the tests need it, and with
# ARBOLITH_REQUIRE_REFERENCES its lack fails rather than passes with no tests.
set(ARBOLITH_HAVE_GTEST ON)
if(NOT ARBOLITH_GTEST_FROM_SOURCE)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    if(ARBOLITH_REQUIRE_REFERENCES)
      message(FATAL_ERROR "GoogleTest not found (apt-get install libgtest-dev)")
    endif()
    message(STATUS "GoogleTest not found: the tests are not built (apt-get install libgtest-dev)")
    set(ARBOLITH_HAVE_GTEST OFF)
  endif()
  return()
endif()

if(NOT EXISTS ${ARBOLITH_GTEST_SOURCE}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest source at ${ARBOLITH_GTEST_SOURCE} "
                      "(apt-get install googletest, or set ARBOLITH_GTEST_SOURCE)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# GoogleTest's own sources are not held to this project's warnings; the
# flags of the whole build (CMAKE_CXX_FLAGS, such as -mlong-double-64) apply.
add_subdirectory(${ARBOLITH_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
