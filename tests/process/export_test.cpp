// The console driven by its arguments: -s and -d answer the dialogue, -o
// names the files and their formats, -q keeps the echo off standard
// output. Whole runs against the bytes written down; every refusal before
// anything is opened; and each format under the faults Plant.inc meets (a
// full disk, a file-size limit, a stop, short memory).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::kDepthPrompt;
using arbolith_test::kExit;
using arbolith_test::kSeedPrompt;
using arbolith_test::kTrunk;
using arbolith_test::kUsageLine;
using arbolith_test::Options;
using arbolith_test::Outcome;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::SceneOf;
using arbolith_test::TempFolder;
using arbolith_test::WithArguments;

// arguments, then "-o NAME" for each of outputs; *trace names the outputs.
std::vector<std::string> WithOutputs(std::vector<std::string> arguments,
                                     const std::vector<std::string>& outputs, std::string* trace) {
  for (const std::string& o : outputs) {
    arguments.push_back("-o");
    arguments.push_back(o);
    *trace += o + " ";
  }
  return arguments;
}

std::vector<std::string> FilesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The .obj of the seed "d" at depth 1: one cylinder of twelve sides, radius
// 2, from the origin up to y = 10, a centimetre a scene unit (its end's x
// a little above 0, so the rings lean by a few billionths; z mirrored):
// the rings' positions, the sides' normals and the caps', and the faces.
const char kTrunkObjBody[] =
    "v 0.000000 0.000000 -0.020000\nv -0.010000 0.000000 -0.017321\n"
    "v -0.017321 0.000000 -0.010000\nv -0.020000 0.000000 0.000000\n"
    "v -0.017321 0.000000 0.010000\nv -0.010000 0.000000 0.017321\n"
    "v 0.000000 0.000000 0.020000\nv 0.010000 0.000000 0.017321\n"
    "v 0.017321 0.000000 0.010000\nv 0.020000 0.000000 0.000000\n"
    "v 0.017321 0.000000 -0.010000\nv 0.010000 0.000000 -0.017321\n"
    "v 0.000000 0.100000 -0.020000\nv -0.010000 0.100000 -0.017321\n"
    "v -0.017321 0.100000 -0.010000\nv -0.020000 0.100000 0.000000\n"
    "v -0.017321 0.100000 0.010000\nv -0.010000 0.100000 0.017321\n"
    "v 0.000000 0.100000 0.020000\nv 0.010000 0.100000 0.017321\n"
    "v 0.017321 0.100000 0.010000\nv 0.020000 0.100000 0.000000\n"
    "v 0.017321 0.100000 -0.010000\nv 0.010000 0.100000 -0.017321\n"
    "vn 0.000000 0.000000 -1.000000\nvn -0.500000 0.000000 -0.866025\n"
    "vn -0.866025 0.000000 -0.500000\nvn -1.000000 0.000000 0.000000\n"
    "vn -0.866025 0.000000 0.500000\nvn -0.500000 0.000000 0.866025\n"
    "vn 0.000000 0.000000 1.000000\nvn 0.500000 0.000000 0.866025\n"
    "vn 0.866025 0.000000 0.500000\nvn 1.000000 0.000000 0.000000\n"
    "vn 0.866025 0.000000 -0.500000\nvn 0.500000 0.000000 -0.866025\n"
    "vn 0.000000 -1.000000 0.000000\nvn 0.000000 1.000000 0.000000\n"
    "f 1//1 2//2 14//2 13//1\nf 2//2 3//3 15//3 14//2\nf 3//3 4//4 16//4 15//3\n"
    "f 4//4 5//5 17//5 16//4\nf 5//5 6//6 18//6 17//5\nf 6//6 7//7 19//7 18//6\n"
    "f 7//7 8//8 20//8 19//7\nf 8//8 9//9 21//9 20//8\nf 9//9 10//10 22//10 21//9\n"
    "f 10//10 11//11 23//11 22//10\nf 11//11 12//12 24//12 23//11\nf 12//12 1//1 13//1 24//12\n"
    "f 13//14 14//14 15//14 16//14 17//14 18//14 19//14 20//14 21//14 22//14 23//14 24//14\n"
    "f 1//13 12//13 11//13 10//13 9//13 8//13 7//13 6//13 5//13 4//13 3//13 2//13\n";

// The whole .obj of that cylinder, its material library named mtl.
std::string TrunkObj(const std::string& mtl) {
  return "# arbolith: every segment a closed cylinder of 12 sides, smooth, with flat caps; +y up, "
         "metres\nmtllib " + mtl + "\no Plant\nusemtl Bark\n" + kTrunkObjBody;
}

// The material library beside every .obj.
const char kMaterials[] =
    "# arbolith: the bark of the plant\nnewmtl Bark\n"
    "Kd 0.300000 0.190000 0.100000\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "# the colours of the book turtle's palette (Plant.inc's Arbolith_Colour)\n"
    "newmtl Colour1\nKd 0.140000 0.420000 0.100000\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour2\nKd 0.166667 0.441333 0.102667\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour3\nKd 0.193333 0.462667 0.105333\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour4\nKd 0.220000 0.484000 0.108000\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour5\nKd 0.246667 0.505333 0.110667\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour6\nKd 0.273333 0.526667 0.113333\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour7\nKd 0.300000 0.548000 0.116000\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour8\nKd 0.326667 0.569333 0.118667\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour9\nKd 0.353333 0.590667 0.121333\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour10\nKd 0.380000 0.612000 0.124000\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour11\nKd 0.406667 0.633333 0.126667\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour12\nKd 0.433333 0.654667 0.129333\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour13\nKd 0.460000 0.676000 0.132000\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour14\nKd 0.486667 0.697333 0.134667\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour15\nKd 0.513333 0.718667 0.137333\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n"
    "newmtl Colour16\nKd 0.540000 0.740000 0.140000\nKs 0.000000 0.000000 0.000000\nd 1.000000\nillum 1\n";

// The same cylinder's .glb: its JSON chunk, spaces cut; 3708 bytes in all,
// 2264 of them the JSON's room.
const char kTrunkGlbJson[] =
    "{\"asset\":{\"version\":\"2.0\",\"generator\":\"arbolith\",\"extras\":{\"sides\":12,"
    "\"segments\":1,\"leftOut\":0}},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":"
    "\"Plant\",\"mesh\":0}],\"meshes\":[{\"name\":\"Plant\",\"primitives\":[{\"attributes\":{"
    "\"POSITION\":1,\"NORMAL\":2},\"indices\":0,\"material\":0}]}],\"materials\":[{\"name\":\"Bark\","
    "\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.3,0.19,0.1,1],\"metallicFactor\":0,"
    "\"roughnessFactor\":0.9}}],\"buffers\":[{\"byteLength\":1416}],\"bufferViews\":[{\"buffer\":0,"
    "\"byteLength\":1152,\"byteStride\":24,\"target\":34962},{\"buffer\":0,\"byteOffset\":1152,"
    "\"byteLength\":264,\"target\":34963}],\"accessors\":[{\"bufferView\":1,\"componentType\":5123,"
    "\"count\":132,\"type\":\"SCALAR\"},{\"bufferView\":0,\"byteOffset\":0,\"componentType\":5126,"
    "\"count\":48,\"type\":\"VEC3\",\"min\":[-0.0199999995529651641845703125,"
    "-0.0000000000490374928163728185381842195056378841400146484375,"
    "-0.0199999995529651641845703125],\"max\":[0.0199999995529651641845703125,"
    "0.100000001490116119384765625,0.0199999995529651641845703125]},{\"bufferView\":0,"
    "\"byteOffset\":12,\"componentType\":5126,\"count\":48,\"type\":\"VEC3\"}]}";

