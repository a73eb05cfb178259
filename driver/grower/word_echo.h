// The echo of an L-system's word: each module as its letter and, when it
// carries parameters, "(" their values joined by "," ")", each value in
// its shortest text (numeric/shortest_text.h), the whole word on one line.
#ifndef ARBOLITH_DRIVER_GROWER_WORD_ECHO_H
#define ARBOLITH_DRIVER_GROWER_WORD_ECHO_H

#include <cstdint>

#include "driver/grower/echo.h"
#include "model/module.h"
#include "numeric/shortest_text.h"

namespace arbolith {

class WordEcho final : public ModuleSink {
 public:
  explicit WordEcho(Echo& echo) : echo_(echo) {}
  void PutModule(const Module& module) override;
  void PutLetters(const char* letters, std::size_t n) override { echo_.Write(letters, n); }

 private:
  // The texts of values met lately, by their bits: a parametric word
  // repeats its values, and a text costs far more to find than to copy.
  struct Memo {
    std::uint64_t bits = 0;
    std::uint8_t length = 0;  // 0: empty
    char text[kShortestRoom];
  };
  static constexpr unsigned kMemos = 256;

  Echo& echo_;
  Memo memos_[kMemos];
};

}  // namespace arbolith

#endif
