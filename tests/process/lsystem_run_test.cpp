// The L-system run as a user meets it: a file, its echo and its Plant.inc
// byte for byte; refused files, with their line and column, opening
// nothing; the same bytes on one processor and on all; memory that does
// not grow with the plant.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::Options;
using arbolith_test::Outcome;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::TempFolder;

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const char kRightAngles[] = "n = 2\ndelta = 90\naxiom: F\nF -> F[+F]F\n";

std::string Expected(const std::string& name) {
  return ReadFile(std::string(ARBOLITH_SOURCE_DIR) + "/tests/runs/lsystem/" + name);
}

TEST(LSystemRun, EchoesTheWordAndWritesItsPlant) {
  const std::string plant = Expected("right_angles.inc");
  ASSERT_FALSE(plant.empty());
  for (const bool one : {false, true}) {
    SCOPED_TRACE(one ? "one processor" : "all of them");
    TempFolder folder;
    Write(folder.File("f.txt"), kRightAngles);
    Options options = arbolith_test::WithArguments({"-l", folder.File("f.txt")});
    options.one_processor = one;
    Outcome o = RunWith(folder.Path(), "", 20000, options);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, "F[+F]F[+F[+F]F]F[+F]F\n");
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(ReadFile(folder.File("Plant.inc")), plant);
    // From standard input onto standard output: the plant alone.
    options.arguments = {"-l", "-", "-o", "-"};
    o = RunWith(folder.Path(), kRightAngles, 20000, options);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, plant);
    // -d sets the steps; -q keeps the echo off.
    options.arguments = {"-l", folder.File("f.txt"), "-d", "1", "-o", folder.File("one.inc")};
    o = RunWith(folder.Path(), "", 20000, options);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, "F[+F]F\n");
    options.arguments = {"-ql", folder.File("f.txt"), "-d", "0", "-o", folder.File("one.inc")};
    o = RunWith(folder.Path(), "", 20000, options);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, "");
  }
}