std::uint32_t U32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// A .glb a tool reads whole: its lengths are its own, its JSON is closed,
// and its binary chunk holds the positions of the segments it counts.
// Returns those segments, or -1 with the reason.
long long WholeGlb(const std::string& file, std::string* why) {
  if (file.size() < 20 || file.compare(0, 4, "glTF") != 0) {
    *why = "no glTF header";
    return -1;
  }
  if (U32(file, 8) != file.size()) {
    *why = "a length of " + std::to_string(U32(file, 8)) + " for " + std::to_string(file.size());
    return -1;
  }
  const std::uint32_t json = U32(file, 12);
  std::string text = file.substr(20, json);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty() || text.back() != '}') {
    *why = "an open JSON chunk";
    return -1;
  }
  const std::size_t at = text.find("\"segments\":");
  const long long segments = std::stoll(text.substr(at + 11));
  const std::size_t sides = std::stoul(text.substr(text.find("\"sides\":") + 8));
  const std::size_t bin = 20 + json;
  const std::size_t positions = segments * 4 * sides * 24;  // and their normals
  if (segments > 0 && (bin + 8 > file.size() || U32(file, bin) + bin + 8 != file.size() ||
                       U32(file, bin) < positions)) {
    *why = "a binary chunk too short for " + std::to_string(segments) + " segments";
    return -1;
  }
  return segments;
}

// An .obj of whole lines that a tool reads as it is: its header's lines
// (a comment, its material library, the object, its material), then
// "v x y z", "vn x y z" and "f v//vn ..." lines, each face's indices among
// the vertices and normals before it. Returns the vertices, or -1 with the
// reason.
long long WholeObjLines(const std::string& file, std::string* why) {
  if (file.empty() || file.back() != '\n') {
    *why = "a line cut short at byte " + std::to_string(file.size());
    return -1;
  }
  long long vertices = 0, normals = 0;
  const char* const header[] = {"# ", "mtllib ", "o Plant", "usemtl Bark"};
  std::size_t line = 0;
  for (std::size_t at = 0; at < file.size(); ++line) {
    const std::size_t end = file.find('\n', at);
    const std::string text = file.substr(at, end - at);
    at = end + 1;
    double x, y, z;
    char more;
    if (line < 4) {
      if (text.compare(0, std::strlen(header[line]), header[line]) != 0) *why = "a header line " + text;
    } else if (text.compare(0, 2, "v ") == 0) {
      if (std::sscanf(text.c_str(), "v %lf %lf %lf%c", &x, &y, &z, &more) != 3) *why = "a vertex " + text;
      ++vertices;
    } else if (text.compare(0, 3, "vn ") == 0) {
      if (std::sscanf(text.c_str(), "vn %lf %lf %lf%c", &x, &y, &z, &more) != 3) *why = "a normal " + text;
      ++normals;
    } else if (text.compare(0, 2, "f ") == 0) {
      for (std::size_t k = 2; k < text.size();) {
        const long long index = std::stoll(text.substr(k));
        const std::size_t slashes = text.find("//", k);
        const long long normal = slashes == std::string::npos ? 0 : std::stoll(text.substr(slashes + 2));
        if (index < 1 || index > vertices) *why = "a face " + text + " past " + std::to_string(vertices);
        if (normal < 1 || normal > normals) *why = "a face " + text + " past normal " + std::to_string(normals);
        k = text.find(' ', k);
        k = k == std::string::npos ? text.size() : k + 1;
      }
    } else {
      *why = "a line " + text;
    }
    if (!why->empty()) return -1;
  }
  return vertices;
}

// The vertex, normal and face lines of an .obj, counted.
struct ObjLines {
  long long vertices = 0;
  long long normals = 0;
  long long faces = 0;
};
ObjLines CountObjLines(const std::string& file) {
  ObjLines n;
  for (std::size_t at = 0; at < file.size(); at = file.find('\n', at) + 1) {
    n.vertices += file.compare(at, 2, "v ") == 0;
    n.normals += file.compare(at, 3, "vn ") == 0;
    n.faces += file.compare(at, 2, "f ") == 0;
  }
  return n;
}
TEST(ScriptedRun, AnswersFromTheCommandLineAndFilesByTheirExtension) {
  const std::string echo = "d\n";  // the seed "d" at depth 1 echoes one "d"
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
    std::string console;
    std::vector<std::pair<std::string, std::string>> files;  // name, whole bytes ("" : checked below)
  } const cases[] = {
      {"the answers alone: Plant.inc", {"-s", "d", "-d", "1"}, echo, {{"Plant.inc", SceneOf(kTrunk)}}},
      {"long forms, joined values", {"--seed=d", "--dep", "1"}, echo, {{"Plant.inc", SceneOf(kTrunk)}}},
      {"the depth in decimal", {"-s", "d", "-d", "01"}, echo, {{"Plant.inc", SceneOf(kTrunk)}}},
      {"quiet", {"-qs", "d", "-d1"}, "", {{"Plant.inc", SceneOf(kTrunk)}}},
      {"the scene file on standard output", {"-s", "d", "-d", "1", "-o", "-"}, SceneOf(kTrunk), {}},
      {"each format",
       {"-s", "d", "-d", "1", "-o", "a.inc", "-o", "b.OBJ", "-o", "c.glb", "--output", "d.inc"},
       echo,
       {{"a.inc", SceneOf(kTrunk)}, {"b.OBJ", TrunkObj("b.MTL")}, {"b.MTL", kMaterials}, {"c.glb", ""},
        {"d.inc", SceneOf(kTrunk)}}},
      {"an .obj in a folder names its library by the file's name alone",
       {"-s", "d", "-d", "1", "-o", "./p.obj"}, echo, {{"p.obj", TrunkObj("p.mtl")}, {"p.mtl", kMaterials}}},
      {"a mesh alone", {"-s", "d", "-d", "1", "-o", "c.glb"}, echo, {{"c.glb", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder folder;
    const Outcome o = RunWith(folder.Path(), "", 20000, WithArguments(c.arguments));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.console, c.console);
    std::vector<std::string> names;
    for (const auto& f : c.files) {
      names.push_back(f.first);
      const std::string got = ReadFile(folder.File(f.first));
      if (!f.second.empty()) {
        EXPECT_EQ(got, f.second) << f.first;
      } else {
        ASSERT_EQ(got.size(), 3708u);
        EXPECT_EQ(U32(got, 12), 2264u);
        std::string json = got.substr(20, 2264);
        while (json.back() == ' ') json.pop_back();
        EXPECT_EQ(json, kTrunkGlbJson);
      }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FilesIn(folder), names);
  }
}

TEST(ScriptedRun, TheDialogueWritesTheFilesNamedToo) {
  TempFolder folder;
  const Outcome o = RunWith(folder.Path(), "d\n1\nq\n", 20000,
                            WithArguments({"-o", "tree.inc", "-o", "tree.obj"}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors, "");
  EXPECT_EQ(o.console, kSeedPrompt + kDepthPrompt + "d" + kExit);
  EXPECT_EQ(ReadFile(folder.File("tree.inc")), SceneOf(kTrunk));
  EXPECT_EQ(ReadFile(folder.File("tree.obj")), TrunkObj("tree.mtl"));
  EXPECT_EQ(ReadFile(folder.File("tree.mtl")), kMaterials);
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"tree.inc", "tree.mtl", "tree.obj"}));
}

