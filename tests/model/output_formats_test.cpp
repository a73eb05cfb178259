// The table of output formats: each row as the faces read it, and the
// writer it makes the one a caller would make itself.
#include "model/output_formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "model/glb_writer.h"
#include "model/obj_writer.h"
#include "platform/memory.h"
#include "tests/support.h"

namespace {

using arbolith::Format;

arbolith::MeshOptions Sides(unsigned sides) {
  arbolith::MeshOptions options;
  options.sides = sides;
  return options;
}

TEST(OutputFormats, EachRowAsTheFacesReadIt) {
  const struct {
    Format format;
    const char* extension;
    bool seekable;  // must be seekable
    bool bounded;   // some plant does not fit
    bool writer;    // the table makes its writer
    bool shapes;    // it takes the book turtle's polygons and colours
    const char* companion;
  } cases[] = {
      {Format::kScene, ".inc", false, false, false, false, nullptr},
      {Format::kGlb, ".glb", true, true, true, false, nullptr},
      {Format::kObj, ".obj", false, false, true, true, "mtl"},
  };
  std::size_t count = 0;
  const arbolith::OutputFormat* rows = arbolith::OutputFormats(&count);
  ASSERT_EQ(count, sizeof cases / sizeof cases[0]);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.extension);
    const arbolith::OutputFormat& row = arbolith::RowOf(c.format);
    EXPECT_EQ(&row, &rows[i]);
    EXPECT_EQ(row.format, c.format);
    EXPECT_STREQ(row.extension, c.extension);
    EXPECT_EQ(row.seekable != nullptr, c.seekable);
    EXPECT_EQ(row.fits != nullptr, c.bounded);
    EXPECT_EQ(row.bound != nullptr, c.bounded);
    EXPECT_EQ(row.make != nullptr, c.writer);
    EXPECT_EQ(row.shapes != nullptr, c.shapes);
    if (c.companion == nullptr) {
      EXPECT_EQ(row.companion, nullptr);
    } else {
      EXPECT_STREQ(row.companion, c.companion);
    }
  }
  // The refusals' words, as the console has always said them.
  EXPECT_STREQ(arbolith::RowOf(Format::kGlb).seekable,
               "a .glb is finished by writing its start again");
  EXPECT_STREQ(arbolith::RowOf(Format::kGlb).bound, "a .glb (4 GiB at most)");
  EXPECT_EQ(arbolith::ExtensionsText(), ".inc, .glb or .obj");
}

TEST(OutputFormats, TheNameAsksByItsExtensionInAnyCase) {
  const struct {
    const char* name;
    bool known;
    Format format;
  } cases[] = {
      {"Plant.inc", true, Format::kScene},   {"a.INC", true, Format::kScene},
      {"bush.glb", true, Format::kGlb},      {"bush.GlB", true, Format::kGlb},
      {"dir/x.obj", true, Format::kObj},     {"X.OBJ", true, Format::kObj},
      {".glb", false, Format::kScene},       {"glb", false, Format::kScene},
      {"plant.mtl", false, Format::kScene},  {"plant.inc.txt", false, Format::kScene},
      {"plant.gltf", false, Format::kScene}, {"", false, Format::kScene},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Format format = Format::kScene;
    EXPECT_EQ(arbolith::FormatOf(c.name, &format), c.known);
    if (c.known) {
      EXPECT_EQ(format, c.format);
    }
  }
}

// Each bound written down, the most segments that fit and one more that
// does not: the default sides (6 past 65,536 segments), and chosen ones.
TEST(OutputFormats, FitsAtItsExactBound) {
  const struct {
    Format format;
    unsigned sides;      // 0: the plant's size decides
    std::uint64_t most;  // fits; most + 1 does not
  } cases[] = {
      {Format::kGlb, 0, 7450104},
      {Format::kGlb, 12, 3725023},
      {Format::kGlb, 3, 14900436},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sides);
    EXPECT_TRUE(arbolith::Fits(c.format, c.most, Sides(c.sides)));
    EXPECT_FALSE(arbolith::Fits(c.format, c.most + 1, Sides(c.sides)));
    EXPECT_EQ(arbolith::MostFitting(c.format, ~std::uint64_t{0}, Sides(c.sides)), c.most);
    EXPECT_EQ(arbolith::MostFitting(c.format, c.most, Sides(c.sides)), c.most);
    EXPECT_EQ(arbolith::MostFitting(c.format, 1000, Sides(c.sides)), 1000u);
  }
  // The others hold any plant.
  for (const Format f : {Format::kScene, Format::kObj}) {
    EXPECT_TRUE(arbolith::Fits(f, ~std::uint64_t{0}));
    EXPECT_EQ(arbolith::MostFitting(f, ~std::uint64_t{0}), ~std::uint64_t{0});
  }
}

// The table's writer writes the bytes of the writer made directly, with
// the same options and threads; an .obj's takes the shapes.
TEST(OutputFormats, TheMadeWriterIsTheFormatsOwn) {
  arbolith::MeshOptions options;
  options.materials = "p.mtl";
  for (const Format f : {Format::kGlb, Format::kObj}) {
    SCOPED_TRACE(arbolith::RowOf(f).extension);
    arbolith_test::MemoryFile made, direct;
    arbolith::MeshWriterHandle writer = arbolith::MakeMeshWriter(f, made, 40, options);
    ASSERT_NE(writer, nullptr);
    std::unique_ptr<arbolith::MeshWriter> own;
    if (f == Format::kGlb) {
      own.reset(new arbolith::GlbWriter(direct, 40, options));
    } else {
      own.reset(new arbolith::ObjWriter(direct, 40, options));
    }
    for (arbolith::MeshWriter* w : {writer.get(), own.get()}) {
      ASSERT_TRUE(w->Begin());
      for (int i = 0; i < 40; ++i) {
        const float z = static_cast<float>(i);
        w->PutSegment({0, 0, z}, {0.5f, 0, z + 1}, 0.25f);
      }
      EXPECT_TRUE(w->Finish());
    }
    EXPECT_EQ(made.text, direct.text);
    EXPECT_GT(made.text.size(), 0u);
    EXPECT_EQ(writer->Sides(), own->Sides());
    const auto shapes = arbolith::RowOf(f).shapes;
    if (f == Format::kObj) {
      ASSERT_NE(shapes, nullptr);
      EXPECT_EQ(shapes(*writer),
                static_cast<arbolith::ShapeSink*>(static_cast<arbolith::ObjWriter*>(writer.get())));
    }
  }
}

}  // namespace
