// The command line as the program reads it and what it answers, in
// process. The process itself, with an existing Plant.inc beside it, is in
// tests/process/arguments_test.cpp.
#include "driver/console/arguments.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/console/outputs.h"
#include "platform/system.h"
#include "tests/support.h"

namespace {

using arbolith::AnswerCommandLine;
using arbolith::CommandLine;
using arbolith::ReadCommandLine;
using arbolith::Request;
using arbolith_test::StringSink;

// The --help text must begin with these two lines, and a refusal on standard error must end with
// them. Both are compared byte for byte, so a change to the program's usage line has to be made
// here as well.
const char kUsageLine[] =
    "Usage: arbolith [-s SEED -d DEPTH [-q] | -l FILE [-d N] [--random-seed N] [-q]]\n"
    "                [-o FILE]... [--sides N] [--scale S] | --help | --version\n";

// Builds an argv as main would get it and reads it. The seed, depth and output names in the result
// are pointers to text, so kept is static and holds that text after the return. The next call
// replaces kept, so a test must finish with one result before it reads another.
CommandLine Read(const std::vector<std::string>& arguments) {
  static std::vector<std::string> kept;  // argv must outlive the answer's pointer
  kept = arguments;
  std::vector<const char*> argv{"arbolith"};
  for (const std::string& a : kept) argv.push_back(a.c_str());
  // The list ends in a null that argc does not count, as main's argv does: for {"-s", "d"} argc is
  // 3 and argv has 4 entries.
  argv.push_back(nullptr);
  return ReadCommandLine(static_cast<int>(kept.size()) + 1, argv.data());
}

// Each row gives the arguments after the program's name, the request they must lead to and, for a
// refusal, the one argument that must be quoted. {"d", "2"} must name 'd', the first operand,
// while {"seed", "-x"} must name '-x', because an unknown option is found before operands are
// complained about.
TEST(CommandLine, IsReadAsGnuGetoptLongReadsHelpAndVersion) {
  struct {
    std::vector<std::string> arguments;
    Request request;
    const char* refused;  // for kRefused
  } const cases[] = {
      {{}, Request::kDialogue, nullptr},
      {{"--"}, Request::kDialogue, nullptr},  // the end of the options, and no operand
      {{"--help"}, Request::kHelp, nullptr},
      {{"--hel"}, Request::kHelp, nullptr},  // any prefix of a long option
      {{"--h"}, Request::kHelp, nullptr},
      {{"-h"}, Request::kHelp, nullptr},
      {{"--version"}, Request::kVersion, nullptr},
      {{"--v"}, Request::kVersion, nullptr},
      {{"-V"}, Request::kVersion, nullptr},
      {{"-xh"}, Request::kRefused, "-xh"},
      // An unknown option is refused where it stands, before the operands.
      {{"--help", "--bogus"}, Request::kRefused, "--bogus"},
      {{"--bogus", "--help"}, Request::kRefused, "--bogus"},
      {{"-h", "-x"}, Request::kRefused, "-x"},
      {{"seed", "-x"}, Request::kRefused, "-x"},
      // Not the options: other letters, other spellings, values.
      {{"-v"}, Request::kRefused, "-v"},
      {{"-H"}, Request::kRefused, "-H"},
      {{"--helpx"}, Request::kRefused, "--helpx"},
      {{"--help=yes"}, Request::kRefused, "--help=yes"},
      {{"---help"}, Request::kRefused, "---help"},
      {{"--Help"}, Request::kRefused, "--Help"},
      // Operands: the program takes none, and the first is named.
      {{"d[ld]d"}, Request::kRefused, "d[ld]d"},
      {{"d", "2"}, Request::kRefused, "d"},
      {{""}, Request::kRefused, ""},
      {{"-"}, Request::kRefused, "-"},
      {{"--", "--help"}, Request::kRefused, "--help"},  // after "--" an option is an operand
      {{"--", "--"}, Request::kRefused, "--"},
      {{"seed", "--"}, Request::kRefused, "seed"},
  };
  for (const auto& c : cases) {
    // The trace puts quotes round each argument, so that an empty one or a lone dash can be seen
    // in a failure's output: {"--", "--help"} shows as '--' '--help'.
    std::string name;
    for (const std::string& a : c.arguments) name += "'" + a + "' ";
    SCOPED_TRACE(name);
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, c.request);
    // A null in the table means that nothing was refused, and the refusal text must then be empty
    // rather than left over or half filled.
    if (c.refused == nullptr) {
      EXPECT_EQ(line.refusal, "");
    } else {
      // Every refusal in this table is of the same kind, an unknown argument, so the rows hold
      // only the quoted part and the sentence is put round it here.
      EXPECT_EQ(line.refusal, std::string("unknown argument '") + c.refused + "'");
    }
  }
}

