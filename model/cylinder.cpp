#include "model/cylinder.h"

#include <cmath>

#include "numeric/primitives.h"
#include "numeric/trig.h"

namespace arbolith {
namespace {

// Cosine and sine of k * 30 degrees, k = 0..11: the fixed constants of the
// ring, the same bits everywhere, for the side counts that divide 12.
constexpr double kHalfRoot3 = 0.86602540378443864676;
// clang-format off
constexpr double kTwelfths[12][2] = {
    {1, 0},           {kHalfRoot3, 0.5},   {0.5, kHalfRoot3},   {0, 1},
    {-0.5, kHalfRoot3}, {-kHalfRoot3, 0.5}, {-1, 0},             {-kHalfRoot3, -0.5},
    {-0.5, -kHalfRoot3}, {0, -1},           {0.5, -kHalfRoot3},  {kHalfRoot3, -0.5},
};
// clang-format on
constexpr double kQuarterTurn = 1.57079632679489661923;  // radians, rounded once

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A float with -0 made +0 (-0 + 0 is +0; the compiler keeps the sum, as
// signed zeros are not waived).
float Unsigned(float v) { return v + 0.0f; }

Point PointOf(double x, double y, double z) {
  return Point{Unsigned(static_cast<float>(x)), Unsigned(static_cast<float>(y)),
               Unsigned(static_cast<float>(z))};
}

// The directions of the ring's points from the axis, k = 0 .. kSides - 1
// (n where kSides is 0): the k-th cosine along u and sine along v.
template <unsigned kSides>
void Directions(const CylinderShape& shape, unsigned n, const double (&u)[3], const double (&v)[3],
                double (*w)[3]) {
  const unsigned sides = kSides != 0 ? kSides : n;
  for (unsigned k = 0; k < sides; ++k) {
    const double c = shape.Cos(k), s = shape.Sin(k);
    w[k][0] = c * u[0] + s * v[0];
    w[k][1] = c * u[1] + s * v[1];
    w[k][2] = c * u[2] + s * v[2];
  }
}

// The four rings for a side count known here (kSides), or any (kSides 0,
// n of them), so that the usual ones unroll and vectorise: each offset
// the radius r (in metres) times its direction, each side's normal the
// direction turned by r's sign. Checked, the checks of the positions are
// folded into one sum, which is NaN when one of them is infinite or NaN
// (x - x is 0 for every finite x); unchecked, the caller knows them finite.
template <unsigned kSides, bool kChecked>
bool Rings(unsigned n, double sx, double sy, double sz, double ex, double ey, double ez, double r,
           const double (*w)[3], const Point& along, const Point& against, MeshVertex* out) {
  const unsigned sides = kSides != 0 ? kSides : n;
  const double sign = r < 0 ? -1 : 1;
  float check = 0;
  for (unsigned k = 0; k < sides; ++k) {
    const double dx = r * w[k][0], dy = r * w[k][1], dz = r * w[k][2];
    const Point a = PointOf(sx + dx, sy + dy, sz + dz);
    const Point b = PointOf(ex + dx, ey + dy, ez + dz);
    const Point normal = PointOf(sign * w[k][0], sign * w[k][1], sign * w[k][2]);
    out[k] = MeshVertex{a, normal};
    out[sides + k] = MeshVertex{b, normal};
    out[2 * sides + k] = MeshVertex{a, against};
    out[3 * sides + k] = MeshVertex{b, along};
    if (kChecked) {
      check += (a.x - a.x) + (a.y - a.y) + (a.z - a.z) + (b.x - b.x) + (b.y - b.y) + (b.z - b.z);
    }
  }
  return check == 0;
}

}  // namespace

CylinderShape::CylinderShape(unsigned sides, double scale) : sides_(sides), scale_(scale) {
  for (unsigned k = 0; k < sides; ++k) {
    if (12 % sides == 0) {
      ring_[k][0] = kTwelfths[k * (12 / sides)][0];
      ring_[k][1] = kTwelfths[k * (12 / sides)][1];
      continue;
    }
    // k / sides of a turn is q quarter turns and m / sides of one more
    // (m = 4k mod sides); beyond half of that quarter, the cosine and sine
    // of its rest, swapped, so that the angle worked out is at most an
    // eighth of a turn and the quarters are exact rotations of it.
    const unsigned q = 4 * k / sides, m = 4 * k % sides;
    const bool rest = 2 * m > sides;
    double s, c;
    SinCos(kQuarterTurn * (rest ? sides - m : m) / sides, &s, &c);
    if (2 * m == sides) s = c;  // an eighth of a turn: the two are one
    if (rest) {
      const double t = s;
      s = c, c = t;
    }
    // Turned by q quarter turns: (c, s) -> (-s, c) each.
    for (unsigned i = 0; i < q; ++i) {
      const double t = c;
      c = -s, s = t;
    }
    ring_[k][0] = c + 0.0;
    ring_[k][1] = s + 0.0;
  }
}

// A segment in the mesh frame (z mirrored): its ends scaled, and its axis
// unscaled, exact, since floats' differences fit a double.
struct CylinderAxis {
  double sx, sy, sz, ex, ey, ez;
  double ax, ay, az;
};

namespace {

// False when no mesh holds the segment for its inputs: one is not finite,
// the length is 0 or the radius is.
bool AxisOf(const Point& start, const Point& end, float radius, double scale, CylinderAxis& a) {
  if (!Finite(start) || !Finite(end) || !std::isfinite(radius) || radius == 0) return false;
  a.sx = start.x * scale, a.sy = start.y * scale, a.sz = -static_cast<double>(start.z) * scale;
  a.ex = end.x * scale, a.ey = end.y * scale, a.ez = -static_cast<double>(end.z) * scale;
  a.ax = static_cast<double>(end.x) - start.x, a.ay = static_cast<double>(end.y) - start.y;
  a.az = static_cast<double>(start.z) - end.z;
  // The length is 0 exactly when every difference is: the square of the
  // least nonzero difference of floats, 2^-298, is a normal double.
  return a.ax != 0 || a.ay != 0 || a.az != 0;
}

// Every position lies within 2 |radius| of its end in each coordinate (u
// and v are unit vectors to rounding), so for ends and a radius below 2^126
// in metres none comes near the float range's end, 2^128.
bool Near(const CylinderAxis& a, float radius, double scale) {
  constexpr double kNear = 0x1p126;
  return std::fabs(a.sx) < kNear && std::fabs(a.sy) < kNear && std::fabs(a.sz) < kNear &&
         std::fabs(a.ex) < kNear && std::fabs(a.ey) < kNear && std::fabs(a.ez) < kNear &&
         std::fabs(radius * scale) < kNear;
}

// The directions of the ring's points, and the axis's both ways, for an
// axis of nonzero length.
void DirectionsOf(const CylinderAxis& a, const CylinderShape& shape, double (*w)[3], Point& along,
                  Point& against) {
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
  switch (shape.Sides()) {
    case kFewSides:
      Directions<kFewSides>(shape, kFewSides, u, v, w);
      break;
    case kManySides:
      Directions<kManySides>(shape, kManySides, u, v, w);
      break;
    default:
      Directions<0>(shape, shape.Sides(), u, v, w);
  }
  along = PointOf(ax / length, ay / length, az / length);
  against = PointOf(-ax / length, -ay / length, -az / length);
}

// Whether the radius r (metres) is so small beside the ends that each
// ring may round to a single point. Where it is not, two points of a ring
// of at most kMostSides lie 0.26 |r| apart, so 0.15 |r| in some coordinate,
// far above the floats' rounding at those ends or at the least floats.
bool Thin(const CylinderAxis& a, double r) {
  double m = 0;
  for (const double c : {a.sx, a.sy, a.sz, a.ex, a.ey, a.ez})
    m = std::fabs(c) > m ? std::fabs(c) : m;
  return std::fabs(r) * 0x1p16 < m || std::fabs(r) < 0x1p-100;
}

// Whether each ring's positions, rounded, are one point: a radius the
// floats at its ends cannot show, every face of no area.
bool Collapsed(const MeshVertex* out, unsigned sides) {
  for (unsigned k = 1; k < sides; ++k) {
    const Point& p = out[k].position;
    const Point& q = out[sides + k].position;
    if (p.x != out[0].position.x || p.y != out[0].position.y || p.z != out[0].position.z ||
        q.x != out[sides].position.x || q.y != out[sides].position.y ||
        q.z != out[sides].position.z) {
      return false;
    }
  }
  return true;
}

// r: the radius in metres. near: Near() holds for the segment, and every
// position is finite. False too where the rings are Collapsed().
bool RingsOf(const CylinderAxis& a, const CylinderShape& shape, double r, const double (*w)[3],
             const Point& along, const Point& against, bool near, MeshVertex* out) {
  const unsigned n = shape.Sides();
  bool held;
  if (near) {
    switch (n) {
      case kFewSides:
        held = Rings<kFewSides, false>(n, a.sx, a.sy, a.sz, a.ex, a.ey, a.ez, r, w, along, against,
                                       out);
        break;
      case kManySides:
        held = Rings<kManySides, false>(n, a.sx, a.sy, a.sz, a.ex, a.ey, a.ez, r, w, along, against,
                                        out);
        break;
      default:
        held = Rings<0, false>(n, a.sx, a.sy, a.sz, a.ex, a.ey, a.ez, r, w, along, against, out);
    }
  } else {
    held = Rings<0, true>(n, a.sx, a.sy, a.sz, a.ex, a.ey, a.ez, r, w, along, against, out);
  }
  return held && !(Thin(a, r) && Collapsed(out, n));
}

}  // namespace

bool TriangleVertices(const Point& a, const Point& b, const Point& c, const CylinderShape& shape,
                      MeshVertex* out) {
  if (!Finite(a) || !Finite(b) || !Finite(c)) return false;
  const double scale = shape.Scale();
  const Point* const corners[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    const Point& p = *corners[i];
    out[i].position = PointOf(p.x * scale, p.y * scale, -static_cast<double>(p.z) * scale);
  }
  // The normal from the rounded corners, so that it is the face's own.
  const Point& p0 = out[0].position;
  const double ux = static_cast<double>(out[1].position.x) - p0.x;
  const double uy = static_cast<double>(out[1].position.y) - p0.y;
  const double uz = static_cast<double>(out[1].position.z) - p0.z;
  const double vx = static_cast<double>(out[2].position.x) - p0.x;
  const double vy = static_cast<double>(out[2].position.y) - p0.y;
  const double vz = static_cast<double>(out[2].position.z) - p0.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(n > 0) || !std::isfinite(n)) return false;
  const Point normal = PointOf(nx / n, ny / n, nz / n);
  for (int i = 0; i < 3; ++i) out[i].normal = normal;
  return Finite(out[0].position) && Finite(out[1].position) && Finite(out[2].position);
}

bool CylinderVertices(const Point& start, const Point& end, float radius,
                      const CylinderShape& shape, MeshVertex* out) {
  CylinderAxis a;
  if (!AxisOf(start, end, radius, shape.Scale(), a)) return false;
  double w[kMostSides][3];
  Point along, against;
  DirectionsOf(a, shape, w, along, against);
  return RingsOf(a, shape, radius * shape.Scale(), w, along, against,
                 Near(a, radius, shape.Scale()), out);
}

RingMemo::RingMemo(const CylinderShape& shape) : shape_(shape) {
  for (Entry& e : entries_) {
    e.ax = e.ay = e.az = 0;  // an axis of no length: no segment that holds has it
  }
}

bool RingMemo::Vertices(const Point& start, const Point& end, float radius, MeshVertex* out) {
  CylinderAxis a;
  if (!AxisOf(start, end, radius, shape_.Scale(), a)) return false;
  const Entry& e = Find(a);
  return RingsOf(a, shape_, radius * shape_.Scale(), e.w, e.along, e.against,
                 Near(a, radius, shape_.Scale()), out);
}

RingMemo::Entry& RingMemo::Find(const CylinderAxis& a) {
  const std::uint64_t bx = BitsOf(a.ax), by = BitsOf(a.ay), bz = BitsOf(a.az);
  const std::uint64_t mix =
      (bx ^ (by * 0x9E3779B97F4A7C15ull) ^ (bz * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
  Entry& e = entries_[mix >> (64 - kSlotBits)];
  // By the bits, not the values: an axis of -0 has other directions than one of 0.
  if (e.ax != bx || e.ay != by || e.az != bz) {
    const unsigned sides = shape_.Sides();
    DirectionsOf(a, shape_, e.w, e.along, e.against);
    for (unsigned c = 0; c < 3; ++c) {
      double least = e.w[0][c], most = e.w[0][c];
      for (unsigned k = 1; k < sides; ++k) {
        least = e.w[k][c] < least ? e.w[k][c] : least;
        most = e.w[k][c] > most ? e.w[k][c] : most;
      }
      e.least[c] = least, e.most[c] = most;
    }
    e.ax = bx, e.ay = by, e.az = bz;
  }
  return e;
}

bool RingMemo::VerticesAndBounds(const Point& start, const Point& end, float radius,
                                 MeshVertex* out, Point& lo, Point& hi) {
  CylinderAxis a;
  if (!AxisOf(start, end, radius, shape_.Scale(), a)) return false;
  const Entry& e = Find(a);
  const double r = radius * shape_.Scale();
  if (!RingsOf(a, shape_, r, e.w, e.along, e.against, Near(a, radius, shape_.Scale()), out)) {
    return false;
  }
  const double s[3] = {a.sx, a.sy, a.sz}, t[3] = {a.ex, a.ey, a.ez};
  float low[3], high[3];
  bool zero = false;
  for (unsigned c = 0; c < 3; ++c) {
    // The least and greatest offsets: rounding keeps the order of products
    // by one factor, reversed where it is negative.
    const double least = r > 0 ? r * e.least[c] : r * e.most[c];
    const double most = r > 0 ? r * e.most[c] : r * e.least[c];
    const float ls = static_cast<float>(s[c] + least), lt = static_cast<float>(t[c] + least);
    const float hs = static_cast<float>(s[c] + most), ht = static_cast<float>(t[c] + most);
    low[c] = lt < ls ? lt : ls;
    high[c] = ht > hs ? ht : hs;
    zero = zero || low[c] == 0 || high[c] == 0;
  }
  if (!zero) {
    lo = Point{low[0], low[1], low[2]};
    hi = Point{high[0], high[1], high[2]};
    return true;
  }
  // Where a bound is a zero, the positions one by one (none is -0).
  const unsigned n = 2 * shape_.Sides();
  lo = hi = out[0].position;
  for (unsigned i = 1; i < n; ++i) {
    const Point& p = out[i].position;
    lo.x = p.x < lo.x ? p.x : lo.x;
    lo.y = p.y < lo.y ? p.y : lo.y;
    lo.z = p.z < lo.z ? p.z : lo.z;
    hi.x = p.x > hi.x ? p.x : hi.x;
    hi.y = p.y > hi.y ? p.y : hi.y;
    hi.z = p.z > hi.z ? p.z : hi.z;
  }
  return true;
}

bool CylinderHolds(const Point& start, const Point& end, float radius, const CylinderShape& shape) {
  CylinderAxis a;
  if (!AxisOf(start, end, radius, shape.Scale(), a)) return false;
  if (Near(a, radius, shape.Scale()) && !Thin(a, radius * shape.Scale())) return true;
  MeshVertex ring[4 * kMostSides];
  return CylinderVertices(start, end, radius, shape, ring);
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
  const unsigned start = 2 * sides, end = 3 * sides;
  for (unsigned k = 1; k + 1 < sides; ++k) put(end, end + k, end + k + 1);        // along a
  for (unsigned k = 1; k + 1 < sides; ++k) put(start, start + k + 1, start + k);  // against a
}

}  // namespace arbolith