TEST(ScriptedRun, SegmentsNoMeshHoldsAreCountedOnStandardError) {
  const std::string told =
      " left out: no mesh holds a segment of no length, of no radius or with a value that is not "
      "finite\n";
  struct Case {
    const char* seed;  // at depth 1
    long long kept;
    const char* left;  // the count's words
  } const cases[] = {
      {"dL0d", 1, "1 segment"},        // "L0" zeroes the length: the second has none
      {"dR0d", 1, "1 segment"},        // "R0" the radius
      {"dR0dL0dR9d", 1, "3 segments"},  // a radius scaled from none is none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    TempFolder folder;
    const Outcome o = RunWith(folder.Path(), "", 20000,
                              WithArguments({"-q", "-s", c.seed, "-d", "1", "-o", "z.glb", "-o", "z.obj"}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "arbolith: z.glb: " + std::string(c.left) + told + "arbolith: z.obj: " + c.left + told);
    std::string why;
    EXPECT_EQ(WholeGlb(ReadFile(folder.File("z.glb")), &why), c.kept) << why;
    EXPECT_EQ(WholeObjLines(ReadFile(folder.File("z.obj")), &why), 24 * c.kept) << why;
  }
}

// A plant of no segment at all is said, and each mesh file is one point at
// the origin, which every reader takes for a mesh (scripts/mesh-test).
TEST(ScriptedRun, APlantOfNoSegmentIsSaidAndItsMeshesAreOnePoint) {
  TempFolder folder;
  const Outcome o = RunWith(folder.Path(), "", 20000,
                            WithArguments({"-q", "-s", "lrlr", "-d", "3", "-o", "e.glb", "-o", "e.obj",
                                           "-o", "e.inc"}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors,
            "arbolith: e.glb: no segment to mesh: the file holds one point at the origin\n"
            "arbolith: e.obj: no segment to mesh: the file holds one point at the origin\n");
  const std::string glb = ReadFile(folder.File("e.glb"));
  std::string why;
  EXPECT_EQ(WholeGlb(glb, &why), 0) << why;
  EXPECT_NE(glb.find("\"mode\":0"), std::string::npos);
  EXPECT_EQ(ReadFile(folder.File("e.obj")),
            "# arbolith: every segment a closed cylinder of 12 sides, smooth, with flat caps; +y up, "
            "metres\nmtllib e.mtl\no Plant\nusemtl Bark\nv 0.000000 0.000000 0.000000\np 1\n");
  EXPECT_EQ(ReadFile(folder.File("e.inc")), SceneOf(""));
}

// --sides and --scale shape the mesh files, never Plant.inc: the trunk of
// three sides at a metre a scene unit, whole file written down.
TEST(ScriptedRun, SidesAndScaleShapeTheMeshesAlone) {
  TempFolder folder;
  const Outcome o = RunWith(folder.Path(), "", 20000,
                            WithArguments({"-q", "-s", "d", "-d", "1", "--sides", "3", "--scale=1",
                                           "-o", "t.inc", "-o", "t.obj", "-o", "t.glb"}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors, "");
  EXPECT_EQ(ReadFile(folder.File("t.inc")), SceneOf(kTrunk));
  EXPECT_EQ(ReadFile(folder.File("t.obj")),
            "# arbolith: every segment a closed cylinder of 3 sides, smooth, with flat caps; +y up, "
            "metres\nmtllib t.mtl\no Plant\nusemtl Bark\n"
            "v 0.000000 0.000000 -2.000000\nv -1.732051 0.000000 1.000000\n"
            "v 1.732051 0.000000 1.000000\nv 0.000000 10.000000 -2.000000\n"
            "v -1.732051 10.000000 1.000000\nv 1.732051 10.000000 1.000000\n"
            "vn 0.000000 0.000000 -1.000000\nvn -0.866025 0.000000 0.500000\n"
            "vn 0.866025 0.000000 0.500000\nvn 0.000000 -1.000000 0.000000\n"
            "vn 0.000000 1.000000 0.000000\n"
            "f 1//1 2//2 5//2 4//1\nf 2//2 3//3 6//3 5//2\nf 3//3 1//1 4//1 6//3\n"
            "f 4//5 5//5 6//5\nf 1//4 3//4 2//4\n");
  const std::string glb = ReadFile(folder.File("t.glb"));
  std::string why;
  EXPECT_EQ(WholeGlb(glb, &why), 1) << why;
  EXPECT_NE(glb.find("\"sides\":3,"), std::string::npos);
  EXPECT_NE(glb.find("\"max\":[1.73205077648162841796875,10,1]"), std::string::npos);
}

// An .obj's material library is written beside it on every run, replacing
// what was there; one that cannot be written is told and fails the run,
// the .obj whole all the same; and it never takes the place of another
// output of the run, named before it or after it.
TEST(ScriptedRun, TheMaterialLibraryIsReplacedAndNeverAnotherOutput) {
  {
    SCOPED_TRACE("replaced");
    TempFolder folder;
    std::ofstream(folder.File("p.mtl"), std::ios::binary) << "an earlier library, longer than this one's "
                                                             "own lines put together, and then some more";
    const Outcome o = RunWith(folder.Path(), "", 20000, WithArguments({"-q", "-s", "d", "-d", "1", "-o", "p.obj"}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(ReadFile(folder.File("p.mtl")), kMaterials);
  }
  {
    SCOPED_TRACE("a folder in its place");
    TempFolder folder;
    ASSERT_EQ(mkdir(folder.File("p.mtl").c_str(), 0755), 0);
    const Outcome o = RunWith(folder.Path(), "", 20000, WithArguments({"-q", "-s", "d", "-d", "1", "-o", "p.obj"}));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, "arbolith: p.mtl: Is a directory\n");
    EXPECT_EQ(ReadFile(folder.File("p.obj")), TrunkObj("p.mtl"));
  }
  struct Alias {
    const char* why;
    std::vector<std::string> outputs;
    const char* link;    // made a link to target before the run
    const char* target;  // another output, holding old before the run
    const char* refused;
  } const aliases[] = {
      {"a scene file named before", {"-o", "Plant.inc", "-o", "p.obj"}, "p.mtl", "Plant.inc", "p.mtl"},
      {"a .glb named before", {"-o", "q.glb", "-o", "p.obj"}, "p.mtl", "q.glb", "p.mtl"},
      {"a .glb named after", {"-o", "p.obj", "-o", "q.glb"}, "q.glb", "p.mtl", "q.glb"},
  };
  for (const Alias& a : aliases) {
    SCOPED_TRACE(a.why);
    TempFolder folder;
    const std::string old = "an earlier file";
    std::ofstream(folder.File(a.target), std::ios::binary) << old;
    ASSERT_EQ(symlink(folder.File(a.target).c_str(), folder.File(a.link).c_str()), 0);
    std::vector<std::string> arguments = {"-q", "-s", "d", "-d", "1"};
    arguments.insert(arguments.end(), a.outputs.begin(), a.outputs.end());
    const Outcome o = RunWith(folder.Path(), "", 20000, WithArguments(arguments));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, std::string("arbolith: ") + a.refused + ": the same file as another output of this run\n");
    const std::string kept = ReadFile(folder.File(a.target));
    const std::string target = a.target;
    std::string why;
    if (target == "Plant.inc") {
      EXPECT_EQ(kept, SceneOf(kTrunk));
    } else if (target == "p.mtl") {
      EXPECT_EQ(kept, kMaterials);
    } else {
      EXPECT_EQ(WholeGlb(kept, &why), 1) << why;
    }
    EXPECT_EQ(ReadFile(folder.File("p.obj")), TrunkObj("p.mtl"));
  }
}

TEST(ScriptedRun, RefusalsComeBeforeAnythingIsOpened) {
  TempFolder fifo_folder;
  struct Case {
    std::vector<std::string> arguments;
    std::string err;  // the line after "arbolith: "
  } cases[] = {
      {{"-s", "d"}, "-s and -d go together: give both, or neither for the dialogue"},
      {{"--depth", "3", "-o", "x.glb"}, "-s and -d go together: give both, or neither for the dialogue"},
      {{"-s"}, "option '-s' needs a value"},
      {{"-s", "d", "--depth"}, "option '--depth' needs a value"},
      {{"-s", "d", "-d", "1", "-o"}, "option '-o' needs a value"},
      {{"-s", "d", "-d", "1", "-o", "x.png"}, "'x.png': unknown format: name it .inc, .glb or .obj"},
      {{"-s", "d", "-d", "1", "-o", ".glb"}, "'.glb': unknown format: name it .inc, .glb or .obj"},
      {{"-s", "d", "-d", "1", "-o", "Plant"}, "'Plant': unknown format: name it .inc, .glb or .obj"},
      {{"-s", "d", "-d", "1", "-o", "a.glb", "-o", "a.glb"}, "'a.glb' is named twice"},
      {{"-q"}, "-q goes with -s and -d: the dialogue has standard output"},
      {{"-o", "-"}, "-o - goes with -s and -d: the dialogue has standard output"},
      {{"-s", "d", "-d", "1", "-x"}, "unknown argument '-x'"},
      {{"-s", "d", "-d", "1", "2"}, "unknown argument '2'"},
      {{"--quiet=yes"}, "unknown argument '--quiet=yes'"},
      {{"-s", "d", "-d", "1", "-o", "p.obj", "--sides", "2"}, "the count of sides '2' is below 3: give a whole number from 3 to 24"},
      {{"-s", "d", "-d", "1", "-o", "p.obj", "--sides=25"}, "the count of sides '25' is past 24: give a whole number from 3 to 24"},
      {{"-s", "d", "-d", "1", "-o", "p.obj", "--sides", "6x"}, "the count of sides '6x' is not digits alone: give a whole number from 3 to 24"},
      {{"-s", "d", "-d", "1", "-o", "p.obj", "--sides", "6", "--sides", "7"}, "--sides is given twice: give it once"},
      {{"-s", "d", "-d", "1", "--sides", "6"},
       "--sides and --scale shape the mesh files alone (Plant.inc is never scaled): name a .glb or "
       ".obj with -o"},
      {{"-s", "d", "-d", "1", "-o", "p.glb", "--scale", "0"},
       "the scale '0' is out of range"
       ": give metres a scene unit, digits with at most one point, from 0.000001 to 1000000"},
      {{"-s", "d", "-d", "1", "-o", "p.glb", "--scale", "1e-2"},
       "the scale '1e-2' is not digits with at most one point"
       ": give metres a scene unit, digits with at most one point, from 0.000001 to 1000000"},
      {{"-s", "d", "-d", "1", "-o", "p.glb", "--scale", "1", "--scale", "1"}, "--scale is given twice: give it once"},
      {{"-s", "d", "-d", "1", "-o", "-", "--scale", "1"},
       "--sides and --scale shape the mesh files alone (Plant.inc is never scaled): name a .glb or "
       ".obj with -o"},
      {{"--s", "d", "-d", "1"}, "option '--s' is ambiguous: --seed --sides --scale"},
      {{"-s", "d", "-d", "1", "-o", "a\nb.obj"},
       "'a\nb.obj': an .obj names its .mtl on a line of its own: a file name with a control "
       "character cannot be written there"},
      {{"-s", "d", "-d", "1", "-o", "/dev/null.glb"}, ""},  // replaced below: a device
      {{"-s", "dd", "-d", "23", "-o", "big.glb"},
       "'big.glb': the plant's 8388608 segments do not fit a .glb (4 GiB at most)"},
      {{"-s", "dd", "-d", "21", "-o", "big.glb", "--sides", "24"},
       "'big.glb': the plant's 2097152 segments do not fit a .glb (4 GiB at most)"},
      {{"-s", "ddd", "-d", "34", "-o", "big.glb"},
       "'big.glb': the plant's 16677181699666569 segments do not fit a .glb (4 GiB at most)"},
      {{"-s", "dd", "-d", "32767", "-o", "big.glb"},
       "'big.glb': the plant's 2^32767 segments do not fit a .glb (4 GiB at most)"},
  };
  const std::string fifo = fifo_folder.File("pipe.glb");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (Case& c : cases) {
    if (!c.err.empty()) continue;
    c = {{"-s", "d", "-d", "1", "-o", fifo},
         "'" + fifo + "': a .glb is finished by writing its start again: name a regular file, "
                      "not a pipe or a device"};
  }
  std::vector<std::string> many = {"-s", "d", "-d", "1"};
  for (int i = 0; i < 17; ++i) {
    many.push_back("-o");
    many.push_back("p" + std::to_string(i) + ".inc");
  }
  const Case too_many{many, "more than 16 outputs"};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(too_many);
  const std::string old_plant = "// an earlier plant\r\n";
  for (const Case& c : all) {
    std::string name;
    for (const std::string& a : c.arguments) name += "'" + a + "' ";
    SCOPED_TRACE(name);
    TempFolder folder;
    std::ofstream(folder.File("Plant.inc"), std::ios::binary) << old_plant;
    const Outcome o = RunWith(folder.Path(), "d\n1\nq\n", 20000, WithArguments(c.arguments));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors, "arbolith: " + c.err + "\n" + kUsageLine);
    EXPECT_EQ(ReadFile(folder.File("Plant.inc")), old_plant);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Plant.inc"});
  }
}

// Whatever its place among the outputs, "-o -" takes standard output for
// the scene file alone: no echo mixed into it.
TEST(ScriptedRun, StandardOutputAnywhereAmongTheOutputsHoldsTheSceneAlone) {
  const std::vector<std::vector<std::string>> lists = {
      {"-"},
      {"-", "a.inc"},
      {"a.inc", "-"},
      {"a.glb", "b.obj", "-"},
      {"a.inc", "-", "b.obj"},
  };
  for (const auto& list : lists) {
    std::string name;
    const std::vector<std::string> arguments = WithOutputs({"-s", "d", "-d", "1"}, list, &name);
    SCOPED_TRACE(name);
    TempFolder folder;
    const Outcome o = RunWith(folder.Path(), "", 20000, WithArguments(arguments));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.console, SceneOf(kTrunk));
    for (const std::string& f : list) {
      if (f == "a.inc") {
        EXPECT_EQ(ReadFile(folder.File(f)), SceneOf(kTrunk));
      }
      if (f == "b.obj") {
        EXPECT_EQ(ReadFile(folder.File(f)), TrunkObj("b.mtl"));
      }
      if (f == "a.glb") {
        EXPECT_EQ(ReadFile(folder.File(f)).size(), 3708u);
      }
    }
  }
}

// Every output is checked before any is opened, wherever it is named: a
// .glb the plant cannot fit or that is no regular file, or a name given
// twice, refuses the run at the first, the middle or the last place, and
// an existing Plant.inc beside it keeps its bytes.
TEST(ScriptedRun, EveryOutputIsCheckedBeforeAnyIsOpenedWhereverItIsNamed) {
  TempFolder fifo_folder;
  const std::string fifo = fifo_folder.File("pipe.glb");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Bad {
    const char* why;
    std::string name;
    const char* depth;
    std::string err;
  } const bads[] = {
      {"too large", "big.glb", "25", "'big.glb': the plant's 33554432 segments do not fit a .glb (4 GiB at most)"},
      {"a FIFO", fifo, "1",
       "'" + fifo + "': a .glb is finished by writing its start again: name a regular file, not a pipe or a device"},
  };
  const std::string old_plant = "// an earlier plant\r\n";
  auto run = [&](const std::vector<std::string>& outputs, const char* depth, const std::string& err) {
    std::string name;
    const std::vector<std::string> arguments =
        WithOutputs({"-q", "-s", "dd", "-d", depth}, outputs, &name);
    SCOPED_TRACE(name);
    TempFolder folder;
    std::ofstream(folder.File("Plant.inc"), std::ios::binary) << old_plant;
    // Refused at once, so nothing is written: a run that grew the large
    // plant instead is cut short.
    Options options = WithArguments(arguments);
    options.file_size_limit = 1 << 20;
    options.wall_limit_ms = 10000;
    const Outcome o = RunWith(folder.Path(), "", 10000, options);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors, "arbolith: " + err + "\n" + kUsageLine);
    EXPECT_EQ(ReadFile(folder.File("Plant.inc")), old_plant);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Plant.inc"});
  };
  for (const Bad& bad : bads) {
    SCOPED_TRACE(bad.why);
    for (std::size_t at = 0; at < 3; ++at) {
      std::vector<std::string> outputs = {"Plant.inc", "t.obj"};
      outputs.insert(outputs.begin() + static_cast<std::ptrdiff_t>(at), bad.name);
      run(outputs, bad.depth, bad.err);
    }
  }
  // A name twice, at each pair of places among four.
  const std::vector<std::string> four = {"Plant.inc", "t.obj", "u.glb", "v.inc"};
  for (std::size_t i = 0; i < four.size(); ++i) {
    for (std::size_t j = i + 1; j < four.size(); ++j) {
      std::vector<std::string> outputs = four;
      outputs[j] = outputs[i];
      run(outputs, "1", "'" + outputs[i] + "' is named twice");
    }
  }
}