// The options that run the program: what each reading keeps.
TEST(CommandLine, SeedDepthOutputsAndQuietAreReadAsGetoptLongReadsThem) {
  // One command line and what must be kept from it. The outputs are listed in the order given,
  // each with the format its name leads to.
  struct Case {
    std::vector<std::string> arguments;
    Request request;
    const char* seed;   // null: none
    const char* depth;  // null: none
    bool quiet;
    std::vector<std::pair<std::string, arbolith::Format>> outputs;
    const char* refusal;  // for kRefused
  };
  using arbolith::Format;
  // The values follow getopt_long's rules. In "-qsd" the q is a flag, s takes a value, and the
  // rest of the bundle, "d", is that value. In {"-s", "-d", "-d", "1"} the first -d is the seed,
  // since an option that needs a value takes the next argument whatever it looks like, and only
  // the second -d is the depth. Extensions are matched without regard to case, so "a.GLB" is a glb
  // file.
  const Case cases[] = {
      {{"-s", "d", "-d", "3"}, Request::kScripted, "d", "3", false, {}, ""},
      {{"--seed", "d", "--depth", "3"}, Request::kScripted, "d", "3", false, {}, ""},
      {{"--seed=d[ld]d", "--depth=31"}, Request::kScripted, "d[ld]d", "31", false, {}, ""},
      {{"--se", "d", "--de", "3", "--qu"}, Request::kScripted, "d", "3", true, {}, ""},
      {{"-sd", "-d3"}, Request::kScripted, "d", "3", false, {}, ""},  // joined values
      {{"-qsd", "-d", "3"}, Request::kScripted, "d", "3", true, {}, ""},  // a bundle ending in a value
      {{"-s", "-d", "-d", "1"}, Request::kScripted, "-d", "1", false, {}, ""},  // a value is never an option
      {{"--depth=08", "--seed", "--"}, Request::kScripted, "--", "08", false, {}, ""},
      {{"-o", "x.inc"}, Request::kDialogue, nullptr, nullptr, false, {{"x.inc", Format::kScene}}, ""},
      {{"-o", "a.GLB", "--output=b.Obj", "-oc.inc"},
       Request::kDialogue, nullptr, nullptr, false,
       {{"a.GLB", Format::kGlb}, {"b.Obj", Format::kObj}, {"c.inc", Format::kScene}}, ""},
      {{"-s", "d", "-d", "1", "-o", "-"}, Request::kScripted, "d", "1", false, {{"-", Format::kScene}}, ""},
      {{"-s", "d", "--", "-d"}, Request::kRefused, nullptr, nullptr, false, {}, "unknown argument '-d'"},
      {{"-d"}, Request::kRefused, nullptr, nullptr, false, {}, "option '-d' needs a value"},
      {{"--output"}, Request::kRefused, nullptr, nullptr, false, {}, "option '--output' needs a value"},
      {{"-qo"}, Request::kRefused, nullptr, nullptr, false, {}, "option '-qo' needs a value"},
      {{"--quiet=1", "-s", "d", "-d", "1"}, Request::kRefused, nullptr, nullptr, false, {},
       "unknown argument '--quiet=1'"},
      {{"-s", "d", "-d", "1", "-o", "a.inc", "-o", "a.inc"}, Request::kRefused, nullptr, nullptr,
       false, {}, "'a.inc' is named twice"},
      {{"-s", "d", "-d", "1", "-o", "-", "-o", "-"}, Request::kRefused, nullptr, nullptr, false, {},
       "'-' is named twice"},
      {{"-s", "d", "-d", "1", "-o", "plant.pov"}, Request::kRefused, nullptr, nullptr, false, {},
       "'plant.pov': unknown format: name it .inc, .glb or .obj"},
      {{"-d", "1"}, Request::kRefused, nullptr, nullptr, false, {},
       "-s and -d go together: give both, or neither for the dialogue"},
      {{"-q"}, Request::kRefused, nullptr, nullptr, false, {},
       "-q goes with -s and -d: the dialogue has standard output"},
      {{"-o", "-"}, Request::kRefused, nullptr, nullptr, false, {},
       "-o - goes with -s and -d: the dialogue has standard output"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.arguments) name += "'" + a + "' ";
    SCOPED_TRACE(name);
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.refusal, c.refusal);
    // A refused line is held to its request and its message alone. The row's other columns are not
    // compared, so nothing here promises what the remaining fields hold after a refusal.
    if (c.request != Request::kScripted && c.request != Request::kDialogue) continue;
    // A std::string must not be made from a null pointer, so an absent seed is turned into the
    // text "(none)" on both sides first. A failure then prints readable text, and no row uses
    // "(none)" as a real seed or depth.
    EXPECT_EQ(line.seed == nullptr ? "(none)" : std::string(line.seed), c.seed == nullptr ? "(none)" : c.seed);
    EXPECT_EQ(line.depth == nullptr ? "(none)" : std::string(line.depth), c.depth == nullptr ? "(none)" : c.depth);
    EXPECT_EQ(line.quiet, c.quiet);
    // This has to be an ASSERT: the loop below indexes the row's outputs by the line's count, and
    // a count larger than expected would read past the end of that vector.
    ASSERT_EQ(line.count, c.outputs.size());
    for (std::size_t i = 0; i < line.count; ++i) {
      // The names are compared as text, not as pointers, since the line's point into the arguments
      // and the row's into its own strings.
      EXPECT_STREQ(line.outputs[i].name, c.outputs[i].first.c_str());
      EXPECT_EQ(line.outputs[i].format, c.outputs[i].second);
    }
  }
}

