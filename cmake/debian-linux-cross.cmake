# What the Linux cross toolchain files share: Debian's cross compiler for
# ARBOLITH_TARGET_TRIPLE (set before including this), and the target's
# headers, libraries and packages from its sysroot /usr/TRIPLE only.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ARBOLITH_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ARBOLITH_TARGET_TRIPLE}-g++)

set(ARBOLITH_SYSROOT /usr/${ARBOLITH_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${ARBOLITH_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
