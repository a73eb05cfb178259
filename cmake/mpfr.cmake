# MPFR is the reference for the sine and cosine tests and tools; it is never
# linked into the program. Without it those are left out, except with
# ARBOLITH_REQUIRE_REFERENCES, where a missing MPFR fails a native
# configuration. A cross build has no MPFR for its target: the native build
# runs those tests.
find_path(MPFR_INCLUDE_DIR mpfr.h)
find_library(MPFR_LIBRARY mpfr)
find_library(GMP_LIBRARY gmp)
if(MPFR_INCLUDE_DIR AND MPFR_LIBRARY AND GMP_LIBRARY)
  add_library(arbolith_mpfr INTERFACE)
  target_include_directories(arbolith_mpfr INTERFACE ${MPFR_INCLUDE_DIR})
  target_link_libraries(arbolith_mpfr INTERFACE ${MPFR_LIBRARY} ${GMP_LIBRARY})
  set(ARBOLITH_HAVE_MPFR ON)
elseif(ARBOLITH_REQUIRE_REFERENCES AND NOT CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "MPFR not found: install libmpfr-dev (needed by the sine and cosine tests)")
else()
  message(STATUS "MPFR not found (libmpfr-dev): the sine and cosine tests against it are left out")
  set(ARBOLITH_HAVE_MPFR OFF)
endif()
