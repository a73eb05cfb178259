#include "model/book_turtle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/fan_out.h"
#include "numeric/trig.h"
#include "tests/model/module_words.h"
#include "tests/support.h"

namespace {

using arbolith::BookTurtle;
using arbolith::BookTurtleSettings;
using arbolith::Module;
using arbolith::Point;
using arbolith::Vector3;

using arbolith_test::Word;

// Everything the turtle hands on, in order: "s" a segment, "c3" a colour,
// "t" a triangle.
struct Recorder final : arbolith::SegmentSink, arbolith::ShapeSink {
  void PutSegment(const Point& start, const Point& end, float radius) override {
    segments.push_back(arbolith_test::Segment{start, end, radius});
    events += "s";
  }
  void PutColour(unsigned colour) override { events += "c" + std::to_string(colour); }
  void PutTriangle(const Point& a, const Point& b, const Point& c) override {
    triangles.push_back({a, b, c});
    events += "t";
  }
  std::vector<arbolith_test::Segment> segments;
  std::vector<std::vector<Point>> triangles;
  std::string events;
};

void Feed(BookTurtle& turtle, const std::string& text) {
  for (const Module& m : Word(text)) turtle.PutModule(m);
}

BookTurtleSettings Delta(double delta) {
  BookTurtleSettings s;
  s.has_delta = true;
  s.delta = delta;
  return s;
}

// sin and cos of an angle in degrees, as the turtle forms them.
struct SC {
  double s;
  double c;
};
SC Of(double degrees) {
  SC v;
  arbolith::SinCos(degrees * 0.017453292519943295, &v.s, &v.c);
  return v;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
void ExpectVector(const char* what, const Vector3& got, const Vector3& want) {
  EXPECT_TRUE(SameBits(got.x, want.x) && SameBits(got.y, want.y) && SameBits(got.z, want.z))
      << what << ": (" << got.x << ", " << got.y << ", " << got.z << ") where ("
      << want.x << ", " << want.y << ", " << want.z << ") was due";
}

struct FrameCase {
  const char* word;
  Vector3 heading;
  Vector3 left;
  Vector3 up;
};

TEST(BookTurtle, EachTurnMovesTheFrameAsTheBookSays) {
  // The well-known roundings of the sine and cosine of 30 and 90 degrees:
  // the table's values are these, not the turtle's own.
  const double s30 = 0.49999999999999994;
  const double c30 = 0.8660254037844387;
  const double c90 = 6.123233995736766e-17;
  ASSERT_EQ(Of(30).s, s30);
  ASSERT_EQ(Of(30).c, c30);
  ASSERT_EQ(Of(90).s, 1.0);
  ASSERT_EQ(Of(90).c, c90);
  // Signed zeros are told apart: each component is the sum of two
  // products as the turtle forms it.
  const FrameCase kCases[] = {
      {"", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      // + takes H towards L, - away from it; U stays.
      {"+", {-s30, c30, 0}, {-c30, -s30, 0}, {0, 0, 1}},
      {"-", {s30, c30, 0}, {-c30, s30, 0}, {0, 0, 1}},
      {"+(90)", {-1, c90, 0}, {-c90, -1, 0}, {0, 0, 1}},
      {"-(-30)", {-s30, c30, 0}, {-c30, -s30, 0}, {0, 0, 1}},
      // & takes H towards -U; L stays.
      {"&", {0, c30, -s30}, {-1, 0, 0}, {0, s30, c30}},
      {"^", {0, c30, s30}, {-1, 0, 0}, {0, -s30, c30}},
      // \ takes L towards U; H stays.
      {"\\", {0, 1, 0}, {-c30, 0, s30}, {s30, 0, c30}},
      {"/", {0, 1, 0}, {-c30, 0, -s30}, {-s30, 0, c30}},
      // Half a turn about U, exact: H and L change sign.
      {"|", {-0.0, -1, -0.0}, {1, -0.0, -0.0}, {0, 0, 1}},
      {"|(45)", {-0.0, -1, -0.0}, {1, -0.0, -0.0}, {0, 0, 1}},
      // $ with H vertical leaves the frame as it is.
      {"\\$", {0, 1, 0}, {-c30, 0, s30}, {s30, 0, c30}},
      // $ after a roll of a horizontal H: L back in the horizontal plane.
      {"&(90)\\$", {0, c90, -1}, {-1, 0, -0.0}, {0, 1, c90}},
      // Every other module, and what the frame ignores, leaves it.
      {"F(3)f(2)!(3)!'(4)'{.}[]XA(1,2)%", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      // [ ] bring the frame back; a "]" with nothing saved is ignored.
      {"[+&\\]]", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
  };
  for (const FrameCase& c : kCases) {
    SCOPED_TRACE(c.word);
    Recorder out;
    BookTurtle turtle(Delta(30), out, &out);
    Feed(turtle, c.word);
    ExpectVector("H", turtle.State().heading, c.heading);
    ExpectVector("L", turtle.State().left, c.left);
    ExpectVector("U", turtle.State().up, c.up);
  }
}

TEST(BookTurtle, DollarRollsLToTheHorizontalAndUToHCrossL) {
  // After +(40)&(60)/(25), H leans; $ must give L = (Hz, 0, -Hx)/|.|.
  Recorder out;
  BookTurtle turtle(Delta(30), out, &out);
  Feed(turtle, "+(40)&(60)/(25)");
  const Vector3 h = turtle.State().heading;
  Feed(turtle, "$");
  const double n = std::sqrt(h.z * h.z + 0 * 0 + h.x * h.x);
  const Vector3 l{h.z / n, 0, -h.x / n};
  ExpectVector("H", turtle.State().heading, h);
  ExpectVector("L", turtle.State().left, l);
  ExpectVector("U", turtle.State().up,
               {h.y * l.z - h.z * l.y, h.z * l.x - h.x * l.z, h.x * l.y - h.y * l.x});
}

arbolith_test::Segment Seg(Point a, Point b, float r) { return {a, b, r}; }

// The segment's seven floats to the last bit, signed zeros and NaNs told apart.
std::string Bits(const arbolith_test::Segment& s) {
  const float v[7] = {s.start.x, s.start.y, s.start.z, s.end.x, s.end.y, s.end.z, s.radius};
  std::string text;
  for (float f : v) {
    char one[32];
    std::snprintf(one, sizeof one, "%a ", static_cast<double>(f));
    text += one;
  }
  return text;
}

struct SegmentCase {
  const char* word;
  std::vector<arbolith_test::Segment> segments;
};

TEST(BookTurtle, SegmentsStepsAndWidths) {
  const SC a = Of(30);
  const float r1 = static_cast<float>(10 * 0.5 * 0.02);  // the first width's radius
  const SegmentCase kCases[] = {
      {"F", {Seg({0, 0, 0}, {0, 1, 0}, r1)}},
      {"F(2.5)f(3)F", {Seg({0, 0, 0}, {0, 2.5f, 0}, r1), Seg({0, 5.5f, 0}, {0, 6.5f, 0}, r1)}},
      {"f(-1)F(0)", {Seg({0, -1, 0}, {0, -1, 0}, r1)}},
      // [ ] bring back position, frame and width.
      {"[!(4)+F]F",
       {Seg({0, 0, 0}, {static_cast<float>(-a.s), static_cast<float>(a.c), 0},
            static_cast<float>(4 * 0.5 * 0.02)),
        Seg({0, 0, 0}, {0, 1, 0}, r1)}},
      // ! lowers by 1, never below zero; !(w) sets any width.
      {"!(2.3)!F!F!F!F!(-2)F",
       {Seg({0, 0, 0}, {0, 1, 0}, static_cast<float>((2.3 - 1) * 0.5 * 0.02)),
        Seg({0, 1, 0}, {0, 2, 0}, static_cast<float>(((2.3 - 1) - 1) * 0.5 * 0.02)),
        Seg({0, 2, 0}, {0, 3, 0}, 0), Seg({0, 3, 0}, {0, 4, 0}, 0),
        Seg({0, 4, 0}, {0, 5, 0}, static_cast<float>(-2 * 0.5 * 0.02))}},
      // Only the first parameter counts.
      {"F(2,7)", {Seg({0, 0, 0}, {0, 2, 0}, r1)}},
      // Values past float's range reach the sink as infinities, as the
      // seed's do; NaN as NaN.
      {"F(1e300)",
       {Seg({0, 0, 0}, {0, HUGE_VALF, 0}, r1)}},
  };
  for (const SegmentCase& c : kCases) {
    SCOPED_TRACE(c.word);
    Recorder out;
    BookTurtle turtle(Delta(30), out, &out);
    Feed(turtle, c.word);
    ASSERT_EQ(out.segments.size(), c.segments.size());
    for (std::size_t i = 0; i < c.segments.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Bits(out.segments[i]), Bits(c.segments[i]));
    }
    EXPECT_EQ(turtle.Drawn(), c.segments.size());
  }
}

TEST(BookTurtle, TheSettingsGiveTheFirstWidthTheStepAndTheScale) {
  BookTurtleSettings s = Delta(30);
  s.width = 3;
  s.width_step = 1;
  s.width_scale = 0.5;
  Recorder out;
  BookTurtle turtle(s, out, &out);
  Feed(turtle, "F!F!!!F");
  ASSERT_EQ(out.segments.size(), 3u);
  EXPECT_EQ(out.segments[0].radius, 0.75f);
  EXPECT_EQ(out.segments[1].radius, 0.5f);
  EXPECT_EQ(out.segments[2].radius, 0.0f);
}

TEST(BookTurtle, NaNWidthsAndLengthsPassThrough) {
  Recorder out;
  BookTurtle turtle(Delta(30), out, &out);
  Feed(turtle, "!(nan)!F(nan)");
  ASSERT_EQ(out.segments.size(), 1u);
  EXPECT_TRUE(std::isnan(out.segments[0].radius));
  EXPECT_TRUE(std::isnan(out.segments[0].end.y));
  EXPECT_EQ(out.segments[0].start.y, 0.0f);
}

struct TropismCase {
  const char* word;
  Vector3 t;
  double e;
  Vector3 heading;  // after the word
};

TEST(BookTurtle, TropismTurnsTheFrameAfterEachFAndNotAfterAnf) {
  // From +(90), H = (-1, c90, 0); with T = (0, -1, 0) the axis H x T is
  // (0, 0, 1) and the turn e |H x T| radians about it takes H towards T.
  const SC a = Of(90);
  const double c90 = a.c;
  auto turned = [&](double alpha) {
    double s;
    double c;
    arbolith::SinCos(alpha, &s, &c);
    // Rodrigues with the axis (0, 0, 1): v c + (axis x v) s + 0.
    const Vector3 h{-1, c90, 0};
    const Vector3 across{-h.y, h.x, 0};
    return Vector3{h.x * c + across.x * s + 0 * 0.0, h.y * c + across.y * s + 0 * 0.0,
                   h.z * c + across.z * s + 1 * ((0 * h.x + 0 * h.y + 1 * h.z) * (1 - c))};
  };
  const TropismCase kCases[] = {
      {"+(90)F", {0, -1, 0}, 0.22, turned(0.22)},
      // T as written, not normalised: twice as long, twice the turn.
      {"+(90)F", {0, -2, 0}, 0.22, turned(0.22 * 2)},
      // f moves without the turn.
      {"+(90)f", {0, -1, 0}, 0.22, {-1, c90, 0}},
      // H parallel to T: no axis, no turn.
      {"F", {0, -1, 0}, 0.22, {0, 1, 0}},
      {"F", {0, 3, 0}, 0.5, {0, 1, 0}},
      // No elasticity, no turn.
      {"+(90)F", {0, -1, 0}, 0, {-1, c90, 0}},
  };
  for (const TropismCase& c : kCases) {
    SCOPED_TRACE(c.word);
    BookTurtleSettings s = Delta(30);
    s.has_tropism = true;
    s.tropism[0] = c.t.x;
    s.tropism[1] = c.t.y;
    s.tropism[2] = c.t.z;
    s.elasticity = c.e;
    Recorder out;
    BookTurtle turtle(s, out, &out);
    Feed(turtle, c.word);
    const Vector3 h = turtle.State().heading;
    EXPECT_EQ(h.x, c.heading.x);
    EXPECT_EQ(h.y, c.heading.y);
    EXPECT_EQ(h.z, c.heading.z);
  }
}

TEST(BookTurtle, TropismTurnsLAndUWithH) {
  BookTurtleSettings s = Delta(30);
  s.has_tropism = true;
  s.tropism[0] = -0.61;
  s.tropism[1] = 0.77;
  s.tropism[2] = -0.19;
  s.elasticity = 0.4;
  Recorder out;
  BookTurtle turtle(s, out, &out);
  Feed(turtle, "&(20)\\(50)F");
  const auto& st = turtle.State();
  auto dot = [](Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  // Still a right-handed orthonormal frame, to rounding.
  EXPECT_NEAR(dot(st.heading, st.left), 0, 1e-15);
  EXPECT_NEAR(dot(st.heading, st.up), 0, 1e-15);
  EXPECT_NEAR(dot(st.left, st.up), 0, 1e-15);
  EXPECT_NEAR(dot(st.heading, st.heading), 1, 1e-15);
  // H moved towards T.
  const Vector3 t{-0.61, 0.77, -0.19};
  Recorder still;
  BookTurtle untouched(Delta(30), still, &still);
  Feed(untouched, "&(20)\\(50)F");
  EXPECT_GT(dot(st.heading, t), dot(untouched.State().heading, t));
}

TEST(BookTurtle, ColoursAreToldBeforeWhatTheyColourOnlyWhenTheyChange) {
  struct Case {
    const char* word;
    const char* events;
  };
  const Case kCases[] = {
      {"FF", "ss"},
      {"'F''F'(7)F['(300)F]'(-2)F", "c1sc3sc7sc255sc0s"},
      // A colour never drawn with is never told.
      {"'''''(0)F", "s"},
      {"'(2.9)F'(nan)F'(255)'F", "c2sc0sc255s"},
      {"[''F]F", "c2sc0s"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.word);
    Recorder out;
    BookTurtle turtle(Delta(30), out, &out);
    Feed(turtle, c.word);
    EXPECT_EQ(out.events, c.events);
  }
}

struct PolygonCase {
  const char* word;
  const char* events;
  std::vector<std::vector<Point>> triangles;
};

TEST(BookTurtle, PolygonsAreFansFromTheirFirstVertex) {
  // With delta 90 the corners round to whole floats.
  const Point o{0, 0, 0};
  const Point a{0, 1, 0};
  const Point b{-1, 1, 0};
  const Point c{-1, 0, 0};
  // From the origin, +f: the cosine of 90 degrees is not 0.
  const Point near_c{-1, static_cast<float>(Of(90).c), 0};
  const PolygonCase kCases[] = {
      {"{f+f+f}", "tt", {{o, a, b}, {o, b, c}}},
      // "." adds the position; a vertex equal to the last is dropped.
      {"{.f..+f.+f.}", "tt", {{o, a, b}, {o, b, c}}},
      // F inside a polygon draws and adds its end, as f does.
      {"{F+F+F}", "sstst", {{o, a, b}, {o, b, c}}},
      // Back at the first vertex: no triangle with two equal corners.
      {"{f|f}", "", {}},
      // Nor with its corners in a line.
      {"{ff+f}", "t", {{o, {0, 2, 0}, {-1, 2, 0}}}},
      // A step of no length adds no vertex.
      {"{f+f+f+f(0)}", "tt", {{o, a, b}, {o, b, c}}},
      // Vertices of a branch inside a polygon are the polygon's.
      {"{[f]+f[+f]}", "tt", {{o, a, near_c}, {o, near_c, {-1, -1, 0}}}},
      {"{f+(90)[f.]f.}", "t", {{o, a, b}}},
      // An inner polygon is drawn on its own; the outer goes on after it.
      {"{f{+f+f}f}", "tt", {{a, b, c}, {o, a, {-1, -1, 0}}}},
      // Outside a polygon "." and "}" do nothing.
      {".}f.F", "s", {}},
      {"'{f+f+f}", "c1tt", {{o, a, b}, {o, b, c}}},
      // Corners past float's range: two infinite ones are equal, whatever
      // the arithmetic of their sides says.
      {"f(1e300){+f|f}", "", {}},
  };
  for (const PolygonCase& pc : kCases) {
    SCOPED_TRACE(pc.word);
    Recorder out;
    BookTurtle turtle(Delta(90), out, &out);
    Feed(turtle, pc.word);
    EXPECT_EQ(out.events, pc.events);
    EXPECT_EQ(out.triangles.size(), pc.triangles.size());
    if (pc.triangles.size() != out.triangles.size()) continue;
    for (std::size_t i = 0; i < pc.triangles.size(); ++i) {
      for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(std::to_string(i) + " " + std::to_string(k));
        EXPECT_EQ(out.triangles[i][k].x, pc.triangles[i][k].x);
        EXPECT_EQ(out.triangles[i][k].y, pc.triangles[i][k].y);
        EXPECT_EQ(out.triangles[i][k].z, pc.triangles[i][k].z);
      }
    }
  }
}

TEST(BookTurtle, WithoutAShapeSinkPolygonsAndColoursAreDropped) {
  arbolith_test::SegmentList out;
  BookTurtle turtle(Delta(90), out);
  Feed(turtle, "'{F+F+F}'F");
  EXPECT_EQ(out.all.size(), 4u);
}

TEST(BookTurtle, FannedOutEveryOutputTakesTheSameShapesInTheSameOrder) {
  Recorder first;
  Recorder second;
  arbolith::SegmentFanOut segments;
  arbolith::ShapeFanOut shapes;
  for (Recorder* r : {&first, &second}) {
    ASSERT_TRUE(segments.Add(*r));
    ASSERT_TRUE(shapes.Add(*r));
  }
  BookTurtle turtle(Delta(90), segments, &shapes);
  Feed(turtle, "F'{f+f+F}''F");
  EXPECT_EQ(first.events, "sc1tstc3s");
  EXPECT_EQ(second.events, first.events);
  ASSERT_EQ(first.triangles.size(), 2u);
  ASSERT_EQ(second.triangles.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(std::memcmp(second.triangles[i].data(), first.triangles[i].data(), 3 * sizeof(Point)),
              0);
  }
}

TEST(BookTurtle, TheBranchStackGrowsWithTheNestingOnly) {
  Recorder out;
  BookTurtle turtle(Delta(30), out, &out);
  Module open;
  open.letter = '[';
  Module close;
  close.letter = ']';
  Module forward;
  forward.letter = 'F';
  for (int i = 0; i < 1000000; ++i) turtle.PutModule(open);
  EXPECT_EQ(turtle.Level(), 1000000u);
  turtle.PutModule(forward);
  for (int i = 0; i < 1000000; ++i) turtle.PutModule(close);
  EXPECT_EQ(turtle.Level(), 0u);
  EXPECT_FALSE(turtle.Starved());
  turtle.PutModule(forward);
  ASSERT_EQ(out.segments.size(), 2u);
  EXPECT_EQ(out.segments[1].start.y, 0.0f);
}

TEST(BookTurtle, ARefusedSaveStopsTheDrawing) {
  const char* const kWords[] = {"F[F]F", "F{F}F", "F[[F]]F"};
  for (const char* word : kWords) {
    SCOPED_TRACE(word);
    arbolith_test::FailingMemory memory({0});
    Recorder out;
    BookTurtle turtle(Delta(30), out, &out, memory);
    Feed(turtle, word);
    EXPECT_TRUE(turtle.Starved());
    EXPECT_EQ(out.events, "s");
  }
  // A later refusal: what came before it is drawn.
  arbolith_test::FailingMemory memory({1});
  Recorder out;
  BookTurtle turtle(Delta(30), out, &out, memory);
  std::string deep = "F";
  for (int i = 0; i < 9; ++i) deep += "[F";
  Feed(turtle, deep);
  EXPECT_TRUE(turtle.Starved());
  EXPECT_EQ(out.segments.size(), 9u);  // eight saves fit the first room
}

// ---------------------------------------------------------------------------
// A second turtle, written apart from the first: the frame as a matrix
// whose columns are H, L and U, turned by right-multiplied rotation
// matrices, tropism by a left-multiplied one, with the host's sine and
// cosine.
class MatrixTurtle {
 public:
  explicit MatrixTurtle(const BookTurtleSettings& s) : s_(s) {}

  struct Drawn {
    double start[3];
    double end[3];
    double radius;
  };
  std::vector<Drawn> drawn;
  double walked = 0;  // the sum of |step|: the scale of the rounding errors

  void Put(const Module& m) {
    const double p = m.count > 0 ? m.parameters[0] : 0;
    const double angle = m.count > 0 ? p : s_.delta;
    switch (m.letter) {
      case 'F':
      case 'f': {
        const double l = m.count > 0 ? p : 1;
        Drawn d;
        for (int i = 0; i < 3; ++i) {
          d.start[i] = pos_[i];
          pos_[i] += l * f_[i][0];
          d.end[i] = pos_[i];
        }
        walked += std::fabs(l);
        d.radius = width_ / 2 * s_.width_scale;
        if (m.letter == 'F') {
          drawn.push_back(d);
          if (s_.has_tropism) Bend();
        }
        break;
      }
      case '+': Rotate(2, angle); break;
      case '-': Rotate(2, -angle); break;
      case '&': Rotate(1, angle); break;
      case '^': Rotate(1, -angle); break;
      case '\\': Rotate(0, angle); break;
      case '/': Rotate(0, -angle); break;
      case '|': Rotate(2, 180); break;
      case '$': Level(); break;
      case '[': saved_.push_back({pos_[0], pos_[1], pos_[2], width_}), frames_.push_back(Frame()); break;
      case ']':
        if (!saved_.empty()) {
          for (int i = 0; i < 3; ++i) pos_[i] = saved_.back()[static_cast<std::size_t>(i)];
          width_ = saved_.back()[3];
          SetFrame(frames_.back());
          saved_.pop_back();
          frames_.pop_back();
        }
        break;
      case '!':
        width_ = m.count > 0 ? p : std::max(0.0, width_ - s_.width_step);
        break;
      default: break;
    }
  }

  double Position(int c) const { return pos_[c]; }
  // |V x H|: 0 when H is vertical.
  double Horizontal() const { return std::hypot(f_[0][0], f_[2][0]); }

  std::vector<double> Frame() const {
    std::vector<double> v;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) v.push_back(f_[r][c]);
    return v;
  }

 private:
  void SetFrame(const std::vector<double>& v) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) f_[r][c] = v[static_cast<std::size_t>(3 * r + c)];
  }
  // f = f R, R the turn by degrees about the frame's axis-th column,
  // right-handed: the next column goes towards the one after it.
  void Rotate(int axis, double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180;
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // About U (2): H (0) towards L (1). About L (1): H (0) towards -U (2).
    // About H (0): L (1) towards U (2).
    int i = 0;
    int j = 1;
    double sign = 1;
    if (axis == 1) { i = 0; j = 2; sign = -1; }
    if (axis == 0) { i = 1; j = 2; }
    r[i][i] = std::cos(a);
    r[j][j] = std::cos(a);
    r[j][i] = sign * std::sin(a);   // new column i gains sign sin of column j
    r[i][j] = -sign * std::sin(a);
    SetToProduct(f_, r);
  }
  void Level() {
    const double h[3] = {f_[0][0], f_[1][0], f_[2][0]};
    // V x H with V = (0, 1, 0).
    double l[3] = {h[2], 0, -h[0]};
    const double n = std::hypot(l[0], l[2]);
    if (n == 0) return;
    for (double& x : l) x /= n;
    const double u[3] = {h[1] * l[2] - h[2] * l[1], h[2] * l[0] - h[0] * l[2],
                         h[0] * l[1] - h[1] * l[0]};
    for (int r = 0; r < 3; ++r) {
      f_[r][1] = l[r];
      f_[r][2] = u[r];
    }
  }
  // f = R f with R = I + sin K + (1 - cos) K^2, K the cross-product
  // matrix of the unit axis H x T, by e |H x T|.
  void Bend() {
    const double* t = s_.tropism;
    const double h[3] = {f_[0][0], f_[1][0], f_[2][0]};
    double k[3] = {h[1] * t[2] - h[2] * t[1], h[2] * t[0] - h[0] * t[2],
                   h[0] * t[1] - h[1] * t[0]};
    const double n = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
    if (n == 0) return;
    for (double& x : k) x /= n;
    const double a = s_.elasticity * n;
    const double km[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
    double r[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double k2 = 0;
        for (int m = 0; m < 3; ++m) k2 += km[i][m] * km[m][j];
        r[i][j] = (i == j ? 1 : 0) + std::sin(a) * km[i][j] + (1 - std::cos(a)) * k2;
      }
    SetToProduct(r, f_);
  }
  // f = a b; either may be f itself.
  void SetToProduct(const double a[3][3], const double b[3][3]) {
    double out[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        out[i][j] = 0;
        for (int m = 0; m < 3; ++m) out[i][j] += a[i][m] * b[m][j];
      }
    std::memcpy(f_, out, sizeof f_);
  }

  BookTurtleSettings s_;
  double pos_[3] = {0, 0, 0};
  double f_[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};  // columns H, L, U
  double width_ = s_.width;
  std::vector<std::vector<double>> saved_;
  std::vector<std::vector<double>> frames_;
};

// The turtle's state by component.
struct BookTurtleStateView {
  const arbolith::BookTurtleState& s;
  static double At(const Vector3& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }
  double Position(int c) const { return At(s.position, c); }
  double Heading(int c) const { return At(s.heading, c); }
  double Left(int c) const { return At(s.left, c); }
  double Up(int c) const { return At(s.up, c); }
};

Module RandomModule(std::mt19937& rng) {
  static const char kLetters[] = "FFFFFfff++--&&^^\\\\//|$$[[[]]]!!''{}.XA";
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::uniform_real_distribution<double> angle(-400, 400);
  std::uniform_real_distribution<double> length(-0.5, 3);
  std::uniform_real_distribution<double> width(0, 5);
  std::bernoulli_distribution with(0.5);
  Module m;
  m.letter = kLetters[pick(rng)];
  if (!with(rng)) return m;
  switch (m.letter) {
    case 'F':
    case 'f': m.parameters[m.count++] = length(rng); break;
    case '+': case '-': case '&': case '^': case '\\': case '/':
      m.parameters[m.count++] = angle(rng);
      break;
    case '!': m.parameters[m.count++] = width(rng); break;
    case '\'': m.parameters[m.count++] = width(rng); break;
    default: break;
  }
  return m;
}

TEST(BookTurtle, AgreesWithAMatrixTurtleWithin1e9OnRandomWords) {
  std::mt19937 rng(20270103);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> delta(-120, 120);
  std::bernoulli_distribution tropism(0.5);
  std::uniform_int_distribution<int> size(0, 400);
  std::size_t segments = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    BookTurtleSettings s = Delta(delta(rng));
    if (tropism(rng)) {
      s.has_tropism = true;
      for (double& t : s.tropism) t = unit(rng);
      s.elasticity = unit(rng) * 0.5;
    }
    Recorder out;
    BookTurtle turtle(s, out, &out);
    MatrixTurtle other(s);
    const int n = size(rng);
    for (int i = 0; i < n; ++i) {
      Module m = RandomModule(rng);
      // With H within 1e-6 of the vertical, the L of "$" is the direction
      // of the rounding errors of H, which two turtles do not share.
      if (m.letter == '$' && other.Horizontal() < 1e-6) m.letter = 'X';
      turtle.PutModule(m);
      other.Put(m);
      // Each value in doubles after every module, relative to the
      // distance walked for the position (near the origin a coordinate's
      // own size says nothing of its error) and to 1 for the frame.
      const double far = 1e-9 * (1 + other.walked);
      const BookTurtleStateView got{turtle.State()};
      const std::vector<double> frame = other.Frame();
      for (int c = 0; c < 3; ++c) {
        ASSERT_NEAR(got.Position(c), other.Position(c), far) << i;
        ASSERT_NEAR(got.Heading(c), frame[static_cast<std::size_t>(3 * c)], 1e-9) << i;
        ASSERT_NEAR(got.Left(c), frame[static_cast<std::size_t>(3 * c + 1)], 1e-9) << i;
        ASSERT_NEAR(got.Up(c), frame[static_cast<std::size_t>(3 * c + 2)], 1e-9) << i;
      }
    }
    // Every segment: its float ends are the other's doubles rounded, give
    // or take 1e-9 of the distance walked.
    ASSERT_EQ(out.segments.size(), other.drawn.size());
    for (std::size_t k = 0; k < out.segments.size(); ++k) {
      SCOPED_TRACE(k);
      const auto& got = out.segments[k];
      const auto& want = other.drawn[k];
      const double tolerance = 1e-9 * (1 + other.walked);
      const float* gs = &got.start.x;
      const float* ge = &got.end.x;
      for (int c = 0; c < 3; ++c) {
        const double half_ulp_s = std::fabs(want.start[c]) * 0x1p-24;
        const double half_ulp_e = std::fabs(want.end[c]) * 0x1p-24;
        ASSERT_NEAR(gs[c], want.start[c], tolerance + half_ulp_s);
        ASSERT_NEAR(ge[c], want.end[c], tolerance + half_ulp_e);
      }
      ASSERT_NEAR(got.radius, want.radius, std::fabs(want.radius) * 0x1p-24 + 1e-12);
    }
    segments += out.segments.size();
  }
  EXPECT_GT(segments, 10000u);  // the words drew
}

}  // namespace
