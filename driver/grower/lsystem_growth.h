// One L-system request grown, as every face grows it: the word of step n
// walked (driver/grower/lsystem_walk.h) into the book's turtle
// (model/book_turtle.h), and each module echoed on the way when asked. The
// faces differ only in where the segments, shapes and echo go and in what
// watches the walk; the settings, the bound of a mesh file and the reading
// of the request's numbers live here so that they cannot drift apart.
#ifndef ARBOLITH_DRIVER_GROWER_LSYSTEM_GROWTH_H
#define ARBOLITH_DRIVER_GROWER_LSYSTEM_GROWTH_H

#include <cstdint>

#include "driver/grower/growth_watch.h"
#include "driver/grower/lsystem.h"
#include "driver/grower/lsystem_forecast.h"
#include "model/book_turtle.h"
#include "model/cylinder.h"
#include "model/module.h"
#include "model/output_formats.h"
#include "model/shape_sink.h"
#include "model/turtle.h"
#include "platform/memory.h"

namespace arbolith {

// A whole number from 0 to most, in decimal digits alone (n and the
// random seed as a face is given them); false for anything else.
bool ReadWholeNumber(const char* text, unsigned long long most, unsigned long long* value);

// The turtle's settings the file gives: delta, tropism and elasticity,
// and the width scale.
BookTurtleSettings TurtleSettingsOf(const LSystem& system);

// The most segments a mesh file of format is opened for: the forecast's,
// or where only a bound is known and the format could not hold it (a
// .glb's 4 GiB), the most it holds, so that a plant that stays below grows
// whole and one that does not ends in an error; its size is that of the
// mesh options'.
std::uint64_t MostForMeshes(const WordForecast& f, Format format, const MeshOptions& mesh = {});

// Whether each .glb of the system takes the layout of the book turtle's
// shapes (GlbWriter::ExpectShapes, told f.triangles): a colour or a polygon
// stands somewhere in it. Such a .glb is opened for the forecast's segments
// as they are, and checks its size as it grows.
inline bool ShapedMeshes(const WordForecast& f) { return f.colours || f.polygons; }

enum class Walked {
  kWhole,    // the whole word of step n
  kStopped,  // the watch said to stop, after a whole segment
  kStarved,  // no room for the walk's frames or a branch's state: the plant lacks its rest
};

// Walks the word of step steps into the book turtle drawing into segments
// and shapes (which may be null: polygons and colours are dropped), and
// into echo when it is not null, each module to the echo before the
// turtle. watch, which may be null, is asked as LSystemWalk asks it.
//
// split: the turtle draws on a thread of its own (model/module_stream.h),
// where one and its buffers are granted, while this one walks, echoes and
// asks the watch: the same bytes to every sink, and the same end on a stop
// or a starved turtle, as on one thread. The watch is then asked while the
// other thread feeds segments and shapes; what it reads of them must be
// race-free (SceneWriter::Sent() and Writing(), MeshWriter::Taking()).
Walked GrowLSystem(const LSystem& system, int steps, std::uint64_t random_seed,
                   SegmentSink& segments, ShapeSink* shapes, ModuleSink* echo, Memory& memory,
                   GrowthWatch* watch, bool split = false);

}  // namespace arbolith

#endif