// "-o -" on a standard output that takes nothing: the reason on standard
// error and status 1, never a run that says the text was written.
TEST(ScriptedRun, AStandardOutputThatTakesNothingIsTold) {
  struct Case {
    const char* why;
    arbolith_test::Stdout out;
    const char* err;
  } const cases[] = {
      {"closed", arbolith_test::Stdout::kClosedDescriptor, "arbolith: standard output is closed\n"},
      {"its reader gone", arbolith_test::Stdout::kClosedPipe,
       "arbolith: standard output: Broken pipe\n"},
      {"a full disk", arbolith_test::Stdout::kFile, "arbolith: standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder folder;
    Options options = WithArguments({"-s", "d[ld]d", "-d", "3", "-o", "-", "-o", "t.glb"});
    options.out = c.out;
    options.out_file = "/dev/full";
    const Outcome o = RunWith(folder.Path(), "", 20000, options);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.errors, c.err);
    std::string why;
    EXPECT_EQ(WholeGlb(ReadFile(folder.File("t.glb")), &why), 27) << why;
  }
}

// "-o -" into a regular file under a file-size limit is cut back to its
// last whole record and the brace, as a named scene file is, from where
// this run's text began: after what the file held, when appended to.
TEST(ScriptedRun, AStandardOutputThatIsAFileIsCutBackAsANamedFileIs) {
  // Limits on and beside a line's end, in either batch of the file.
  for (const long long limit : {100 * 1024LL, 100 * 1024LL + 1, 100 * 1024LL + 57,
                                100 * 1024LL + 119, 300 * 1024LL + 3}) {
    TempFolder named;
    Options to_named = WithArguments({"-q", "-s", "d[ld][rd]d", "-d", "8", "-o", "b.inc"});
    to_named.file_size_limit = limit;
    const Outcome n = RunWith(named.Path(), "", 20000, to_named);
    ASSERT_EQ(n.status, 1);
    const std::string cut = ReadFile(named.File("b.inc"));
    ASSERT_EQ(arbolith_test::SceneFault(cut), "");
    ASSERT_GT(static_cast<long long>(cut.size()), limit - 200);
    for (const bool one_processor : {false, true}) {
      for (const std::string old : {"", "an earlier line\n"}) {
        SCOPED_TRACE(std::to_string(limit) + " bytes, " + (one_processor ? "in place" : "alongside") +
                     ", after '" + old + "'");
        TempFolder folder;
        const std::string path = folder.File("out.inc");
        std::ofstream(path, std::ios::binary) << old;
        Options options = WithArguments({"-s", "d[ld][rd]d", "-d", "8", "-o", "-"});
        options.out = arbolith_test::Stdout::kFile;  // appended to, as >> does
        options.out_file = path;
        options.file_size_limit = limit;
        options.one_processor = one_processor;
        const Outcome o = RunWith(folder.Path(), "", 20000, options);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.signal, 0);
        EXPECT_EQ(o.errors, "arbolith: standard output: File too large\n");
        const std::string file = ReadFile(path);
        ASSERT_EQ(file.compare(0, old.size(), old), 0);
        const std::string scene = file.substr(old.size());
        EXPECT_EQ(arbolith_test::SceneFault(scene), "");
        EXPECT_LE(static_cast<long long>(file.size()), limit);
        EXPECT_GT(static_cast<long long>(file.size()), limit - 200);
        // The records are the plant's: those of the named file, as far as it goes.
        const std::size_t records = scene.size() - 1;
        EXPECT_EQ(scene.substr(0, records), cut.substr(0, records));
        if (old.empty()) {
          EXPECT_EQ(scene, cut);
        }
      }
    }
  }
}

