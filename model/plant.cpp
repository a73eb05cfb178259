/*
 * Drives a turtle that writes one cylinder per drawn segment, keeping the current state in stats
 * and saved states in a growable array indexed by stats.level. Construction writes the file's
 * header and destruction its footer, so all drawing falls between the two.
 */
#include "model/plant.h"

#include <cstring>
#include <new>

namespace arbolith {

Plant::Plant(SceneFile& scene, Console& console, Memory& heap)
    : stats{{0, 0, 0}, Sphang(), 2, 10, 30, 30, 0}, file(scene), memory(heap) {
  writeheader(file, console);
}

Plant::~Plant() {
  memory.release(oldstats);
  oldstats = nullptr;
  writefooter(file);
}

int Plant::setupholders(int depth) {
  if (depth < 1) return 1;
  const std::uint32_t want = static_cast<std::uint32_t>(depth);
  void* block = memory.allocate(sizeof(Statistics) * want);
  if (block == nullptr) return 0;
  oldstats = static_cast<Statistics*>(block);
  for (std::uint32_t i = 0; i < want; ++i) new (&oldstats[i]) Statistics();
  room = want;
  return 1;
}

bool Plant::grow() {
  // Room runs 8, 16, 32 and so on; doubling 32768 would give 65536, so it is cut to 65535. The old
  // block is kept until the copy is done, so a failed allocation loses no saved state.
  std::uint32_t want = room < 8 ? 8 : room * 2;
  if (want > kMaxLevel) want = kMaxLevel;
  void* block = memory.allocate(sizeof(Statistics) * want);
  if (block == nullptr) return false;
  auto* bigger = static_cast<Statistics*>(block);
  for (std::uint32_t i = 0; i < want; ++i) new (&bigger[i]) Statistics();
  if (room > 0) std::memcpy(static_cast<void*>(bigger), oldstats, sizeof(Statistics) * room);
  memory.release(oldstats);
  oldstats = bigger;
  room = want;
  return true;
}

void Plant::pushstats() {
  if (stats.level >= kMaxLevel) return;
  if (stats.level >= room && !grow()) return;
  // The copy carries its own index as level: a push at level 3 fills record 3, and the matching
  // pop brings back level 3 with it.
  oldstats[stats.level] = stats;
  ++stats.level;
}

void Plant::popstats() {
  if (stats.level == 0) return;
  --stats.level;
  stats = oldstats[stats.level];
}

void Plant::draw() {
  const Direction d = direction.get(stats.sphang);
  // p refers to the live position, which is therefore replaced only after the record is written.
  const vector& p = stats.position;
  const float x2 = ExtMulAddToFloat(stats.length, d.x, p.x);
  const float y2 = ExtMulAddToFloat(stats.length, d.y, p.y);
  const float z2 = ExtMulAddToFloat(stats.length, d.z, p.z);
  writecylinder(file, p.x, p.y, p.z, x2, y2, z2, stats.radius);
  stats.position = vector{x2, y2, z2};
}

}  // namespace arbolith
