// node tests/web/sketch_lines.mjs
// The sketch's lines (web/page/sketch.js), made by the growth's worker and
// by the view, against lines written down: the right segments at each
// stride, z turned into the view's frame, and a segment that is not
// finite a line of no length at the origin, in its place.
import { sketchOf, strideFor } from '../../web/page/sketch.js';

const seg = (ax, ay, az, bx, by, bz, r = 0.25) => [ax, ay, az, bx, by, bz, r];
const S0 = seg(0, 0, 0, 0, 1, 0.5);
const S1 = seg(1.5, -2, 3, 4.25, 5, -6);
const S2 = seg(-0.125, 8, -9, 10, -11, 12.5);
const S3 = seg(7, 7, 7, 7, 8, 7);
const S4 = seg(0.5, 0.5, 0.5, 0.75, 0.75, 0.75);
const line = (s) => [s[0], s[1], -s[2], s[3], s[4], -s[5]];
const NONE = [0, 0, 0, 0, 0, 0];

const SKETCHES = [
  { name: 'every segment', segments: [S0, S1], count: 2, stride: 1, lines: [line(S0), line(S1)] },
  { name: 'every second of five', segments: [S0, S1, S2, S3, S4], count: 5, stride: 2, lines: [line(S0), line(S2), line(S4)] },
  { name: 'every third of four', segments: [S0, S1, S2, S3], count: 4, stride: 3, lines: [line(S0), line(S3)] },
  { name: 'a stride beyond the count', segments: [S1, S2], count: 2, stride: 5, lines: [line(S1)] },
  { name: 'only the first count of those held', segments: [S0, S1, S2], count: 2, stride: 1, lines: [line(S0), line(S1)] },
  { name: 'no segments', segments: [], count: 0, stride: 1, lines: [] },
  { name: 'NaN', segments: [S1, seg(NaN, 0, 0, 1, 1, 1), S2], count: 3, stride: 1, lines: [line(S1), NONE, line(S2)] },
  { name: 'an infinite end', segments: [seg(0, 0, 0, 1, Infinity, 1), S3], count: 2, stride: 1, lines: [NONE, line(S3)] },
  { name: 'a minus infinite start', segments: [S4, seg(0, 0, -Infinity, 1, 1, 1)], count: 2, stride: 1, lines: [line(S4), NONE] },
  { name: 'an infinite radius is still a line', segments: [seg(1, 2, 3, 4, 5, 6, Infinity)], count: 1, stride: 1, lines: [[1, 2, -3, 4, 5, -6]] },
];

// {count, lines the view may draw} → the stride.
const STRIDES = [
  [0, 16000, 1],
  [1, 16000, 1],
  [16000, 16000, 1],
  [16001, 16000, 2],
  [1048576, 16000, 66],
  [1048576, 15999.5, 66],
  [65536, 65536, 1],
  [65536, 0.5, 131072],
];

const failures = [];
const same = (a, b) => a.length === b.length && a.every((x, i) => Object.is(x, b[i]));
for (const row of SKETCHES) {
  const sketch = sketchOf(new Float32Array(row.segments.flat()), row.count, row.stride);
  const want = Array.from(new Float32Array(row.lines.flat()));
  const got = Array.from(sketch.ends);
  if (!(sketch.ends instanceof Float32Array) || !same(got, want) || sketch.stride !== row.stride) {
    failures.push(`${row.name}: [${got}] at stride ${sketch.stride}, not [${want}] at ${row.stride}`);
  }
}
for (const [count, lines, stride] of STRIDES) {
  const got = strideFor(count, lines);
  if (got !== stride) failures.push(`strideFor(${count}, ${lines}) is ${got}, not ${stride}`);
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`the sketch's lines are the written-down ones in ${SKETCHES.length} cases, its stride in ${STRIDES.length}`);
