# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu); the tests run under qemu-user, which finds the
# target's loader and libraries under its sysroot.
#   cmake --preset aarch64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ARBOLITH_TARGET_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ARBOLITH_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ARBOLITH_TARGET_TRIPLE}-g++)

set(ARBOLITH_SYSROOT /usr/${ARBOLITH_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${ARBOLITH_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${ARBOLITH_SYSROOT})
