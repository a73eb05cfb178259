# Cross build for 32-bit x86 Linux with Debian's cross compiler
# (g++-i686-linux-gnu). Where the kernel runs 32-bit x86 programs (an x86_64
# kernel with its IA-32 emulation) the tests run them on the processor itself,
# through the sysroot's own loader and libraries, so that the x87 and SSE2
# are the hardware's; elsewhere under qemu-user. The top level adds
# -msse2 -mfpmath=sse: without them double arithmetic would run on the x87.
#   cmake --preset i686
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ARBOLITH_TARGET_TRIPLE i686-linux-gnu)
set(CMAKE_C_COMPILER ${ARBOLITH_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ARBOLITH_TARGET_TRIPLE}-g++)

set(ARBOLITH_SYSROOT /usr/${ARBOLITH_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${ARBOLITH_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_arbolith_loader ${ARBOLITH_SYSROOT}/lib/ld-linux.so.2)
execute_process(COMMAND ${_arbolith_loader} --version RESULT_VARIABLE _arbolith_native
                OUTPUT_QUIET ERROR_QUIET)
if(_arbolith_native EQUAL 0)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_arbolith_loader} --library-path ${ARBOLITH_SYSROOT}/lib)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L ${ARBOLITH_SYSROOT})
endif()