// One file under two names: the first name gets the plant, the second is
// told as this run's own, not as another run's.
TEST(ScriptedRun, OneFileUnderTwoNamesIsWrittenOnceAndTold) {
  struct Case {
    const char* why;
    const char* second;
    bool link;  // second is made a hard link to first before the run
  } const cases[] = {
      {"another spelling", "./t.glb", false},
      {"a hard link", "u.glb", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder folder;
    if (c.link) {
      std::ofstream(folder.File("t.glb"), std::ios::binary) << "old";
      ASSERT_EQ(link(folder.File("t.glb").c_str(), folder.File(c.second).c_str()), 0);
    }
    const Outcome o = RunWith(folder.Path(), "", 20000,
                              WithArguments({"-q", "-s", "d[ld]d", "-d", "3", "-o", "t.glb", "-o", c.second}));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, "arbolith: " + std::string(c.second) + ": the same file as another output of this run\n");
    std::string why;
    EXPECT_EQ(WholeGlb(ReadFile(folder.File("t.glb")), &why), 27) << why;
  }
}

// A .glb that is another output's file under a name of its own (a hard
// link), wherever it is named: the other output keeps the plant, and the
// .glb is told and never written over it.
TEST(ScriptedRun, AGlbThatIsAnotherOutputsFileIsToldWhereverItIsNamed) {
  const std::vector<std::vector<std::string>> lists = {
      {"Plant.inc", "u.glb"},
      {"u.glb", "Plant.inc"},
      {"u.glb", "t.obj", "Plant.inc"},
      {"Plant.inc", "t.obj", "u.glb"},
  };
  for (const auto& list : lists) {
    std::string name;
    const std::vector<std::string> arguments =
        WithOutputs({"-q", "-s", "d", "-d", "1"}, list, &name);
    SCOPED_TRACE(name);
    TempFolder folder;
    std::ofstream(folder.File("Plant.inc"), std::ios::binary) << "// an earlier plant\r\n";
    ASSERT_EQ(link(folder.File("Plant.inc").c_str(), folder.File("u.glb").c_str()), 0);
    const Outcome o = RunWith(folder.Path(), "", 20000, WithArguments(arguments));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, "arbolith: u.glb: the same file as another output of this run\n");
    EXPECT_EQ(ReadFile(folder.File("Plant.inc")), SceneOf(kTrunk));
  }
}

