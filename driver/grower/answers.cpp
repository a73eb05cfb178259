#include "driver/grower/answers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace arbolith {
namespace {

// A text read once, as if typed and then ended.
class TextSource final : public ByteSource {
 public:
  TextSource(const char* text, std::size_t n) : text_(text), left_(n) {}
  std::size_t Get(char* bytes, std::size_t n) override {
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

}  // namespace

bool ReadSeed(Reader& reader, Seed& seed) {
  // A read that meets the end of input leaves the empty text.
  char str[Seed::kRoom + 1] = "";
  const bool read = reader.ReadWord(str);
  seed.Assign(str);
  return read;
}

std::int16_t ReadDepth(Reader& reader) {
  std::int16_t depth = 0;
  reader.ReadInt(depth);
  return depth;
}

bool ReadAnswers(const char* seed_text, std::size_t seed_n, const char* depth_text,
                 std::size_t depth_n, Answers& request) {
  request = Answers();
  // From malloc, not new: a refused new(nothrow) throws inside before it
  // returns null, and the exception itself may find no memory.
  struct Free {
    void operator()(char* block) const { std::free(block); }
  };
  const std::unique_ptr<char, Free> buffer(static_cast<char*>(std::malloc(Reader::kRoom)));
  if (buffer == nullptr) return false;
  // Each answer has a reader of its own, so that nothing of one text is
  // left over for the other.
  {
    TextSource in(seed_text, seed_n);
    Reader reader(&in, buffer.get(), nullptr);
    if (!ReadSeed(reader, request.seed)) return true;
  }
  TextSource in(depth_text, depth_n);
  Reader reader(&in, buffer.get(), nullptr);
  request.depth = ReadDepth(reader);
  return true;
}

Answers ReadAnswers(const char* seed_text, std::size_t seed_n, const char* depth_text,
                    std::size_t depth_n) {
  Answers request;
  if (!ReadAnswers(seed_text, seed_n, depth_text, depth_n, request)) throw std::bad_alloc();
  return request;
}

}  // namespace arbolith
