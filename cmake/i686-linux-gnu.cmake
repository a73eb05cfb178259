# Cross build for 32-bit x86 Linux with Debian's cross compiler
# (g++-i686-linux-gnu). The tests run the 32-bit programs on the processor
# itself (an x86_64 kernel with its IA-32 emulation runs them), through the
# sysroot's own loader and libraries, so that the x87 and SSE2 are the
# hardware's. qemu-i386 is no stand-in: under it the child processes the
# tests start do not get the pipes they are given, so a kernel without
# IA-32 emulation is refused here instead. The top level adds
# -msse2 -mfpmath=sse: without them double arithmetic would run on the x87.
#   cmake --preset i686
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ARBOLITH_TARGET_TRIPLE i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)

set(_arbolith_loader ${ARBOLITH_SYSROOT}/lib/ld-linux.so.2)
execute_process(COMMAND ${_arbolith_loader} --version RESULT_VARIABLE _arbolith_native
                OUTPUT_QUIET ERROR_QUIET)
if(NOT _arbolith_native EQUAL 0)
  message(FATAL_ERROR "${_arbolith_loader} does not run here: the kernel runs no 32-bit x86 "
                      "programs, or g++-i686-linux-gnu is missing")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${_arbolith_loader} --library-path ${ARBOLITH_SYSROOT}/lib)
