/*
 * Sends a module to the echo, taking each parameter's text from a small table where a colliding
 * value replaces the last.
 */
#include "driver/grower/word_echo.h"

#include "numeric/primitives.h"

namespace arbolith {

void WordEcho::PutModule(const Module& module) {
  echo_.Put(module.letter);
  if (module.count == 0) return;
  for (unsigned k = 0; k < module.count; ++k) {
    echo_.Put(k == 0 ? '(' : ',');
    const std::uint64_t bits = BitsOf(module.parameters[k]);
    // The product's top 8 bits index 0 to 255, exactly kMemos slots.
    Memo& memo = memos_[(bits * 0x9e3779b97f4a7c15ull) >> 56];
    // Without the length test, a value whose bits are 0 would match an unused slot and echo
    // nothing.
    if (memo.length == 0 || memo.bits != bits) {
      memo.bits = bits;
      memo.length = static_cast<std::uint8_t>(PutShortest(module.parameters[k], memo.text));
    }
    echo_.Write(memo.text, memo.length);
  }
  echo_.Put(')');
}

}  // namespace arbolith
