// The files of a run, where only a bound of the plant's size is known: a
// .glb opened for fewer segments than come is never finished as glTF.
#include <gtest/gtest.h>

#include <string>

#include "driver/console/outputs.h"
#include "tests/support.h"

namespace {

TEST(RunFiles, AGlbThePlantOutgrowsIsNeverGltf) {
  for (const int more : {0, 1}) {
    SCOPED_TRACE(more ? "outgrown" : "within");
    arbolith_test::TempFolder folder;
    const std::string name = folder.File("p.glb");
    const arbolith::Output outputs[] = {{name.c_str(), arbolith::Format::kGlb}};
    arbolith::RunFiles files(outputs, 1, arbolith::HeapMemory());
    arbolith::SegmentFanOut fan;
    // Opened for 10 segments: room for one block of them, some 5,000.
    ASSERT_TRUE(files.OpenMeshes(10, "at most 10 segments", fan));
    const int segments = more ? 20000 : 10;
    for (int i = 0; i < segments; ++i) {
      const float y = static_cast<float>(i);
      fan.PutSegment(arbolith::Point{0, y, 0}, arbolith::Point{0, y + 1, 0}, 0.1f);
    }
    EXPECT_EQ(files.FinishMeshes(true), more == 0);
    const std::string glb = arbolith_test::ReadFile(name);
    EXPECT_EQ(glb.compare(0, 4, "glTF") == 0, more == 0) << glb.size() << " bytes";
  }
}

}  // namespace
