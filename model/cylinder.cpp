#include "model/cylinder.h"

#include <cmath>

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

// The rings for a side count known here, so that the loops unroll and
// vectorise; the checks of the vertices are folded into one sum, which is
// NaN when one of them is infinite or NaN (x - x is 0 for every finite x).
template <unsigned kSides>
bool Rings(double sx, double sy, double sz, double ex, double ey, double ez, double r,
           const double (&u)[3], const double (&v)[3], Point* out) {
  constexpr unsigned kStep = kMostSides / kSides;
  float check = 0;
  for (unsigned k = 0; k < kSides; ++k) {
    const double c = kRing[k * kStep][0] * r, s = kRing[k * kStep][1] * r;
    const double dx = c * u[0] + s * v[0], dy = c * u[1] + s * v[1], dz = c * u[2] + s * v[2];
    const Point a{static_cast<float>(sx + dx), static_cast<float>(sy + dy),
                  static_cast<float>(sz + dz)};
    const Point b{static_cast<float>(ex + dx), static_cast<float>(ey + dy),
                  static_cast<float>(ez + dz)};
    out[k] = a;
    out[kSides + k] = b;
    check += (a.x - a.x) + (a.y - a.y) + (a.z - a.z) + (b.x - b.x) + (b.y - b.y) + (b.z - b.z);
  }
  return check == 0;
}

}  // namespace

bool CylinderVertices(const Point& start, const Point& end, float radius, unsigned sides,
                      Point* out) {
  if (!Finite(start) || !Finite(end) || !std::isfinite(radius)) return false;
  // The mesh frame: z mirrored.
  const double sx = start.x, sy = start.y, sz = -static_cast<double>(start.z);
  const double ex = end.x, ey = end.y, ez = -static_cast<double>(end.z);
  const double ax = ex - sx, ay = ey - sy, az = ez - sz;  // exact: floats' differences fit a double
  const double length = std::sqrt(ax * ax + ay * ay + az * az);
  if (length == 0) return false;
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
  return sides == kFewSides ? Rings<kFewSides>(sx, sy, sz, ex, ey, ez, radius, u, v, out)
                            : Rings<kManySides>(sx, sy, sz, ex, ey, ez, radius, u, v, out);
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