// "width scale" sets the radii: the records of a file that gives it,
// worked out by hand.
TEST(LSystemRun, TheFilesWidthScaleSetsTheRadii) {
  const std::string file = Expected("width_scale.txt");
  const std::string plant = Expected("width_scale.inc");
  ASSERT_FALSE(file.empty());
  ASSERT_FALSE(plant.empty());
  TempFolder folder;
  Write(folder.File("w.txt"), file);
  const Outcome o =
      RunWith(folder.Path(), "", 20000, arbolith_test::WithArguments({"-l", folder.File("w.txt")}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, "!(4)F[+!(1)F]F\n");
  EXPECT_EQ(o.errors, "");
  EXPECT_EQ(ReadFile(folder.File("Plant.inc")), plant);
}

// The polygons and colours of the book's turtle reach the .obj beside
// Plant.inc: a face of three corners for every triangle record, in the
// same order of colours, with or without the scene file beside it.
TEST(LSystemRun, TheObjTakesThePolygonsAndColoursOfThePlant) {
  const std::string leaves = Expected("leaves.txt");
  ASSERT_FALSE(leaves.empty());
  TempFolder folder;
  Write(folder.File("leaves.txt"), leaves);
  // Each triangle's colour, in order: from the scene file's records (0 for
  // none) and from the .obj's materials (Bark 0, ColourN N).
  auto scene_colours = [](const std::string& inc) {
    std::vector<int> colours;
    for (std::size_t at = 0; (at = inc.find("   triangle {", at)) != std::string::npos; ++at) {
      const std::size_t end = inc.find('\n', at);
      const std::size_t c = inc.find("Arbolith_Colour[", at);
      colours.push_back(c != std::string::npos && c < end ? std::stoi(inc.substr(c + 16)) : 0);
    }
    return colours;
  };
  auto obj_colours = [](const std::string& obj) {
    std::vector<int> colours;
    int colour = 0;
    for (std::size_t at = 0, end; (end = obj.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = obj.substr(at, end - at);
      if (line == "usemtl Bark") colour = 0;
      if (line.compare(0, 13, "usemtl Colour") == 0) colour = std::stoi(line.substr(13));
      if (line.compare(0, 2, "f ") == 0 && std::count(line.begin(), line.end(), ' ') == 3) {
        colours.push_back(colour);
      }
    }
    return colours;
  };
  Outcome o = RunWith(folder.Path(), "", 20000,
                      arbolith_test::WithArguments({"-ql", folder.File("leaves.txt"), "-o",
                                                    folder.File("p.inc"), "-o",
                                                    folder.File("p.obj")}));
  ASSERT_EQ(o.status, 0) << o.errors;
  const std::vector<int> want = scene_colours(ReadFile(folder.File("p.inc")));
  ASSERT_GT(want.size(), 100u);
  std::vector<int> held;  // the palette's steps the .mtl holds: 16 and above as 16
  for (int c : want) held.push_back(c < 16 ? c : 16);
  EXPECT_EQ(obj_colours(ReadFile(folder.File("p.obj"))), held);
  EXPECT_NE(ReadFile(folder.File("p.mtl")).find("newmtl Colour3\n"), std::string::npos);
  // The .obj alone: the same file.
  const std::string obj = ReadFile(folder.File("p.obj"));
  o = RunWith(folder.Path(), "", 20000,
              arbolith_test::WithArguments({"-ql", folder.File("leaves.txt"), "-o",
                                            folder.File("p.obj")}));
  ASSERT_EQ(o.status, 0) << o.errors;
  EXPECT_TRUE(ReadFile(folder.File("p.obj")) == obj);
}

// The .glb takes them too: a triangle for every triangle record, a
// segment for every cylinder, and the materials of the records' colours
// (16 and above as 16), with or without the scene file beside it; a
// system with neither colours nor polygons keeps the layout of segments.
TEST(LSystemRun, TheGlbTakesThePolygonsAndColoursOfThePlant) {
  const std::string leaves = Expected("leaves.txt");
  ASSERT_FALSE(leaves.empty());
  TempFolder folder;
  Write(folder.File("leaves.txt"), leaves);
  Outcome o = RunWith(folder.Path(), "", 20000,
                      arbolith_test::WithArguments({"-ql", folder.File("leaves.txt"), "-o",
                                                    folder.File("p.inc"), "-o",
                                                    folder.File("p.glb")}));
  ASSERT_EQ(o.status, 0) << o.errors;
  const std::string inc = ReadFile(folder.File("p.inc"));
  const std::string glb = ReadFile(folder.File("p.glb"));
  auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  const std::size_t triangles = count(inc, "   triangle {");
  ASSERT_GT(triangles, 100u);
  EXPECT_NE(glb.find("\"segments\":" + std::to_string(count(inc, "   cylinder {")) +
                     ",\"leftOut\":0,\"triangles\":" + std::to_string(triangles) +
                     ",\"trianglesLeftOut\":0}"),
            std::string::npos);
  for (int c = 1; c < 16; ++c) {
    const bool used = inc.find("Arbolith_Colour[" + std::to_string(c) + "]") != std::string::npos;
    EXPECT_EQ(glb.find("\"name\":\"Colour" + std::to_string(c) + "\"") != std::string::npos, used)
        << c;
  }
  o = RunWith(folder.Path(), "", 20000,
              arbolith_test::WithArguments({"-ql", folder.File("leaves.txt"), "-o",
                                            folder.File("alone.glb")}));
  ASSERT_EQ(o.status, 0) << o.errors;
  EXPECT_TRUE(ReadFile(folder.File("alone.glb")) == glb);
  // Neither: the segments' layout, its one shared index list.
  Write(folder.File("plain.txt"), kRightAngles);
  o = RunWith(folder.Path(), "", 20000,
              arbolith_test::WithArguments({"-ql", folder.File("plain.txt"), "-o",
                                            folder.File("plain.glb")}));
  ASSERT_EQ(o.status, 0) << o.errors;
  const std::string plain = ReadFile(folder.File("plain.glb"));
  EXPECT_EQ(plain.find("\"triangles\""), std::string::npos);
  EXPECT_NE(plain.find("\"segments\":9,\"leftOut\":0}"), std::string::npos);
}

TEST(LSystemRun, ARefusedFileOpensNothingAndTellsItsLineAndColumn) {
  struct {
    std::string file;
    const char* told;  // after "arbolith: NAME:"
  } const cases[] = {
      {"n = 1\nfoo: 3\naxiom: F\n", "2:1: unknown directive 'foo'"},
      {"axiom: F\nF FF\n", "2:1: missing arrow: a production reads PREDECESSOR -> SUCCESSOR"},
      {"axiom: F[F\n", "1:9: unbalanced '['"},
      {"axiom: F(r)\n", "1:10: undefined name 'r'"},
      {"", "1:1: the file is empty"},
      {std::string("axiom: \0", 8), "1:8: a NUL byte: the file is not text"},
      {"axiom: " + std::string(10 * 1000 * 1000, 'F'), "1:65537: a line longer than 65536 bytes"},
      {"axiom: F\n", " the file gives no n (n = STEPS): give it, or -d STEPS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    TempFolder folder;
    Write(folder.File("bad.txt"), c.file);
    Options options = arbolith_test::WithArguments(
        {"-l", folder.File("bad.txt"), "-o", folder.File("p.inc"), "-o", folder.File("p.glb")});
    Outcome o = RunWith(folder.Path(), "", 20000, options);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors, "arbolith: " + folder.File("bad.txt") + ":" + c.told + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("p.inc")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("p.glb")));
    // Read from standard input, the file is named as that.
    options.arguments = {"-l", "-"};
    o = RunWith(folder.Path(), c.file, 20000, options);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.errors, std::string("arbolith: standard input:") + c.told + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("Plant.inc")));
  }
  // A file that is not there, and values the command line refuses.
  TempFolder folder;
  Write(folder.File("f.txt"), kRightAngles);
  // 7 * 2^20 segments of six sides: a .glb of segments alone holds them,
  // one of shapes (its indices its own) does not, whatever its triangles.
  Write(folder.File("coloured.txt"), "n = 20\naxiom: 'FFFFFFF\nF -> FF\n");
  struct {
    std::vector<std::string> arguments;
    std::string told;
  } const lines[] = {
      {{"-l", folder.File("coloured.txt"), "-o", folder.File("p.glb")},
       "arbolith: '" + folder.File("p.glb") +
           "': the plant's 7,340,032 segments do not fit a .glb (4 GiB at most)\n" +
           std::string(arbolith_test::kUsageLine)},
      {{"-l", folder.File("none.txt")},
       "arbolith: " + folder.File("none.txt") + ": No such file or directory\n"},
      {{"-l", folder.File("f.txt"), "-s", "d"},
       "arbolith: -s and -l go apart: grow the seed or an L-system file, not both\n" +
           std::string(arbolith_test::kUsageLine)},
      {{"-s", "d", "-d", "1", "--random-seed", "3"},
       "arbolith: --random-seed goes with -l\n" + std::string(arbolith_test::kUsageLine)},
      // -d with -l counts steps, 0 to 10000, never the seed's depth.
      {{"-l", folder.File("f.txt"), "-d", "10001"},
       "arbolith: the depth '10001' is past 10000: give a whole number from 0 to 10000\n" +
           std::string(arbolith_test::kUsageLine)},
      {{"-d", "-1", "-l", folder.File("f.txt")},
       "arbolith: the depth '-1' is not digits alone: give a whole number from 0 to 10000\n" +
           std::string(arbolith_test::kUsageLine)},
      {{"-d", "40000", "-l", folder.File("f.txt")},
       "arbolith: the depth '40000' is past 10000: give a whole number from 0 to 10000\n" +
           std::string(arbolith_test::kUsageLine)},
      {{"-l", folder.File("f.txt"), "-d", "16", "-o", folder.File("p.glb")},
       "arbolith: '" + folder.File("p.glb") +
           "': the plant's 43,046,721 segments do not fit a .glb (4 GiB at most)\n" +
           std::string(arbolith_test::kUsageLine)},
      {{"-l", folder.File("f.txt"), "--random-seed", "18446744073709551616"},
       "arbolith: --random-seed takes a whole number from 0 to 18446744073709551615\n" +
           std::string(arbolith_test::kUsageLine)},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.told);
    const Outcome o = RunWith(folder.Path(), "", 20000, arbolith_test::WithArguments(l.arguments));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.errors, l.told);
    EXPECT_FALSE(std::filesystem::exists(folder.File("Plant.inc")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("p.glb")));
  }
}

