#include "driver/grower/answers.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

Answers ReadAnswers(const char* seed_text, std::size_t seed_n, const char* depth_text,
                    std::size_t depth_n) {
  Answers request;
  // Each answer has a reader of its own, so that nothing of one text is
  // left over for the other.
  const auto buffer = std::make_unique<char[]>(Reader::kRoom);
  {
    TextSource in(seed_text, seed_n);
    Reader reader(&in, buffer.get(), nullptr);
    if (!ReadSeed(reader, request.seed)) return request;
  }
  TextSource in(depth_text, depth_n);
  Reader reader(&in, buffer.get(), nullptr);
  request.depth = ReadDepth(reader);
  return request;
}

}  // namespace arbolith
