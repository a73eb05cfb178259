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

struct TurtleFixture : ::testing::Test {
  arbolith_test::Bench bench;
  Turtle plant{bench.scene};
};

void Repeat(int n, const std::function<void()>& op) {
  for (int i = 0; i < n; ++i) op();
}

struct HeadingCase {
  const char* name;
  std::function<void(Turtle&)> turn;
  Direction direction;
  Point end;  // after one draw of length 10 from the origin
  bool check_direction = true;
};

// Every value is a float written to nine significant digits.
const HeadingCase kHeadings[] = {
    {"initial",
     [](Turtle&) {},
     {1.79489679e-9f, 1, 1.79489679e-9f},
     {1.79489685e-8f, 10, 1.79489685e-8f}},
    {"left",
     [](Turtle& p) { p.left(); },
     {-0.5f, 0.866025388f, 1.55442614e-9f},
     {-5, 8.66025352f, 1.5544261e-8f}},
    {"right",
     [](Turtle& p) { p.right(); },
     {0.5f, 0.866025388f, 1.55442614e-9f},
     {5, 8.66025352f, 1.5544261e-8f}},
    {"in",
     [](Turtle& p) { p.in(); },
     {1.79489679e-9f, 0.866025388f, 0.5f},
     {1.79489685e-8f, 8.66025352f, 5}},
    {"out",
     [](Turtle& p) { p.out(); },
     {1.79489679e-9f, 0.866025388f, -0.5f},
     {1.79489685e-8f, 8.66025352f, -5}},
    {"six left still up",
     [](Turtle& p) { Repeat(6, [&] { p.left(); }); },
     {-5.38469003e-9f, 1, -1.79489679e-9f},
     {-5.38469003e-8f, 10, -1.79489685e-8f}},
    {"six left, in: y stays positive",
     [](Turtle& p) {
       Repeat(6, [&] { p.left(); });
       p.in();
     },
     {-5.38469003e-9f, 0.866025388f, -0.5f},
     {-5.38469003e-8f, 8.66025352f, -5}},
    {"six right, in",
     [](Turtle& p) {
       Repeat(6, [&] { p.right(); });
       p.in();
     },
     {1.79489679e-9f, 0.866025388f, -0.5f},
     {1.79489685e-8f, 8.66025352f, -5}},
    {"six in points down",
     [](Turtle& p) { Repeat(6, [&] { p.in(); }); },
     {1.79489679e-9f, -1, 1.79489679e-9f},
     {1.79489685e-8f, -10, 1.79489685e-8f}},
    {"twelve left: 450 not reduced",
     [](Turtle& p) { Repeat(12, [&] { p.left(); }); },
     {8.97448338e-9f, 1, 1.79489679e-9f},
     {8.97448302e-8f, 10, 1.79489685e-8f}},
    {"xz angle halved",
     [](Turtle& p) { p.modxzang(5); },
     {0.707106769f, 0.707106769f, 1.26918365e-9f},
     {7.07106781f, 7.07106781f, 1.26918369e-8f}},
    {"xz angle zero", [](Turtle& p) { p.modxzang(0); }, {1, 0, 0}, {10, 0, 0}},
    {"yz angle zero",
     [](Turtle& p) { p.modyzang(0); },
     {1.79489679e-9f, 0, 1},
     {1.79489685e-8f, 0, 10}},
    {"yz 150",
     [](Turtle& p) {
       p.out();
       p.out();
     },
     {1.79489679e-9f, 0.5f, -0.866025388f},
     {1.79489685e-8f, 5, -8.66025352f}},
    // 63, then 44.0999985, then 92.609993: double temporaries give 92.6100006.
    {"xz scaled at 64 bits",
     [](Turtle& p) {
       p.modxzang(7);
       p.modxzang(7);
       p.modxzang(21);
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
    const Heading& h = turtle.state().heading;
    if (c.check_direction) {
      EXPECT_EQ(h.xcomponent(), c.direction.x);
      EXPECT_EQ(h.ycomponent(), c.direction.y);
      EXPECT_EQ(h.zcomponent(), c.direction.z);
    }
    turtle.draw();
    EXPECT_EQ(turtle.state().position.x, c.end.x);
    EXPECT_EQ(turtle.state().position.y, c.end.y);
    EXPECT_EQ(turtle.state().position.z, c.end.z);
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

TEST_F(TurtleFixture, TheTurnStepsNeverChange) {
  plant.modxzang(5);
  EXPECT_EQ(plant.state().heading.xzarc, 45);
  EXPECT_EQ(plant.xzanglen(), 30);
  EXPECT_EQ(plant.yzanglen(), 30);

  arbolith_test::SegmentList scratch;
  Turtle turtle(scratch);
  turtle.modxzang(7);
  EXPECT_EQ(turtle.state().heading.xzarc, 63);
  turtle.modxzang(7);
  EXPECT_EQ(turtle.state().heading.xzarc, 44.0999985f);
  turtle.modxzang(21);
  EXPECT_EQ(turtle.state().heading.xzarc, 92.609993f);
  EXPECT_EQ(turtle.xzanglen(), 30);
}

TEST_F(TurtleFixture, SegmentsChainAndKeepPositionsInFloat) {
  plant.draw();
  plant.draw();
  EXPECT_EQ(plant.state().position.x, 3.58979371e-8f);
  EXPECT_EQ(plant.state().position.y, 20);
  EXPECT_EQ(plant.state().position.z, 3.58979371e-8f);

  arbolith_test::SegmentList scratch;
  Turtle bent(scratch);
  bent.out();
  bent.out();
  bent.draw();
  bent.draw();
  EXPECT_EQ(bent.state().position.z, -17.320507f);  // double positions give -17.3205081
}

struct ScaleCase {
  const char* name;
  std::function<void(Turtle&)> scale;
  float length;
  float radius;
};

const ScaleCase kScales[] = {
    {"length halved", [](Turtle& p) { p.modlength(5); }, 5, 2},
    {"length zero", [](Turtle& p) { p.modlength(0); }, 0, 2},
    {"length 3 twice",
     [](Turtle& p) {
       p.modlength(3);
       p.modlength(3);
     },
     0.899999976f, 2},
    {"length reversed", [](Turtle& p) { p.modlength(-1); }, -1, 2},
    {"length by 52 (the argument d)", [](Turtle& p) { p.modlength(52); }, 52, 2},
    {"radius to a tenth", [](Turtle& p) { p.modradius(1); }, 10, 0.200000003f},
    // 5.19999981 * 2.1 is a float midpoint; the 64-bit quotient 21/10 lies
    // below 2.1, so the product stays below it. Doubles give 10.9200001.
    {"radius at a midpoint",
     [](Turtle& p) {
       p.modradius(26);
       p.modradius(21);
     },
     10, 10.9199991f},
    {"radius halved eight times", [](Turtle& p) { Repeat(8, [&] { p.modradius(5); }); }, 10,
     0.0078125f},
};

TEST_F(TurtleFixture, ModifiersScaleByTenthsAt64Bits) {
  for (const ScaleCase& c : kScales) {
    SCOPED_TRACE(c.name);
    arbolith_test::SegmentList scratch;
    Turtle turtle(scratch);
    c.scale(turtle);
    EXPECT_EQ(turtle.state().length, c.length);
    EXPECT_EQ(turtle.state().radius, c.radius);
  }
}

TEST_F(TurtleFixture, NegativeFactorThenZeroGivesNegativeZero) {
  plant.modradius(-3);
  EXPECT_EQ(plant.state().radius, -0.6f);
  plant.modradius(0);
  EXPECT_TRUE(std::signbit(plant.state().radius));
  EXPECT_EQ(plant.state().radius, 0);
}

TEST_F(TurtleFixture, BackwardsAndZeroLengthSegments) {
  plant.modlength(-1);
  plant.draw();
  EXPECT_EQ(plant.state().position.x, -1.79489679e-9f);
  EXPECT_EQ(plant.state().position.y, -1);
  EXPECT_EQ(plant.state().position.z, -1.79489679e-9f);
  plant.modlength(0);
  const Point before = plant.state().position;
  plant.draw();
  EXPECT_EQ(std::memcmp(&before, &plant.state().position, sizeof before), 0);
}

TEST_F(TurtleFixture, PopRestoresTheWholeState) {
  ASSERT_TRUE(plant.reserve(1));
  plant.pushstats();
  EXPECT_EQ(plant.level(), 1);
  plant.left();
  plant.modlength(5);
  plant.modradius(5);
  plant.draw();
  EXPECT_EQ(plant.state().position.x, -2.5f);
  plant.popstats();
  EXPECT_EQ(plant.level(), 0);
  EXPECT_EQ(plant.state().length, 10);
  EXPECT_EQ(plant.state().radius, 2);
  EXPECT_EQ(plant.state().heading.xzarc, 90);
  plant.draw();
  EXPECT_EQ(plant.state().position.x, 1.79489685e-8f);
  EXPECT_EQ(plant.state().position.y, 10);
}

TEST_F(TurtleFixture, TheStackGrowsPastItsRoomAndIgnoresExtraPops) {
  ASSERT_TRUE(plant.reserve(2));
  plant.popstats();  // nothing open: ignored
  EXPECT_EQ(plant.level(), 0);
  // Enough states that the later growths move a block of the system's own
  // pages, not one of the heap's.
  constexpr int kStates = 10000;
  std::vector<Point> at_push;
  for (int i = 0; i < kStates; ++i) {
    at_push.push_back(plant.state().position);
    plant.pushstats();
    plant.left();
    plant.draw();
  }
  EXPECT_EQ(plant.level(), kStates);
  for (int i = kStates - 1; i >= 0; --i) {
    plant.popstats();
    EXPECT_EQ(plant.level(), i);
    EXPECT_EQ(plant.state().heading.xzarc, 90.0f + 30.0f * static_cast<float>(i));
    EXPECT_EQ(plant.state().position.x, at_push[i].x);
    EXPECT_EQ(plant.state().position.y, at_push[i].y);
  }
}

TEST_F(TurtleFixture, NoCountBelowOneIsRefusedAndTheLevelStopsAt65535) {
  EXPECT_TRUE(plant.reserve(0));
  EXPECT_TRUE(plant.reserve(-5));
  for (int i = 0; i < 70000; ++i) plant.pushstats();
  EXPECT_EQ(plant.level(), 65535);
  for (int i = 0; i < 70000; ++i) plant.popstats();
  EXPECT_EQ(plant.level(), 0);
}

TEST_F(TurtleFixture, ARefusedStackIsReported) {
  arbolith_test::FailingMemory refuse({0});
  arbolith_test::SegmentList scratch;
  Turtle turtle(scratch, refuse);
  EXPECT_FALSE(turtle.reserve(3));
  turtle.pushstats();  // grows on demand instead
  EXPECT_EQ(turtle.level(), 1);
}

}  // namespace
