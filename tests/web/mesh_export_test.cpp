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

// A file in memory that takes the .glb's rewrite of its head.
class MemoryFile final : public arbolith::ByteSink {
 public:
  bool Put(const char* bytes, std::size_t n) override {
    text.append(bytes, n);
    return true;
  }
  bool Rewrite(unsigned long long offset, const char* bytes, std::size_t n) override {
    if (offset + n > text.size()) return false;
    text.replace(static_cast<std::size_t>(offset), n, bytes, n);
    return true;
  }
  bool Seekable() const override { return true; }
  std::string text;
};

TEST(MeshExport, TheSameBytesOnEveryTarget) {
  struct Case {
    const char* seed;
    const char* depth;
    arbolith::MeshFormat format;
    std::size_t bytes;
    std::uint64_t hash;
  };
  using arbolith::MeshFormat;
  const Case cases[] = {
      {"d[ld][rd]d", "5", MeshFormat::kGlb, 567380, 0xd534af49efd8d2fau},
      {"d[ld][rd]d", "5", MeshFormat::kObj, 1245060, 0x70180636f1d147d0u},
      {"dR7L8[ld][rd][id][od]", "5", MeshFormat::kGlb, 1623928, 0x147b365e103d8b36u},
      {"dR7L8[ld][rd][id][od]", "5", MeshFormat::kObj, 3729358, 0xefa6d7224f89c8cbu},
      {"d[lid][rod]d", "5", MeshFormat::kGlb, 567380, 0x7cee8afd18a5e625u},
      {"d[lid][rod]d", "5", MeshFormat::kObj, 1262030, 0x5cb1043f843930adu},
      {"dX9Y8[id][od]d", "4", MeshFormat::kGlb, 143444, 0x3716c3e2e2374183u},
      {"dX9Y8[id][od]d", "4", MeshFormat::kObj, 299139, 0xe7ccfb916f4872f5u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seed) + (c.format == MeshFormat::kGlb ? " .glb" : " .obj"));
    arbolith::Answers answers =
        arbolith::ReadAnswers(c.seed, std::strlen(c.seed), c.depth, std::strlen(c.depth));
    MemoryFile file;
    const arbolith::PageMesh mesh =
        arbolith::ExportForPage(answers, c.format, file, ~std::uint64_t{0}, nullptr);
    EXPECT_TRUE(mesh.whole);
    EXPECT_EQ(file.text.size(), c.bytes);
    EXPECT_EQ(arbolith_test::Fnv1a(file.text), c.hash);
  }
}

}  // namespace
