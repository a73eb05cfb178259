// Any bytes as an L-system file: the reader refuses them at a line and
// column or reads a system the walk grows, briefly, into the echo of its
// word; neither may crash, read out of bounds or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "driver/grower/echo.h"
#include "driver/grower/lsystem_reader.h"
#include "driver/grower/lsystem_walk.h"
#include "driver/grower/word_echo.h"

namespace {

class DroppedEcho final : public arbolith::Echo {
 public:
  DroppedEcho() : Echo(buffer_) {}

 private:
  void Send(const char*, std::size_t) override {}
  char buffer_[kRoom];
};

// Stops the walk at its second question: some 65,536 modules at most.
class Brief final : public arbolith::GrowthWatch {
 public:
  bool Proceed(std::uint64_t) override { return ++asked_ < 2; }

 private:
  int asked_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static arbolith::LSystem* system = nullptr;
  delete system;
  system = new arbolith::LSystem;
  arbolith::ReadError error;
  if (!arbolith::ReadLSystem(reinterpret_cast<const char*>(data), size, system, &error)) {
    if (error.line < 1 || error.column < 1 || error.message.empty()) std::abort();
    return 0;
  }
  static DroppedEcho echo;
  arbolith::WordEcho word(echo);
  Brief brief;
  arbolith::LSystemWalk walk(*system, system->steps < 6 ? system->steps : 6, 1, word,
                             arbolith::HeapMemory(), &brief);
  if (walk.Reserve()) walk.Walk();
  echo.Flush();
  return 0;
}