// --sides and --scale: the values read exactly, for the mesh files alone,
// and a long option's prefix that names two refused as ambiguous.
TEST(CommandLine, SidesAndScaleAreReadExactlyForTheMeshFilesAlone) {
  // One set of mesh options and the values they must give. A row without --scale expects 0.01, the
  // scale used when none is asked for. In a refused row sides and scale are not compared.
  struct Case {
    std::vector<std::string> options;  // after -s d -d 1 -o p.glb
    unsigned sides;                    // 0: unasked
    double scale;
    const char* refusal;               // "" when read
  };
  // These are only pieces of the messages. The front of each real message names the value and its
  // fault, which differ from row to row, so the table checks for the part they share.
  const char* const sides_refused = ": give a whole number from 3 to 24";
  const char* const scale_refused =
      "metres a scene unit, digits with at most one point, from 0.000001 to 1000000";
  // The accepted rows touch both ends of each range, 3 and 24 sides, 0.000001 and 1000000 for the
  // scale, and the refused ones lie just outside. "0.00000123456789" has 14 decimals, so its value
  // is 123456789 over 10 to the 14th. Both numbers are below 2 to the 53rd and so exact as
  // doubles, and the single division rounds once, to the double nearest the decimal.
  const Case cases[] = {
      {{}, 0, 0.01, ""},
      {{"--sides", "3"}, 3, 0.01, ""},
      {{"--sides=24"}, 24, 0.01, ""},
      {{"--si", "08"}, 8, 0.01, ""},  // decimal, a prefix
      {{"--scale", "1"}, 0, 1, ""},
      {{"--scale=0.1"}, 0, 0.1, ""},  // the double nearest a tenth
      {{"--sc", ".25"}, 0, 0.25, ""},
      {{"--scale", "2."}, 0, 2, ""},
      {{"--scale", "0.000001"}, 0, 0.000001, ""},
      {{"--scale", "1000000"}, 0, 1000000, ""},
      {{"--scale", "123456789.012345"}, 0, 0, scale_refused},  // 15 digits, too large
      {{"--scale", "0.00000123456789"}, 0, 123456789.0 / 100000000000000.0, ""},
      {{"--sides", "2"}, 0, 0, sides_refused},
      {{"--sides", "25"}, 0, 0, sides_refused},
      {{"--sides", "4294967299"}, 0, 0, sides_refused},  // 3 past a 32-bit wrap
      {{"--sides", ""}, 0, 0, sides_refused},
      {{"--sides", "+6"}, 0, 0, sides_refused},
      {{"--sides", "6 "}, 0, 0, sides_refused},
      {{"--scale", "0"}, 0, 0, scale_refused},
      {{"--scale", "0.0000009"}, 0, 0, scale_refused},
      {{"--scale", "1000000.1"}, 0, 0, scale_refused},
      {{"--scale", "-1"}, 0, 0, scale_refused},
      {{"--scale", "1e2"}, 0, 0, scale_refused},
      {{"--scale", "1.2.3"}, 0, 0, scale_refused},
      {{"--scale", "."}, 0, 0, scale_refused},
      {{"--scale", "0.0000000000000001"}, 0, 0, scale_refused},  // 16 digits
      {{"--scale", "inf"}, 0, 0, scale_refused},
  };
  for (const Case& c : cases) {
    // The base is a complete scripted run that names a .glb. Without a mesh file --sides and
    // --scale are refused for that reason, as the second table shows, and the values themselves
    // would not be tested.
    std::vector<std::string> arguments = {"-s", "d", "-d", "1", "-o", "p.glb"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    std::string name;
    for (const std::string& a : c.options) name += "'" + a + "' ";
    SCOPED_TRACE(name);
    const CommandLine line = Read(arguments);
    if (*c.refusal != '\0') {
      EXPECT_EQ(line.request, Request::kRefused);
      // A search rather than a comparison, since only the shared piece is in the row. The whole
      // refusal is printed on a failure, so that the differing front can be seen.
      EXPECT_NE(line.refusal.find(c.refusal), std::string::npos) << line.refusal;
      continue;
    }
    // Stops the test at an unexpected refusal and prints it, because the mesh values of a refused
    // line would only add misleading failures.
    ASSERT_EQ(line.request, Request::kScripted) << line.refusal;
    EXPECT_EQ(line.mesh.sides, c.sides);
    // Compared for exact equality, not within a tolerance: the reading has to give the same double
    // as the compiler gives for the literal, so an error of one last bit fails.
    EXPECT_EQ(line.mesh.scale, c.scale);
  }
  // Whole messages this time. "--s" begins --seed, --sides and --scale, so it is refused with all
  // three listed, while one letter more, as in "--se", "--si" or "--sc", settles it. "--sca" after
  // "--scale=1" counts as the same option given twice, since a prefix is resolved before repeats
  // are looked for.
  const struct {
    std::vector<std::string> arguments;
    const char* refusal;
  } refused[] = {
      {{"--s", "d", "-d", "1"}, "option '--s' is ambiguous: --seed --sides --scale"},
      {{"--s=d", "-d", "1"}, "option '--s=d' is ambiguous: --seed --sides --scale"},
      {{"-s", "d", "-d", "1", "--sides", "6"},
       "--sides and --scale shape the mesh files alone (Plant.inc is never scaled): name a .glb "
       "or .obj with -o"},
      {{"-o", "p.inc", "--scale", "1"},
       "--sides and --scale shape the mesh files alone (Plant.inc is never scaled): name a .glb "
       "or .obj with -o"},
      {{"-o", "p.obj", "--sides", "6", "--sides", "6"}, "--sides is given twice: give it once"},
      {{"-o", "p.obj", "--scale=1", "--sca", "2"}, "--scale is given twice: give it once"},
      {{"-o", "p.obj", "--sides", "2"},
       "the count of sides '2' is below 3: give a whole number from 3 to 24"},
      {{"-o", "p.obj", "--scale", "1e2"},
       "the scale '1e2' is not digits with at most one point: give metres a scene unit, digits "
       "with at most one point, from 0.000001 to 1000000"},
  };
  for (const auto& r : refused) {
    const CommandLine line = Read(r.arguments);
    EXPECT_EQ(line.request, Request::kRefused);
    EXPECT_EQ(line.refusal, r.refusal);
  }
  // The dialogue takes them for its mesh files too.
  const CommandLine dialogue = Read({"-o", "p.obj", "--sides", "9", "--scale", "2.5"});
  EXPECT_EQ(dialogue.request, Request::kDialogue);
  EXPECT_EQ(dialogue.mesh.sides, 9u);
  EXPECT_EQ(dialogue.mesh.scale, 2.5);
}

// An .obj's material library: its name, the extension's letters made
// m, t, l in their own case, the folders as they are.
TEST(MaterialsName, TheObjsOwnWithItsExtensionsCase) {
  // The case is carried letter by letter, O to M, B to T and J to L, so "a.ObJ" becomes "a.MtL".
  // Only the last extension changes: the folder in "x/y.obj/p.obj" and the first ".obj" in
  // "./.obj.obj" stay as they are.
  const struct {
    const char* obj;
    const char* mtl;
  } cases[] = {
      {"plant.obj", "plant.mtl"}, {"PLANT.OBJ", "PLANT.MTL"},   {"a.ObJ", "a.MtL"},
      {"x/y.obj/p.obj", "x/y.obj/p.mtl"}, {"./.obj.obj", "./.obj.mtl"},
  };
  for (const auto& c : cases) {
    // The call passes no separate size, so this array has to hold the result and its ending null.
    // The longest name here has 13 characters; a much longer case needs a larger array.
    char out[64];
    arbolith::MaterialsNameOf(c.obj, out);
    EXPECT_STREQ(out, c.mtl);
  }
  // And the .obj names it by its file name alone, after the system's
  // folder separators.
  EXPECT_STREQ(arbolith::FileNameOf("x/y.obj/p.mtl"), "p.mtl");
  EXPECT_STREQ(arbolith::FileNameOf("p.mtl"), "p.mtl");
#if defined(_WIN32)
  // On Windows a drive's colon ends the folder part even with no slash after it.
  EXPECT_STREQ(arbolith::FileNameOf("C:p.mtl"), "p.mtl");
  // With both kinds of slash in one path, the last separator of either kind decides.
  EXPECT_STREQ(arbolith::FileNameOf("x\\y/z\\p.mtl"), "p.mtl");
#else
  EXPECT_STREQ(arbolith::FileNameOf("x\\p.mtl"), "x\\p.mtl");  // a backslash is a name's own
#endif
}

// Strict where a script could be misread: each refused with its reason,
// the first met in the order given, before anything is opened.
TEST(CommandLine, IsStrictWhereAScriptCouldBeMisread) {
  // The longest seed the command line accepts. With one more "d" it has 101 characters and must be
  // refused with that count.
  const std::string hundred(100, 'd');
  // Each row must be refused with exactly this text. A blank's place in the seed is counted from
  // 1, and the first blank is the one told: "d\r\n" is refused at character 2. Order matters too:
  // in {"-d", "x", "-d", "y"} the bad first value is told, but in {"-d", "1", "-d", "y"} the
  // repeat is told before "y" is looked at. Control characters in a shown argument come out as
  // escapes, which keeps the message on one line.
  struct {
    std::vector<std::string> arguments;
    const char* refusal;
  } const cases[] = {
      // The depth: digits alone, 0 to 32767.
      {{"-s", "d", "-d", "abc"}, "the depth 'abc' is not digits alone: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", "5x"}, "the depth '5x' is not digits alone: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", "0x1f"}, "the depth '0x1f' is not digits alone: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", "0x"}, "the depth '0x' is not digits alone: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", "-1"}, "the depth '-1' is not digits alone: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", "+7"}, "the depth '+7' is not digits alone: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", " 7"}, "the depth ' 7' is not digits alone: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", "7\n"}, "the depth '7\\n' is not digits alone: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", "1.5"}, "the depth '1.5' is not digits alone: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", ""}, "the depth is empty: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", "32768"}, "the depth '32768' is past 32767: give a whole number from 0 to 32767"},
      {{"-s", "d", "-d", "99999999999999999999999"},
       "the depth '99999999999999999999999' is past 32767: give a whole number from 0 to 32767"},
      {{"-s", "d", "--depth=1e3"}, "the depth '1e3' is not digits alone: give a whole number from 0 to 32767"},
      // The seed: what the prompt would read whole.
      {{"-s", "d d", "-d", "1"},
       "the seed holds a blank at character 2, where the prompt would end it: give one word of up to 100 characters"},
      {{"-s", " d", "-d", "1"},
       "the seed holds a blank at character 1, where the prompt would end it: give one word of up to 100 characters"},
      {{"-s", "d\t", "-d", "1"},
       "the seed holds a blank at character 2, where the prompt would end it: give one word of up to 100 characters"},
      {{"-s", "d\r\n", "-d", "1"},
       "the seed holds a blank at character 2, where the prompt would end it: give one word of up to 100 characters"},
      {{"-s", "dd\v", "-d", "1"},
       "the seed holds a blank at character 3, where the prompt would end it: give one word of up to 100 characters"},
      {{"-s", "d\f", "-d", "1"},
       "the seed holds a blank at character 2, where the prompt would end it: give one word of up to 100 characters"},
      {{"-s", hundred + "d", "-d", "1"}, "the seed has 101 characters: the prompt takes 100 at most"},
      {{"-s", std::string(150, 'd'), "-d", "1"}, "the seed has 150 characters: the prompt takes 100 at most"},
      {{"-s", "", "-d", "1"}, "the seed is empty: give one word of up to 100 characters"},
      // Given twice: every option but -o.
      {{"-s", "d", "-d", "5", "-d", "6"}, "-d, --depth is given twice: give it once"},
      {{"-s", "d", "-d", "5", "--depth=5"}, "-d, --depth is given twice: give it once"},
      {{"-s", "a", "-s", "b", "-d", "1"}, "-s, --seed is given twice: give it once"},
      {{"-s", "a", "--se=a", "-d", "1"}, "-s, --seed is given twice: give it once"},
      {{"-q", "-q", "-s", "d", "-d", "1"}, "-q, --quiet is given twice: give it once"},
      {{"-qq", "-s", "d", "-d", "1"}, "-q, --quiet is given twice: give it once"},
      {{"-q", "--quiet", "-s", "d", "-d", "1"}, "-q, --quiet is given twice: give it once"},
      {{"-h", "-h"}, "-h, --help is given twice: give it once"},
      {{"-V", "--version"}, "-V, --version is given twice: give it once"},
      // --help and --version alone.
      {{"-h", "-q"}, "--help goes alone: give it without other arguments"},
      {{"-s", "d", "-d", "1", "--help"}, "--help goes alone: give it without other arguments"},
      {{"--help", "--version"}, "--help goes alone: give it without other arguments"},
      {{"-hV"}, "--help goes alone: give it without other arguments"},
      {{"-Vh"}, "--version goes alone: give it without other arguments"},
      {{"-o", "x.png", "-V"}, "--version goes alone: give it without other arguments"},
      {{"--version", "--"}, "--version goes alone: give it without other arguments"},
      {{"-h", "seed"}, "unknown argument 'seed'"},
      // The first fault in the order given.
      {{"-d", "x", "-d", "y"}, "the depth 'x' is not digits alone: give a whole number from 0 to 32767"},
      {{"-d", "1", "-d", "y"}, "-d, --depth is given twice: give it once"},
      // An argument is shown on one line, and cut when long.
      {{"-s", "d", "-d", "1\x01\x7f"},
       "the depth '1\\x01\\x7f' is not digits alone: give a whole number from 0 to 32767"},
      {{std::string(70, 'x')}, "unknown argument 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
      {{"-\n"}, "unknown argument '-\\n'"},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& a : c.arguments) name += "'" + a + "' ";
    SCOPED_TRACE(name);
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, Request::kRefused);
    EXPECT_EQ(line.refusal, c.refusal);
  }
}

