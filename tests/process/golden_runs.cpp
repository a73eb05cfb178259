// Fills in what tests/runs.table does not state yet: for every row, its
// exit status, console and file, written to tests/runs/ and marked in the
// row, with how each was obtained. A row the reference walk can answer
// (tests/reference_walk.h) takes the reference's bytes, and the program
// must give the very same or nothing is written; any other row (the
// dialogue's edges: odd depth answers, situations) takes the program's own
// bytes, in process, as its whole-run tests then hold it to.
//
//   golden_runs TABLE RUNS-FOLDER     rewrites TABLE in place
//
// Review the new files before committing them: once committed they are
// what every later build must give.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/console/console.h"
#include "driver/console/dialogue.h"
#include "tests/process/runs_table.h"
#include "tests/reference_walk.h"
#include "tests/support.h"

namespace {

using arbolith_test::Dialogue;

struct Run {
  int status;
  std::string console;
  std::string scene;
};

Run InProcess(const Dialogue& d) {
  arbolith_test::StringSource in(d.input);
  arbolith_test::StringSink screen;
  arbolith_test::StringSink disk(d.situation == "full disk" ? 0 : std::string::npos);
  Run run{};
  {
    arbolith::Console console(&in, &screen);
    run.status = arbolith::RunDialogue(console, d.situation == "directory" ? nullptr : &disk);
  }
  run.console = d.situation == "stdout closed" ? "" : screen.text;
  run.scene = d.situation == "directory" || d.situation == "full disk" ? "" : disk.text;
  return run;
}

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: golden_runs TABLE RUNS-FOLDER\n");
    return 2;
  }
  const std::string table = argv[1], folder = argv[2];
  std::ifstream in(table, std::ios::binary);
  std::string line, out;
  int filled = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' ||
        line.find_first_not_of(" \t") == std::string::npos) {
      out += line + "\n";
      continue;
    }
    const std::vector<std::string> f = arbolith_test::TableFields(line);
    const Dialogue d = arbolith_test::ReadDialogue(f);
    const bool console_stated = d.situation == "stdout closed" || d.echo || d.console;
    const bool no_file = d.situation == "directory" || d.situation == "full disk";
    const bool scene_stated = no_file || d.scene;
    if (d.status && console_stated && scene_stated && (no_file || d.records)) {
      std::vector<std::string> g = f;
      g.resize(7, "-");
      if (g[6] == "-") g[6] = "by hand";
      std::string joined = g[0];
      for (std::size_t i = 1; i < g.size(); ++i) joined += "\t" + g[i];
      out += joined + "\n";
      continue;
    }
    Run run = InProcess(d);
    std::string from = f.size() > 6 ? f[6] : "program";
    std::string seed;
    int depth = 0;
    if (d.situation.empty() && arbolith_test::ReferenceAnswers(d.input, &seed, &depth)) {
      const arbolith_test::ReferenceRun ref = arbolith_test::ReferenceDialogue(seed, depth);
      if (ref.console != run.console || ref.scene != run.scene || run.status != 0) {
        std::fprintf(stderr, "golden_runs: the program and the reference differ on \"%s\"\n",
                     d.name.c_str());
        return 1;
      }
      from = "reference";
    }
    std::vector<std::string> g = f;
    g.resize(7, "-");
    const std::string base = folder + "/" + arbolith_test::FileNameOf(d.name);
    if (!d.status) g[2] = std::to_string(run.status);
    if (!console_stated) {
      if (!Write(base + ".console", run.console)) return 1;
      g[3] = "@";
    }
    if (!scene_stated) {
      if (!Write(base + ".inc", run.scene)) return 1;
      g[5] = "@";
    }
    if (!d.records && !no_file) {
      g[4] = std::to_string(arbolith_test::CountRecords(run.scene));
    }
    if (g[6] == "-") g[6] = from;
    std::string joined = g[0];
    for (std::size_t i = 1; i < g.size(); ++i) joined += "\t" + g[i];
    out += joined + "\n";
    ++filled;
  }
  if (!Write(table, out)) return 1;
  std::fprintf(stderr, "golden_runs: %d rows filled in\n", filled);
  return 0;
}
