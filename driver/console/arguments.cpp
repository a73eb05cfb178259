#include "driver/console/arguments.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "driver/console/version.h"
#include "driver/grower/lsystem.h"
#include "driver/grower/quoted.h"
#include "model/scene_writer.h"

namespace arbolith {
namespace {

const char kUsageLine[] =
    "Usage: arbolith [-s SEED -d DEPTH [-q] | -l FILE [-d N] [--random-seed N] [-q]]\n"
    "                [-o FILE]... [--sides N] [--scale S] | --help | --version\n";

// What --help prints after the usage line. The seed language is the
// README's table in five lines; the rest is in the manual page.
const char kHelpText[] =
    "Grows a 3-D plant from an L-system seed and writes it to Plant.inc in the\n"
    "current folder, a POV-Ray include file that declares the object Plant.\n"
    "Without -s and -d it asks for the seed and the depth, echoes every command\n"
    "as it is carried out, and closes the files once a character answers \"exit: \".\n"
    "  -s, --seed SEED    -d, --depth DEPTH   the two answers: no prompts\n"
    "  -q, --quiet        no echo on standard output (with -s and -d, or -l)\n"
    "  -o, --output FILE  write FILE instead of Plant.inc, by its extension:\n"
    "                     .inc POV-Ray, .glb glTF binary, .obj Wavefront OBJ and\n"
    "                     its .mtl; repeatable; -o - is the .inc on standard output\n"
    "  --sides N --scale S  a mesh's sides, 3 to 24, and metres a unit (0.01)\n"
    "  e.g. arbolith -s 'd[ld][rd]d' -d 5 -o bush.inc -o bush.glb\n"
    "  -l, --lsystem FILE grow the L-system in FILE (-: standard input), echoing its\n"
    "                     word; -d N sets its n, --random-seed N its choices (1)\n"
    "  d        at the depth: draw a segment; below it: the seed one level deeper\n"
    "  l r i o  turn left, right, in, out by 30 degrees\n"
    "  Lc Rc    scale the length, the radius by (code of c - 48) / 10: L5 halves\n"
    "  Xc Yc    scale the x-z, the y-z heading angle the same way\n"
    "  [ ]      save, restore the turtle; anything else echoes Error!!!\n"
    "Plant.inc is replaced on every run. Render it with arbolith-render\n"
    "(render.cmd on Windows), or view it in 3-D in a browser: open the page\n"
    "/usr/share/arbolith/arbolith.html (Debian; arbolith.html in the zip).\n"
    "More in arbolith(1) and the README.\n";

// The options, one a row. A new option is a Key, a row here and a case in
// Take() (and its place in the usage and the manual page); the reading of
// the command line, the prefixes of the long names, the refusal of an
// option given twice and the refusal of a whole number that is not digits
// alone (NumberRefusal) are the same for every row.
enum class Key {
  kSeed, kDepth, kOutput, kQuiet, kHelp, kVersion, kSides, kScale, kLSystem, kRandomSeed
};
struct Option {
  Key key;
  char letter;       // its short name, or 0 for a long name alone
  const char* name;  // its long name
  bool valued;       // takes a value
  bool repeatable;   // may be given more than once; any other is refused the second time
};
constexpr Option kOptions[] = {
    {Key::kSeed, 's', "seed", true, false},    {Key::kDepth, 'd', "depth", true, false},
    {Key::kOutput, 'o', "output", true, true}, {Key::kQuiet, 'q', "quiet", false, false},
    {Key::kHelp, 'h', "help", false, false},   {Key::kVersion, 'V', "version", false, false},
    {Key::kSides, 0, "sides", true, false},    {Key::kScale, 0, "scale", true, false},
    {Key::kLSystem, 'l', "lsystem", true, false}, {Key::kRandomSeed, 0, "random-seed", true, false},
};
constexpr std::size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

bool PutText(ByteSink& sink, const std::string& text) { return sink.Put(text.data(), text.size()); }

std::string Spelled(const Option& o) {
  return (o.letter != 0 ? std::string("-") + o.letter + ", --" : std::string("--")) + o.name;
}

// The seed as the prompt would read it whole, or why not: the prompt takes
// one word, ends it at the first blank and keeps Seed::kRoom characters,
// so a seed with a blank or a longer one would not be the seed given.
std::string SeedRefusal(const char* seed) {
  const std::size_t n = std::strlen(seed);
  if (n == 0) return "the seed is empty: give one word of up to 100 characters";
  for (std::size_t i = 0; i < n; ++i) {
    if (IsBlank(static_cast<unsigned char>(seed[i]))) {
      return "the seed holds a blank at character " + std::to_string(i + 1) +
             ", where the prompt would end it: give one word of up to 100 characters";
    }
  }
  if (n > Seed::kRoom) {
    return "the seed has " + std::to_string(n) + " characters: the prompt takes 100 at most";
  }
  return "";
}

// A whole number given as digits alone, read in decimal whatever its
// leading zeros, from least to most (at most 2^31 - 2); or why not, naming
// it by what. For the depth, the prompt's own reading (a C integer whose base
// follows its prefix, clamped) stays the dialogue's: a script says what it
// means.
// Nothing is allocated unless it is refused: the command line is read
// before anything else, where memory may be too short for an exception.
std::string NumberRefusal(const char* what, const char* text, long least, long most, long* value) {
  const auto refused = [&](const std::string& fault) {
    return std::string("the ") + what + fault + ": give a whole number from " +
           std::to_string(least) + " to " + std::to_string(most);
  };
  if (*text == '\0') return refused(" is empty");
  long read = 0;  // capped just past most, so that no count of digits overflows it
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return refused(" " + Quoted(text) + " is not digits alone");
    read = read * 10 + (*c - '0');
    if (read > most) read = most + 1;
  }
  if (read > most) return refused(" " + Quoted(text) + " is past " + std::to_string(most));
  if (read < least) return refused(" " + Quoted(text) + " is below " + std::to_string(least));
  *value = read;
  return "";
}

// The metres of a mesh a scene unit: digits with at most one point, at
// most 15 of them, from 0.000001 to 1000000; or why not. The digits as an
// integer and the power of ten of the decimals are exact doubles, so their
// quotient is the double nearest the text, the same on every machine.
std::string ScaleRefusal(const char* text, double* scale) {
  const auto refused = [&](const std::string& fault) {
    return "the scale " + Quoted(text) + fault +
           ": give metres a scene unit, digits with at most one point, from 0.000001 to 1000000";
  };
  std::uint64_t digits = 0;
  unsigned count = 0, decimals = 0;
  bool point = false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '.' && !point) {
      point = true;
    } else if (*c >= '0' && *c <= '9') {
      if (++count > 15) return refused(" has more than 15 digits");
      digits = digits * 10 + static_cast<unsigned>(*c - '0');
      decimals += point ? 1 : 0;
    } else {
      return refused(" is not digits with at most one point");
    }
  }
  if (count == 0) return refused(" has no digit");
  double ten = 1;
  for (unsigned i = 0; i < decimals; ++i) ten *= 10;
  const double v = static_cast<double>(digits) / ten;
  if (!(v >= 0.000001 && v <= 1000000)) return refused(" is out of range");
  *scale = v;
  return "";
}