// What a strict command line lets through, and the answers it gives.
TEST(CommandLine, TheAnswersAreTheSeedWholeAndTheDepthInDecimal) {
  // A hundred characters whose last differs from the rest, so that a seed cut short or with its
  // end replaced does not compare equal.
  const std::string hundred = std::string(99, 'd') + "]";
  // The seed is a std::string and the depth a number, because these rows check the converted
  // answers and not the text kept on the command line.
  struct {
    std::vector<std::string> arguments;
    std::string seed;
    int depth;
  } const cases[] = {
      {{"-s", "d", "-d", "08"}, "d", 8},  // decimal, not octal as at the prompt
      {{"-s", "d", "-d", "010"}, "d", 10},
      {{"-s", "d", "-d", "0"}, "d", 0},
      {{"-s", "d", "-d", "00000000000000000000000032767"}, "d", 32767},
      {{"-s", "d", "-d", "32767"}, "d", 32767},
      {{"-s", hundred, "-d", "1"}, hundred, 1},  // the prompt's whole word
      {{"-s", "d\xc3\xa9[]", "-d", "2"}, "d\xc3\xa9[]", 2},  // any byte but a blank
      {{"-o", "a.inc", "-s", "dd", "-o", "b.inc", "-d", "3"}, "dd", 3},  // -o repeats
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& a : c.arguments) name += "'" + a + "' ";
    SCOPED_TRACE(name);
    const CommandLine line = Read(c.arguments);
    // The answers are made only from a line that was accepted, one that has both a seed and a
    // depth.
    ASSERT_EQ(line.request, Request::kScripted) << line.refusal;
    // This step turns the kept text into values. "010" must give 10, where an octal reading would
    // give 8, and the 29 digits that end in 32767 must give 32767, so leading zeros cannot count
    // towards a limit on length.
    const arbolith::Answers answers = arbolith::ScriptedAnswers(line);
    EXPECT_EQ(answers.seed.Text(), c.seed);
    EXPECT_EQ(answers.depth, c.depth);
  }
}

