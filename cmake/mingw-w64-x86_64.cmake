# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-thread
# flavour, g++-mingw-w64-x86-64-posix). ARBOLITH_STATIC_RUNTIME, on by
# default for MinGW, links libgcc, libstdc++ and winpthread into the
# program, so that arbolith.exe is the one file a Windows user needs.
#   cmake --preset mingw
# The tests run under Wine through cmake/wine-exec; start one `wineserver -p`
# beforehand, or every test process pays for a server start of its own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ARBOLITH_TARGET_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ARBOLITH_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ARBOLITH_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ARBOLITH_TARGET_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ARBOLITH_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-exec)
