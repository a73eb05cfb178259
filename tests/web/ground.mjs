// node tests/web/ground.mjs
// Where the view's ground lies (web/page/ground.js), against heights
// written down: under an upright trunk at its foot, under a leaning one by
// its cap's lowest point, and never for what is not drawn.
import { lowestPoint } from '../../web/page/ground.js';

const seg = (ax, ay, az, bx, by, bz, r) => [ax, ay, az, bx, by, bz, r];
// Lengths and radii of exact binary fractions: 3-4-5 triangles.
const CASES = [
  { name: 'an upright trunk stands at its foot, not a radius under it', segments: [seg(0, 0, 0, 0, 10, 0, 2)], lowest: 0 },
  { name: 'upright, drawn downwards', segments: [seg(1, 10, 1, 1, 2, 1, 2)], lowest: 2 },
  { name: 'leaning in x, 3 across and 4 up: the cap by 3/5 of the radius', segments: [seg(0, 4, 0, 3, 8, 0, 5)], lowest: 1 },
  { name: 'leaning in z, 4 across and 3 down', segments: [seg(0, 3, 0, 0, 0, 4, 10)], lowest: -8 },
  { name: 'lying flat: a whole radius', segments: [seg(0, 1, 0, 8, 1, 0, 0.5)], lowest: 0.5 },
  { name: 'a negative radius is its size', segments: [seg(0, 1, 0, 8, 1, 0, -0.5)], lowest: 0.5 },
  { name: 'the lowest of several', segments: [seg(0, 0, 0, 0, 10, 0, 2), seg(0, 10, 0, 0, -6, 0, 1), seg(0, -3, 0, 3, -7, 0, 5)], lowest: -10 },
  { name: 'a segment of no length is nothing', segments: [seg(0, -50, 0, 0, -50, 0, 2), seg(0, 0, 0, 0, 10, 0, 2)], lowest: 0 },
  { name: 'a NaN is nothing', segments: [seg(NaN, -50, 0, 0, 10, 0, 2), seg(0, 5, 0, 0, 10, 0, 2)], lowest: 5 },
  { name: 'an infinity is nothing', segments: [seg(0, -Infinity, 0, 0, 10, 0, 2), seg(0, 5, 0, 0, 10, 0, Infinity), seg(0, 7, 0, 0, 9, 0, 1)], lowest: 7 },
  { name: 'only the first count of those held', segments: [seg(0, 0, 0, 0, 10, 0, 2), seg(0, -9, 0, 0, 10, 0, 2)], count: 1, lowest: 0 },
  { name: 'nothing drawn, no ground', segments: [], lowest: null },
  { name: 'nothing but a point, no ground', segments: [seg(1, 1, 1, 1, 1, 1, 3)], lowest: null },
];

const failures = [];
for (const c of CASES) {
  const got = lowestPoint(new Float32Array(c.segments.flat()), c.count ?? c.segments.length);
  if (!Object.is(got, c.lowest)) failures.push(`${c.name}: ${got}, not ${c.lowest}`);
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`the ground lies where it is written down in ${CASES.length} cases`);
