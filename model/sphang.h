// The turtle's heading: two angles in degrees, never reduced to a range.
#ifndef ARBOLITH_MODEL_SPHANG_H
#define ARBOLITH_MODEL_SPHANG_H

namespace arbolith {

// Slightly below pi/180 on purpose: a heading of 90 degrees has a cosine of
// about 1.79e-9, and those digits show in the scene file.
constexpr double kDegree = 0.0174532925;

struct Direction {
  float x;  // cosphine
  float y;  // sphine
  float z;  // depcosphine
};

class Sphang {
 public:
  float xzarc = 90;  // degrees from +x; turned by left/right
  float yzarc = 90;  // degrees in the y-z plane from +z towards +y; turned by in/out

  Sphang() = default;

  float cosphine() const;     // x of the unit direction: cos A
  float sphine() const;       // y of the unit direction: |sin A| sin B
  float depcosphine() const;  // z of the unit direction: sin A cos B
  static float absolute(float n) { return n >= 0 ? n : -n; }

  // All three components: (cosphine, sphine, depcosphine).
  Direction direction() const;
  // The same from sin and cos of A and B (the doubles direction() takes).
  static Direction FromSinCos(double sin_a, double cos_a, double sin_b, double cos_b);
};

// Remembers the directions of recent headings. A branching plant returns to
// the same few headings over and over (the trunk's, each branch's), and the
// direction is a pure function of the two angles' bits, so a hit gives the
// very same floats as computing it anew.
class DirectionCache {
 public:
  Direction get(const Sphang& h);

 private:
  static constexpr unsigned kSlots = 64;  // direct-mapped by a hash of the bits
  struct Slot {
    unsigned xzbits = 0;
    unsigned yzbits = 0;
    bool valid = false;
    Direction dir{};
  };
  Slot slots_[kSlots];
  // sin and cos of the last angle met in each place: a turn changes one
  // angle, so a new heading mostly keeps the other one's.
  struct AngleMemo {
    unsigned bits = 0;
    bool valid = false;
    double sin = 0;
    double cos = 0;
  };
  AngleMemo xz_;
  AngleMemo yz_;
};

}  // namespace arbolith

#endif
