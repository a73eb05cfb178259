#include "model/book_turtle.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "numeric/inlining.h"
#include "numeric/trig.h"

namespace arbolith {
namespace {

// The double nearest pi/180.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// No limit the walk could reach: the stacks grow with the nesting until
// memory is refused.
constexpr std::size_t kNoLimit = ~std::size_t{0};

Point ToPoint(const Vector3& v) {
  return Point{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// a * c + b * s, each product rounded, then the sum.
Vector3 Mix(const Vector3& a, double c, const Vector3& b, double s) {
  return Vector3{a.x * c + b.x * s, a.y * c + b.y * s, a.z * c + b.z * s};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// '(n): n's whole part, held to the palette; NaN is 0.
std::uint32_t ColourOf(double n) {
  if (!(n >= 0)) return 0;
  if (n >= kColours - 1) return kColours - 1;
  return static_cast<std::uint32_t>(n);
}

// True when the triangle's corners are in a line, to within rounding: its
// height is below 1e-6 of its longest side, or two corners are equal. A
// polygon that comes back to its first vertex ends in such a triangle,
// which no renderer draws. Corners that are not numbers are not a line.
double SquaredLength(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
Vector3 Between(const Point& from, const Point& to) {
  return Vector3{static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y,
                 static_cast<double>(to.z) - from.z};
}
bool Sliver(const Point& a, const Point& b, const Point& c) {
  // Infinite corners give no area to measure, only NaNs.
  if (a == b || b == c || a == c) return true;
  const Vector3 ab = Between(a, b);
  const Vector3 ac = Between(a, c);
  // |ab x ac| is twice the area: the longest side times the height.
  const double area = SquaredLength(Cross(ab, ac));
  double longest = SquaredLength(ab);
  const double others[2] = {SquaredLength(ac), SquaredLength(Between(b, c))};
  for (const double side : others) longest = side > longest ? side : longest;
  return area <= 1e-12 * (longest * longest);
}

}  // namespace

const BookTurtle::Angles::Entry& BookTurtle::Angles::Of(double degrees) {
  std::uint64_t bits;
  std::memcpy(&bits, &degrees, sizeof bits);
  Entry& e = entries[(bits * 0x9e3779b97f4a7c15u) >> (64 - kBits)];
  if (!e.used || e.bits != bits) {
    SinCos(degrees * kRadiansPerDegree, &e.sin, &e.cos);
    e.bits = bits;
    e.used = true;
  }
  return e;
}

BookTurtle::BookTurtle(const BookTurtleSettings& settings, SegmentSink& segments,
                       ShapeSink* shapes, Memory& memory)
    : settings_(settings),
      delta_(angles_.Of(settings.delta)),
      minus_delta_(angles_.Of(-settings.delta)),
      state_{{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, settings.width, 0},
      segments_(segments),
      shapes_(shapes),
      saved_(memory, kNoLimit),
      open_(memory, kNoLimit) {}

void BookTurtle::PutModule(const Module& module) {
  if (starved_) return;
  // parameters[0] is meaningful only when count > 0.
  Carry(module.letter, module.count > 0, module.parameters[0]);
}

void BookTurtle::PutLetters(const char* letters, std::size_t n) {
  for (std::size_t i = 0; i < n && !starved_; ++i) Carry(letters[i], false, 0);
}

// Never inlined: where a sum or product meets two NaNs, which one comes
// out is the machine code's choice of operand order, which a copy inlined
// into PutModule and another into PutLetters may make differently. One
// copy draws a module the same bits whichever way it came (alone, or in a
// run of letters, as the drawing thread's stream hands them on).
ARBOLITH_NOINLINE void BookTurtle::Carry(char letter, bool has, double p) {
  switch (letter) {
    case 'F':
      Forward(has ? p : 1, true);
      break;
    case 'f':
      Forward(has ? p : 1, false);
      break;
    case '+':
      Turn(has ? angles_.Of(p) : delta_);
      break;
    case '-':
      Turn(has ? angles_.Of(-p) : minus_delta_);
      break;
    case '&':
      Pitch(has ? angles_.Of(p) : delta_);
      break;
    case '^':
      Pitch(has ? angles_.Of(-p) : minus_delta_);
      break;
    case '\\':
      Roll(has ? angles_.Of(p) : delta_);
      break;
    case '/':
      Roll(has ? angles_.Of(-p) : minus_delta_);
      break;
    case '|':
      // Half a turn about U, exactly: the sine of the double nearest pi
      // is not 0.
      state_.heading = Vector3{-state_.heading.x, -state_.heading.y, -state_.heading.z};
      state_.left = Vector3{-state_.left.x, -state_.left.y, -state_.left.z};
      break;
    case '$':
      Horizontal();
      break;
    case '[':
      Save();
      break;
    case ']':
      Restore();
      break;
    case '!':
      if (has) {
        state_.width = p;
      } else {
        const double lower = state_.width - settings_.width_step;
        state_.width = lower < 0 ? 0 : lower;
      }
      break;
    case '\'':
      SetColour(has ? ColourOf(p) : ColourOf(static_cast<double>(state_.colour) + 1));
      break;
    case '{':
      if (!open_.Push(OpenPolygon{ToPoint(state_.position), ToPoint(state_.position)})) {
        starved_ = true;
      }
      break;
    case '}':
      if (!open_.Empty()) open_.Pop();
      break;
    case '.':
      Vertex();
      break;
    default:
      break;
  }
}

void BookTurtle::Turn(const Angles::Entry& a) {
  const double s = a.sin;
  const double c = a.cos;
  const Vector3 h = state_.heading;
  state_.heading = Mix(h, c, state_.left, s);
  state_.left = Mix(state_.left, c, h, -s);
}

void BookTurtle::Pitch(const Angles::Entry& a) {
  const double s = a.sin;
  const double c = a.cos;
  const Vector3 h = state_.heading;
  state_.heading = Mix(h, c, state_.up, -s);
  state_.up = Mix(state_.up, c, h, s);
}

void BookTurtle::Roll(const Angles::Entry& a) {
  const double s = a.sin;
  const double c = a.cos;
  const Vector3 l = state_.left;
  state_.left = Mix(l, c, state_.up, s);
  state_.up = Mix(state_.up, c, l, -s);
}

void BookTurtle::Horizontal() {
  const Vector3& h = state_.heading;
  // V x H with V = +y.
  const Vector3 vh{h.z, 0, -h.x};
  const double n = std::sqrt(vh.x * vh.x + vh.y * vh.y + vh.z * vh.z);
  if (n == 0) return;  // H is vertical: no left is more horizontal than another
  state_.left = Vector3{vh.x / n, vh.y / n, vh.z / n};
  state_.up = Cross(h, state_.left);
}

void BookTurtle::Tropism() {
  const Vector3 t{settings_.tropism[0], settings_.tropism[1], settings_.tropism[2]};
  const Vector3 k = Cross(state_.heading, t);
  const double n = std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z);
  const double alpha = settings_.elasticity * n;
  if (n == 0 || alpha == 0) return;
  const Vector3 a{k.x / n, k.y / n, k.z / n};
  double s;
  double c;
  SinCos(alpha, &s, &c);
  const double versine = 1 - c;
  // Rodrigues: v cos + (a x v) sin + a (a . v)(1 - cos), for each of H, L, U.
  for (Vector3* v : {&state_.heading, &state_.left, &state_.up}) {
    const Vector3 across = Cross(a, *v);
    const double along = (a.x * v->x + a.y * v->y + a.z * v->z) * versine;
    const Vector3 turned = Mix(*v, c, across, s);
    *v = Vector3{turned.x + a.x * along, turned.y + a.y * along, turned.z + a.z * along};
  }
}

void BookTurtle::Forward(double length, bool draw) {
  const Vector3& p = state_.position;
  const Vector3& h = state_.heading;
  const Vector3 end{p.x + h.x * length, p.y + h.y * length, p.z + h.z * length};
  if (draw) {
    ShowColour();
    segments_.PutSegment(ToPoint(p), ToPoint(end),
                         static_cast<float>(state_.width * 0.5 * settings_.width_scale));
    ++drawn_;
  }
  state_.position = end;
  Vertex();
  if (draw && settings_.has_tropism) Tropism();
}

void BookTurtle::Vertex() {
  if (open_.Empty()) return;
  OpenPolygon& polygon = open_.Top();
  const Point v = ToPoint(state_.position);
  if (v == polygon.last) return;
  if (shapes_ != nullptr && !Sliver(polygon.first, polygon.last, v)) {
    ShowColour();
    shapes_->PutTriangle(polygon.first, polygon.last, v);
  }
  polygon.last = v;
}

void BookTurtle::Save() {
  if (!saved_.Push(state_)) starved_ = true;
}

void BookTurtle::Restore() {
  if (!saved_.Empty()) saved_.Pop(state_);
}

void BookTurtle::SetColour(std::uint32_t colour) { state_.colour = colour; }

void BookTurtle::ShowColour() {
  if (shapes_ == nullptr || state_.colour == shown_colour_) return;
  shapes_->PutColour(state_.colour);
  shown_colour_ = state_.colour;
}

}  // namespace arbolith
