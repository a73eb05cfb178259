// The command line. The program's work is the dialogue, which takes no
// arguments; the command line only asks for the usage or the version, and
// anything else is refused before a file is opened, so that a mistyped
// command never empties an existing Plant.inc.
#ifndef ARBOLITH_DRIVER_CONSOLE_ARGUMENTS_H
#define ARBOLITH_DRIVER_CONSOLE_ARGUMENTS_H

#include "platform/bytes.h"

namespace arbolith {

enum class Request {
  kDialogue,  // no arguments (or only "--"): the run as ever
  kHelp,      // --help, -h: the usage on standard output
  kVersion,   // --version, -V: "arbolith X.Y.Z" on standard output
  kRefused,   // anything else: the refusal and the usage line on standard error
};

struct CommandLine {
  Request request = Request::kDialogue;
  const char* refused = nullptr;  // the argument refused, for kRefused; points into argv
};

// Reads argv[1] .. argv[argc - 1] as GNU getopt_long would with the options
// --help and --version (-h and -V): options are taken before operands
// wherever they stand, and the first option decides; a long option may be
// shortened to any prefix ("--ver"), and short options may be bundled, the
// first letter deciding ("-hV" is help); "--" ends the options. The program
// takes no operand, so the first one, "-" and "" included, is refused when
// no option decided first; so is an option with a value ("--help=x").
// Precondition: argv[0] .. argv[argc - 1] are zero-terminated texts.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// Answers a request other than kDialogue: the usage or the version on out,
// or "arbolith: unknown argument 'ARG'" and the usage line on err. Returns
// the exit status: 0 for the usage and the version, 1 when out refused
// them (a full disk, a closed pipe), 2 for a refused argument.
int AnswerCommandLine(const CommandLine& line, ByteSink& out, ByteSink& err);

}  // namespace arbolith

#endif