const char kBush[] =
    "n = 6\ndelta = 22.5\naxiom: F\n"
    "F -> F[+F]F[-F]F : 0.33\nF -> F[+F]F : 0.33\nF -> F[-F]F : 0.34\n";

TEST(LSystemRun, AStochasticPlantIsTheSeedsOnEveryProcessorCount) {
  TempFolder folder;
  Write(folder.File("bush.txt"), kBush);
  std::string first;
  for (const bool one : {true, false}) {
    Options options = arbolith_test::WithArguments(
        {"-l", folder.File("bush.txt"), "--random-seed", "7", "-o", folder.File("b.inc")});
    options.one_processor = one;
    const Outcome o = RunWith(folder.Path(), "", 20000, options);
    ASSERT_EQ(o.status, 0);
    const std::string plant = ReadFile(folder.File("b.inc"));
    EXPECT_GT(plant.size(), 10000u);
    if (first.empty()) first = o.console + plant;
    EXPECT_EQ(o.console + plant, first);
  }
  Options options = arbolith_test::WithArguments({"-l", folder.File("bush.txt"), "--random-seed=8"});
  const Outcome other = RunWith(folder.Path(), "", 20000, options);
  ASSERT_EQ(other.status, 0);
  EXPECT_NE(other.console + ReadFile(folder.File("Plant.inc")), first);
}