// A quiet scripted run whose every file failed to open ends at once with
// status 1: growing 2^40 segments for nobody would take hours.
TEST(ScriptedRun, AQuietRunWithNoFileOpenEndsWithoutGrowing) {
  for (const char* name : {"d.inc", "d.obj"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    ASSERT_EQ(mkdir(folder.File(name).c_str(), 0755), 0);
    Options options = WithArguments({"-q", "-s", "dd", "-d", "40", "-o", name});
    options.wall_limit_ms = 20000;
    const Outcome o = RunWith(folder.Path(), "", 20000, options);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, "");
    // The size is the scene text's, so it is told only where there is one.
    const bool scene = std::string(name) == "d.inc";
    const std::string size =
        scene ? "arbolith: this plant has 1,099,511,627,776 segments: about 106 TB in d.inc\n"
              : "arbolith: this plant has 1,099,511,627,776 segments\n";
    const std::string told = "arbolith: " + std::string(name) + ": Is a directory\n";
    EXPECT_EQ(o.errors, scene ? told + size : size + told);
  }
}

// A scripted run whose every output failed while it grew, and whose echo
// nobody reads, ends at once with status 1: 2^40 segments for nobody
// would take hours. One output still taking keeps it growing.
TEST(ScriptedRun, ARunWhoseEveryOutputFailedEndsAtOnce) {
  const std::string size = "arbolith: this plant has 1,099,511,627,776 segments";
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
    arbolith_test::Stdout out;
    std::string err;
  } const cases[] = {
      {"quiet, a scene file",
       {"-q", "-s", "dd", "-d", "40", "-o", "big.inc"},
       arbolith_test::Stdout::kPipe,
       size + ": about 106 TB in big.inc\narbolith: big.inc: File too large\n"},
      {"quiet, a mesh file",
       {"-q", "-s", "dd", "-d", "40", "-o", "big.obj"},
       arbolith_test::Stdout::kPipe,
       size + "\narbolith: big.obj: File too large\n"},
      {"quiet, both",
       {"-q", "-s", "dd", "-d", "40", "-o", "a.inc", "-o", "big.obj"},
       arbolith_test::Stdout::kPipe,
       size + ": about 106 TB in a.inc\narbolith: big.obj: File too large\narbolith: a.inc: File "
              "too large\n"},
      {"an echo whose reader left",
       {"-s", "dd", "-d", "40", "-o", "a.inc"},
       arbolith_test::Stdout::kClosedPipe,
       size + ": about 106 TB in a.inc\narbolith: a.inc: File too large\n"},
      {"an echo on a standard output that was closed",
       {"-s", "dd", "-d", "40", "-o", "a.inc"},
       arbolith_test::Stdout::kClosedDescriptor,
       size + ": about 106 TB in a.inc\narbolith: a.inc: File too large\n"},
      {"an echo into the null device",
       {"-s", "dd", "-d", "40", "-o", "a.inc"},
       arbolith_test::Stdout::kNull,
       size + ": about 106 TB in a.inc\narbolith: a.inc: File too large\n"},
      {"standard output, a file",
       {"-s", "dd", "-d", "40", "-o", "-"},
       arbolith_test::Stdout::kFile,
       size + ": about 106 TB on standard output\narbolith: standard output: File too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder folder;
    Options options = WithArguments(c.arguments);
    options.out = c.out;
    options.out_file = folder.File("out.inc");
    options.file_size_limit = 100 * 1024;
    options.wall_limit_ms = 20000;
    const Outcome o = RunWith(folder.Path(), "", 20000, options);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors, c.err);
  }
  // A full disk for the scene file, and an .obj that takes the plant whole.
  TempFolder folder;
  ASSERT_EQ(symlink("/dev/full", folder.File("full.inc").c_str()), 0);
  const Outcome o =
      RunWith(folder.Path(), "", 20000,
              WithArguments({"-q", "-s", "dd", "-d", "10", "-o", "full.inc", "-o", "ok.obj"}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "arbolith: full.inc: No space left on device\n");
  const auto [vertices, normals, faces] = CountObjLines(ReadFile(folder.File("ok.obj")));
  EXPECT_EQ(vertices, 24 * 1024);
  EXPECT_EQ(normals, 14 * 1024);
  EXPECT_EQ(faces, 14 * 1024);
}

