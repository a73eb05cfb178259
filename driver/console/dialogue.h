// The whole run: the console dialogue around one growth of the plant.
#ifndef ARBOLITH_DRIVER_CONSOLE_DIALOGUE_H
#define ARBOLITH_DRIVER_CONSOLE_DIALOGUE_H

#include "driver/console/arguments.h"
#include "driver/console/console.h"
#include "driver/grower/answers.h"
#include "driver/grower/seed.h"
#include "model/scene_writer.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

// Prompts for the seed and keeps the word typed as its text.
void GetUserString(Console& console, Seed& seed);

// The run on a scene file the caller has opened (null when the open
// failed): reports a failed open, writes the header, holds the dialogue and
// grows the plant, then writes the footer once the exit prompt has been
// answered. Returns the exit status: 0 when the file was opened, every
// write reached it and the plant grew whole, else 1. Memory too short for
// the stream's buffer, or for the branch stack while growing, is told on
// standard error.
int RunDialogue(Console& console, ByteSink* file, Memory& memory = HeapMemory());

// The same, opening the named file first.
int RunDialogue(Console& console, const char* filename = kSceneFileName,
             Memory& memory = HeapMemory());

// The same on the outputs a command line named (driver/console/arguments.h),
// count of them, at least one: the scene files opened first, each mesh file
// once the depth is known. With answers the run asks nothing: the echo of
// the growth and a line end are all it writes on the console, and "ERROR:
// could not open file." is left to standard error's own line.
// echoed: the echo reaches standard output; when it does not (or its
// reader has gone) and no file takes the plant, every open failed or every
// file failed while it grew, the run ends there, with status 1. A .glb of a
// plant that did not grow whole (memory ran short) is left without its
// head, and said so. mesh: the sides and the scale of the mesh files.
int RunDialogue(Console& console, const Output* outputs, std::size_t count, const Answers* answers,
                bool echoed = true, const MeshOptions& mesh = MeshOptions(),
                Memory& memory = HeapMemory());

}  // namespace arbolith

#endif
