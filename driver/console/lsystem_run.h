// The run of "arbolith -l FILE": the L-system read and checked before any
// output is opened, then its word of step n walked into the files the
// command line names (Plant.inc without -o) and echoed on standard output.
#ifndef ARBOLITH_DRIVER_CONSOLE_LSYSTEM_RUN_H
#define ARBOLITH_DRIVER_CONSOLE_LSYSTEM_RUN_H

#include "driver/console/arguments.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

// line: a kLSystem request. in is standard input, read for "-l -"; out
// takes the echo unless -q or "-o -" says otherwise; err the usage line of
// a refused value. Returns the exit status: 2 for a refused file or value,
// told before anything is opened; 1 when an output failed or memory ran
// short; else 0.
int RunLSystem(const CommandLine& line, ByteSource& in, ByteSink& out, ByteSink& err,
               Memory& memory = HeapMemory());

}  // namespace arbolith

#endif
