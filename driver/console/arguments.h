// The command line. Without arguments the program holds its dialogue and
// writes Plant.inc, as ever; -s and -d answer the dialogue's two questions
// instead, for scripts, and -o names the files to write, in the format of
// each name's extension. Everything is checked before a file is opened, so
// that a mistyped command never empties an existing plant.
#ifndef ARBOLITH_DRIVER_CONSOLE_ARGUMENTS_H
#define ARBOLITH_DRIVER_CONSOLE_ARGUMENTS_H

#include <cstddef>
#include <string>

#include "model/cylinder.h"
#include "model/fan_out.h"
#include "platform/bytes.h"

namespace arbolith {

enum class Request {
  kDialogue,  // no -s and -d: the dialogue, on the outputs named (Plant.inc without -o)
  kScripted,  // -s and -d: the growth without prompts
  kHelp,      // --help, -h: the usage on standard output
  kVersion,   // --version, -V: "arbolith X.Y.Z" on standard output
  kRefused,   // anything else: the refusal and the usage line on standard error
};

enum class Format {
  kScene,  // .inc: the POV-Ray include, as Plant.inc
  kGlb,    // .glb: glTF 2.0 binary
  kObj,    // .obj: Wavefront OBJ
};

struct Output {
  const char* name;  // points into argv, or kSceneFileName; "-" is standard output
  Format format;
};

// The format a file's name asks for by its extension (.inc, .glb, .obj, in
// any case); false when it has none of them.
bool FormatOf(const char* name, Format* format);

struct CommandLine {
  Request request = Request::kDialogue;
  std::string refusal;          // for kRefused: the line after "arbolith: "
  const char* seed = nullptr;   // -s's text, for kScripted; points into argv
  const char* depth = nullptr;  // -d's text
  bool quiet = false;           // -q: no echo on standard output
  Output outputs[kMostOutputs] = {};
  std::size_t count = 0;  // outputs named; none is Plant.inc
  MeshOptions mesh;       // --sides and --scale, for the mesh files alone
  const char* sides = nullptr;  // --sides's text, as given
  const char* scale = nullptr;  // --scale's text, as given
};

// Reads argv[1] .. argv[argc - 1] as GNU getopt_long would with the options
// --seed, --depth, --output (each with a value: "--seed X", "--seed=X",
// "-s X", "-sX"), --quiet, --help and --version (-s, -d, -o, -q, -h, -V),
// and --sides N and --scale S, long only: options are taken before
// operands wherever they stand; a long option may be shortened to any
// prefix that names it alone ("--ver"; "--s" names three and is refused as
// ambiguous, "--se" is --seed); short options may be bundled
// ("-qs d"); "--" ends the options; --help and --version answer at once,
// the first met deciding. The program takes no operand, so the first one,
// "-" and "" included, is refused when no option decided first; so is an
// option without its value, or with one it takes none ("--help=x"), -s
// without -d or -d without -s, an output name of another extension, a name
// given twice, more than kMostOutputs of them, and -q or "-o -" with the
// dialogue, which has standard output for itself. "-o -" is the scene file
// on standard output. --sides takes a count of kLeastSides to kMostSides in
// decimal digits alone; --scale a decimal number of digits with at most one
// point, from 0.000001 to 1000000, read exactly (at most 15 digits, the
// value the double nearest digits / 10^decimals); either given twice, or
// without a mesh file named, is refused. Precondition: argv[0] ..
// argv[argc - 1] are zero-terminated texts.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// Answers kHelp, kVersion and kRefused: the usage or the version on out,
// or "arbolith: ", the refusal and the usage line on err. Returns the exit
// status: 0 for the usage and the version, 1 when out refused them (a full
// disk, a closed pipe), 2 for a refusal.
int AnswerCommandLine(const CommandLine& line, ByteSink& out, ByteSink& err);

// The refusal of a command line that reads well but names what cannot be
// written: "arbolith: ", text and the usage line on err; returns 2.
int Refuse(const std::string& text, ByteSink& err);

}  // namespace arbolith

#endif
