#include "driver/console/arguments.h"

#include <cstring>
#include <string>

#include "driver/console/version.h"
#include "model/scene_writer.h"

namespace arbolith {
namespace {

const char kUsageLine[] =
    "Usage: arbolith [-s SEED -d DEPTH [-q] | -l FILE [-d N] [--random-seed N] [-q]]\n"
    "                [-o FILE]... | --help | --version\n";

// What --help prints after the usage line. The seed language is the
// README's table in five lines; the rest is in the manual page.
const char kHelp[] =
    "Grows a 3-D plant from an L-system seed and writes it to Plant.inc in the\n"
    "current folder, a POV-Ray include file that declares the object Plant.\n"
    "Without -s and -d it asks for the seed and the depth, echoes every command\n"
    "as it is carried out, and closes the files once a character answers \"exit: \".\n"
    "  -s, --seed SEED    -d, --depth DEPTH   the two answers: no prompts\n"
    "  -q, --quiet        no echo on standard output (with -s and -d)\n"
    "  -o, --output FILE  write FILE instead of Plant.inc, by its extension:\n"
    "                     .inc POV-Ray, .glb glTF binary, .obj Wavefront OBJ;\n"
    "                     repeatable; -o - is the .inc on standard output\n"
    "  e.g. arbolith -s 'd[ld][rd]d' -d 5 -o bush.inc -o bush.glb\n"
    "  -l, --lsystem FILE grow the L-system in FILE, in the book's notation (-:\n"
    "                     standard input), echoing its word; -d N sets its n\n"
    "  --random-seed N    the choices of stochastic productions (default 1)\n"
    "  d        at the depth: draw a segment; below it: the seed one level deeper\n"
    "  l r i o  turn left, right, in, out by 30 degrees\n"
    "  Lc Rc    scale the length, the radius by (code of c - 48) / 10: L5 halves\n"
    "  Xc Yc    scale the x-z, the y-z heading angle the same way\n"
    "  [ ]      save, restore the turtle; anything else echoes Error!!!\n"
    "Plant.inc is replaced on every run. Render it with arbolith-render\n"
    "(render.cmd on Windows), or view it in 3-D in a browser: open the page\n"
    "/usr/share/arbolith/arbolith.html (Debian; arbolith.html in the zip).\n"
    "More in arbolith(1) and the README.\n";

// True when text is a prefix of name of at least one character.
bool Abbreviates(const char* text, std::size_t n, const char* name) {
  return n > 0 && n <= std::strlen(name) && std::strncmp(text, name, n) == 0;
}

bool PutText(ByteSink& sink, const std::string& text) { return sink.Put(text.data(), text.size()); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWith(const char* name, const char* extension) {
  const std::size_t n = std::strlen(name), e = std::strlen(extension);
  if (n < e) return false;
  for (std::size_t i = 0; i < e; ++i) {
    if (Lower(name[n - e + i]) != extension[i]) return false;
  }
  return true;
}

CommandLine Answer(Request request) {
  CommandLine line;
  line.request = request;
  return line;
}

CommandLine Refused(std::string why) {
  CommandLine line;
  line.request = Request::kRefused;
  line.refusal = std::move(why);
  return line;
}

// Takes in a value option's value; false when the output list is full.
bool TakeValue(CommandLine& line, char option, const char* value) {
  if (option == 's') {
    line.seed = value;
  } else if (option == 'l') {
    line.lsystem = value;
  } else if (option == 'r') {
    line.random_seed = value;
  } else if (option == 'd') {
    line.depth = value;
  } else {
    if (line.count == kMostOutputs) return false;
    line.outputs[line.count++] = Output{value, Format::kScene};
  }
  return true;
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
                     "': unknown format: name it .inc, .glb or .obj");
    }
  }
  if (line.quiet && line.request == Request::kDialogue) {
    return Refused("-q goes with -s and -d: the dialogue has standard output");
  }
  return line;
}

}  // namespace

bool FormatOf(const char* name, Format* format) {
  const struct {
    const char* extension;
    Format format;
  } kKnown[] = {{".inc", Format::kScene}, {".glb", Format::kGlb}, {".obj", Format::kObj}};
  for (const auto& k : kKnown) {
    if (EndsWith(name, k.extension) && std::strlen(name) > std::strlen(k.extension)) {
      *format = k.format;
      return true;
    }
  }
  return false;
}

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  const char* operand = nullptr;  // the first operand met, refused unless an option decides
  bool options = true;            // no "--" met yet
  const auto unknown = [](const char* a) {
    return Refused(std::string("unknown argument '") + a + "'");
  };
  const auto missing = [](const char* a) {
    return Refused(std::string("option '") + a + "' needs a value");
  };
  const auto full = []() {
    return Refused("more than " + std::to_string(kMostOutputs) + " outputs");
  };
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (options && std::strcmp(a, "--") == 0) {
      options = false;
    } else if (options && a[0] == '-' && a[1] == '-') {
      const char* name = a + 2;
      const char* equals = std::strchr(name, '=');
      const std::size_t n = equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
      char valued = 0;  // the short name of a long option with a value
      if (Abbreviates(name, n, "seed")) valued = 's';
      else if (Abbreviates(name, n, "depth")) valued = 'd';
      else if (Abbreviates(name, n, "output")) valued = 'o';
      else if (Abbreviates(name, n, "lsystem")) valued = 'l';
      else if (Abbreviates(name, n, "random-seed")) valued = 'r';
      if (valued != 0) {
        const char* value = equals != nullptr ? equals + 1 : (i + 1 < argc ? argv[++i] : nullptr);
        if (value == nullptr) return missing(a);
        if (!TakeValue(line, valued, value)) return full();
        continue;
      }
      if (equals != nullptr) return unknown(a);  // none of the others takes a value
      if (Abbreviates(name, n, "help")) return Answer(Request::kHelp);
      if (Abbreviates(name, n, "version")) return Answer(Request::kVersion);
      if (Abbreviates(name, n, "quiet")) {
        line.quiet = true;
        continue;
      }
      return unknown(a);
    } else if (options && a[0] == '-' && a[1] != '\0') {
      // A bundle: letters until one that takes a value, which takes the
      // rest of the bundle, or else the next argument.
      for (const char* c = a + 1; *c != '\0'; ++c) {
        if (*c == 'h') return Answer(Request::kHelp);
        if (*c == 'V') return Answer(Request::kVersion);
        if (*c == 'q') {
          line.quiet = true;
        } else if (*c == 's' || *c == 'd' || *c == 'o' || *c == 'l') {
          const char* value = c[1] != '\0' ? c + 1 : (i + 1 < argc ? argv[++i] : nullptr);
          if (value == nullptr) return missing(a);
          if (!TakeValue(line, *c, value)) return full();
          break;
        } else {
          return unknown(a);
        }
      }
    } else if (operand == nullptr) {
      operand = a;
    }
  }
  if (operand != nullptr) return unknown(operand);
  return Checked(std::move(line));
}

int Refuse(const std::string& text, ByteSink& err) {
  PutText(err, "arbolith: " + text + "\n" + kUsageLine);
  return 2;
}

int AnswerCommandLine(const CommandLine& line, ByteSink& out, ByteSink& err) {
  switch (line.request) {
    case Request::kHelp:
      return PutText(out, std::string(kUsageLine) + kHelp) ? 0 : 1;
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