// Each fault as Plant.inc meets it: the reason on standard error, exit
// status 1, and never a .glb that a tool would half-read.
TEST(ScriptedRun, AFailedWriteOfEachFormatIsToldAndLeavesNoHalfGlb) {
  const std::string bush6 = "d[ld][rd]d";  // 4096 segments: about 1.2 MB of .glb, 2.9 MB of .obj
  struct Case {
    const char* why;
    const char* name;
    long long file_size_limit;
    std::string err;
  } const cases[] = {
      {"a file-size limit, .glb", "b.glb", 100 * 1024, "arbolith: b.glb: File too large\n"},
      {"a file-size limit, .obj", "b.obj", 100 * 1024, "arbolith: b.obj: File too large\n"},
      {"a file-size limit, .inc", "b.inc", 100 * 1024, "arbolith: b.inc: File too large\n"},
      {"a full disk, .obj", "full.obj", -1, "arbolith: full.obj: No space left on device\n"},
      {"a full disk, .inc", "full.inc", -1, "arbolith: full.inc: No space left on device\n"},
      {"a file-size limit below the .obj's library", "b.obj", 1024,
       "arbolith: b.mtl: File too large\narbolith: b.obj: File too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder folder;
    if (c.file_size_limit < 0) {
      ASSERT_EQ(symlink("/dev/full", folder.File(c.name).c_str()), 0);
    }
    Options options = WithArguments({"-q", "-s", bush6, "-d", "6", "-o", c.name});
    if (c.file_size_limit > 0) options.file_size_limit = c.file_size_limit;
    const Outcome o = RunWith(folder.Path(), "", 60000, options);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.errors, c.err);
    if (std::string(c.name) == "b.glb") {
      const std::string file = ReadFile(folder.File(c.name));
      EXPECT_EQ(file.size(), 100u * 1024);
      EXPECT_EQ(file.find("glTF"), std::string::npos);
    }
    // Cut back to its last whole line, as a scene file is (a device
    // cannot be cut): no face of an index a line cut short made.
    if (std::string(c.name) == "b.obj" && c.file_size_limit == 100 * 1024) {
      const std::string file = ReadFile(folder.File(c.name));
      std::string why;
      EXPECT_GT(WholeObjLines(file, &why), 0) << why;
      EXPECT_LE(file.size(), 100u * 1024);
      EXPECT_GT(file.size(), 100u * 1024 - 200);
    }
    // Its library too: whole lines of it, so no colour read from a number
    // cut short.
    if (c.file_size_limit == 1024) {
      const std::string mtl = ReadFile(folder.File("b.mtl"));
      ASSERT_GT(mtl.size(), 1024u - 60);
      EXPECT_LE(mtl.size(), 1024u);
      EXPECT_EQ(mtl.back(), '\n');
      EXPECT_EQ(std::string(kMaterials).compare(0, mtl.size(), mtl), 0);
    }
  }
}

// A mesh file that is the run's only output is formed by a crew (.obj) or
// written by a thread of its own (.glb) once the plant is large; a write
// refused there is told as in place, and the .glb is never taken for glTF.
TEST(ScriptedRun, AFailedWriteBesideTheDrawingIsToldAlike) {
  struct Case {
    const char* name;
    long long file_size_limit;  // past where the threads begin
  } const cases[] = {
      {"t.glb", 4 << 20},   // the writer thread begins after 512 KiB
      {"t.obj", 64 << 20},  // the crew after 16,384 segments, some 38 MB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Options options = WithArguments({"-q", "-s", "d[ld][rd]d", "-d", "8", "-o", c.name});
    options.file_size_limit = c.file_size_limit;
    const Outcome o = RunWith(folder.Path(), "", 60000, options);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.errors, std::string("arbolith: ") + c.name + ": File too large\n");
    const std::string file = ReadFile(folder.File(c.name));
    if (std::string(c.name) == "t.glb") {
      EXPECT_EQ(static_cast<long long>(file.size()), c.file_size_limit);
      EXPECT_NE(file.compare(0, 4, "glTF"), 0);
    } else {
      std::string why;
      EXPECT_GT(WholeObjLines(file, &why), 0) << why;
      EXPECT_LE(static_cast<long long>(file.size()), c.file_size_limit);
      EXPECT_GT(static_cast<long long>(file.size()), c.file_size_limit - 200);
    }
  }
}

