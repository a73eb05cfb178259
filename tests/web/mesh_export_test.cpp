// The mesh files of the engine, grown in process as the page grows them
// (and the console writes them, which the page's tests hold them to): the
// same bytes on every target, checked by their length and a 64-bit FNV-1a
// hash written down from the x86_64 build, for the gallery's seeds and a
// seed that scales its angles on every level.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "driver/grower/answers.h"
#include "tests/support.h"
#include "web/growth_page.h"

namespace {

TEST(MeshExport, TheSameBytesOnEveryTarget) {
  struct Case {
    const char* seed;
    const char* depth;
    arbolith::Format format;
    std::size_t bytes;
    std::uint64_t hash;
  };
  using arbolith::Format;
  const Case cases[] = {
      {"d[ld][rd]d", "5", Format::kGlb, 1452276, 0xad5eb6d4ed2e7992u},
      {"d[ld][rd]d", "5", Format::kObj, 2077396, 0xe411b68cc821808du},
      {"dR7L8[ld][rd][id][od]", "5", Format::kGlb, 3965128, 0xe309f7c3d8cef71bu},
      {"dR7L8[ld][rd][id][od]", "5", Format::kObj, 6537697, 0x9b9b4f182acaa95fu},
      {"d[lid][rod]d", "5", Format::kGlb, 1452276, 0x7ad6c8c1fe9fb3fau},
      {"d[lid][rod]d", "5", Format::kObj, 2081426, 0x758a4c1bff0c1f80u},
      {"dX9Y8[id][od]d", "4", Format::kGlb, 364788, 0xd9fd590246b871e2u},
      {"dX9Y8[id][od]d", "4", Format::kObj, 498004, 0xbc141183b93a6d40u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seed) + (c.format == Format::kGlb ? " .glb" : " .obj"));
    arbolith::Answers answers =
        arbolith::ReadAnswers(c.seed, std::strlen(c.seed), c.depth, std::strlen(c.depth));
    arbolith_test::MemoryFile file;
    const arbolith::PageMesh mesh =
        arbolith::ExportForPage(answers, c.format, file, ~std::uint64_t{0}, nullptr);
    EXPECT_TRUE(mesh.whole);
    EXPECT_EQ(file.text.size(), c.bytes);
    EXPECT_EQ(arbolith_test::Fnv1a(file.text), c.hash);
    // The .obj names the library the console writes beside "-o Plant.obj".
    if (c.format == Format::kObj) {
      EXPECT_NE(file.text.find("\nmtllib Plant.mtl\no Plant\nusemtl Bark\n"), std::string::npos);
    }
  }
}

}  // namespace
