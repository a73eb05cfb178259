// The view's sketch: every stride-th segment as a line from its start to
// its end. The growth's worker makes it beside the segments it hands
// over, so that the frame that takes a plant only draws it; the view
// makes it again when a drag has taught it another stride.

// The stride that draws at most `lines` lines of `count` segments
// (lines: how many the view draws in a frame, any positive number).
export function strideFor(count, lines) {
  return Math.max(1, Math.ceil(count / lines));
}

// Segments (7 floats each: start, end and radius, the scene file's frame)
// 0, stride, 2*stride, … below count as line ends, 6 floats a line, in
// the view's frame: the scene file's z runs into the screen and the
// view's out of it. A segment with a value that is not finite keeps its
// place as a line of no length at the origin, and is not seen.
export function sketchOf(s, count, stride) {
  const n = Math.ceil(count / stride);
  const ends = new Float32Array(n * 6);
  for (let i = 0, j = 0; i < count; i += stride, j += 6) {
    const o = i * 7;
    const ax = s[o], ay = s[o + 1], az = -s[o + 2];
    const bx = s[o + 3], by = s[o + 4], bz = -s[o + 5];
    // NaN or an infinity anywhere makes the sum no finite number.
    if (!Number.isFinite(ax + ay + az + bx + by + bz)) continue;
    ends[j] = ax; ends[j + 1] = ay; ends[j + 2] = az;
    ends[j + 3] = bx; ends[j + 4] = by; ends[j + 5] = bz;
  }
  return { ends, stride };
}