// The book's figures with every output, on one processor (the turtle
// draws where the walk goes) and on all with the drawing split off the
// walk (ARBOLITH_SPLIT=1): the echo and the files are the same bytes. At
// each figure's n, and two grown past the least plant the plan splits, a
// plain one and a parametric one, with fewer files: they would be some
// hundred megabytes. Under ThreadSanitizer every fifth figure at its n
// and both grown ones.
TEST(LSystemRun, TheBooksFiguresAreTheSameOnOneProcessorAndSplitOnAll) {
  TempFolder folder;
  const std::filesystem::path figures = std::filesystem::path(ARBOLITH_SOURCE_DIR) / "examples/abop";
  const std::vector<std::string> every = {"-o", folder.File("p.inc"), "-o", folder.File("p.glb"),
                                          "-o", folder.File("p.obj")};
  struct Figure {
    std::string file;
    std::vector<std::string> more;  // arguments
  };
  std::vector<Figure> cases;
  for (const auto& entry : std::filesystem::directory_iterator(figures)) {
    if (entry.path().extension() == ".ls") cases.push_back({entry.path().string(), every});
  }
  EXPECT_GE(cases.size(), 20u);
  if (arbolith_test::kThreadSanitizer) {
    std::sort(cases.begin(), cases.end(),
              [](const Figure& a, const Figure& b) { return a.file < b.file; });
    std::vector<Figure> few;
    for (std::size_t i = 0; i < cases.size(); i += 5) few.push_back(cases[i]);
    cases = few;
  }
  // 116,050 and 131,071 segments.
  cases.push_back({(figures / "fig1.24d.ls").string(), {"-d", "10", "-o", folder.File("p.inc")}});
  cases.push_back({(figures / "fig2.6a.ls").string(),
                   {"-d", "17", "--sides", "3", "-o", folder.File("p.inc"), "-o",
                    folder.File("p.glb")}});
  for (const Figure& f : cases) {
    SCOPED_TRACE(f.file + " " + f.more[1]);
    std::string first;
    for (const bool one : {true, false}) {
      for (const char* name : {"p.inc", "p.glb", "p.obj", "p.mtl"}) {
        std::remove(folder.File(name).c_str());
      }
      std::vector<std::string> arguments = {"-l", f.file};
      arguments.insert(arguments.end(), f.more.begin(), f.more.end());
      Options options = arbolith_test::WithArguments(arguments);
      options.one_processor = one;
      if (!one) options.environment = {"ARBOLITH_SPLIT=1"};
      const Outcome o = RunWith(folder.Path(), "", 60000, options);
      ASSERT_EQ(o.status, 0) << o.errors;
      const std::string all = o.console + "\n--\n" + o.errors + "\n--\n" +
                              ReadFile(folder.File("p.inc")) + ReadFile(folder.File("p.glb")) +
                              ReadFile(folder.File("p.obj")) + ReadFile(folder.File("p.mtl"));
      EXPECT_GT(all.size(), 1000u);
      if (one) first = all;
      EXPECT_TRUE(all == first);
    }
  }
}

