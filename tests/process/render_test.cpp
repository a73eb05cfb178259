// POV-Ray as the judge of the scene file: plants made by the real program
// are rendered through the viewing scene, and the render command's own
// checks are exercised. Without POV-Ray these tests skip, except under
// CI=true, where a skip would hide a missing install.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "model/book_turtle.h"
#include "model/scene_writer.h"
#include "model/text_stream.h"
#include "tests/support.h"

namespace {

using arbolith_test::Times;

using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::TempFolder;

const std::string kRoot = ARBOLITH_SOURCE_DIR;

struct Shell {
  std::string output;
  int status = -1;
};

// Runs a shell command line in `folder`, with both outputs captured.
Shell Sh(const std::string& folder, const std::string& command) {
  const std::string line = "cd '" + folder + "' && " + command + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  Shell result{"", -1};
  if (pipe == nullptr) return result;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) result.output.append(buf, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool HavePovray() { return Sh("/", "command -v povray >/dev/null").status == 0; }

// Built with ARBOLITH_REQUIRE_REFERENCES (as CI builds), a missing POV-Ray
// fails the render tests instead of skipping them.
#if defined(ARBOLITH_REQUIRE_POVRAY)
#define REQUIRE_POVRAY()                                                                         \
  do {                                                                                           \
    if (!HavePovray()) {                                                                         \
      FAIL() << "POV-Ray is not installed, and this build must render (apt-get install povray)"; \
    }                                                                                            \
  } while (0)
#else
#define REQUIRE_POVRAY()                                                                    \
  do {                                                                                      \
    if (!HavePovray()) GTEST_SKIP() << "POV-Ray is not installed (apt-get install povray)"; \
  } while (0)
#endif

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// A binary PPM as POV-Ray writes it with +FP: "P6", a comment line, the
// size, the largest value, one blank, then the pixels.
Image ReadPpm(const std::string& path) {
  const std::string bytes = ReadFile(path);
  std::size_t at = 0;
  auto token = [&]() {
    for (;;) {
      while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
        continue;
      }
      break;
    }
    const std::size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
  };
  Image image;
  if (token() != "P6") return image;
  image.width = std::atoi(token().c_str());
  image.height = std::atoi(token().c_str());
  if (token() != "255") return Image{};
  ++at;  // the one blank before the pixels
  const std::size_t size = static_cast<std::size_t>(image.width) * image.height * 3;
  if (bytes.size() < at + size) return Image{};
  image.rgb.assign(bytes.begin() + static_cast<long>(at),
                   bytes.begin() + static_cast<long>(at + size));
  return image;
}

// Share of pixels whose colour differs clearly between two renders.
double Differing(const Image& a, const Image& b) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return -1;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a.rgb[i + c] - b.rgb[i + c]));
    differ += most > 24;
  }
  return static_cast<double>(differ) / static_cast<double>(a.rgb.size() / 3);
}

// Renders folder/Plant.inc at 96 x 72 through the viewing scene.
Shell Render(const std::string& folder, const std::string& out, bool show_plant = true) {
  return Sh(folder, "povray +I'" + kRoot + "/scene/view.pov' +L'" + kRoot + "/scene' +O'" + out +
                        "' +FP +W96 +H72 -D -V" +
                        (show_plant ? "" : " Declare=Arbolith_Show_Plant=0"));
}

struct Plant {
  const char* name;
  const char* answers;
  bool has_segments;
};

const Plant kPlants[] = {
    {"one segment", "d\n1\nq\n", true},
    {"branches", "d[ld]d\n3\nq\n", true},
    {"turns in and out", "d[id][od]d\n3\nq\n", true},
    {"scaled radius and length", "dR7L8[ld][rd]R6d\n4\nq\n", true},
    {"growing downwards", "iiiiiddd\n2\nq\n", true},
    {"no segments", "lrio[]\n2\nq\n", false},
};

