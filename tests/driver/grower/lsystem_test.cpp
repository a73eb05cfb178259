// The L-system's notation, walk and echo: files against the words they
// grow, written down by hand; bad files against their messages; the
// stochastic choices against a rewriting of the whole word step by step.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/grower/echo.h"
#include "driver/grower/lsystem_forecast.h"
#include "driver/grower/lsystem_reader.h"
#include "driver/grower/lsystem_walk.h"
#include "driver/grower/word_echo.h"
#include "model/book_turtle.h"
#include "tests/driver/grower/text_echo.h"
#include "tests/model/drawn_bits.h"

namespace {

using arbolith_test::TextEcho;

// The word of step steps (the file's n when negative), or "refused
// L:C: message".
std::string Grow(const std::string& file, int steps = -1, std::uint64_t seed = 1) {
  arbolith::LSystem system;
  arbolith::ReadError error;
  if (!arbolith::ReadLSystem(file.data(), file.size(), &system, &error)) {
    return "refused " + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
           error.message;
  }
  TextEcho echo;
  arbolith::WordEcho word(echo);
  arbolith::LSystemWalk walk(system, steps < 0 ? system.steps : steps, seed, word);
  EXPECT_TRUE(walk.Reserve());
  walk.Walk();
  echo.Flush();
  return echo.text;
}

// "v+v*(" levels times, then "v+v*v" and the closing parentheses: each
// level leaves two values on the stack for their operators, so the stack
// grows twice as fast as the nesting.
std::string Waiting(int levels, const std::string& v) {
  std::string e;
  for (int i = 0; i < levels; ++i) e += v + "+" + v + "*(";
  e += v + "+" + v + "*" + v;
  return e + std::string(static_cast<std::size_t>(levels), ')');
}

TEST(LSystem, GrowsTheWordsWrittenDown) {
  struct {
    const char* name;
    std::string file;
    const char* word;
  } const cases[] = {
      {"Fig. 1.24d, n = 2",
       "# Fig. 1.24d\nn = 2\ndelta = 20\naxiom: X\np1: X -> F[+X]F[-X]+X\np2: F -> FF\n",
       "FF[+F[+X]F[-X]+X]FF[-F[+X]F[-X]+X]+F[+X]F[-X]+X"},
      {"n = 0 is the axiom", "n=0\nangle: 90\nw: F+F\nF -> FF\n", "F+F"},
      {"an empty successor erases", "n = 1\naxiom: AXB\nX ->\n", "AB"},
      {"epsilon erases", "n = 1\naxiom: AXB\nX -> \xce\xb5\n", "AB"},
      {"a module without production is kept", "n = 3\naxiom: AB\nA -> AA\n", "AAAAAAAAB"},
      {"the book's typography",
       "\xef\xbb\xbf\xce\xb4 = 30\r\n\xcf\x89: F\r\nF \xe2\x86\x92 F\xe2\x88\x92" "F\xe2\x88\xa7" "F\xe2\x80\x99\r\n"
       "derivation length: 1\r\n",
       "F-F^F'"},
      {"directives in any case, = or :, and --> for ->",
       "DERIVATION  LENGTH = 1\nAngle: 20\nOMEGA = A\nA --> B\n", "B"},
      {"blanks between modules, labels, comments",
       "n=1 # steps\ndelta=20\naxiom:  F  [ + F ] # a branch\np12 : F -> F F\n",
       "FF[+FF]"},
      {"parametric with conditions tried in order",
       "n = 3\naxiom: A(1)\nA(x) : x < 3 -> A(x+1)B\nA(x) : x >= 3 -> C\n", "CBB"},
      {"no condition holds: the module is kept",
       "n = 2\naxiom: A(5)\nA(x) : x < 3 -> B\n", "A(5)"},
      {"a condition of * always holds", "n = 1\naxiom: A(5)\nA(x) : * -> B(x)\n", "B(5)"},
      {"constants and arithmetic",
       "#define k 2\n#define k2 k*k\nn = 1\naxiom: A(3)\n"
       "A(x) -> B(x+k,x-k,x*k,x/k,-x,x^2,(x+1)*k2,x^-1)\n",
       "B(5,1,6,1.5,-3,9,16,0.3333333333333333)"},
      {"left to right, as written", "n = 1\naxiom: A(0.1)\nA(x) -> B(x+0.2+0.3, x+(0.2+0.3))\n",
       "B(0.6000000000000001,0.6)"},
      {"comparisons and logic",
       "n = 1\naxiom: A(2)\n"
       "A(x) -> B(x<3,x<=2,x>2,x>=3,x==2,x!=2,x>1&&x<3,x<1||x>3)C(!x,!0,-x^2)\n",
       "B(1,1,0,0,1,0,1,0)C(0,1,-4)"},
      {"functions",
       "n = 1\naxiom: A(2)\n"
       "A(x) -> B(sqrt(x),abs(-x),floor(-1.5),ceil(1.2),min(0,-0),max(3,x,1),min(1,2,x-3))"
       "C(sin(90),cos(180),sin(-180),cos(90),tan(0),sin(30))\n",
       "B(1.4142135623730951,2,-2,2,-0,3,-1)C(1,-1,-0,0,0,0.49999999999999994)"},
      {"numbers in every form",
       "n = 0\naxiom: F(1e21,1.5e-7,.5,100,0.000001,1e-7,123456789012345678901234567890)\n",
       "F(1e+21,1.5e-7,0.5,100,0.000001,1e-7,1.2345678901234568e+29)"},
      {"a value that is not finite",
       "n = 1\naxiom: A(0)\nA(x) -> B(1/x,-1/x,x/x)\n", "B(Infinity,-Infinity,NaN)"},
      {"a parameter shadows a constant", "#define x 7\nn = 1\naxiom: A(1)\nA(x) -> B(x)\n",
       "B(1)"},
      {"the first plain production of one condition is used", "n = 1\naxiom: A\nA -> B\nA -> C\n",
       "B"},
      {"a probability of 1 chooses always", "n = 2\naxiom: A\nA (1) -> AB\n", "ABB"},
      {"63 values waiting on the stack", "n = 0\naxiom: F(" + Waiting(30, "1") + ")\n", "F(32)"},
      {"counts of parameters are predecessors apart",
       "n = 1\naxiom: A A(1) A(1,2)\nA -> X\nA(a) -> Y(a)\nA(a,b) -> Z(b)\n", "XY(1)Z(2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Grow(c.file), c.word);
  }
}

TEST(LSystem, RefusesBadFilesAtTheirLineAndColumn) {
  const std::string long_line = "axiom: " + std::string(10 * 1000 * 1000, 'F') + "\n";
  struct {
    std::string file;
    const char* refusal;
  } const cases[] = {
      {"", "refused 1:1: the file is empty"},
      {"\xef\xbb\xbf", "refused 1:1: the file is empty"},
      {"n = 1\nfoo: 3\naxiom: F\n", "refused 2:1: unknown directive 'foo'"},
      {"axiom: F\nF FF\n", "refused 2:1: missing arrow: a production reads PREDECESSOR -> SUCCESSOR"},
      {"axiom: F\nA(x) : x > 1\n",
       "refused 2:1: missing arrow: a production reads PREDECESSOR -> SUCCESSOR"},
      {"axiom: F[F\n", "refused 1:9: unbalanced '['"},
      {"axiom: F]\n", "refused 1:9: unbalanced ']'"},
      {"axiom: F\nF -> F[F]]\n", "refused 2:10: unbalanced ']'"},
      {"axiom: F(1\n", "refused 1:9: unbalanced '('"},
      {"axiom: F(1))\n", "refused 1:12: unbalanced ')'"},
      {"axiom: F((1)\n", "refused 1:9: unbalanced '('"},
      {"axiom: F(x)\n", "refused 1:10: undefined name 'x'"},
      {"n = 1\naxiom: A\nA -> B(y)\n", "refused 3:8: undefined name 'y'"},
      {"axiom: F(r1)\n#define r1 2\n", "refused 1:10: undefined name 'r1'"},
      {"n = 1\naxiom: A(1,2)\nA(x) -> A(x)\n",
       "refused 2:8: 'A' with 2 parameters matches no production of 'A'"},
      {"n = 1\naxiom: A(1)\nA(x) -> A\n",
       "refused 3:9: 'A' with 0 parameters matches no production of 'A'"},
      {"n = 1\naxiom: F\nF -> FF : 0.5\nF -> F : 0.4\n",
       "refused 3:1: the probabilities of 'F' sum to 0.9, not 1"},
      {"n = 1\naxiom: F\nF -> FF : 0.5\nF -> F\n",
       "refused 4:1: 'F' has both plain and stochastic productions"},
      {"n = 1\naxiom: F\nF (1.5) -> FF\n", "refused 3:4: a probability must be from 0 to 1"},
      {"n = 1\naxiom: F\nF -> FF : -0.5\n", "refused 3:10: a probability must be from 0 to 1"},
      {"n = 1\naxiom: F\nF (0.5) -> FF : 0.5\n",
       "refused 3:15: a production has one probability, not two"},
      {long_line, "refused 1:65537: a line longer than 65536 bytes"},
      {std::string("axiom: F\0F\n", 11), "refused 1:9: a NUL byte: the file is not text"},
      {"\x89PNG\r\n\x1a\n", "refused 1:1: bytes that are not UTF-8: the file is not text"},
      {"axiom: F\x01\n", "refused 1:9: a control byte 0x01: the file is not text"},
      // Not text even in a comment: DEL, and lead bytes of no UTF-8 form.
      {"axiom: F\x7f\n", "refused 1:9: a control byte 0x7f: the file is not text"},
      {"axiom: F\n# \x7f\n", "refused 2:3: a control byte 0x7f: the file is not text"},
      {"axiom: F\n# \xff\x80\x80\n", "refused 2:3: bytes that are not UTF-8: the file is not text"},
      {"axiom: F\n# \xf5\x80\x80\x80\n", "refused 2:3: bytes that are not UTF-8: the file is not text"},
      {"axiom: F\n# \xf8\x88\x80\x80\x80\n", "refused 2:3: bytes that are not UTF-8: the file is not text"},
      {"axiom: F\xc3\xa9\n", "refused 1:9: a character outside ASCII, which only a comment may hold"},
      {"axiom: F\nA < B -> C\n", "refused 2:3: context-sensitive productions are not read yet"},
      {"axiom: F\nA > B : * -> C\n", "refused 2:3: context-sensitive productions are not read yet"},
      {"ignore: +-\naxiom: F\n", "refused 1:1: 'ignore:' is not read yet"},
      {"homomorphism: A\n", "refused 1:1: 'homomorphism:' is not read yet"},
      {"axiom: F+F\n",
       "refused 1:9: a turn without its angle in a file without delta (delta = DEGREES)"},
      {"axiom: F\nF -> F&(30)F^F\n",
       "refused 2:13: a turn without its angle in a file without delta (delta = DEGREES)"},
      {"axiom: F(pow(2,3))\n",
       "refused 1:10: unknown function 'pow': the functions are sqrt abs floor ceil min max sin "
       "cos tan"},
      {"axiom: F(2^0.5)\n",
       "refused 1:12: the exponent of '^' must be a whole number from -1024 to 1024"},
      {"n = 1\naxiom: A(1)\nA(x) -> B(2^x)\n",
       "refused 3:13: the exponent of '^' must be a constant whole number"},
      {"axiom: F(min(1))\n", "refused 1:10: 'min' takes two values or more"},
      {"axiom: F(1 2)\n", "refused 1:12: unexpected '2' in the expression"},
      {"axiom: F(1,)\n", "refused 1:12: a value is missing here"},
      {"axiom: F(1e400)\n", "refused 1:10: a number too large for a double"},
      {"n = 1\n", "refused 2:1: the file gives no axiom (axiom: WORD)"},
      {"# only a comment\n", "refused 2:1: the file gives no axiom (axiom: WORD)"},
      {"n = 10001\naxiom: F\n", "refused 1:4: n must be a whole number from 0 to 10000"},
      {"n = 1.5\naxiom: F\n", "refused 1:4: n must be a whole number from 0 to 10000"},
      {"n = 1\nn = 2\naxiom: F\n", "refused 2:1: 'n' is given twice (first on line 1)"},
      {"axiom: F(1,2,3,4,5,6,7,8,9)\n", "refused 1:26: a module carries at most 8 parameters"},
      {"#define 1x 2\naxiom: F\n", "refused 1:9: #define needs a name, then its value"},
      {"#define a 1\n#define a 2\naxiom: F\n", "refused 2:9: 'a' is defined twice"},
      {"axiom: F\n -> F\n", "refused 2:2: a production needs a predecessor before its arrow"},
      {"axiom: F\nA(x,x) -> B\n", "refused 2:5: the parameter 'x' is named twice"},
      {"axiom: F\nA(x) : -> B\n", "refused 2:6: a condition is missing after ':' (\"*\" means always)"},
      {"tropism: 0, -1, 0\naxiom: F\n", "refused 1:16: tropism takes four values: Tx, Ty, Tz, e"},
      {"width scale: 0\naxiom: F\n", "refused 1:13: width scale must be a finite number above 0"},
      {"width scale = -1\naxiom: F\n", "refused 1:14: width scale must be a finite number above 0"},
      {"#define big 1e308\nwidth scale: big * 10\naxiom: F\n",
       "refused 2:13: width scale must be a finite number above 0"},
      {"width scale: 1\nWIDTH  SCALE: 2\naxiom: F\n",
       "refused 2:1: 'width scale' is given twice (first on line 1)"},
      {"width scale: w\naxiom: F\n", "refused 1:14: undefined name 'w'"},
      {"widthscale: 1\naxiom: F\n", "refused 1:1: unknown directive 'widthscale'"},
      {"axiom: F(((((((((((((((((((((((((((((((((((((((((((((((((((1)))))))))))))))))))))))))))))))))))))))))))))))))))\n",
       "refused 1:58: the expression nests too deeply"},
      // Values waiting for their operators: 65 on a stack of 64, read as a
      // constant and as a parameter's expression walked later.
      {"axiom: F(" + Waiting(31, "1") + ")\n", "refused 1:169: the expression nests too deeply"},
      {"n = 1\naxiom: A(1)\nA(x) -> B(" + Waiting(31, "x") + ")\n",
       "refused 3:170: the expression nests too deeply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 60));
    EXPECT_EQ(Grow(c.file), c.refusal);
  }
}

TEST(LSystem, ReadsTheTurtlesSettings) {
  const std::string file = "delta = 22.5\ntropism: 0, -1, 0, 0.22\nn = 7\naxiom: F\n";
  arbolith::LSystem s;
  arbolith::ReadError error;
  ASSERT_TRUE(arbolith::ReadLSystem(file.data(), file.size(), &s, &error)) << error.message;
  EXPECT_TRUE(s.has_delta);
  EXPECT_EQ(s.delta, 22.5);
  EXPECT_TRUE(s.has_tropism);
  EXPECT_EQ(s.tropism[0], 0);
  EXPECT_EQ(s.tropism[1], -1);
  EXPECT_EQ(s.tropism[2], 0);
  EXPECT_EQ(s.elasticity, 0.22);
  EXPECT_EQ(s.steps, 7);
  EXPECT_FALSE(s.has_width_scale);
  // "width scale", in any case, with ":" or "=", its value an expression.
  for (const char* line : {"width scale: 1.5", "Width Scale = 1.5", "WIDTH   scale:3/2",
                           "width scale : 0.5 * 3 # a comment"}) {
    SCOPED_TRACE(line);
    const std::string scaled = std::string(line) + "\naxiom: F\n";
    arbolith::LSystem w;
    ASSERT_TRUE(arbolith::ReadLSystem(scaled.data(), scaled.size(), &w, &error)) << error.message;
    EXPECT_TRUE(w.has_width_scale);
    EXPECT_EQ(w.width_scale, 1.5);
  }
}

// The whole word of each step rewritten from the last, as every other
// L-system program grows it, the choice of the i-th module of step k's
// word by ChoiceOf(seed, k, i): what the walk must give without the word.
std::vector<std::string> Rewritten(const std::string& axiom, int steps, std::uint64_t seed) {
  std::vector<std::string> words{axiom};
  for (int k = 0; k < steps; ++k) {
    std::string next;
    const std::string& w = words.back();
    for (std::size_t i = 0; i < w.size(); ++i) {
      const double u = arbolith::ChoiceOf(seed, static_cast<std::uint64_t>(k), i);
      if (w[i] == 'F') {
        next += u < 0.33 ? "F[+F]F" : u < 0.66 ? "F[-F]F" : "F[+F]";
      } else if (w[i] == 'X') {
        next += u < 0.5 ? "F[X]" : "FX";
      } else {
        next += w[i];
      }
    }
    words.push_back(next);
  }
  return words;
}

const char kStochastic[] =
    "delta = 25\naxiom: FX\n"
    "F -> F[+F]F : 0.33\nF (0.33) -> F[-F]F\nF -> F[+F] : 0.34\n"
    "X -> F[X] : 0.5\nX -> FX : 0.5\n";

TEST(LSystem, ChoosesByTheSeedTheStepAndTheIndexAlone) {
  for (const std::uint64_t seed : {1ull, 2ull, 0ull, 18446744073709551615ull}) {
    SCOPED_TRACE(seed);
    const std::vector<std::string> words = Rewritten("FX", 5, seed);
    for (int n = 0; n <= 5; ++n) {
      SCOPED_TRACE(n);
      // The walk of n steps is the word of step n, whatever deeper run
      // grows it further: the prefix of the same plant.
      EXPECT_EQ(Grow(kStochastic, n, seed), words[static_cast<std::size_t>(n)]);
    }
  }
  // Neighbouring seeds give other plants.
  EXPECT_NE(Grow(kStochastic, 5, 1), Grow(kStochastic, 5, 2));
}

// A stochastic system with conditions, rewritten word by word as above:
// A(x) grows while x < 3, B(x) is chosen into C or D once x > 1 and kept
// until then, and A(3) is kept, no condition holding for it.
const char kChosenUnderConditions[] =
    "axiom: A(0)\n"
    "A(x) : x < 3 -> B(x)A(x+1) : 0.5\nA(x) : x < 3 -> A(x+1)[B(x+1)] : 0.5\n"
    "B(x) : x > 1 -> C : 0.25\nB(x) : x > 1 -> D : 0.75\n";

std::string RewrittenUnderConditions(int steps, std::uint64_t seed) {
  struct Token {
    char letter;
    int x;  // -1: none
  };
  std::vector<Token> w{{'A', 0}};
  for (int k = 0; k < steps; ++k) {
    std::vector<Token> next;
    for (std::size_t i = 0; i < w.size(); ++i) {
      const double u = arbolith::ChoiceOf(seed, static_cast<std::uint64_t>(k), i);
      const Token t = w[i];
      if (t.letter == 'A' && t.x < 3) {
        if (u < 0.5) {
          next.insert(next.end(), {{'B', t.x}, {'A', t.x + 1}});
        } else {
          next.insert(next.end(), {{'A', t.x + 1}, {'[', -1}, {'B', t.x + 1}, {']', -1}});
        }
      } else if (t.letter == 'B' && t.x > 1) {
        next.push_back({u < 0.25 ? 'C' : 'D', -1});
      } else {
        next.push_back(t);
      }
    }
    w = next;
  }
  std::string text;
  for (const Token& t : w) {
    text += t.letter;
    if (t.x >= 0) text += "(" + std::to_string(t.x) + ")";
  }
  return text;
}

TEST(LSystem, ChoosesUnderConditionsByTheIndexOfEveryModule) {
  // Every module counts in each word's indices, those no condition holds
  // for included, whatever step they were kept from.
  for (const std::uint64_t seed : {1ull, 2ull, 3ull, 4ull, 5ull, 6ull}) {
    SCOPED_TRACE(seed);
    for (int n = 0; n <= 7; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(Grow(kChosenUnderConditions, n, seed), RewrittenUnderConditions(n, seed));
    }
  }
}

TEST(LSystem, ChoicesAreUnrelatedFromSeedToSeed) {
  // Of 20,000 choices, about half below 0.5 in each seed, and the two
  // seeds agreeing about half of the time: a mix that kept the seed's low
  // bits would agree far more often.
  int below[2] = {0, 0}, agree = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const bool a = arbolith::ChoiceOf(7, 3, static_cast<std::uint64_t>(i)) < 0.5;
    const bool b = arbolith::ChoiceOf(8, 3, static_cast<std::uint64_t>(i)) < 0.5;
    below[0] += a, below[1] += b, agree += a == b;
  }
  // Five standard deviations of a fair coin's count: sqrt(n) / 2 * 5.
  const int band = 354;
  for (const int b : below) EXPECT_NEAR(b, n / 2, band);
  EXPECT_NEAR(agree, n / 2, band);
}

TEST(LSystem, ForeseesTheSegmentsOfTheWord) {
  struct {
    const char* file;
    int steps;
    const char* told;
  } const cases[] = {
      {"delta=20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n", 2, "10 segments"},
      // Fig. 1.24d: X yields 2^n + 3 X(n-1) of them, 2 (3^n - 2^n).
      {"delta=20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n", 18, "774,316,690 segments"},
      {"axiom: F\nF -> FF\n", 64, "more than 18,446,744,073,709,551,614 segments"},
      {"axiom: F\nF -> FF\n", 63, "9,223,372,036,854,775,808 segments"},
      {"n=1\naxiom: A(1)\nA(x) : x > 1 -> FFF\n", 1, "at most 3 segments"},
      {"n=1\naxiom: FA(1)\nA(x) : x > 1 -> FFF\n", 1, "at most 4 segments"},
      {kStochastic, 1, "at most 4 segments"},
      {"axiom: AF\nA -> \n", 3, "1 segment"},
      // A bound past 2^64 - 1 of a plant of two segments.
      {"axiom: A(0)\nA(x) : x < 1 -> A(x+1)A(x+1)\nA(x) : x >= 1 -> F\n", 100,
       "an unknown number of segments"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    arbolith::LSystem s;
    arbolith::ReadError error;
    const std::string file = c.file;
    ASSERT_TRUE(arbolith::ReadLSystem(file.data(), file.size(), &s, &error)) << error.message;
    EXPECT_EQ(arbolith::SegmentsText(arbolith::ForeseeWord(s, c.steps)), c.told);
  }
}

// The book turtle's shapes foreseen: whether a colour or a polygon stands
// anywhere, and the triangles' bound, the F, f and . of a word with a
// polygon (each can close one triangle), none without one.
TEST(LSystem, ForeseesWhetherShapesComeAndTheirTrianglesAtMost) {
  struct {
    const char* file;
    int steps;
    bool colours;
    bool polygons;
    std::uint64_t triangles;
  } const cases[] = {
      {"delta=20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n", 2, false, false, 0},
      {"delta=20\naxiom: F\nF -> F'F\n", 3, true, false, 0},
      // L draws a leaf of four f: 2 F and an L a step, from F L.
      {"delta=20\naxiom: FL\nF -> FF\nL -> [{.f+f+f+f}]\n", 0, false, true, 1},
      {"delta=20\naxiom: FL\nF -> FF\nL -> [{.f+f+f+f}]\n", 1, false, true, 2 + 5},
      {"delta=20\naxiom: FL\nF -> FF\nL -> [{.f+f+f+f}]\n", 3, false, true, 8 + 5},
      {"n=1\naxiom: A\nA -> B\nB -> '{fff}\n", 1, true, true, 0},
      {"n=1\naxiom: A\nA -> B\nB -> '{fff}\n", 2, true, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.steps));
    arbolith::LSystem s;
    arbolith::ReadError error;
    const std::string file = c.file;
    ASSERT_TRUE(arbolith::ReadLSystem(file.data(), file.size(), &s, &error)) << error.message;
    const arbolith::WordForecast f = arbolith::ForeseeWord(s, c.steps);
    EXPECT_EQ(f.colours, c.colours);
    EXPECT_EQ(f.polygons, c.polygons);
    EXPECT_EQ(f.triangles, c.triangles);
  }
}

// Everything a walk hands on, and what the book's turtle draws of it: the
// word, and the bits of each segment, triangle and colour, in order.
class Everything final : public arbolith::ModuleSink {
 public:
  explicit Everything(const arbolith::LSystem& s) : turtle_(SettingsOf(s), drawn, &drawn) {}
  void PutModule(const arbolith::Module& m) override {
    word += m.letter;
    turtle_.PutModule(m);
  }
  void PutLetters(const char* letters, std::size_t n) override {
    word.append(letters, n);
    ++runs;
    turtle_.PutLetters(letters, n);
  }
  std::string word;
  arbolith_test::DrawnBits drawn;  // what the turtle drew of it
  int runs = 0;  // calls of PutLetters

 private:
  static arbolith::BookTurtleSettings SettingsOf(const arbolith::LSystem& s) {
    arbolith::BookTurtleSettings t;
    t.has_delta = s.has_delta;
    t.delta = s.delta;
    t.has_tropism = s.has_tropism;
    for (int k = 0; k < 3; ++k) t.tropism[k] = s.tropism[k];
    t.elasticity = s.elasticity;
    return t;
  }
  arbolith::BookTurtle turtle_;
};

// Says to stop at its asks-th question; counts them.
class StopAt final : public arbolith::GrowthWatch {
 public:
  explicit StopAt(int asks) : asks_(asks) {}
  bool Proceed(std::uint64_t drawn) override {
    last = drawn;
    return ++asked < asks_;
  }
  int asked = 0;
  std::uint64_t last = 0;

 private:
  int asks_;
};

// A word without parameters grown by plain productions is walked over its
// letters and handed on in runs; module by module it must be the same word
// and draw the same bits, through every module the turtle knows.
TEST(LSystem, TheLettersWalkIsTheModulesWalk) {
  const std::string long_successor =
      "delta = 5\naxiom: AB\nA -> " + std::string(10000, 'F') + "+A\nF -> FF\n";
  struct {
    const char* name;
    std::string file;
    int steps;
  } const cases[] = {
      {"Fig. 1.24d", "delta = 20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n", 7},
      {"Fig. 1.24d, n = 1", "delta = 20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n", 1},
      {"n = 0, letters without productions", "delta = 20\naxiom: F+Gf[-F]\nF -> FF\n", 0},
      {"Fig. 1.24a", "delta = 25.7\naxiom: F\nF -> F[+F]F[-F]F\n", 5},
      {"every module of the turtle, tropism, erasing, and kept runs",
       "delta = 22.5\ntropism: 0.1, -1, 0.2, 0.27\naxiom: A!!F\n"
       "A -> [&FL!A]/////'[&FL!A]///////'[&FL!A]E\nF -> S/////F\nS -> FL\nE ->\n"
       "L -> ['''^^{-f+f.+f-|-f+f+f}]$\\f&|\n",
       6},
      {"a successor longer than the watch's run", long_successor, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    arbolith::LSystem system;
    arbolith::ReadError error;
    ASSERT_TRUE(arbolith::ReadLSystem(c.file.data(), c.file.size(), &system, &error))
        << error.message;
    Everything letters(system), modules(system);
    StopAt never_l(0x7fffffff), never_m(0x7fffffff);
    arbolith::LSystemWalk by_letters(system, c.steps, 1, letters, arbolith::HeapMemory(),
                                     &never_l);
    arbolith::LSystemWalk by_modules(system, c.steps, 1, modules, arbolith::HeapMemory(),
                                     &never_m);
    by_modules.ByModules();
    ASSERT_TRUE(by_letters.Reserve());
    ASSERT_TRUE(by_modules.Reserve());
    by_letters.Walk();
    by_modules.Walk();
    EXPECT_GT(letters.runs, 0);  // the letters' walk was the one taken
    EXPECT_EQ(modules.runs, 0);
    EXPECT_EQ(letters.word, modules.word);
    EXPECT_GT(modules.drawn.segments, 0u);
    EXPECT_TRUE(letters.drawn.text == modules.drawn.text);
    EXPECT_EQ(by_letters.Drawn(), by_modules.Drawn());
    EXPECT_EQ(by_letters.Drawn(), letters.drawn.segments);
    // Asked about as often.
    EXPECT_NEAR(never_l.asked, never_m.asked, 1 + never_m.asked / 8);

    // Stopped at the second question: after a whole segment, the start of
    // the same plant.
    if (modules.drawn.segments < 2 * arbolith::GrowthWatch::kEvery) continue;
    Everything part(system);
    StopAt second(2);
    arbolith::LSystemWalk stopped(system, c.steps, 1, part, arbolith::HeapMemory(), &second);
    ASSERT_TRUE(stopped.Reserve());
    stopped.Walk();
    EXPECT_TRUE(stopped.Stopped());
    EXPECT_EQ(second.asked, 2);
    EXPECT_EQ(stopped.Drawn(), part.drawn.segments);
    EXPECT_EQ(second.last, part.drawn.segments);
    EXPECT_LT(part.drawn.segments, modules.drawn.segments);
    EXPECT_EQ(part.word, modules.word.substr(0, part.word.size()));
    EXPECT_TRUE(part.drawn.text == modules.drawn.text.substr(0, part.drawn.text.size()));
  }
}

// A watch that says to stop the first time it is asked.
class StopAtOnce final : public arbolith::GrowthWatch {
 public:
  int asked = 0;
  bool Proceed(std::uint64_t) override {
    ++asked;
    return false;
  }
};

// Counts its questions and never says to stop.
class GoOn final : public arbolith::GrowthWatch {
 public:
  int asked = 0;
  bool Proceed(std::uint64_t) override {
    ++asked;
    return true;
  }
};

TEST(LSystem, TheForecastAsksItsWatchAndAStopEndsIt) {
  // Its work is the steps times the successors' modules, or times the
  // productions where they erase: 100 times 1,000 of either, more than
  // the 65,536 between two questions.
  std::string erasing = "axiom: F\n";
  for (int k = 0; k < 1000; ++k) erasing += "A(x) : x > " + std::to_string(k) + " ->\n";
  const struct {
    std::string file;
    const char* told;
  } cases[] = {{"delta = 90\naxiom: F\nA -> " + std::string(999, '+') + "\n", "1 segment"},
               {erasing, "at most 1 segment"}};
  for (const auto& c : cases) {
    const std::string& file = c.file;
    arbolith::LSystem system;
    arbolith::ReadError error;
    ASSERT_TRUE(arbolith::ReadLSystem(file.data(), file.size(), &system, &error)) << error.message;
    GoOn on;
    const arbolith::WordForecast whole = arbolith::ForeseeWord(system, 100, &on);
    EXPECT_FALSE(whole.stopped);
    EXPECT_EQ(on.asked, 1);
    EXPECT_EQ(arbolith::SegmentsText(whole), c.told);
    StopAtOnce stop;
    EXPECT_TRUE(arbolith::ForeseeWord(system, 100, &stop).stopped);
    EXPECT_EQ(stop.asked, 1);
  }
}

TEST(LSystem, AWalkThatHandsNothingOnStillAsksItsWatch) {
  // 2^20 modules rewritten and then erased: the word of step n is empty,
  // but the walk takes as long as its tree, and a stop must reach it. The
  // letters' walk (A to T, each into two of the next, T erased) alike.
  std::string letters = "n = 20\naxiom: A\n";
  for (char c = 'A'; c < 'T'; ++c) letters += std::string(1, c) + " -> " + std::string(2, c + 1) + "\n";
  letters += "T ->\n";
  const std::string files[] = {
      "n = 21\naxiom: A(0)\nA(x) : x < 20 -> A(x+1)A(x+1)\nA(x) : x >= 20 ->\n", letters};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    arbolith::LSystem system;
    arbolith::ReadError error;
    ASSERT_TRUE(arbolith::ReadLSystem(file.data(), file.size(), &system, &error)) << error.message;
    EXPECT_EQ(Grow(file), "");
    TextEcho echo;
    arbolith::WordEcho word(echo);
    StopAtOnce watch;
    arbolith::LSystemWalk walk(system, system.steps, 1, word, arbolith::HeapMemory(), &watch);
    ASSERT_TRUE(walk.Reserve());
    walk.Walk();
    EXPECT_EQ(watch.asked, 1);
    EXPECT_TRUE(walk.Stopped());
  }
}

}  // namespace
