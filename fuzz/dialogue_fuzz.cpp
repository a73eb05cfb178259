// Arbitrary bytes as everything the user types, run in process. Whatever
// they are, the run must end with the exit prompt and leave a well-formed
// scene file holding exactly the segments the seed and depth call for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/console/console.h"
#include "driver/console/dialogue.h"
#include "driver/grower/seed.h"
#include "tests/support.h"

namespace {

constexpr double kMaxSegments = 100000;  // keeps one input well under a second
constexpr double kMaxSteps = 2000000;    // seed characters walked, all levels

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.substr(0, 400).c_str());
  std::abort();
}

// What the program will read: the kept seed and the depth, by the same rules.
struct Answers {
  std::string seed;
  int depth = 0;
};

Answers Read(const std::string& input) {
  arbolith_test::StringSource in(input);
  arbolith_test::StringSink out;
  arbolith::Console console(&in, &out);
  char word[arbolith::Seed::kRoom + 1] = "";
  console.ReadWord(word);
  std::int16_t depth = 0;
  console.ReadInt(depth);
  return Answers{word, depth};
}

// "d" commands, not counting the argument characters of L, R, X and Y.
int Commands(const std::string& seed) {
  int k = 0;
  for (std::size_t i = 0; i < seed.size(); ++i) {
    const char c = seed[i];
    if (arbolith::IsModifier(c)) {
      ++i;
    } else if (c == 'd') {
      ++k;
    }
  }
  return k;
}

bool Number(const std::string& s, std::size_t& at) {
  static const char* const kSpecial[] = {"1.#INF00", "-1.#INF00", "1.#QNAN0", "-1.#QNAN0",
                                         "-1.#IND00"};
  for (const char* special : kSpecial) {
    if (s.compare(at, std::strlen(special), special) == 0) {
      at += std::strlen(special);
      return true;
    }
  }
  const std::size_t start = at;
  if (at < s.size() && s[at] == '-') ++at;
  const std::size_t digits = at;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  if (at == digits || at - digits > 39) return false;
  if (at - digits > 1 && s[digits] == '0') return false;  // no leading zeros
  if (at >= s.size() || s[at] != '.') return false;
  ++at;
  for (int i = 0; i < 6; ++i, ++at) {
    if (at >= s.size() || s[at] < '0' || s[at] > '9') return false;
  }
  return at - start <= arbolith::kMaxNumberText;
}

bool Literal(const std::string& s, std::size_t& at, const char* text) {
  const std::size_t n = std::strlen(text);
  if (s.compare(at, n, text) != 0) return false;
  at += n;
  return true;
}

// Returns the number of records, or -1 when the file is not well-formed.
long Records(const std::string& scene) {
  std::size_t at = 0;
  if (!Literal(scene, at, arbolith_test::kHeader.c_str())) return -1;
  long records = 0;
  while (scene.compare(at, 3, "   ") == 0) {
    if (!Literal(scene, at, "   cylinder { <")) return -1;
    for (int i = 0; i < 7; ++i) {
      if (!Number(scene, at)) return -1;
      const char* sep = i == 2 ? ">,<" : i == 5 ? ">, " : i == 6 ? "}\r\n" : ",";
      if (!Literal(scene, at, sep)) return -1;
    }
    ++records;
  }
  return Literal(scene, at, arbolith_test::kFooter.c_str()) && at == scene.size() ? records : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Answers answers = Read(input);
  const int k = Commands(answers.seed);
  const int levels = answers.depth > 1 ? answers.depth : 1;
  double segments = 1;
  double walks = 0;  // times the seed is read, over all levels
  for (int j = 0; j < levels && segments <= kMaxSegments; ++j) {
    walks += segments;
    segments *= k;
  }
  const double steps = walks * static_cast<double>(answers.seed.size() + 1);
  if (segments > kMaxSegments || steps > kMaxSteps) return -1;  // not worth growing

  arbolith_test::StringSource in(input);
  arbolith_test::StringSink screen;
  arbolith_test::StringSink disk;
  int status;
  {
    arbolith::Console console(&in, &screen);
    status = arbolith::RunDialogue(console, &disk);
  }
  const std::string& prompts = arbolith_test::kPrompts;
  const std::string& exit_prompt = arbolith_test::kExit;
  if (screen.text.compare(0, prompts.size(), prompts) != 0) Fail("no prompts", screen.text);
  if (screen.text.size() < prompts.size() + exit_prompt.size() ||
      screen.text.compare(screen.text.size() - exit_prompt.size(), exit_prompt.size(),
                          exit_prompt) != 0) {
    Fail("the console does not end with the exit prompt", screen.text);
  }
  if (status != 0) Fail("a run on memory failed", "");
  const long records = Records(disk.text);
  if (records < 0) Fail("malformed scene file", disk.text);
  if (static_cast<double>(records) != segments) {
    Fail("wrong number of records", std::to_string(records) + " for " + std::to_string(segments));
  }
  return 0;
}