// The seed a command line takes is exactly one the prompt would read
// whole: for random texts of the prompt's blanks and other bytes, around
// its 100 characters, the command line refuses a seed precisely when the
// prompt's reading (driver/grower/answers.h) would give another.
TEST(CommandLine, ASeedIsTakenExactlyWhenThePromptWouldReadItWhole) {
  // A fixed seed gives the same sequence on every run and every standard library, so a failing
  // text can be met again.
  std::mt19937 rng(20270103);
  // The six blanks must stay at the front and stay six: the choice of alphabet below leaves them
  // out by their number and place. After them come 17 other bytes, with control characters and
  // bytes past ASCII among them.
  const std::string bytes = std::string(" \t\n\v\f\r") + "dlrio[]LRXY5~\x01\x7f\xc3\xa9";
  int taken = 0, refused = 0;
  for (int i = 0; i < 20000; ++i) {
    // About half of the texts have 0 to 7 characters and the others 90 to 109, so that the limit
    // of 100 is crossed from both sides and the empty seed comes up as well.
    const std::size_t n = rng() % 2 == 0 ? rng() % 8 : 90 + rng() % 20;
    std::string seed;
    // Mostly without blanks, so that long seeds without one come up too.
    const std::size_t alphabet = rng() % 4 == 0 ? bytes.size() : bytes.size() - 6;
    // With the full alphabet of 23 bytes the index runs from 0 to 22. With 17 it starts at 23 - 17
    // = 6 and so passes over the blanks.
    for (std::size_t k = 0; k < n; ++k) seed += bytes[bytes.size() - alphabet + rng() % alphabet];
    SCOPED_TRACE(seed);
    const CommandLine line = Read({"-s", seed, "-d", "1"});
    // The prompt's own reading serves as the reference: it gets the same seed and the depth "1",
    // and what it keeps of the seed tells whether it read the text whole.
    const arbolith::Answers prompt = arbolith::ReadAnswers(seed.data(), seed.size(), "1", 1);
    // The empty seed is ruled out by itself, since the command line refuses it, and an empty
    // reading would otherwise compare equal to it.
    const bool whole = !seed.empty() && prompt.seed.Text() == seed;
    ASSERT_EQ(line.request == Request::kScripted, whole) << line.refusal;
    if (whole) {
      EXPECT_EQ(arbolith::ScriptedAnswers(line).seed.Text(), seed);
      ++taken;
    } else {
      ++refused;
    }
  }
  // Keeps the test from passing without testing: if a change to the generator made nearly all the
  // seeds blank-ridden, or nearly all acceptable, one of these two counts would fall short.
  EXPECT_GT(taken, 1000);
  EXPECT_GT(refused, 1000);
}

