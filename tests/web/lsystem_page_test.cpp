// The page's L-system growth against the console's "arbolith -l -": the
// same text, n and random seed give the same echo, Plant.inc and meshes,
// byte for byte, and the same refusals at the same line and column.
#include "web/lsystem_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/console/arguments.h"
#include "driver/console/lsystem_run.h"
#include "tests/support.h"

namespace {

using arbolith::CommandLine;
using arbolith::Format;

struct Grown {
  std::string echo;
  std::string scene;
  std::string glb;
  std::string obj;
};

// "arbolith -l - [-d N] [--random-seed S] -o Plant.inc -o Plant.glb -o
// Plant.obj" with text on standard input, in this process: the page's
// names, since the .obj names its material library by its own.
Grown AtTheConsole(const std::string& text, const char* steps, const char* seed) {
  const arbolith_test::TempFolder folder;
  const std::string inc = folder.File("Plant.inc"), glb = folder.File("Plant.glb"),
                    obj = folder.File("Plant.obj");
  CommandLine line;
  line.request = arbolith::Request::kLSystem;
  line.lsystem = "-";
  line.depth = steps;
  line.random_seed = seed;
  line.outputs[0] = {inc.c_str(), Format::kScene};
  line.outputs[1] = {glb.c_str(), Format::kGlb};
  line.outputs[2] = {obj.c_str(), Format::kObj};
  line.count = 3;
  arbolith_test::StringSource in(text);
  arbolith_test::StringSink out;
  arbolith_test::StringSink err;
  EXPECT_EQ(arbolith::RunLSystem(line, in, out, err), 0) << err.text;
  return {out.text, arbolith_test::ReadFile(inc), arbolith_test::ReadFile(glb),
          arbolith_test::ReadFile(obj)};
}

Grown AtThePage(const std::string& text, const std::string& steps, const std::string& seed) {
  arbolith::LSystemRequest request;
  arbolith::LSystemRefusal refusal;
  EXPECT_TRUE(arbolith::ReadLSystemRequest(text, steps, seed, &request, &refusal))
      << refusal.message;
  Grown g;
  arbolith_test::MemoryFile scene, glb, obj;
  const arbolith::PageGrowth growth =
      arbolith::GrowLSystemForPage(request, scene, 16, ~std::uint64_t{0}, nullptr);
  EXPECT_TRUE(growth.file_complete);
  EXPECT_FALSE(growth.stopped);
  arbolith::ExportLSystemForPage(request, arbolith::Format::kGlb, glb, ~std::uint64_t{0},
                                 nullptr);
  arbolith::ExportLSystemForPage(request, arbolith::Format::kObj, obj, ~std::uint64_t{0},
                                 nullptr);
  return {growth.echo + "\n", scene.text, glb.text, obj.text};
}

TEST(PageLSystem, GivesTheConsolesEchoFileAndMeshes) {
  struct Case {
    std::string text;
    const char* steps;  // null: the file's n
    const char* seed;   // null: the default
  };
  const std::vector<Case> cases = {
      {"n = 4\ndelta = 20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n", nullptr, nullptr},
      {"n = 9\ndelta = 20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n", "2", nullptr},
      // Stochastic: the random seed chooses the plant.
      {"n = 4\ndelta = 25.7\naxiom: F\nF -> F[+F]F[-F]F : 0.33\nF -> F[+F]F : 0.33\n"
       "F -> F[-F]F : 0.34\n",
       nullptr, "77"},
      // Parametric, with a polygon and colours: the palette and triangles.
      {"#define r 0.9\nn = 5\ndelta = 30\naxiom: A(1)\n"
       "A(l) : l > 0.5 -> !(l)F(l)['{+f.-f.-f}]/(90)A(l*r)\n",
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const Grown page = AtThePage(c.text, c.steps ? c.steps : "", c.seed ? c.seed : "");
    const Grown console = AtTheConsole(c.text, c.steps, c.seed);
    EXPECT_EQ(page.echo, console.echo) << c.text;
    EXPECT_EQ(page.scene, console.scene) << c.text;
    EXPECT_EQ(page.glb, console.glb) << c.text;
    EXPECT_EQ(page.obj, console.obj) << c.text;
    EXPECT_GT(console.glb.size(), 0u);
  }
}

TEST(PageLSystem, RefusesWhatTheConsoleRefusesWhereItDoes) {
  struct Case {
    std::string text, steps, seed;
    int line, column;
    std::string message;  // its start
  };
  const std::vector<Case> cases = {
      {"n = 2\naxiom: F\nF => FF\n", "", "", 3, 1, ""},
      {"n = 2\naxiom: F[\n", "", "", 2, 0, ""},
      {"axiom: F\nF -> FF\n", "", "", 0, 0, "the file gives no n"},
      {"n = 2\naxiom: F\n", "x", "", 0, 0, "n takes a whole number of steps from 0 to 10000"},
      {"n = 2\naxiom: F\n", "10001", "", 0, 0, "n takes a whole number"},
      {"n = 2\naxiom: F\n", "", "-1", 0, 0, "the random seed takes a whole number"},
      {"", "", "", 1, 0, ""},
  };
  for (const Case& c : cases) {
    arbolith::LSystemRequest request;
    arbolith::LSystemRefusal refusal;
    EXPECT_FALSE(arbolith::ReadLSystemRequest(c.text, c.steps, c.seed, &request, &refusal))
        << c.text;
    EXPECT_EQ(refusal.line, c.line) << c.text << refusal.message;
    if (c.column != 0) {
      EXPECT_EQ(refusal.column, c.column) << c.text << refusal.message;
    }
    if (c.line != 0) {
      EXPECT_GT(refusal.column, 0) << c.text;
#if !defined(__EMSCRIPTEN__)
      // The console's words, after its "standard input:LINE:COLUMN: ";
      // standard error is captured through a file, which the WebAssembly
      // build's tests have not (the page's tests compare its messages in
      // the browser with the native console's).
      CommandLine line;
      line.request = arbolith::Request::kLSystem;
      line.lsystem = "-";
      arbolith_test::StringSource in(c.text);
      arbolith_test::StringSink out, err;
      testing::internal::CaptureStderr();
      EXPECT_EQ(arbolith::RunLSystem(line, in, out, err), 2);
      const std::string told = testing::internal::GetCapturedStderr();
      EXPECT_NE(told.find("standard input:" + std::to_string(refusal.line) + ":" +
                          std::to_string(refusal.column) + ": " + refusal.message),
                std::string::npos)
          << told;
#endif
    }
    EXPECT_EQ(refusal.message.compare(0, c.message.size(), c.message), 0) << refusal.message;
  }
}

}  // namespace

namespace {

TEST(PageLSystem, KeepsEachSegmentsColourAndThePolygonsTrianglesForTheView) {
  // A stem of colour 0, a leaf of four corners (two triangles) of colour
  // 2, then a stem of colour 1.
  const std::string text = "n = 0\ndelta = 90\naxiom: F[''{.f+f+f}]'(1)F\n";
  arbolith::LSystemRequest request;
  arbolith::LSystemRefusal refusal;
  ASSERT_TRUE(arbolith::ReadLSystemRequest(text, "", "", &request, &refusal)) << refusal.message;
  arbolith_test::MemoryFile scene;
  const arbolith::PageGrowth g =
      arbolith::GrowLSystemForPage(request, scene, 16, ~std::uint64_t{0}, nullptr);
  ASSERT_EQ(g.segments.size(), 2u);
  EXPECT_EQ(g.colours, (std::vector<std::uint8_t>{0, 1}));
  ASSERT_EQ(g.triangles.size(), 2u);
  for (const arbolith::ViewTriangle& t : g.triangles) EXPECT_EQ(t.colour, 2.0f);
  // The leaf's last corner, a step to the turtle's left (-x) of the first
  // stem's end, widens the box, which its stems alone leave at -0.1.
  EXPECT_EQ(g.triangles[1].c.x, -1.0f);
  EXPECT_EQ(g.lo.x, -1.0f);
  // Kept no further than the view is given.
  const arbolith::PageGrowth few =
      arbolith::GrowLSystemForPage(request, scene, 1, ~std::uint64_t{0}, nullptr);
  EXPECT_EQ(few.colours.size(), 1u);
  EXPECT_EQ(few.triangles.size(), 1u);
}

}  // namespace