CommandLine Refused(std::string why) {
  CommandLine line;
  line.request = Request::kRefused;
  line.refusal = std::move(why);
  return line;
}

// Takes in one option given with its value (null for one that takes
// none); the refusal, or empty.
// most_depth: the largest -d, or negative to take it unread.
std::string Take(CommandLine& line, const Option& o, const char* value, long most_depth) {
  switch (o.key) {
    case Key::kSeed:
      line.seed = value;
      return SeedRefusal(value);
    case Key::kDepth: {
      line.depth = value;
      if (most_depth < 0) return "";
      long depth = 0;
      const std::string why = NumberRefusal("depth", value, 0, most_depth, &depth);
      line.depth_value = static_cast<std::int16_t>(depth);
      return why;
    }
    case Key::kLSystem:
      line.lsystem = value;
      return "";
    case Key::kRandomSeed:
      line.random_seed = value;
      return "";
    case Key::kOutput:
      if (line.count == kMostOutputs) {
        return "more than " + std::to_string(kMostOutputs) + " outputs";
      }
      line.outputs[line.count++] = Output{value, Format::kScene};
      return "";
    case Key::kQuiet:
      line.quiet = true;
      return "";
    case Key::kHelp:
      line.request = Request::kHelp;
      return "";
    case Key::kVersion:
      line.request = Request::kVersion;
      return "";
    case Key::kSides: {
      line.mesh_asked = true;
      long sides = 0;
      const std::string why =
          NumberRefusal("count of sides", value, kLeastSides, kMostSides, &sides);
      line.mesh.sides = static_cast<unsigned>(sides);
      return why;
    }
    case Key::kScale:
      line.mesh_asked = true;
      return ScaleRefusal(value, &line.mesh.scale);
  }
  return "";
}

