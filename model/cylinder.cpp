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
  const double r = radius;
  const unsigned step = kMostSides / sides;
  for (unsigned k = 0; k < sides; ++k) {
    const double c = kRing[k * step][0] * r, s = kRing[k * step][1] * r;
    const double dx = c * ux + s * vx, dy = c * uy + s * vy, dz = c * uz + s * vz;
    out[k] = Point{static_cast<float>(sx + dx), static_cast<float>(sy + dy),
                   static_cast<float>(sz + dz)};
    out[sides + k] = Point{static_cast<float>(ex + dx), static_cast<float>(ey + dy),
                           static_cast<float>(ez + dz)};
    if (!Finite(out[k]) || !Finite(out[sides + k])) return false;
  }
  return true;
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
