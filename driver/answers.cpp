#include "driver/answers.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace arbolith {
namespace {

// A text read once, as if typed and then ended.
class TextSource final : public ByteSource {
 public:
  TextSource(const char* text, std::size_t n) : text_(text), left_(n) {}
  std::size_t get(char* bytes, std::size_t n) override {
    const std::size_t k = std::min(n, left_);
    std::memcpy(bytes, text_, k);
    text_ += k;
    left_ -= k;
    return k;
  }

 private:
  const char* text_;  // the next unread byte
  std::size_t left_;  // bytes still unread
};

// A reader's console prints nothing: its prompts belong to the dialogue.
class NoSink final : public ByteSink {
 public:
  bool put(const char*, std::size_t) override { return true; }
};

}  // namespace

bool ReadSeed(Console& console, Seed& seed) {
  static_assert(Console::kSeedRoom == Seed::kRoom, "the console keeps what the seed holds");
  // A read that meets the end of input leaves the empty text.
  char str[Console::kSeedRoom + 1] = "";
  const bool read = console.readword(str);
  seed.assign(str);
  return read;
}

std::int16_t ReadDepth(Console& console) {
  std::int16_t depth = 0;
  console.readint(depth);
  return depth;
}

Answers ReadAnswers(const char* seed_text, std::size_t seed_n, const char* depth_text,
                    std::size_t depth_n) {
  Answers request;
  NoSink quiet;
  {
    TextSource in(seed_text, seed_n);
    // On the heap: a console holds 68 KiB of buffers.
    const auto console = std::make_unique<Console>(&in, &quiet);
    if (!ReadSeed(*console, request.seed)) return request;
  }
  TextSource in(depth_text, depth_n);
  const auto console = std::make_unique<Console>(&in, &quiet);
  request.depth = ReadDepth(*console);
  return request;
}

}  // namespace arbolith