TEST(LSystemRun, ABoundBeyondCountingIsToldAsUnknown) {
  // Its bound is past 2^64 segments, its plant two: neither a count nor a
  // size is told as the plant's.
  TempFolder folder;
  Write(folder.File("f.txt"), "n = 100\naxiom: A(0)\nA(x) : x < 1 -> A(x+1)A(x+1)\nA(x) : x >= 1 -> F\n");
  const Outcome o = RunWith(folder.Path(), "", 20000,
                            arbolith_test::WithArguments({"-l", folder.File("f.txt")}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, "FF\n");
  EXPECT_EQ(o.errors, "arbolith: this plant has an unknown number of segments\n");
}

TEST(LSystemRun, AStopEndsInAWholeFileAndAFullDiskFails) {
  TempFolder folder;
  Write(folder.File("fig.txt"), "n = 16\ndelta = 20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n");
  {
    // A stop once the plant is some megabytes under way: the records so
    // far, whole, and the brace; the program ends by the signal.
    Options options =
        arbolith_test::WithArguments({"-q", "-l", folder.File("fig.txt"), "-o", folder.File("p.inc")});
    arbolith_test::Program p(folder.Path(), options);
    p.EndInput();
    std::error_code error;
    for (int i = 0; i < 20000; ++i) {
      if (std::filesystem::file_size(folder.File("p.inc"), error) > 4000000 && !error) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(p.SendSignal(SIGINT));
    const Outcome o = p.Finish(20000);
    EXPECT_EQ(o.signal, SIGINT);
    std::string scene = ReadFile(folder.File("p.inc"));
    // The palette after the header, then records as a seed's plant has them.
    const std::string palette_end = "   #end #end\r\n";
    const std::size_t end = scene.find(palette_end);
    ASSERT_NE(end, std::string::npos);
    scene.erase(arbolith_test::kHeader.size(), end + palette_end.size() - arbolith_test::kHeader.size());
    EXPECT_EQ(arbolith_test::SceneFault(scene), "") << scene.size() << " bytes";
    EXPECT_GT(scene.size(), 4000000u);
    EXPECT_LT(scene.size(), 800000000u);  // well short of the whole plant
  }
  {
    // A full disk: told, status 1, and the echo still whole.
    std::filesystem::create_symlink("/dev/full", folder.File("full.inc"));
    Write(folder.File("small.txt"), kRightAngles);
    const Outcome o = RunWith(folder.Path(), "", 20000,
                              arbolith_test::WithArguments(
                                  {"-l", folder.File("small.txt"), "-o", folder.File("full.inc")}));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, "F[+F]F[+F[+F]F]F[+F]F\n");
    EXPECT_NE(o.errors.find("No space left on device"), std::string::npos) << o.errors;
  }
}

// An L-system run whose every file failed while it grew, and whose echo
// nobody reads (-q, a standard output that was closed or the null
// device), ends at once with status 1, as a seed's run does: 2^60
// segments for nobody would never end.
TEST(LSystemRun, ARunWhoseEveryOutputFailedEndsAtOnce) {
  TempFolder folder;
  Write(folder.File("big.txt"), "n = 60\ndelta = 20\naxiom: F\nF -> FF\n");
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
    arbolith_test::Stdout out;
  } const cases[] = {
      {"quiet", {"-q", "-l", folder.File("big.txt"), "-o", "a.inc"}, arbolith_test::Stdout::kPipe},
      {"an echo on a standard output that was closed",
       {"-l", folder.File("big.txt"), "-o", "a.inc"},
       arbolith_test::Stdout::kClosedDescriptor},
      {"an echo into the null device",
       {"-l", folder.File("big.txt"), "-o", "a.inc"},
       arbolith_test::Stdout::kNull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Options options = arbolith_test::WithArguments(c.arguments);
    options.out = c.out;
    options.file_size_limit = 100 * 1024;
    options.wall_limit_ms = 20000;
    const Outcome o = RunWith(folder.Path(), "", 20000, options);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors,
              "arbolith: this plant has 1,152,921,504,606,846,976 segments: about 111 EB in "
              "a.inc\narbolith: a.inc: File too large\n");
  }
}