TEST(Render, PovrayAcceptsEveryPlantAndShowsIt) {
  REQUIRE_POVRAY();
  TempFolder empty_folder;
  ASSERT_EQ(RunWith(empty_folder.Path(), "x\n1\nq\n").status, 0);
  constexpr std::size_t kCount = sizeof kPlants / sizeof kPlants[0];
  TempFolder folders[kCount];
  for (std::size_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(RunWith(folders[i].Path(), kPlants[i].answers).status, 0) << kPlants[i].name;
  }
  // A render this small spends most of its time waiting, not working: the
  // renders run side by side, each into a file of its own.
  Shell empty_render;
  Shell shown[kCount];
  Shell hidden[kCount];
  {
    std::vector<std::thread> renders;
    renders.emplace_back([&] { empty_render = Render(empty_folder.Path(), "empty.ppm"); });
    for (std::size_t i = 0; i < kCount; ++i) {
      renders.emplace_back([&, i] { shown[i] = Render(folders[i].Path(), "plant.ppm"); });
      if (kPlants[i].has_segments) {
        renders.emplace_back(
            [&, i] { hidden[i] = Render(folders[i].Path(), "hidden.ppm", false); });
      }
    }
    for (std::thread& t : renders) t.join();
  }
  ASSERT_EQ(empty_render.status, 0) << empty_render.output;
  const Image empty = ReadPpm(empty_folder.File("empty.ppm"));
  ASSERT_EQ(empty.width, 96);

  for (std::size_t i = 0; i < kCount; ++i) {
    const Plant& p = kPlants[i];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(shown[i].status, 0) << shown[i].output;
    EXPECT_EQ(shown[i].output.find("Parse Error"), std::string::npos) << shown[i].output;
    const Image image = ReadPpm(folders[i].File("plant.ppm"));
    ASSERT_EQ(image.width, 96);
    if (!p.has_segments) {
      EXPECT_EQ(Differing(image, empty), 0.0);
      continue;
    }
    // Against the empty plant, and against the same framing with the plant
    // left out, so that a moved camera alone cannot pass.
    EXPECT_GT(Differing(image, empty), 0.02);
    ASSERT_EQ(hidden[i].status, 0) << hidden[i].output;
    EXPECT_GT(Differing(image, ReadPpm(folders[i].File("hidden.ppm"))), 0.02);
  }
}

// A plant of the book's turtle, written to folder/Plant.inc with the
// palette: a stem and two broad leaves, the second of colour index `leaf`.
void WriteBookPlant(const std::string& folder, unsigned leaf) {
  arbolith_test::StringSink disk;
  arbolith::TextStream stream(&disk);
  arbolith::SceneWriter scene(stream);
  scene.Begin(true);
  arbolith::BookTurtleSettings settings;
  settings.has_delta = true;
  settings.delta = 60;
  arbolith::BookTurtle turtle(settings, scene, &scene);
  const std::string word = "!(30)F(4)['&(80){.-f(3)+f(3)+f(3)-|-f(3)+f(3)+f(3)}]F(2)'(" +
                           std::to_string(leaf) + "){.f(3)++f(3)++f(3)}F";
  for (std::size_t i = 0; i < word.size(); ++i) {
    arbolith::Module m;
    m.letter = word[i];
    if (i + 1 < word.size() && word[i + 1] == '(') {
      char* end;
      m.parameters[m.count++] = std::strtod(word.c_str() + i + 2, &end);
      i = static_cast<std::size_t>(end - word.c_str());
    }
    turtle.PutModule(m);
  }
  scene.Finish();
  std::ofstream(folder + "/Plant.inc", std::ios::binary) << disk.text;
}

TEST(Render, PovrayShowsTheBookTurtlesColoursAndPolygons) {
  REQUIRE_POVRAY();
  TempFolder green;
  TempFolder bark;
  WriteBookPlant(green.Path(), 1);
  WriteBookPlant(bark.Path(), 0);
  const Shell shown = Render(green.Path(), "plant.ppm");
  const Shell barked = Render(bark.Path(), "plant.ppm");
  const Shell hidden = Render(green.Path(), "hidden.ppm", false);
  ASSERT_EQ(shown.status, 0) << shown.output;
  ASSERT_EQ(barked.status, 0) << barked.output;
  EXPECT_EQ(shown.output.find("Warning: Degenerate"), std::string::npos) << shown.output;
  const Image image = ReadPpm(green.File("plant.ppm"));
  ASSERT_EQ(image.width, 96);
  // The leaves show, and in their own colour, not the bark's.
  EXPECT_GT(Differing(image, ReadPpm(green.File("hidden.ppm"))), 0.02);
  EXPECT_GT(Differing(image, ReadPpm(bark.File("plant.ppm"))), 0.01);
}