// A depth of digits alone is its decimal value, leading zeros or not, up
// to 32767; where the prompt reads decimal too (no leading zero), the two
// agree; anything else is refused.
TEST(CommandLine, ADepthOfDigitsIsItsDecimalValueAsThePromptsWhereItReadsDecimal) {
  // Fixed for the same reason as in the seed test, with a different number so that the two tests
  // draw different sequences.
  std::mt19937 rng(20270104);
  const std::string others = "+-x xX.e\t";
  for (int i = 0; i < 20000; ++i) {
    // One to seven digits reach well past 32767, yet at most 9999999, which fits a long even where
    // that has 32 bits, so the std::stol below cannot overflow.
    const std::size_t n = 1 + rng() % 7;
    std::string depth;
    for (std::size_t k = 0; k < n; ++k) depth += static_cast<char>('0' + rng() % 10);
    // In about a quarter of the rounds one character that is no digit is put in at a random place,
    // either end included: for "42" the place is 0, 1 or 2. One such character must be enough for
    // a refusal.
    if (rng() % 4 == 0) depth.insert(rng() % (depth.size() + 1), 1, others[rng() % others.size()]);
    SCOPED_TRACE(depth);
    const CommandLine line = Read({"-s", "d", "-d", depth});
    const bool digits = depth.find_first_not_of("0123456789") == std::string::npos;
    // The -1 only fills the variable when the text is not all digits; the test below then refuses
    // on digits alone, before the value is looked at.
    const long value = digits ? std::stol(depth) : -1;
    if (!digits || value > 32767) {
      ASSERT_EQ(line.request, Request::kRefused);
      continue;
    }
    ASSERT_EQ(line.request, Request::kScripted) << line.refusal;
    EXPECT_EQ(arbolith::ScriptedAnswers(line).depth, value);
    // The two readings are compared only without a leading zero, where the prompt reads decimal
    // too. A depth of "0" alone is also passed over here, though the command line's value for it
    // was checked just above.
    if (depth[0] != '0') {
      EXPECT_EQ(arbolith::ReadAnswers("d", 1, depth.data(), depth.size()).depth, value);
    }
  }
}