// A stop while the L-system is still being read (standard input, or a
// FIFO, left open by a writer that sends nothing; a FIFO that waits for
// its writer) ends the run by the signal, as at the dialogue's prompts,
// without a word against the file: its reading was cut, not faulty.
TEST(LSystemRun, AStopWhileTheFileIsReadEndsByTheSignalAlone) {
  struct Case {
    const char* why;
    const char* file;  // "-", or a FIFO made in the folder
    bool writer;       // the FIFO has a writer, which sends nothing
  } const cases[] = {
      {"standard input", "-", false},
      {"a FIFO whose writer sends nothing", "in.txt", true},
      {"a FIFO with no writer yet", "in.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder folder;
    const bool fifo = std::string(c.file) != "-";
    int writer = -1;
    if (fifo) {
      ASSERT_EQ(mkfifo(folder.File(c.file).c_str(), 0644), 0);
      // Read and write, so that the open needs no reader and holds none.
      if (c.writer) {
        writer = open(folder.File(c.file).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
      }
    }
    Options options = arbolith_test::WithArguments(
        {"-q", "-l", fifo ? folder.File(c.file) : "-", "-o", folder.File("p.inc")});
    arbolith_test::Program p(folder.Path(), options);
    usleep(300000);  // it waits for the file
    ASSERT_TRUE(p.Running());
    ASSERT_TRUE(p.SendSignal(SIGINT));
    const Outcome o = p.Finish(10000);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.signal, SIGINT);
    EXPECT_EQ(o.errors, "");
    EXPECT_FALSE(std::filesystem::exists(folder.File("p.inc")));
    if (writer >= 0) close(writer);
  }
}

// An output that is the L-system file itself, under any name (the same
// path, Plant.inc by default, "./", a hard link, a symbolic link, an .obj's
// material library, standard output) or read on standard input, would be
// emptied by its open: the run is refused before anything is opened, the
// file kept byte for byte and every other output left unmade.
TEST(LSystemRun, AnOutputThatIsTheFileReadIsRefusedAndTheFileKept) {
  const std::string told = ": the plant would write over it\n";
  struct Case {
    const char* why;
    const char* file;  // the L-system file's name, made in the folder
    std::vector<std::string> arguments;
    bool from_input;   // standard input is the file
    bool onto_output;  // standard output appends to the file
    std::string errors;
  } const cases[] = {
      {"the same name", "fig.inc", {"-l", "fig.inc", "-o", "fig.inc"}, false, false,
       "arbolith: 'fig.inc' is also the L-system file fig.inc" + told},
      {"Plant.inc, the output without -o", "Plant.inc", {"-l", "Plant.inc"}, false, false,
       "arbolith: 'Plant.inc' is also the L-system file Plant.inc" + told},
      {"another spelling", "fig.inc", {"-l", "fig.inc", "-o", "p.glb", "-o", "./fig.inc"}, false,
       false, "arbolith: './fig.inc' is also the L-system file fig.inc" + told},
      {"a hard link", "fig.inc", {"-l", "fig.inc", "-o", "p.obj", "-o", "hard.inc"}, false, false,
       "arbolith: 'hard.inc' is also the L-system file fig.inc" + told},
      {"a symbolic link", "fig.inc", {"-l", "fig.inc", "-o", "p.inc", "-o", "soft.inc"}, false,
       false, "arbolith: 'soft.inc' is also the L-system file fig.inc" + told},
      {"an .obj's material library", "p.mtl", {"-l", "p.mtl", "-o", "p.inc", "-o", "p.obj"}, false,
       false,
       "arbolith: 'p.mtl', the material library of 'p.obj', is also the L-system file p.mtl" + told},
      {"standard output", "fig.inc", {"-l", "fig.inc", "-o", "-"}, false, true,
       "arbolith: standard output is also the L-system file fig.inc" + told},
      {"read on standard input", "fig.inc", {"-l", "-", "-o", "p.glb", "-o", "hard.inc"}, true,
       false, "arbolith: 'hard.inc' is also the L-system file on standard input" + told},
      {"read on standard input, the default output", "Plant.inc", {"-l", "-"}, true, false,
       "arbolith: 'Plant.inc' is also the L-system file on standard input" + told},
      {"read on standard input, onto standard output", "fig.inc", {"-l", "-", "-o", "-"}, true,
       true, "arbolith: standard output is also the L-system file on standard input" + told},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder folder;
    const std::string file = folder.File(c.file);
    Write(file, kRightAngles);
    ASSERT_EQ(link(file.c_str(), folder.File("hard.inc").c_str()), 0);
    ASSERT_EQ(symlink(c.file, folder.File("soft.inc").c_str()), 0);
    Options options = arbolith_test::WithArguments(c.arguments);
    if (c.from_input) options.in_file = file;
    if (c.onto_output) {
      options.out = arbolith_test::Stdout::kFile;
      options.out_file = file;
    }
    const Outcome o = RunWith(folder.Path(), "", 20000, options);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(ReadFile(file), kRightAngles);
    for (const char* other : {"Plant.inc", "p.inc", "p.glb", "p.obj", "p.mtl"}) {
      if (std::string(other) == c.file) continue;
      EXPECT_FALSE(std::filesystem::exists(folder.File(other))) << other;
    }
  }
  // A file beside it of the same bytes is another file: written.
  TempFolder folder;
  Write(folder.File("fig.inc"), kRightAngles);
  Write(folder.File("copy.inc"), kRightAngles);
  Options options = arbolith_test::WithArguments({"-l", "-", "-o", "copy.inc"});
  options.in_file = folder.File("fig.inc");
  const Outcome o = RunWith(folder.Path(), "", 20000, options);
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.console, "F[+F]F[+F[+F]F]F[+F]F\n");
  EXPECT_EQ(ReadFile(folder.File("fig.inc")), kRightAngles);
  EXPECT_EQ(arbolith_test::CountRecords(ReadFile(folder.File("copy.inc"))), 9u);
}

