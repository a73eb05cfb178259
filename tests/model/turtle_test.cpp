/*
 * Drives a turtle through turns, scalings, draws and saved states and compares the outcome with
 * exact float values, so that a change of rounding shows as well as a wrong formula. A turtle
 * starts at the origin with both angles at 90, length 10, radius 2 and turn steps of 30, and the
 * expected numbers follow from these. Turns and scalings change the current state; Draw then moves
 * the position along the heading and hands a segment to the sink given at construction. Tables
 * hold the single-turtle cases, each run on a fresh turtle because the effects add up.
 */
#include "model/turtle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "model/heading.h"
#include "tests/support.h"

namespace {

using arbolith::Direction;
using arbolith::Heading;
using arbolith::Point;
using arbolith::Turtle;

// The turtle draws into the bench's scene, so bench must stay declared before plant: it is then
// built first and destroyed last.
struct TurtleFixture : ::testing::Test {
  arbolith_test::InMemoryRun bench;
  Turtle plant{bench.scene};
};

void Repeat(int n, const std::function<void()>& op) {
  for (int i = 0; i < n; ++i) op();
}

// The expected directions fit x = cos(xz), y = |sin(xz)| * sin(yz) and z = sin(xz) * cos(yz). 'l'
// adds 30 to the xz angle and 'r' takes 30 off; 'o' and 'i' do the same to the yz angle. At 90 the
// cosine comes out as 1.79e-9, not 0, and that residue gives away the angle used: 450 gives five
// times as much, where an angle reduced to 90 would give the same.
struct HeadingCase {
  const char* name;
  std::function<void(Turtle&)> turn;
  Direction direction;
  Point end;  // after one draw of length 10 from the origin
  // False for a row that checks the end alone; its direction is left empty and must not be
  // compared.
  bool check_direction = true;
};

// Every value is a float written to nine significant digits.
const HeadingCase kHeadings[] = {
    {"initial",
     [](Turtle&) {},
     {1.79489679e-9f, 1, 1.79489679e-9f},
     {1.79489685e-8f, 10, 1.79489685e-8f}},
    {"left",
     [](Turtle& p) { p.Turn('l'); },
     {-0.5f, 0.866025388f, 1.55442614e-9f},
     {-5, 8.66025352f, 1.5544261e-8f}},
    {"right",
     [](Turtle& p) { p.Turn('r'); },
     {0.5f, 0.866025388f, 1.55442614e-9f},
     {5, 8.66025352f, 1.5544261e-8f}},
    {"in",
     [](Turtle& p) { p.Turn('i'); },
     {1.79489679e-9f, 0.866025388f, 0.5f},
     {1.79489685e-8f, 8.66025352f, 5}},
    {"out",
     [](Turtle& p) { p.Turn('o'); },
     {1.79489679e-9f, 0.866025388f, -0.5f},
     {1.79489685e-8f, 8.66025352f, -5}},
    {"six left still up",
     [](Turtle& p) { Repeat(6, [&] { p.Turn('l'); }); },
     {-5.38469003e-9f, 1, -1.79489679e-9f},
     {-5.38469003e-8f, 10, -1.79489685e-8f}},
    {"six left, in: y stays positive",
     [](Turtle& p) {
       // xz goes from 90 to 270, where the sine is -1, and yz to 60: z turns to -0.5 while y keeps
       // its sign.
       Repeat(6, [&] { p.Turn('l'); });
       p.Turn('i');
     },
     {-5.38469003e-9f, 0.866025388f, -0.5f},
     {-5.38469003e-8f, 8.66025352f, -5}},
    {"six right, in",
     [](Turtle& p) {
       // xz ends at -90 instead of 270: y and z match the row above, but the residue in x differs.
       Repeat(6, [&] { p.Turn('r'); });
       p.Turn('i');
     },
     {1.79489679e-9f, 0.866025388f, -0.5f},
     {1.79489685e-8f, 8.66025352f, -5}},
    {"six in points down",
     [](Turtle& p) { Repeat(6, [&] { p.Turn('i'); }); },
     {1.79489679e-9f, -1, 1.79489679e-9f},
     {1.79489685e-8f, -10, 1.79489685e-8f}},
    {"twelve left: 450 not reduced",
     [](Turtle& p) { Repeat(12, [&] { p.Turn('l'); }); },
     {8.97448338e-9f, 1, 1.79489679e-9f},
     {8.97448302e-8f, 10, 1.79489685e-8f}},
    {"xz angle halved",
     [](Turtle& p) { p.ScaleXzArc(5); },
     {0.707106769f, 0.707106769f, 1.26918365e-9f},
     {7.07106781f, 7.07106781f, 1.26918369e-8f}},
    {"xz angle zero", [](Turtle& p) { p.ScaleXzArc(0); }, {1, 0, 0}, {10, 0, 0}},
    {"yz angle zero",
     [](Turtle& p) { p.ScaleYzArc(0); },
     {1.79489679e-9f, 0, 1},
     {1.79489685e-8f, 0, 10}},
    {"yz 150",
     [](Turtle& p) {
       // yz goes from 90 to 150, so y = sin 150 = 0.5 and z = cos 150 = -0.866.
       p.Turn('o');
       p.Turn('o');
     },
     {1.79489679e-9f, 0.5f, -0.866025388f},
     {1.79489685e-8f, 5, -8.66025352f}},
    // 63, then 44.0999985, then 92.609993: double temporaries give 92.6100006.
    {"xz scaled at 64 bits",
     [](Turtle& p) {
       p.ScaleXzArc(7);
       p.ScaleXzArc(7);
       p.ScaleXzArc(21);
     },
     {},
     {-0.455372155f, 9.98962593f, 1.79303488e-8f},
     false},
};

TEST_F(TurtleFixture, HeadingsGiveTheirDirectionAndEnd) {
  for (const HeadingCase& c : kHeadings) {
    SCOPED_TRACE(c.name);
    arbolith_test::SegmentList scratch;
    Turtle turtle(scratch);
    c.turn(turtle);
    const Heading& h = turtle.State().heading;
    if (c.check_direction) {
      EXPECT_EQ(h.XComponent(), c.direction.x);
      EXPECT_EQ(h.YComponent(), c.direction.y);
      EXPECT_EQ(h.ZComponent(), c.direction.z);
    }
    turtle.Draw();
    EXPECT_EQ(turtle.State().position.x, c.end.x);
    EXPECT_EQ(turtle.State().position.y, c.end.y);
    EXPECT_EQ(turtle.State().position.z, c.end.z);
    // The segment handed on is the one drawn, from the origin at radius 2.
    ASSERT_EQ(scratch.all.size(), 1u);
    const arbolith_test::Segment& s = scratch.all.front();
    EXPECT_EQ(s.start.x, 0);
    EXPECT_EQ(s.start.y, 0);
    EXPECT_EQ(s.start.z, 0);
    EXPECT_EQ(s.end.x, c.end.x);
    EXPECT_EQ(s.end.y, c.end.y);
    EXPECT_EQ(s.end.z, c.end.z);
    EXPECT_EQ(s.radius, 2);
  }
}

// Scaling works in tenths on the current angle, 90 * 5 / 10 = 45, and must leave the step that
// later turns add.
TEST_F(TurtleFixture, TheTurnStepsNeverChange) {
  plant.ScaleXzArc(5);
  EXPECT_EQ(plant.State().heading.xzarc, 45);
  EXPECT_EQ(plant.XzStep(), 30);
  EXPECT_EQ(plant.YzStep(), 30);

  arbolith_test::SegmentList scratch;
  Turtle turtle(scratch);
  turtle.ScaleXzArc(7);
  EXPECT_EQ(turtle.State().heading.xzarc, 63);
  turtle.ScaleXzArc(7);
  EXPECT_EQ(turtle.State().heading.xzarc, 44.0999985f);
  turtle.ScaleXzArc(21);
  // 44.0999985 * 2.1 falls on a float midpoint; the 64-bit quotient 21/10 is slightly under 2.1,
  // so the product rounds down.
  EXPECT_EQ(turtle.State().heading.xzarc, 92.609993f);
  EXPECT_EQ(turtle.XzStep(), 30);
}

TEST_F(TurtleFixture, SegmentsChainAndKeepPositionsInFloat) {
  plant.Draw();
  plant.Draw();
  EXPECT_EQ(plant.State().position.x, 3.58979371e-8f);
  EXPECT_EQ(plant.State().position.y, 20);
  EXPECT_EQ(plant.State().position.z, 3.58979371e-8f);

  arbolith_test::SegmentList scratch;
  Turtle bent(scratch);
  bent.Turn('o');
  bent.Turn('o');
  bent.Draw();
  bent.Draw();
  EXPECT_EQ(bent.State().position.z, -17.320507f);  // double positions give -17.3205081
}

// Both values are checked in every row, so a scaling of the length that touched the radius, or the
// reverse, would fail.
struct ScaleCase {
  const char* name;
  std::function<void(Turtle&)> scale;
  float length;
  float radius;
};

const ScaleCase kScales[] = {
    {"length halved", [](Turtle& p) { p.ScaleLength(5); }, 5, 2},
    {"length zero", [](Turtle& p) { p.ScaleLength(0); }, 0, 2},
    {"length 3 twice",
     [](Turtle& p) {
       // 10 becomes 3, then 0.9, whose nearest float is 0.899999976.
       p.ScaleLength(3);
       p.ScaleLength(3);
     },
     0.899999976f, 2},
    {"length reversed", [](Turtle& p) { p.ScaleLength(-1); }, -1, 2},
    {"length by 52 (the argument d)", [](Turtle& p) { p.ScaleLength(52); }, 52, 2},
    {"radius to a tenth", [](Turtle& p) { p.ScaleRadius(1); }, 10, 0.200000003f},
    // 5.19999981 * 2.1 is a float midpoint; the 64-bit quotient 21/10 lies
    // below 2.1, so the product stays below it. Doubles give 10.9200001.
    {"radius at a midpoint",
     [](Turtle& p) {
       // 2 * 26 / 10 is 5.2, kept as the float 5.19999981 from which the second scaling starts.
       p.ScaleRadius(26);
       p.ScaleRadius(21);
     },
     10, 10.9199991f},
    {"radius halved eight times", [](Turtle& p) { Repeat(8, [&] { p.ScaleRadius(5); }); }, 10,
     0.0078125f},
};

TEST_F(TurtleFixture, ModifiersScaleByTenthsAt64Bits) {
  for (const ScaleCase& c : kScales) {
    SCOPED_TRACE(c.name);
    arbolith_test::SegmentList scratch;
    Turtle turtle(scratch);
    c.scale(turtle);
    EXPECT_EQ(turtle.State().length, c.length);
    EXPECT_EQ(turtle.State().radius, c.radius);
  }
}

TEST_F(TurtleFixture, NegativeFactorThenZeroGivesNegativeZero) {
  plant.ScaleRadius(-3);
  EXPECT_EQ(plant.State().radius, -0.6f);
  plant.ScaleRadius(0);
  // Negative zero equals 0, so only the sign bit shows that -0.6 * 0 kept its sign.
  EXPECT_TRUE(std::signbit(plant.State().radius));
  EXPECT_EQ(plant.State().radius, 0);
}

TEST_F(TurtleFixture, BackwardsAndZeroLengthSegments) {
  // -1 means minus one tenth: the length becomes -1 and the draw goes backwards along an unchanged
  // heading.
  plant.ScaleLength(-1);
  plant.Draw();
  EXPECT_EQ(plant.State().position.x, -1.79489679e-9f);
  EXPECT_EQ(plant.State().position.y, -1);
  EXPECT_EQ(plant.State().position.z, -1.79489679e-9f);
  plant.ScaleLength(0);
  // A copy, so that the draw cannot alter what it is compared with.
  const Point before = plant.State().position;
  plant.Draw();
  EXPECT_EQ(std::memcmp(&before, &plant.State().position, sizeof before), 0);
}

TEST_F(TurtleFixture, PopRestoresTheWholeState) {
  ASSERT_TRUE(plant.Reserve(1));
  plant.SaveState();
  EXPECT_EQ(plant.Level(), 1);
  plant.Turn('l');
  plant.ScaleLength(5);
  plant.ScaleRadius(5);
  plant.Draw();
  // One left turn gives x = -0.5 per unit, times the halved length 5.
  EXPECT_EQ(plant.State().position.x, -2.5f);
  plant.RestoreState();
  EXPECT_EQ(plant.Level(), 0);
  EXPECT_EQ(plant.State().length, 10);
  EXPECT_EQ(plant.State().radius, 2);
  EXPECT_EQ(plant.State().heading.xzarc, 90);
  // Drawing again shows that the position came back too: y ends at 10, one draw from the origin.
  plant.Draw();
  EXPECT_EQ(plant.State().position.x, 1.79489685e-8f);
  EXPECT_EQ(plant.State().position.y, 10);
}

TEST_F(TurtleFixture, TheStackGrowsPastItsRoomAndIgnoresExtraPops) {
  ASSERT_TRUE(plant.Reserve(2));
  plant.RestoreState();  // nothing open: ignored
  EXPECT_EQ(plant.Level(), 0);
  // Enough states that the later growths move a block of the system's own
  // pages, not one of the heap's.
  constexpr int kStates = 10000;
  // Entry i is the position just before save i, which the restore that brings the level back to i
  // must return.
  std::vector<Point> at_push;
  for (int i = 0; i < kStates; ++i) {
    at_push.push_back(plant.State().position);
    plant.SaveState();
    plant.Turn('l');
    plant.Draw();
  }
  EXPECT_EQ(plant.Level(), kStates);
  for (int i = kStates - 1; i >= 0; --i) {
    plant.RestoreState();
    EXPECT_EQ(plant.Level(), i);
    // State i was saved after i left turns, so i = 12 gives 450. The largest, 300060, is still
    // exact in a float.
    EXPECT_EQ(plant.State().heading.xzarc, 90.0f + 30.0f * static_cast<float>(i));
    EXPECT_EQ(plant.State().position.x, at_push[i].x);
    EXPECT_EQ(plant.State().position.y, at_push[i].y);
  }
}

TEST_F(TurtleFixture, NoCountBelowOneIsRefusedAndTheLevelStopsAt65535) {
  EXPECT_TRUE(plant.Reserve(0));
  EXPECT_TRUE(plant.Reserve(-5));
  // The last 4465 saves find the level already at 65535 and must not raise it or wrap it; the
  // surplus restores below must likewise stop at 0.
  for (int i = 0; i < 70000; ++i) plant.SaveState();
  EXPECT_EQ(plant.Level(), 65535);
  for (int i = 0; i < 70000; ++i) plant.RestoreState();
  EXPECT_EQ(plant.Level(), 0);
}

TEST_F(TurtleFixture, ARefusedStackIsReported) {
  // Only allocation 0 is refused, so Reserve fails and the next request, made by SaveState, is
  // granted.
  arbolith_test::FailingMemory refuse({0});
  arbolith_test::SegmentList scratch;
  Turtle turtle(scratch, refuse);
  EXPECT_FALSE(turtle.Reserve(3));
  turtle.SaveState();  // grows on demand instead
  EXPECT_EQ(turtle.Level(), 1);
}

}  // namespace