// Stopped while the threads form and write, each file is whole: the .glb
// of the segments drawn, the .obj of as many cylinders.
TEST(ScriptedRun, AStopBesideTheDrawingLeavesAWholeFile) {
  for (const char* name : {"s.glb", "s.obj"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    Options options = WithArguments({"-q", "-s", "dd", "-d", "22", "-o", name});
    arbolith_test::Program program(folder.Path(), options);
    program.EndInput();
    // Past the crew's start (16,384 segments: 9.4 MB of .glb, 22 MB of .obj).
    const long long past = std::string(name) == "s.glb" ? 16 << 20 : 32 << 20;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    struct stat grown {};
    while ((stat(folder.File(name).c_str(), &grown) != 0 || grown.st_size < past) &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(grown.st_size, past) << "too little written in 20 s";
    ASSERT_TRUE(program.SendSignal(SIGTERM));
    const Outcome o = program.Finish(60000);
    EXPECT_EQ(o.signal, SIGTERM);
    const std::string file = ReadFile(folder.File(name));
    if (std::string(name) == "s.glb") {
      std::string why;
      EXPECT_GT(WholeGlb(file, &why), 16384) << why;
      continue;
    }
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back(), '\n');
    const auto [vertices, normals, faces] = CountObjLines(file);
    EXPECT_GT(vertices, 12 * 16384);
    EXPECT_EQ(vertices * 8, faces * 12);
    EXPECT_EQ(normals, faces);
    // The last cylinder's end cap names its last vertex and normal.
    EXPECT_NE(file.find(" " + std::to_string(vertices) + "//" + std::to_string(normals) + "\n"),
              std::string::npos);
  }
}

// One writer per file, as for Plant.inc: a mesh file another program holds
// is left as it is, and the run says so.
TEST(ScriptedRun, AMeshFileHeldByAnotherRunIsLeftAsItIs) {
  for (const char* name : {"held.glb", "held.obj"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    const std::string old = "an earlier mesh";
    std::ofstream(folder.File(name), std::ios::binary) << old;
    const int fd = open(folder.File(name).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const Outcome o = RunWith(folder.Path(), "", 20000, WithArguments({"-q", "-s", "d", "-d", "1", "-o", name}));
    close(fd);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, std::string("arbolith: ") + name + ": in use by another run\n");
    EXPECT_EQ(ReadFile(folder.File(name)), old);
  }
}

TEST(ScriptedRun, AStopLeavesAWholeGlbOfTheSegmentsDrawn) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    TempFolder folder;
    // Endless in effect: 2^22 segments, some 2.4 GB of .glb.
    Options options = WithArguments({"-q", "-s", "dd", "-d", "22", "-o", "s.glb", "-o", "s.obj"});
    arbolith_test::Program program(folder.Path(), options);
    program.EndInput();
    // The stop comes once the first cylinders are out: a fixed wait would,
    // on a loaded machine, now and then stop a run that had drawn nothing.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    struct stat grown {};
    while ((stat(folder.File("s.obj").c_str(), &grown) != 0 || grown.st_size == 0) &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(grown.st_size, 0) << "nothing written in 20 s";
    ASSERT_TRUE(program.SendSignal(signal_number));
    const Outcome o = program.Finish(60000);
    EXPECT_EQ(o.signal, signal_number);
    std::string why;
    const long long segments = WholeGlb(ReadFile(folder.File("s.glb")), &why);
    EXPECT_GT(segments, 0) << why;
    // The .obj holds the same cylinders, whole: 12 vertices, 8 normals and
    // 8 faces each.
    const std::string obj = ReadFile(folder.File("s.obj"));
    ASSERT_FALSE(obj.empty());
    EXPECT_EQ(obj.back(), '\n');
    const auto [vertices, normals, faces] = CountObjLines(obj);
    EXPECT_EQ(vertices, 12 * segments);
    EXPECT_EQ(normals, 8 * segments);
    EXPECT_EQ(faces, 8 * segments);
  }
}

// The least address-space limit in KiB, on a grid of 64 from 2048 up to
// 64 MiB, under which the program loads at all: below it a run ends with
// status 127 and tries nothing of the program. Found by halving the grid;
// -1 when the grid's ends do not bracket it.
long long LoaderNeedKib(const std::function<int(long long)>& status_at) {
  long long low = 0, high = (65536 - 2048) / 64;  // low does not load, high does
  if (status_at(2048) != 127 || status_at(2048 + high * 64) == 127) return -1;
  while (high - low > 1) {
    const long long middle = low + (high - low) / 2;
    (status_at(2048 + middle * 64) != 127 ? high : low) = middle;
  }
  return 2048 + high * 64;
}

TEST(ScriptedRun, ShortMemoryIsToldAndNeverLeavesAHalfGlb) {
  if (!arbolith_test::LimitsBindTheProgramAlone()) GTEST_SKIP() << "the limit would bind more than the program";
  // Every 64 KiB from just below what the loader needs to 2 MiB past the
  // first limit under which the whole plant is written. The writers'
  // buffers are all taken before the first segment, so 4,096 segments
  // meet every shortage a larger plant would.
  struct Limited {
    Outcome o;
    bool exists;       // m.glb is there
    std::string file;  // m.glb's bytes
  };
  const auto run = [](long long kib) {
    TempFolder folder;
    Options options = WithArguments({"-q", "-s", "d[ld][rd]d", "-d", "6", "-o", "m.glb", "-o", "m.obj"});
    options.address_space_limit = kib * 1024;
    Limited r;
    r.o = RunWith(folder.Path(), "", 60000, options);
    r.exists = access(folder.File("m.glb").c_str(), F_OK) == 0;
    r.file = ReadFile(folder.File("m.glb"));
    return r;
  };
  const long long need = LoaderNeedKib([&](long long kib) { return run(kib).o.status; });
  ASSERT_GT(need, 0);
  int whole = 0, told = 0, named = 0;
  long long first_whole = -1;
  for (long long kib = std::max(2048LL, need - 512); kib < 65536; kib += 64) {
    SCOPED_TRACE(kib);
    const Limited r = run(kib);
    const Outcome& o = r.o;
    const std::string& file = r.file;
    ASSERT_EQ(o.signal, 0);
    if (o.status == 127) continue;  // the loader could not map the program
    std::string why;
    if (o.status == 0) {
      EXPECT_EQ(o.errors, "");
      EXPECT_EQ(WholeGlb(file, &why), 4096) << why;
      ++whole;
      if (first_whole < 0) first_whole = kib;
      if (kib > first_whole + 2048) break;
      continue;
    }
    // Told, and the .glb either has no head (its writer had no buffer) or
    // is a whole file of the segments drawn before growth stopped.
    ASSERT_EQ(o.status, 1);
    // A mesh file opened, so emptied, whose writer then had no buffer is
    // named; any other shortage is told as the scene file's is.
    const bool emptied = file.empty() && r.exists;
    EXPECT_NE(o.errors.find(emptied ? "arbolith: m.glb: not enough memory\n" : "not enough memory\n"),
              std::string::npos)
        << o.errors;
    if (emptied) ++named;
    // A failed run's .glb is glTF only when it holds the whole plant
    // (another output ran short, not the growth).
    if (file.compare(0, 4, "glTF") == 0) {
      EXPECT_EQ(WholeGlb(file, &why), 4096) << why;
    }
    ++told;
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(told, 0);
  EXPECT_GT(named, 0);
}

// A growth cut short by memory (the branch stack of "[d[d", whose saves
// are never restored, outgrows the limit) leaves a .glb of a part of the
// plant: it keeps the zeros of its head, so that no tool takes it for the
// plant, as a failed write's does. The walk goes every 256 KiB from below
// the loader's need to the first limit under which the plant grows whole.
TEST(ScriptedRun, AGrowthShortOfMemoryLeavesNoGlbOfAPartOfThePlant) {
  if (!arbolith_test::LimitsBindTheProgramAlone())
    GTEST_SKIP() << "the limit would bind more than the program";
  struct Limited {
    Outcome o;
    std::string file;  // m.glb's bytes
  };
  const auto run = [](long long kib) {
    TempFolder folder;
    Options options = WithArguments({"-q", "-s", "[d[d", "-d", "18", "-o", "m.glb"});
    options.address_space_limit = kib * 1024;
    Limited r;
    r.o = RunWith(folder.Path(), "", 60000, options);
    r.file = ReadFile(folder.File("m.glb"));
    return r;
  };
  const long long need = LoaderNeedKib([&](long long kib) { return run(kib).o.status; });
  ASSERT_GT(need, 0);
  int starved = 0;
  bool grown = false;
  for (long long kib = std::max(2048LL, need - 512); kib < 65536 && !grown; kib += 256) {
    SCOPED_TRACE(kib);
    const Limited r = run(kib);
    ASSERT_EQ(r.o.signal, 0);
    if (r.o.status == 127) continue;
    std::string why;
    if (r.o.status == 0) {
      EXPECT_EQ(WholeGlb(r.file, &why), 262144) << why;
      grown = true;
      continue;
    }
    ASSERT_EQ(r.o.status, 1);
    EXPECT_NE(r.file.compare(0, 4, "glTF"), 0) << r.o.errors;
    // Short before the file began, it is empty or missing; short while
    // growing, its body is there, of the segments drawn, and its head is not.
    if (r.o.errors ==
            "arbolith: not enough memory\narbolith: m.glb: left without its head, so that no tool "
            "takes it for glTF: the plant did not grow whole\n" &&
        r.file.size() > 20) {
      ++starved;
      EXPECT_EQ(r.file.substr(0, 20), std::string(20, '\0'));
    }
  }
  EXPECT_TRUE(grown);
  EXPECT_GT(starved, 0);
}

}  // namespace