// What the program's answer to a command line leaves behind: the exit status and the text on each
// of the two outputs.
struct Answer {
  int status;
  std::string out;
  std::string err;
};

// Reads the arguments and has them answered into strings in place of the standard streams.
// out_room limits what standard output takes, which lets a test make the answer's write fail;
// standard error is given no limit.
Answer AnswerTo(const std::vector<std::string>& arguments,
                std::size_t out_room = std::string::npos) {
  StringSink out(out_room);
  StringSink err;
  const int status = AnswerCommandLine(Read(arguments), out, err);
  return {status, out.text, err.text};
}

TEST(CommandLine, TheUsageGoesToStandardOutputInLinesOfAConsolesWidth) {
  const Answer a = AnswerTo({"--help"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.err, "");
  // The array's size counts its ending null, which the output does not have, hence the minus one.
  // An ASSERT, as this also proves the text is not empty before its last character is read.
  ASSERT_EQ(a.out.compare(0, sizeof kUsageLine - 1, kUsageLine), 0) << a.out;
  ASSERT_EQ(a.out.back(), '\n');
  std::istringstream lines(a.out);
  std::size_t count = 0;
  // std::getline drops the line feed, so a line's size is its width without it. The count goes up
  // once for each line read, and since the text ends in a line feed there is no unfinished last
  // line.
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
  }
  EXPECT_LE(count, 24u) << "more than one screen";
  // What it must tell: the file it writes, the dialogue's answers, each
  // command of the seed language, and where to read on.
  for (const char* told : {"Plant.inc", "seed", "depth", "exit: ", "  d ", "l r i o", "Lc Rc",
                           "Xc Yc", "[ ]", "Error!!!", "arbolith(1)", "arbolith-render",
                           "arbolith.html"}) {
    EXPECT_NE(a.out.find(told), std::string::npos) << told;
  }
}

