// Where the view's ground lies: at the lowest point of the cylinders
// themselves, so that a trunk standing on y = 0 stands on the ground and
// meets its shadow there. The bounding box, widened by each radius on
// every axis, lies a radius lower under a trunk that stands upright.

// The lowest y of segments 0 … count-1 (7 floats each: start, end and
// radius, the scene file's frame) drawn as capped cylinders of their
// radius: an end's y less the radius times the sine of the axis's angle
// with the vertical, the lowest point of that end's cap. A segment of no
// length, or with a value that is not finite, is drawn as nothing and
// counts for nothing; null when none counts.
export function lowestPoint(s, count) {
  let lowest = Infinity;
  for (let i = 0; i < count; i++) {
    const o = i * 7;
    const dx = s[o + 3] - s[o], dy = s[o + 4] - s[o + 1], dz = s[o + 5] - s[o + 2];
    const r = Math.abs(s[o + 6]);
    const across = Math.hypot(dx, dz);
    const length = Math.hypot(across, dy);
    if (!(length > 0) || !Number.isFinite(length + r + s[o] + s[o + 1] + s[o + 2])) continue;
    const y = Math.min(s[o + 1], s[o + 4]) - (r * across) / length;
    if (y < lowest) lowest = y;
  }
  return lowest === Infinity ? null : lowest;
}
