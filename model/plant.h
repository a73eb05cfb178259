// The turtle: its state record, the branch stack, and the drawing of
// segments into the scene file.
#ifndef ARBOLITH_MODEL_PLANT_H
#define ARBOLITH_MODEL_PLANT_H

#include <cstdint>

#include "model/extended.h"
#include "model/memory.h"
#include "model/scenefile.h"
#include "model/sphang.h"

namespace arbolith {

struct vector {
  float x;  // scene units
  float y;  // scene units; the up axis
  float z;  // scene units
};

struct Statistics {
  vector position;      // the next segment starts here
  Sphang sphang;        // heading, degrees
  float radius;         // radius of every drawn segment, scene units
  float length;         // length of every drawn segment, scene units
  float xzanglen;       // step of left/right, degrees
  float yzanglen;       // step of in/out, degrees
  std::uint16_t level;  // records on the branch stack
};

class Plant {
 public:
  static constexpr std::uint32_t kMaxLevel = 65535;  // level is a 16-bit count

  // Sets the first state and writes the scene file's header; a file that
  // did not open is reported on the console.
  Plant(SceneFile& file, Console& console, Memory& memory = HeapMemory());
  // Releases the branch stack, then closes the union and the file.
  ~Plant();
  Plant(const Plant&) = delete;
  Plant& operator=(const Plant&) = delete;

  // Room for depth records; 1 when it was obtained, 0 when not. A count
  // below 1 asks for nothing and succeeds. The stack grows past its room
  // when brackets nest deeper.
  int setupholders(int depth);

  void pushstats();  // saves the whole state; ignored past kMaxLevel or without memory
  void popstats();   // restores the last saved state; ignored when none is open
  void modlength(float lenmod) { stats.length = ExtScaleByTenths(stats.length, lenmod); }
  void modradius(float radmod) { stats.radius = ExtScaleByTenths(stats.radius, radmod); }
  void modxzang(float angmod) { stats.sphang.xzarc = ExtScaleByTenths(stats.sphang.xzarc, angmod); }
  void modyzang(float angmod) { stats.sphang.yzarc = ExtScaleByTenths(stats.sphang.yzarc, angmod); }
  void in() { stats.sphang.yzarc = stats.sphang.yzarc - stats.yzanglen; }
  void out() { stats.sphang.yzarc = stats.sphang.yzarc + stats.yzanglen; }
  void right() { stats.sphang.xzarc = stats.sphang.xzarc - stats.xzanglen; }
  void left() { stats.sphang.xzarc = stats.sphang.xzarc + stats.xzanglen; }
  // One segment of length along the heading, written as one record; the
  // turtle moves to its end.
  void draw();

  const Statistics& state() const { return stats; }

 private:
  bool grow();

  Statistics stats;                // the current state
  Statistics* oldstats = nullptr;  // branch stack storage; record i saved at level i
  std::uint32_t room = 0;          // records oldstats has room for
  SceneFile& file;
  Memory& memory;
  DirectionCache direction;  // directions of recent headings
};

}  // namespace arbolith

#endif
