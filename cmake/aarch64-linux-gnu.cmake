# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu); the tests run under qemu-user, which finds the
# target's loader and libraries under its sysroot.
#   cmake --preset aarch64
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ARBOLITH_TARGET_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${ARBOLITH_SYSROOT})