TEST(CommandLine, TheVersionIsTheProjects) {
  const Answer a = AnswerTo({"--version"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.err, "");
  // The form is checked apart from the value: the comparison below would also pass if the build's
  // version were itself not three numbers with points between them.
  EXPECT_TRUE(std::regex_match(a.out, std::regex("arbolith [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << a.out;
  EXPECT_EQ(a.out, std::string("arbolith ") + ARBOLITH_PROJECT_VERSION + "\n");
}

TEST(CommandLine, ARefusedArgumentIsNamedWithTheUsageLineOnStandardError) {
  struct {
    std::vector<std::string> arguments;
    const char* err;
  } const cases[] = {
      {{"--bogus"}, "arbolith: unknown argument '--bogus'\n"},
      {{"d[ld]d", "2"}, "arbolith: unknown argument 'd[ld]d'\n"},
      {{""}, "arbolith: unknown argument ''\n"},
      {{"--", "-h"}, "arbolith: unknown argument '-h'\n"},
  };
  // A refusal leaves standard output empty, so a script that captures it gets nothing, and
  // standard error holds the complaint followed directly by the usage. The status is 2, which sets
  // a refused command line apart from the 1 of an answer that could not be written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const Answer a = AnswerTo(c.arguments);
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, std::string(c.err) + kUsageLine);
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  for (const char* request : {"--help", "--version"}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(AnswerTo({request}, 0).status, 1);
    // The shortest version line, "arbolith ", three single digits with two points and a line feed,
    // has 15 bytes, so a room of 10 cuts the version as well as the much longer usage.
    EXPECT_EQ(AnswerTo({request}, 10).status, 1);  // cut short
  }
}

}  // namespace
