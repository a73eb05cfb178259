#include "driver/console/arguments.h"

#include <cstring>
#include <string>

#include "driver/console/version.h"

namespace arbolith {
namespace {

const char kUsageLine[] = "Usage: arbolith [--help | --version]\n";

// What --help prints after the usage line. The seed language is the
// README's table in five lines; the rest is in the manual page.
const char kHelp[] =
    "Grows a 3-D plant from an L-system seed and writes it to Plant.inc in the\n"
    "current folder, a POV-Ray include file that declares the object Plant.\n"
    "\n"
    "It asks for a seed (one word, up to 100 characters) and a depth, echoes\n"
    "every command as it is carried out, and closes the file once a character\n"
    "answers \"exit: \". Every d in the seed stands for the whole seed again, one\n"
    "level deeper; at the depth it draws one segment.\n"
    "\n"
    "The seed language:\n"
    "  d        at the depth: draw a segment; below it: the seed one level deeper\n"
    "  l r i o  turn left, right, in, out by 30 degrees\n"
    "  Lc Rc    scale the length, the radius by (code of c - 48) / 10: L5 halves\n"
    "  Xc Yc    scale the x-z, the y-z heading angle the same way\n"
    "  [ ]      save, restore the turtle; anything else echoes Error!!!\n"
    "\n"
    "Plant.inc is replaced on every run. Render it with arbolith-render\n"
    "(render.cmd on Windows), or view it in 3-D in a browser: open the page\n"
    "/usr/share/arbolith/arbolith.html (Debian; arbolith.html in the zip).\n"
    "More in arbolith(1) and the README.\n";

// True when text is a prefix of name of at least one character.
bool Abbreviates(const char* text, const char* name) {
  const std::size_t n = std::strlen(text);
  return n > 0 && std::strncmp(text, name, n) == 0;
}

bool PutText(ByteSink& sink, const std::string& text) { return sink.Put(text.data(), text.size()); }

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  const char* operand = nullptr;  // the first operand met, refused unless an option decides
  bool options = true;            // no "--" met yet
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (options && std::strcmp(a, "--") == 0) {
      options = false;
    } else if (options && a[0] == '-' && a[1] == '-') {
      if (Abbreviates(a + 2, "help")) return {Request::kHelp, nullptr};
      if (Abbreviates(a + 2, "version")) return {Request::kVersion, nullptr};
      return {Request::kRefused, a};
    } else if (options && a[0] == '-' && a[1] != '\0') {
      if (a[1] == 'h') return {Request::kHelp, nullptr};
      if (a[1] == 'V') return {Request::kVersion, nullptr};
      return {Request::kRefused, a};
    } else if (operand == nullptr) {
      operand = a;
    }
  }
  if (operand != nullptr) return {Request::kRefused, operand};
  return {};
}

int AnswerCommandLine(const CommandLine& line, ByteSink& out, ByteSink& err) {
  switch (line.request) {
    case Request::kHelp:
      return PutText(out, std::string(kUsageLine) + kHelp) ? 0 : 1;
    case Request::kVersion:
      return PutText(out, std::string("arbolith ") + kVersion + "\n") ? 0 : 1;
    case Request::kRefused:
      PutText(err, std::string("arbolith: unknown argument '") + line.refused + "'\n" + kUsageLine);
      return 2;
    case Request::kDialogue:
      break;
  }
  return 0;  // the dialogue is the caller's to run
}

}  // namespace arbolith
