// node tests/web/segment_cost.mjs
// The view's cost of a segment (web/page/segment-cost.js) against a
// browser that draws a frame or two behind the script, as software WebGL
// does: the frames it allows must settle at the budget and stay there
// when the next frame comes back quickly after much work, and after one
// slow frame the cost must come back to the true one, small slices and
// all.
import assert from 'node:assert/strict';
import { SegmentCost } from '../../web/page/segment-cost.js';

const BUDGET = 60; // ms a frame may take, as the view's
const SHARE = 0.8 * BUDGET; // what the sketch takes of it
const VSYNC = 1000 / 60; // the shortest time between frames, ms
const GUESS = 0.003; // the view's first guess, ms a segment, where a case has none

// A browser whose drawing runs `behind` frames after the script: the
// script queues a frame's work (segments × cost ms) and the next frame
// starts once the display's interval is over and the frame `behind`
// before it is drawn. slowAt: a frame whose next comes `slowMs` late
// all the same (a collection of garbage, another process). guess: the
// first guess, a third of the true cost. least: the fewest segments a
// frame draws. Returns each frame's {segments, gap, cost learnt}.
function frames({ cost, behind, count = 1 << 20, n = 60, slowAt = -1, slowMs = 0, least = 1, guess = cost / 3 }) {
  const estimate = new SegmentCost(guess);
  const drawn = []; // when each frame's drawing ends, ms
  const seen = [];
  let now = 0;
  let free = 0; // when the drawing is done with all queued so far
  for (let k = 0; k < n; k++) {
    const segments = Math.min(count, Math.max(least, estimate.fits(SHARE)));
    free = Math.max(free, now) + segments * cost;
    drawn.push(free);
    const waited = k >= behind ? drawn[k - behind] : 0;
    let next = Math.max(now + VSYNC, waited);
    if (k === slowAt) next += slowMs;
    estimate.learn(next - now, segments);
    seen.push({ segments, gap: next - now, cost: estimate.cost() });
    now = next;
  }
  return seen;
}

const CASES = [
  // {cost ms a segment, frames of lag}: lines, cylinders, a slow machine
  { name: 'lines drawn as the script runs', cost: 0.003, behind: 0 },
  { name: 'lines drawn a frame behind', cost: 0.003, behind: 1 },
  { name: 'lines drawn two frames behind', cost: 0.003, behind: 2 },
  { name: 'cheap lines a frame behind', cost: 0.0005, behind: 1 },
  { name: 'cylinders a frame behind', cost: 0.01, behind: 1 },
  { name: 'cylinders two frames behind', cost: 0.01, behind: 2 },
  { name: 'dear cylinders a frame behind', cost: 0.04, behind: 1 },
];

let failures = 0;
const check = (name, fn) => {
  try {
    fn();
  } catch (e) {
    failures++;
    console.error(`FAILED ${name}: ${e.message}`);
  }
};

for (const c of CASES) {
  // Quick frames: once the first guess is left behind, no frame over
  // twice the budget; once settled, every frame within the budget (with
  // room for the display's interval) and filling at least half its share;
  // and the frames' work never more than doubling from one to the next.
  check(`${c.name}: quick frames do not run away`, () => {
    const seen = frames(c);
    const settled = seen.slice(12);
    for (const [k, f] of seen.entries()) {
      if (k >= 8) assert.ok(f.gap <= 2 * BUDGET, `frame ${k}: ${f.gap.toFixed(0)} ms for ${f.segments}`);
      if (k > 0) assert.ok(f.segments <= 2 * Math.max(16384, seen[k - 1].segments), `frame ${k}: ${f.segments} after ${seen[k - 1].segments}`);
    }
    for (const f of settled) {
      assert.ok(f.gap <= 1.25 * SHARE + VSYNC, `a settled frame took ${f.gap.toFixed(0)} ms`);
      assert.ok(f.segments * c.cost >= 0.5 * SHARE, `a settled frame drew only ${f.segments}`);
    }
  });
  // One slow frame (half a second, a second and a half) once settled:
  // it counts, no frame after it takes over twice the budget, and from
  // the twelfth frame after it the cost is within half of the true one
  // again (drawn a frame behind or not at all, within a quarter from the
  // sixth), the frames filling the budget as before.
  for (const slowMs of [500, 1500]) {
    check(`${c.name}: the cost recovers after one slow frame of ${slowMs} ms`, () => {
      const slowAt = 30;
      const seen = frames({ ...c, slowAt, slowMs, n: 60 });
      const before = seen[slowAt - 1].segments;
      assert.ok(seen[slowAt].cost > 1.5 * c.cost, 'the slow frame did not count');
      for (const f of seen.slice(slowAt + 2)) assert.ok(f.gap <= 2 * BUDGET, `a frame of ${f.gap.toFixed(0)} ms after it`);
      const [after, within] = c.behind < 2 ? [6, 0.25] : [12, 0.5];
      for (const f of seen.slice(slowAt + after)) {
        assert.ok(Math.abs(f.cost / c.cost - 1) <= within, `the cost stayed at ${f.cost} for ${c.cost}`);
        assert.ok(f.segments >= (1 - within) * before, `frames of ${f.segments} after ${before}`);
      }
    });
  }
}

// The view draws no fewer than 1,024 cylinders in a slice; a slow frame
// once made the cost of one so high that slices stayed under the 4,096
// the cost was learnt from, and it never came down again.
check('slices held small by a slow frame still teach the cost', () => {
  const seen = frames({ cost: 0.01, behind: 1, slowAt: 5, slowMs: 1800, n: 40, least: 1024, guess: 0.003 });
  const f = seen[seen.length - 1];
  assert.ok(Math.abs(f.cost / 0.01 - 1) <= 0.25, `the cost stayed at ${f.cost}`);
  assert.ok(f.segments > 4096, `slices of ${f.segments}`);
});

// What says nothing is passed over: no segments, a time that is no number.
check('a frame of nothing, or of no time that is a number, teaches nothing', () => {
  for (const [ms, segments] of [[30, 0], [NaN, 5000], [-1, 5000], [Infinity, 0], [undefined, 5000]]) {
    const e = new SegmentCost(GUESS);
    e.learn(ms, segments);
    assert.equal(e.cost(), GUESS, `${ms} ms for ${segments}`);
    assert.equal(e.fits(SHARE), Math.floor(SHARE / GUESS));
  }
});

// A hidden page's hours-long frame counts as a long one, not as hours.
check('a frame of hours counts as a long one', () => {
  const e = new SegmentCost(GUESS);
  e.learn(3.6e6, 16384);
  assert.ok(Number.isFinite(e.cost()) && e.cost() < 0.1, `cost ${e.cost()}`);
});

if (failures) process.exit(1);
console.log('segment cost: every case holds');