// The long option that name[0 .. n) names: the one it spells whole, or
// else the only one it begins, as GNU getopt_long reads it; null, with
// why, when it names none or begins several.
const Option* LongOption(const char* name, std::size_t n, const char* argument, std::string* why) {
  const Option* found = nullptr;
  std::size_t matches = 0;
  const auto begins = [&](const Option& o) {
    return n > 0 && n <= std::strlen(o.name) && std::strncmp(name, o.name, n) == 0;
  };
  for (const Option& o : kOptions) {
    if (!begins(o)) continue;
    if (n == std::strlen(o.name)) return &o;  // spelled whole: never ambiguous
    found = &o;
    ++matches;
  }
  if (matches == 1) return found;
  if (matches == 0) {
    *why = "unknown argument " + Quoted(argument);
    return nullptr;
  }
  *why = "option " + Quoted(argument) + " is ambiguous:";
  for (const Option& o : kOptions) {
    if (begins(o)) *why += std::string(" --") + o.name;
  }
  return nullptr;
}

const Option* ShortOption(char letter) {
  for (const Option& o : kOptions) {
    if (o.letter != 0 && o.letter == letter) return &o;
  }
  return nullptr;
}

// The checks of the options as a whole, once every one was read.
CommandLine Checked(CommandLine line) {
  if (line.lsystem != nullptr && line.seed != nullptr) {
    return Refused("-s and -l go apart: grow the seed or an L-system file, not both");
  }
  if (line.random_seed != nullptr && line.lsystem == nullptr) {
    return Refused("--random-seed goes with -l");
  }
  if (line.lsystem == nullptr && (line.seed == nullptr) != (line.depth == nullptr)) {
    return Refused("-s and -d go together: give both, or neither for the dialogue");
  }
  line.request = line.lsystem != nullptr ? Request::kLSystem
                 : line.seed != nullptr  ? Request::kScripted
                                         : Request::kDialogue;
  for (std::size_t i = 0; i < line.count; ++i) {
    Output& o = line.outputs[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (std::strcmp(line.outputs[j].name, o.name) == 0) {
        return Refused(std::string("'") + o.name + "' is named twice");
      }
    }
    if (std::strcmp(o.name, "-") == 0) {
      if (line.request == Request::kDialogue) {
        return Refused("-o - goes with -s and -d: the dialogue has standard output");
      }
      o.format = Format::kScene;
    } else if (!FormatOf(o.name, &o.format)) {
      return Refused(std::string("'") + o.name +
                     "': unknown format: name it " + ExtensionsText());
    }
  }
  if (line.quiet && line.request == Request::kDialogue) {
    return Refused("-q goes with -s and -d: the dialogue has standard output");
  }
  if (line.mesh_asked) {
    bool meshes = false;
    for (std::size_t i = 0; i < line.count; ++i) {
      meshes = meshes || line.outputs[i].format != Format::kScene;
    }
    if (!meshes) {
      return Refused("--sides and --scale shape the mesh files alone (Plant.inc is never scaled): "
                     "name a .glb or .obj with -o");
    }
  }
  return line;
}

