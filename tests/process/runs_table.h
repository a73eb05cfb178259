// The golden dialogues of tests/runs.table, read as scripts/compare-runs
// reads them (the table's own comment gives the format).
#ifndef ARBOLITH_TESTS_PROCESS_RUNS_TABLE_H
#define ARBOLITH_TESTS_PROCESS_RUNS_TABLE_H

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support.h"

namespace arbolith_test {

struct Dialogue {
  std::string name;       // as in the table, situation included
  std::string situation;  // "", "directory", "full disk", "stdout closed" or "input open"
  std::string input;      // the whole standard input
  // What the table states.
  std::optional<int> status;
  std::optional<std::string> echo;     // between the depth prompt and the exit prompt
  std::optional<std::string> console;  // the whole console, where kept in a file of its own
  std::optional<std::size_t> records;
  std::optional<std::string> scene;  // the whole file
  std::string from;                  // how the expected bytes were obtained
};

// The folder of the expected consoles and files kept apart from the table.
inline std::string GoldenFolder() { return std::string(ARBOLITH_SOURCE_DIR) + "/tests/runs"; }

// A row's name as the name of its files: letters and digits kept, any
// other character an underscore.
inline std::string FileNameOf(const std::string& name) {
  std::string file = name;
  for (char& c : file) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return file;
}

// {N*TEXT} stands for TEXT N times, innermost first, and then the escapes
// \n, \r, \t, \\ and \xHH; any other escape is refused, so that the table
// never holds a text that printf %b would read otherwise.
inline std::string TableText(std::string s) {
  for (std::size_t close = s.find('}'); close != std::string::npos; close = s.find('}')) {
    const std::size_t open = s.rfind('{', close);
    const std::size_t star = s.find('*', open);
    if (open == std::string::npos || star > close || star == open + 1) {
      throw std::invalid_argument("a brace that is no {N*TEXT}: " + s);
    }
    const std::size_t n = std::stoul(s.substr(open + 1, star - open - 1));
    s.replace(open, close + 1 - open,
              Times(static_cast<int>(n), s.substr(star + 1, close - star - 1)));
  }
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      // Up to the next escape at once: every test program reads the whole
      // table as it starts, its million-character word included.
      const std::size_t next = std::min(s.find('\\', i), s.size());
      out.append(s, i, next - i);
      i = next - 1;
      continue;
    }
    const char c = i + 1 < s.size() ? s[++i] : '\0';
    if (c == 'n') {
      out += '\n';
    } else if (c == 'r') {
      out += '\r';
    } else if (c == 't') {
      out += '\t';
    } else if (c == '\\') {
      out += '\\';
    } else if (c == 'x' && i + 2 < s.size() &&
               std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      throw std::invalid_argument("an escape the table does not use: " + s);
    }
  }
  return out;
}

// The records of a "scene" field: "x,y,z x,y,z radius" apart by "; ".
inline std::string TableScene(const std::string& field) {
  if (field == "none") return SceneOf("");
  std::string records;
  std::size_t at = 0;
  while (at <= field.size()) {
    std::size_t end = field.find("; ", at);
    if (end == std::string::npos) end = field.size();
    const std::string one = field.substr(at, end - at);
    const std::size_t a = one.find(' ');
    const std::size_t b = one.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos ||
        one.find(' ', b + 1) != std::string::npos) {
      throw std::invalid_argument("a record that is no \"x,y,z x,y,z radius\": " + one);
    }
    records += Record(one.substr(0, a), one.substr(a + 1, b - a - 1), one.substr(b + 1));
    at = end + 2;
  }
  return SceneOf(records);
}

inline std::vector<std::string> TableFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', at)) {
    fields.push_back(line.substr(at, tab - at));
    at = tab + 1;
  }
  fields.push_back(line.substr(at));
  return fields;
}

// A kept file's bytes; throws when it cannot be read, as a row whose
// expected bytes went missing must not pass.
inline std::string KeptFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  // At once, by its size: every test program reads every kept file as it
  // starts.
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()))) {
    throw std::runtime_error("cannot read " + path);
  }
  return bytes;
}

// One row from its fields; "@" for the echo or the scene stands for the
// whole console or the whole file, kept in `folder` under the row's name
// with ".console" or ".inc".
inline Dialogue ReadDialogue(const std::vector<std::string>& f,
                             const std::string& folder = GoldenFolder()) {
  Dialogue d;
  d.name = f[0];
  if (d.name[0] == '[') d.situation = d.name.substr(1, d.name.find(']') - 1);
  d.input = TableText(f[1]);
  auto stated = [&](std::size_t i) { return f.size() > i && f[i] != "-"; };
  const std::string kept = folder + "/" + FileNameOf(d.name);
  if (stated(2)) d.status = std::stoi(f[2]);
  if (stated(3) && f[3] == "@") {
    d.console = KeptFile(kept + ".console");
  } else if (stated(3)) {
    d.echo = TableText(f[3]);
  }
  if (stated(4)) d.records = std::stoul(f[4]);
  if (stated(5)) d.scene = f[5] == "@" ? KeptFile(kept + ".inc") : TableScene(f[5]);
  if (stated(6)) d.from = f[6];
  return d;
}

// Every dialogue of the table, in order. A line that does not read throws:
// the table is the tests' own, and a row quietly dropped would be a lost test.
inline std::vector<Dialogue> ReadDialogues(const std::string& path,
                                           const std::string& folder = GoldenFolder()) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Dialogue> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos) {
      continue;
    }
    const std::vector<std::string> f = TableFields(line);
    if (f.size() < 2 || f.size() > 7) throw std::invalid_argument("not 2 to 7 fields: " + line);
    all.push_back(ReadDialogue(f, folder));
  }
  return all;
}

// What every run of the dialogue must give, from the table alone: its
// status, its whole console ("" with standard output closed) and its whole
// file ("" where something else stands in the file's place).
inline int ExpectedStatus(const Dialogue& d) {
  if (!d.status) throw std::invalid_argument("no status stated: " + d.name);
  return *d.status;
}
inline std::string ExpectedConsole(const Dialogue& d) {
  if (d.situation == "stdout closed") return "";
  if (d.console) return *d.console;
  if (!d.echo) throw std::invalid_argument("no console stated: " + d.name);
  return (d.situation == "directory" ? "ERROR: could not open file." : "") + kPrompts + *d.echo +
         kExit;
}
inline std::string ExpectedScene(const Dialogue& d) {
  if (d.situation == "directory" || d.situation == "full disk") return "";
  if (!d.scene) throw std::invalid_argument("no file stated: " + d.name);
  return *d.scene;
}

// Read once a program: the parameterised tests ask for it as it starts.
inline const std::vector<Dialogue>& GoldenDialogues() {
  static const std::vector<Dialogue> rows =
      ReadDialogues(std::string(ARBOLITH_SOURCE_DIR) + "/tests/runs.table");
  return rows;
}

}  // namespace arbolith_test

#endif
