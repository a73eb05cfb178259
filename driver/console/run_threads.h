// How many threads a console run's scene file takes, from the processors
// the run may use: the dialogue's run and the L-system's decide alike.
#ifndef ARBOLITH_DRIVER_CONSOLE_RUN_THREADS_H
#define ARBOLITH_DRIVER_CONSOLE_RUN_THREADS_H

#include "model/scene_writer.h"
#include "model/text_stream.h"

namespace arbolith {

TextStream::Writes WritesHere();
SceneWriter::Forms FormsHere();
// meshes: a mesh file is written beside the scene files.
unsigned FormersHere(bool meshes);

}  // namespace arbolith

#endif
