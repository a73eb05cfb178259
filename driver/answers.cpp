#include "driver/answers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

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

bool ReadAnswers(const char* seed_text, std::size_t seed_n, const char* depth_text,
                 std::size_t depth_n, Answers& request) {
  request = Answers();
  NoSink quiet;
  {
    TextSource in(seed_text, seed_n);
    // Its 68 KiB of buffers come from the heap, and may be refused.
    Console console(&in, &quiet);
    if (!console.ready()) return false;
    if (!ReadSeed(console, request.seed)) return true;
  }
  TextSource in(depth_text, depth_n);
  Console console(&in, &quiet);
  if (!console.ready()) return false;
  request.depth = ReadDepth(console);
  return true;
}

Answers ReadAnswers(const char* seed_text, std::size_t seed_n, const char* depth_text,
                    std::size_t depth_n) {
  Answers request;
  if (!ReadAnswers(seed_text, seed_n, depth_text, depth_n, request)) throw std::bad_alloc();
  return request;
}

}  // namespace arbolith
