#include "model/cylinder.h"

#include <cmath>

#include "numeric/primitives.h"

namespace arbolith {
namespace {

// Cosine and sine of k * 30 degrees, k = 0..11: the fixed constants of the
// ring, the same bits everywhere. Six sides take every second one.
constexpr double kHalfRoot3 = 0.86602540378443864676;
constexpr double kRing[12][2] = {
    {1, 0},           {kHalfRoot3, 0.5},   {0.5, kHalfRoot3},   {0, 1},
    {-0.5, kHalfRoot3}, {-kHalfRoot3, 0.5}, {-1, 0},             {-kHalfRoot3, -0.5},
    {-0.5, -kHalfRoot3}, {0, -1},           {0.5, -kHalfRoot3},  {kHalfRoot3, -0.5},
};


bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The ring's offsets from each end, k = 0 .. kSides - 1: radius times the
// k-th cosine along u and sine along v.
template <unsigned kSides>
void Offsets(double r, const double (&u)[3], const double (&v)[3], double (*d)[3]) {
  constexpr unsigned kStep = kMostSides / kSides;
  for (unsigned k = 0; k < kSides; ++k) {
    const double c = kRing[k * kStep][0] * r, s = kRing[k * kStep][1] * r;
    d[k][0] = c * u[0] + s * v[0];
    d[k][1] = c * u[1] + s * v[1];
    d[k][2] = c * u[2] + s * v[2];
  }
}

// The rings for a side count known here, so that the loops unroll and
// vectorise. Checked, the checks of the vertices are folded into one sum,
// which is NaN when one of them is infinite or NaN (x - x is 0 for every
// finite x); unchecked, the caller knows them finite.
template <unsigned kSides, bool kChecked>
bool Rings(double sx, double sy, double sz, double ex, double ey, double ez,
           const double (*d)[3], Point* out) {
  float check = 0;
  for (unsigned k = 0; k < kSides; ++k) {
    const Point a{static_cast<float>(sx + d[k][0]), static_cast<float>(sy + d[k][1]),
                  static_cast<float>(sz + d[k][2])};
    const Point b{static_cast<float>(ex + d[k][0]), static_cast<float>(ey + d[k][1]),
                  static_cast<float>(ez + d[k][2])};
    out[k] = a;
    out[kSides + k] = b;
    if (kChecked) {
      check += (a.x - a.x) + (a.y - a.y) + (a.z - a.z) + (b.x - b.x) + (b.y - b.y) + (b.z - b.z);
    }
  }
  return check == 0;
}

// Every vertex lies within 2 |radius| of its end in each coordinate (u
// and v are unit vectors to rounding), so for finite ends and radius below
// 2^126 none comes near the float range's end, 2^128.
bool Near(const Point& start, const Point& end, float radius) {
  constexpr float kNear = 0x1p126f;
  return std::fabs(start.x) < kNear && std::fabs(start.y) < kNear && std::fabs(start.z) < kNear &&
         std::fabs(end.x) < kNear && std::fabs(end.y) < kNear && std::fabs(end.z) < kNear &&
         std::fabs(radius) < kNear;
}

}  // namespace

// A segment in the mesh frame (z mirrored): its ends and its axis, exact,
// since floats' differences fit a double.
struct CylinderAxis {
  double sx, sy, sz, ex, ey, ez;
  double ax, ay, az;
};

namespace {

// False when no mesh holds the segment for its inputs: one is not finite,
// or the length is 0.
bool AxisOf(const Point& start, const Point& end, float radius, CylinderAxis& a) {
  if (!Finite(start) || !Finite(end) || !std::isfinite(radius)) return false;
  a.sx = start.x, a.sy = start.y, a.sz = -static_cast<double>(start.z);
  a.ex = end.x, a.ey = end.y, a.ez = -static_cast<double>(end.z);
  a.ax = a.ex - a.sx, a.ay = a.ey - a.sy, a.az = a.ez - a.sz;
  // The length is 0 exactly when every difference is: the square of the
  // least nonzero difference of floats, 2^-298, is a normal double.
  return a.ax != 0 || a.ay != 0 || a.az != 0;
}

// The offsets of both rings about an axis of nonzero length.
void OffsetsOf(const CylinderAxis& a, float radius, unsigned sides, double (*d)[3]) {
  const double ax = a.ax, ay = a.ay, az = a.az;
  const double length = std::sqrt(ax * ax + ay * ay + az * az);
  // u: across the axis, from the axis and the coordinate axis least along
  // it (so the cross product is far from zero); v = a x u / |a|. (u, v, a)
  // is right-handed, so the ring turns counter-clockwise about a.
  const double mx = std::fabs(ax), my = std::fabs(ay), mz = std::fabs(az);
  double ux, uy, uz;
  if (mx <= my && mx <= mz) {  // a x (1,0,0)
    ux = 0, uy = az, uz = -ay;
  } else if (my <= mz) {  // a x (0,1,0)
    ux = -az, uy = 0, uz = ax;
  } else {  // a x (0,0,1)
    ux = ay, uy = -ax, uz = 0;
  }
  const double un = std::sqrt(ux * ux + uy * uy + uz * uz);
  ux = ux / un, uy = uy / un, uz = uz / un;
  const double vx = (ay * uz - az * uy) / length;
  const double vy = (az * ux - ax * uz) / length;
  const double vz = (ax * uy - ay * ux) / length;
  const double u[3] = {ux, uy, uz}, v[3] = {vx, vy, vz};
  if (sides == kFewSides) {
    Offsets<kFewSides>(radius, u, v, d);
  } else {
    Offsets<kManySides>(radius, u, v, d);
  }
}

// near: Near() holds for the segment, and every vertex is finite.
bool RingsOf(const CylinderAxis& a, unsigned sides, const double (*d)[3], bool near, Point* out) {
  if (near) {
    return sides == kFewSides
               ? Rings<kFewSides, false>(a.sx, a.sy, a.sz, a.ex, a.ey, a.ez, d, out)
               : Rings<kManySides, false>(a.sx, a.sy, a.sz, a.ex, a.ey, a.ez, d, out);
  }
  return sides == kFewSides ? Rings<kFewSides, true>(a.sx, a.sy, a.sz, a.ex, a.ey, a.ez, d, out)
                            : Rings<kManySides, true>(a.sx, a.sy, a.sz, a.ex, a.ey, a.ez, d, out);
}

}  // namespace

bool CylinderVertices(const Point& start, const Point& end, float radius, unsigned sides,
                      Point* out) {
  CylinderAxis a;
  if (!AxisOf(start, end, radius, a)) return false;
  double d[kMostSides][3];
  OffsetsOf(a, radius, sides, d);
  return RingsOf(a, sides, d, Near(start, end, radius), out);
}

RingMemo::RingMemo() {
  for (Entry& e : entries_) {
    e = Entry{};
    e.radius = 0x7fc00000;  // a NaN's bits: no segment that holds has it
  }
}

bool RingMemo::Vertices(const Point& start, const Point& end, float radius, unsigned sides,
                        Point* out) {
  CylinderAxis a;
  if (!AxisOf(start, end, radius, a)) return false;
  return RingsOf(a, sides, Find(a, radius, sides).d, Near(start, end, radius), out);
}

RingMemo::Entry& RingMemo::Find(const CylinderAxis& a, float radius, unsigned sides) {
  const std::uint64_t bx = BitsOf(a.ax), by = BitsOf(a.ay), bz = BitsOf(a.az);
  const std::uint32_t br = BitsOf(radius);
  const std::uint64_t mix =
      (bx ^ (by * 0x9E3779B97F4A7C15ull) ^ (bz * 0xC2B2AE3D27D4EB4Full) ^ br) * 0x9E3779B97F4A7C15ull;
  Entry& e = entries_[mix >> (64 - kSlotBits)];
  // By the bits, not the values: an axis of -0 has other offsets than one of 0.
  if (e.ax != bx || e.ay != by || e.az != bz || e.radius != br || e.sides != sides) {
    OffsetsOf(a, radius, sides, e.d);
    for (unsigned c = 0; c < 3; ++c) {
      double least = e.d[0][c], most = e.d[0][c];
      for (unsigned k = 1; k < sides; ++k) {
        least = e.d[k][c] < least ? e.d[k][c] : least;
        most = e.d[k][c] > most ? e.d[k][c] : most;
      }
      e.least[c] = least, e.most[c] = most;
    }
    e.ax = bx, e.ay = by, e.az = bz, e.radius = br, e.sides = sides;
  }
  return e;
}

bool RingMemo::VerticesAndBounds(const Point& start, const Point& end, float radius,
                                 unsigned sides, Point* out, Point& lo, Point& hi) {
  CylinderAxis a;
  if (!AxisOf(start, end, radius, a)) return false;
  const Entry& e = Find(a, radius, sides);
  const bool near = Near(start, end, radius);
  if (!RingsOf(a, sides, e.d, near, out)) return false;
  const double s[3] = {a.sx, a.sy, a.sz}, t[3] = {a.ex, a.ey, a.ez};
  float low[3], high[3];
  bool zero = false;
  for (unsigned c = 0; c < 3; ++c) {
    const float ls = static_cast<float>(s[c] + e.least[c]), lt = static_cast<float>(t[c] + e.least[c]);
    const float hs = static_cast<float>(s[c] + e.most[c]), ht = static_cast<float>(t[c] + e.most[c]);
    low[c] = lt < ls ? lt : ls;
    high[c] = ht > hs ? ht : hs;
    zero = zero || low[c] == 0 || high[c] == 0;
  }
  if (!zero) {
    lo = Point{low[0], low[1], low[2]};
    hi = Point{high[0], high[1], high[2]};
    return true;
  }
  // A zero bound's sign is that of the first zero met.
  lo = hi = out[0];
  for (unsigned i = 1; i < 2 * sides; ++i) {
    const Point& p = out[i];
    lo.x = p.x < lo.x ? p.x : lo.x;
    lo.y = p.y < lo.y ? p.y : lo.y;
    lo.z = p.z < lo.z ? p.z : lo.z;
    hi.x = p.x > hi.x ? p.x : hi.x;
    hi.y = p.y > hi.y ? p.y : hi.y;
    hi.z = p.z > hi.z ? p.z : hi.z;
  }
  return true;
}

bool CylinderHolds(const Point& start, const Point& end, float radius, unsigned sides) {
  if (!Finite(start) || !Finite(end) || !std::isfinite(radius)) return false;
  // The length is 0 exactly when every difference is: the square of the
  // least nonzero difference of floats, 2^-298, is a normal double.
  if (start.x == end.x && start.y == end.y && start.z == end.z) return false;
  if (Near(start, end, radius)) return true;
  Point ring[2 * kMostSides];
  return CylinderVertices(start, end, radius, sides, ring);
}

void CylinderTriangles(unsigned sides, std::uint16_t* out) {
  const auto put = [&out](unsigned a, unsigned b, unsigned c) {
    *out++ = static_cast<std::uint16_t>(a);
    *out++ = static_cast<std::uint16_t>(b);
    *out++ = static_cast<std::uint16_t>(c);
  };
  for (unsigned k = 0; k < sides; ++k) {  // side k: start ring k, k + 1; end ring k + 1, k
    const unsigned next = (k + 1) % sides;
    put(k, next, sides + next);
    put(k, sides + next, sides + k);
  }
  for (unsigned k = 1; k + 1 < sides; ++k) put(sides, sides + k, sides + k + 1);  // end cap, along a
  for (unsigned k = 1; k + 1 < sides; ++k) put(0, k + 1, k);                      // start cap, against a
}

}  // namespace arbolith