CommandLine Parse(int argc, const char* const* argv, long most_depth) {
  CommandLine line;
  const char* operand = nullptr;  // the first operand met: refused
  bool options = true;            // no "--" met yet
  std::size_t given[kOptionCount] = {};
  std::size_t items = 0;        // options, operands and "--", as given
  const char* alone = nullptr;  // the first of --help and --version given
  std::string why;
  // One option met, with its value: false, with why, when refused.
  const auto met = [&](const Option& o, const char* value) {
    ++items;
    std::size_t& times = given[&o - kOptions];
    if (++times > 1 && !o.repeatable) {
      why = Spelled(o) + " is given twice: give it once";
      return false;
    }
    if (alone == nullptr && (o.key == Key::kHelp || o.key == Key::kVersion)) {
      alone = o.key == Key::kHelp ? "--help" : "--version";
    }
    why = Take(line, o, value, most_depth);
    return why.empty();
  };
  const auto missing = [](const char* a) {
    return Refused("option " + Quoted(a) + " needs a value");
  };
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (options && std::strcmp(a, "--") == 0) {
      options = false;
      ++items;
    } else if (options && a[0] == '-' && a[1] == '-') {
      const char* name = a + 2;
      const char* equals = std::strchr(name, '=');
      const std::size_t n = equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
      const Option* o = LongOption(name, n, a, &why);
      if (o == nullptr) return Refused(why);
      const char* value = nullptr;
      if (o->valued) {
        value = equals != nullptr ? equals + 1 : (i + 1 < argc ? argv[++i] : nullptr);
        if (value == nullptr) return missing(a);
      } else if (equals != nullptr) {
        return Refused("unknown argument " + Quoted(a));  // it takes no value
      }
      if (!met(*o, value)) return Refused(why);
    } else if (options && a[0] == '-' && a[1] != '\0') {
      // A bundle: letters until one that takes a value, which takes the
      // rest of the bundle, or else the next argument.
      for (const char* c = a + 1; *c != '\0'; ++c) {
        const Option* o = ShortOption(*c);
        if (o == nullptr) return Refused("unknown argument " + Quoted(a));
        const char* value = nullptr;
        if (o->valued) {
          value = c[1] != '\0' ? c + 1 : (i + 1 < argc ? argv[++i] : nullptr);
          if (value == nullptr) return missing(a);
        }
        if (!met(*o, value)) return Refused(why);
        if (o->valued) break;
      }
    } else {
      ++items;
      if (operand == nullptr) operand = a;
    }
  }
  if (operand != nullptr) return Refused("unknown argument " + Quoted(operand));
  if (alone != nullptr) {
    if (items > 1) {
      return Refused(std::string(alone) + " goes alone: give it without other arguments");
    }
    return line;
  }
  return Checked(std::move(line));
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  // -d counts -l's steps, wherever -l stands, or else the seed's depth:
  // a first reading, the depth taken unread, finds which.
  const bool lsystem = Parse(argc, argv, -1).lsystem != nullptr;
  return Parse(argc, argv, lsystem ? kMostSteps : 32767);
}

Answers ScriptedAnswers(const CommandLine& line) {
  Answers answers;
  answers.seed.Assign(line.seed);
  answers.depth = line.depth_value;
  return answers;
}

int Refuse(const std::string& text, ByteSink& err) {
  // The outcome of the write is ignored: the status is 2 even when err takes nothing.
  PutText(err, "arbolith: " + text + "\n" + kUsageLine);
  return 2;
}

int AnswerCommandLine(const CommandLine& line, ByteSink& out, ByteSink& err) {
  switch (line.request) {
    case Request::kHelp:
      return PutText(out, std::string(kUsageLine) + kHelpText) ? 0 : 1;
    case Request::kVersion:
      return PutText(out, std::string("arbolith ") + kVersion + "\n") ? 0 : 1;
    case Request::kRefused:
      return Refuse(line.refusal, err);
    case Request::kDialogue:
    case Request::kScripted:
    case Request::kLSystem:
      break;
  }
  return 0;  // the run is the caller's
}

}  // namespace arbolith
