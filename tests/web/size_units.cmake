# cmake -DSOURCE_DIR=<tree> [-DFORECAST=<file>] [-DPAGE=<file>] -P size_units.cmake
#
# The units of a size are written twice, for the two languages: in the
# forecast's note at the console (driver/grower/forecast.cpp) and in the
# page's own text of the same forecast (web/page/size.js). This holds the
# two lists to the same words in the same order.
cmake_minimum_required(VERSION 3.20)
if(NOT DEFINED FORECAST)
  set(FORECAST ${SOURCE_DIR}/driver/grower/forecast.cpp)
endif()
if(NOT DEFINED PAGE)
  set(PAGE ${SOURCE_DIR}/web/page/size.js)
endif()

# The quoted words of the first list that follows pattern in file.
function(units_of file pattern out)
  file(READ ${file} text)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "no list of units in ${file}")
  endif()
  string(REGEX MATCHALL "[\"']([A-Za-z]+)[\"']" words "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[\"']" "" words "${words}")
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

units_of(${FORECAST} "kUnits\\[\\] = {([^}]*)}" console)
units_of(${PAGE} "UNITS = \\[([^]]*)\\]" page)
if(NOT console STREQUAL page)
  message(FATAL_ERROR "the page's units (${page}) are not the console's (${console})")
endif()
message("the page's units are the console's: ${console}")
