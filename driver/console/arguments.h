// The command line. Without arguments the program holds its dialogue and
// writes Plant.inc, as ever; -s and -d answer the dialogue's two questions
// instead, for scripts, and -o names the files to write, in the format of
// each name's extension. Everything is checked before a file is opened, so
// that a mistyped command never empties an existing plant.
#ifndef ARBOLITH_DRIVER_CONSOLE_ARGUMENTS_H
#define ARBOLITH_DRIVER_CONSOLE_ARGUMENTS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/grower/answers.h"
#include "model/cylinder.h"
#include "model/fan_out.h"
#include "model/output_formats.h"
#include "platform/bytes.h"

namespace arbolith {

enum class Request {
  kDialogue,  // no -s and -d: the dialogue, on the outputs named (Plant.inc without -o)
  kScripted,  // -s and -d: the growth without prompts
  kLSystem,   // -l FILE: the L-system's growth without prompts, -d overriding its n
  kHelp,      // --help, -h: the usage on standard output
  kVersion,   // --version, -V: "arbolith X.Y.Z" on standard output
  kRefused,   // anything else: the refusal and the usage line on standard error
};

struct Output {
  const char* name;  // points into argv, or kSceneFileName; "-" is standard output
  Format format;
};

struct CommandLine {
  Request request = Request::kDialogue;
  std::string refusal;          // for kRefused: the line after "arbolith: "
  const char* seed = nullptr;   // -s's text, for kScripted; points into argv
  const char* depth = nullptr;  // -d's text
  std::int16_t depth_value = 0;  // -d's text read: 0 to 32767
  const char* lsystem = nullptr;      // -l's file name, "-" for standard input; into argv
  const char* random_seed = nullptr;  // --random-seed's text, with -l
  bool quiet = false;           // -q: no echo on standard output
  Output outputs[kMostOutputs] = {};
  std::size_t count = 0;  // outputs named; none is Plant.inc
  MeshOptions mesh;       // --sides and --scale, for the mesh files alone
  bool mesh_asked = false;  // --sides or --scale was given
};

// Reads argv[1] .. argv[argc - 1] as GNU getopt_long would with the options
// --seed, --depth, --output, --lsystem, --random-seed (each with a value:
// "--seed X", "--seed=X", "-s X", "-sX"), --quiet, --help and --version
// (-s, -d, -o, -l, -q, -h, -V; --random-seed has no short name), and
// --sides N and --scale S, long names alone: options are taken before
// operands wherever they stand; a long option may
// be shortened to any prefix that begins no other ("--ver"), and one
// spelled whole is never taken for another's prefix; short options may be
// bundled ("-qs d"); "--" ends the options. It is strict where a script
// could be misread: an option given twice is refused, except -o, which
// names one more file each time; --help and --version go alone, and
// beside any other argument are refused; the seed must be what the prompt
// would read whole (one word, no blank, 1 to Seed::kRoom characters), and
// the depth digits alone, read in decimal whatever its leading zeros, 0 to
// 32767 (the dialogue keeps the prompt's own rules: answers.h); --sides
// digits alone, kLeastSides to kMostSides; --scale digits with at most one
// point, at most 15 of them, from 0.000001 to 1000000, read exactly (the
// double nearest the digits over the power of ten of the decimals), and
// either only with a mesh file named. The
// program takes no operand, so the first one, "-" and "" included, is
// refused; so is an option without its value, or with one it takes none
// ("--help=x"), -s without -d or -d without -s (-d goes with -l too, and
// -s never does), --random-seed without -l, an output name of another
// extension, a name given twice, more than kMostOutputs of them, and -q or
// "-o -" with the dialogue, which has standard output for itself. The
// first fault met, in the order given, is the one refused. "-o -" is the
// scene file on standard output. Precondition: argv[0] .. argv[argc - 1]
// are zero-terminated texts.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The answers of a kScripted line: its seed and its depth, as read.
Answers ScriptedAnswers(const CommandLine& line);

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