// A folder named, or on standard input, is told as one: it reads as no
// bytes, or as a failed read, which would say the file is empty or cut.
TEST(LSystemRun, AFolderIsToldAsOne) {
  TempFolder folder;
  std::filesystem::create_directory(folder.File("fig"));
  Options options = arbolith_test::WithArguments({"-l", "fig"});
  Outcome o = RunWith(folder.Path(), "", 20000, options);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.errors, "arbolith: fig: a directory, not an L-system file\n");
  options.arguments = {"-l", "-"};
  options.in_file = folder.File("fig");
  o = RunWith(folder.Path(), "", 20000, options);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.errors, "arbolith: standard input: a directory, not an L-system file\n");
  EXPECT_FALSE(std::filesystem::exists(folder.File("Plant.inc")));
}

// The size of a plant of a large file at many steps takes long to work
// out, before the walk begins: a stop then ends the run by the signal,
// with nothing opened and nothing said.
TEST(LSystemRun, AStopWhileThePlantsSizeIsWorkedOutEndsByTheSignalAlone) {
  TempFolder folder;
  // A plant of one segment, beside productions of nearly a megabyte that
  // the forecast takes at each of its 10,000 steps.
  std::string file = "n = 10000\ndelta = 90\naxiom: F\n";
  for (const char letter : std::string("ABCDEGHIJKLMNOPQ")) {
    file += std::string(1, letter) + " -> " + std::string(65000, '+') + "\n";
  }
  Write(folder.File("big.txt"), file);
  Options options = arbolith_test::WithArguments({"-q", "-l", "big.txt", "-o", "p.inc"});
  arbolith_test::Program p(folder.Path(), options);
  usleep(500000);  // it is read, and its size is being worked out
  ASSERT_TRUE(p.Running());
  ASSERT_TRUE(p.SendSignal(SIGINT));
  const Outcome o = p.Finish(20000);
  EXPECT_FALSE(o.timed_out);
  EXPECT_EQ(o.signal, SIGINT);
  EXPECT_EQ(o.errors, "");
  EXPECT_FALSE(std::filesystem::exists(folder.File("p.inc")));
}

// --sides and --scale shape an L-system's mesh files as they do a seed's:
// "F" drawn twice, a metre a unit, three sides, into a .glb and an .obj.
TEST(LSystemRun, SidesAndScaleShapeItsMeshes) {
  TempFolder folder;
  Write(folder.File("f.txt"), "n = 1\naxiom: F\nF -> FF\n");
  const Outcome o = RunWith(folder.Path(), "", 20000,
                            arbolith_test::WithArguments({"-q", "-l", folder.File("f.txt"), "--sides",
                                                          "3", "--scale", "2", "-o", "p.glb", "-o",
                                                          "p.obj"}));
  EXPECT_EQ(o.status, 0) << o.errors;
  const std::string glb = arbolith_test::ReadFile(folder.File("p.glb"));
  EXPECT_NE(glb.find("\"extras\":{\"sides\":3,\"segments\":2,"), std::string::npos);
  const std::string obj = arbolith_test::ReadFile(folder.File("p.obj"));
  EXPECT_EQ(obj.compare(0, 50, "# arbolith: every segment a closed cylinder of 3 s"), 0) << obj;
  EXPECT_TRUE(std::filesystem::exists(folder.File("p.mtl")));
}

}  // namespace