TEST(Render, TheCommandWritesAPngBesideThePlant) {
  REQUIRE_POVRAY();
  TempFolder folder;
  ASSERT_EQ(RunWith(folder.Path(), "d[ld][rd]d\n3\nq\n").status, 0);
  const Shell r = Sh(folder.Path(), "bash '" + kRoot + "/scripts/render' 64 48");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadFile(folder.File("Plant.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// A stand-in for POV-Ray in tools: a shell script that writes `picture`
// (printf's escapes) wherever +O points, then runs `then`.
std::string StandInPovray(const TempFolder& tools, const std::string& picture,
                          const std::string& then) {
  const std::string path = tools.File("povray");
  std::ofstream(path, std::ios::binary) << "#!/bin/sh\n"
                                           "for a; do case \"$a\" in +O*) printf '"
                                        << picture << "' >\"${a#+O}\" ;; esac; done\n"
                                        << then;
  chmod(path.c_str(), 0755);
  return path;
}

// Writes a PNG signature and exits 0: a render that reaches it leaves a
// picture behind.
std::string FakePovray(const TempFolder& tools) {
  return StandInPovray(tools, "\\211PNG\\r\\n\\032\\n", "");
}

TEST(Render, TheCommandNamesTheRecordsPovrayCannotRead) {
  // These need no POV-Ray: the records are checked before it is called, so
  // the stand-in, which would leave a PNG, is never reached.
  TempFolder tools;
  const std::string povray = "ARBOLITH_POVRAY='" + FakePovray(tools) + "' ";
  {
    SCOPED_TRACE("a plant it can read reaches the stand-in");
    TempFolder folder;
    ASSERT_EQ(RunWith(folder.Path(), "d\n1\nq\n").status, 0);
    const Shell r = Sh(folder.Path(), povray + "bash '" + kRoot + "/scripts/render'");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(ReadFile(folder.File("Plant.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  struct {
    const char* name;
    std::string answers;
    const char* says;
  } const cases[] = {
      {"zero length", "dL0d\n1\nq\n",
       "Plant.inc line 8: both ends are <0.000000,10.000000,0.000000>"},
      {"shorter than six decimals show", "L1L1L1L1L1L1L1L1d\n1\nq\n",
       "Plant.inc line 7: both ends are <0.000000,0.000000,0.000000>"},
      {"negative and positive zero", "L0rrrrrrd\n1\nq\n",
       "Plant.inc line 7: both ends are <0.000000,0.000000,0.000000>"},
      {"beyond the float range", Times(45, "L~") + "d\n1\nq\n",
       "Plant.inc line 7: the value 1.#INF00 lies beyond the float range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    ASSERT_EQ(RunWith(folder.Path(), c.answers).status, 0);
    const Shell r = Sh(folder.Path(), povray + "bash '" + kRoot + "/scripts/render'");
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(folder.File("Plant.png")), "");  // POV-Ray was not called
  }
  // The book turtle's records: a colour after the values, and triangles.
  const std::string header = arbolith_test::kHeader;
  const struct {
    const char* name;
    std::string records;
    const char* says;  // null: it reaches the stand-in
  } book[] = {
      {"coloured and triangles",
       "   cylinder { <0.000000,0.000000,0.000000>,<0.000000,1.000000,0.000000>, 0.100000 "
       "texture { Arbolith_Colour[3] }}\r\n"
       "   triangle { <0.000000,0.000000,0.000000>,<1.000000,0.000000,0.000000>,"
       "<0.000000,0.000000,0.000000>}\r\n",
       nullptr},
      {"a coloured cylinder of zero length",
       "   cylinder { <0.000000,1.000000,0.000000>,<0.000000,1.000000,0.000000>, 0.100000 "
       "texture { Arbolith_Colour[3] }}\r\n",
       "Plant.inc line 7: both ends are <0.000000,1.000000,0.000000>"},
      {"a coloured radius beyond the float range",
       "   cylinder { <0.000000,0.000000,0.000000>,<0.000000,1.000000,0.000000>, -1.#INF00 "
       "texture { Arbolith_Colour[3] }}\r\n",
       "Plant.inc line 7: the value -1.#INF00 lies beyond the float range"},
      {"a triangle's last corner beyond the float range",
       "   cylinder { <0.000000,0.000000,0.000000>,<0.000000,1.000000,0.000000>, 0.100000}\r\n"
       "   triangle { <0.000000,0.000000,0.000000>,<1.000000,0.000000,0.000000>,"
       "<0.000000,1.000000,1.#INF00> texture { Arbolith_Colour[1] }}\r\n",
       "Plant.inc line 8: the value 1.#INF00 lies beyond the float range"},
  };
  for (const auto& c : book) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::ofstream(folder.File("Plant.inc"), std::ios::binary) << header + c.records + "}";
    const Shell r = Sh(folder.Path(), povray + "bash '" + kRoot + "/scripts/render'");
    if (c.says == nullptr) {
      EXPECT_EQ(r.status, 0) << r.output;
      continue;
    }
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(folder.File("Plant.png")), "");
  }
}

TEST(Render, TheCommandSaysHowToInstallAMissingPovray) {
  TempFolder folder;
  ASSERT_EQ(RunWith(folder.Path(), "d\n1\nq\n").status, 0);
  const Shell r =
      Sh(folder.Path(), "ARBOLITH_POVRAY=/nonexistent/povray bash '" + kRoot + "/scripts/render'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("is not installed"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("apt-get install povray"), std::string::npos) << r.output;
}

// A POV-Ray that fails, after leaving half a picture where +O points.
std::string FailingPovray(const TempFolder& tools) {
  return StandInPovray(tools, "\\211PN", "echo 'Parse Error: broken' >&2; exit 1\n");
}

TEST(Render, AFailedRenderLeavesNoOldPictureBesideANewPlant) {
  TempFolder tools;
  const std::string failing = "ARBOLITH_POVRAY='" + FailingPovray(tools) + "' ";
  const std::string old_picture = "an old picture";
  struct {
    const char* name;
    std::string answers;
    std::string povray;
    int status;
  } const cases[] = {
      {"the plant cannot be read", "dL0d\n1\nq\n", failing, 3},
      {"POV-Ray fails", "d\n1\nq\n", failing, 1},
      {"POV-Ray is missing", "d\n1\nq\n", "ARBOLITH_POVRAY=/nonexistent/povray ", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::ofstream(folder.File("Plant.png"), std::ios::binary) << old_picture;
    // The picture is older than the plant grown next.
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.File("Plant.png").c_str(), long_ago, 0), 0);
    ASSERT_EQ(RunWith(folder.Path(), c.answers).status, 0);
    const Shell r = Sh(folder.Path(), c.povray + "bash '" + kRoot + "/scripts/render'");
    EXPECT_EQ(r.status, c.status) << r.output;
    struct stat st {};
    EXPECT_NE(stat(folder.File("Plant.png").c_str(), &st), 0) << "the old picture stayed";
    EXPECT_NE(r.output.find("removed Plant.png"), std::string::npos) << r.output;
    // Nor is half a picture left under another name.
    EXPECT_EQ(Sh(folder.Path(), "ls -A").output, "Plant.inc\n");
  }
  {
    SCOPED_TRACE("a picture newer than the plant is not the command's to remove");
    TempFolder folder;
    ASSERT_EQ(RunWith(folder.Path(), "dL0d\n1\nq\n").status, 0);
    std::ofstream(folder.File("Plant.png"), std::ios::binary) << old_picture;
    const timespec later[2] = {{UTIME_NOW, UTIME_NOW}, {UTIME_NOW, UTIME_NOW}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.File("Plant.png").c_str(), later, 0), 0);
    const Shell r = Sh(folder.Path(), failing + "bash '" + kRoot + "/scripts/render'");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(ReadFile(folder.File("Plant.png")), old_picture);
  }
}

// The command's own arguments are read before anything else is looked
// at: no POV-Ray and no Plant.inc are needed to ask for the usage, and a
// refused argument costs no old picture.
TEST(Render, TheCommandAnswersHelpAndVersionAndRefusesOtherArguments) {
  const std::string usage = "Usage: render [WIDTH [HEIGHT]]\n";
  const std::string version =
      Sh(kRoot, "sed -n 's/^project(arbolith VERSION \\([0-9.]*\\).*/\\1/p' CMakeLists.txt").output;
  ASSERT_FALSE(version.empty());
  struct {
    const char* arguments;
    int status;
    std::string output;  // its start, for the usage; else the whole
  } const cases[] = {
      {"--help", 0, usage},
      {"-h", 0, usage},
      {"--he", 0, usage},
      {"64 --help", 0, usage},
      {"--version", 0, "render " + version},
      {"-V", 0, "render " + version},
      {"--bogus", 2, "render: unknown argument '--bogus'\n" + usage},
      {"-x", 2, "render: unknown argument '-x'\n" + usage},
      {"64 48 2", 2, "render: unknown argument '2'\n" + usage},
      {"-- --help", 2, "render: width and height must be whole numbers of pixels\n"},
      // An empty word is a size given, and not a number: not the default.
      {"''", 2, "render: width and height must be whole numbers of pixels\n"},
      {"64 ''", 2, "render: width and height must be whole numbers of pixels\n"},
      {"'' 48", 2, "render: width and height must be whole numbers of pixels\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    TempFolder folder;
    std::ofstream(folder.File("Plant.png"), std::ios::binary) << "an old picture";
    const Shell r = Sh(folder.Path(),
                       "ARBOLITH_POVRAY=true bash '" + kRoot + "/scripts/render' " + c.arguments);
    EXPECT_EQ(r.status, c.status) << r.output;
    if (c.output == usage) {
      EXPECT_EQ(r.output.compare(0, usage.size(), usage), 0) << r.output;
      EXPECT_NE(r.output.find(kRoot + "/scene\n"), std::string::npos) << "names its scene\n"
                                                                      << r.output;
    } else {
      EXPECT_EQ(r.output, c.output);
    }
    EXPECT_EQ(ReadFile(folder.File("Plant.png")), "an old picture");
  }
}

}  // namespace
