// Any 32-bit pattern against a slow exact-decimal reference, through both
// the plain conversion and the memo that the scene file uses.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/number_text.h"
#include "model/number_text_memo.h"
#include "numeric/primitives.h"
#include "tests/exact_decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static arbolith::NumberTextMemo memo;
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    std::uint32_t bits;
    std::memcpy(&bits, data + at, sizeof bits);  // the input's bytes, in any alignment
    const float v = arbolith::FloatFromBits(bits);
    const std::string expected = arbolith_test::ExactSixDecimals(v);
    char plain[arbolith::kMaxNumberText] = {};
    const std::string got(plain, arbolith::WriteNumberText(plain, v));
    char kept[arbolith::kMaxNumberText] = {};
    const std::string memoised(kept, memo.Write(kept, v));
    if (got != expected || memoised != expected) {
      std::fprintf(stderr, "%08x: %s / %s, expected %s\n", bits, got.c_str(), memoised.c_str(),
                   expected.c_str());
      std::abort();
    }
  }
  return 0;
}
