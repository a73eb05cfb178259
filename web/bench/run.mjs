// The page's speed, measured (never asserted): a plant grown in the page's
// worker against the console program writing the same plant with its echo
// to /dev/null; from the growth's end to the view's first frame (its
// sketch) and to its full detail; and the longest gap between two painted
// frames of the page while it grows, while it draws, during a drag (20
// steps, 16 ms apart, as a hand moves) and in the redrawing after it;
// and how long the page takes to open from disk, and its longest gap
// between frames meanwhile (from its first painted frame to its first
// forecast). Every figure is a median over the runs. The drag's goals are
// checked against the medians: no gap over GAP_GOAL ms during the drag
// nor in the redrawing after it, and the redrawing (from the release to
// the full detail) no longer than the first drawing (from the growth's
// end to the full detail); a goal missed is said, and ends the benchmark
// with status 1 once every figure is out. Run under `taskset -c 0,1` for
// the browser on two processors.
// The page is timed from outside: the benchmark's own script, added to the
// page when it opens, watches its frames and its data-state and
// data-detail attributes; nothing in the page is there for it.
//   node web/bench/run.mjs PAGE.html NATIVE-PROGRAM [SEED DEPTH [RUNS]]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch, openPage } from '../test/browser.mjs';

const [pageArg, nativeArg, seed = 'd[ld][rd]d', depth = '10', runsArg = '3'] = process.argv.slice(2);
if (!pageArg || !nativeArg) {
  console.error('usage: node web/bench/run.mjs PAGE.html NATIVE-PROGRAM [SEED DEPTH [RUNS]]');
  process.exit(2);
}
const runs = Number(runsArg);
const GAP_GOAL = 250; // ms, the longest frame gap a drag and its redrawing may have
const DRAG_STEPS = 20;
const DRAG_PAUSE = 16; // ms between the drag's steps
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(0)} ms`;

// The console program: its echo to /dev/null, Plant.inc in a fresh folder.
const folder = mkdtempSync(join(tmpdir(), 'arbolith-bench-'));
const nativeTimes = [];
for (let i = 0; i < runs; i++) {
  const devnull = openSync('/dev/null', 'w');
  const started = process.hrtime.bigint();
  const run = spawnSync(resolve(nativeArg), [], {
    cwd: folder,
    input: `${seed}\n${depth}\nq\n`,
    stdio: ['pipe', devnull, 'inherit'],
  });
  nativeTimes.push(Number(process.hrtime.bigint() - started) / 1e6);
  if (run.status !== 0) throw new Error(`the console program ended with ${run.status}`);
}
rmSync(folder, { recursive: true, force: true });

// Every painted frame's time, and every change of the two attributes.
function watch() {
  const w = (window.benchWatch = { frames: [], events: [] });
  const frame = (t) => {
    w.frames.push(t);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const seen = (what, value) => w.events.push({ what, value, at: performance.now() });
  addEventListener('DOMContentLoaded', () => {
    // The engine is ready when the first forecast is shown.
    new MutationObserver((changes, observer) => {
      w.ready = performance.now();
      observer.disconnect();
    }).observe(document.getElementById('forecast'), { childList: true, characterData: true, subtree: true });
    new MutationObserver((changes) => {
      for (const c of changes) seen(c.attributeName, c.target.getAttribute(c.attributeName));
    }).observe(document.body, { attributes: true, subtree: true, attributeFilter: ['data-state', 'data-detail'] });
  });
}

// The longest gap between two painted frames that overlaps from..to.
const gapIn = (frames, from, to) => {
  let gap = 0;
  for (let k = 1; k < frames.length; k++) {
    if (frames[k] > from && frames[k - 1] < to) gap = Math.max(gap, frames[k] - frames[k - 1]);
  }
  return gap;
};

const browser = await launch();
const results = [];
let message = '';
for (let i = 0; i < runs; i++) {
  const page = await openPage(browser, resolve(pageArg), '', null, watch);
  await page.waitForFunction(() => document.getElementById('forecast').textContent !== '');
  // The page's opening: its view's first frames are drawn while the
  // engine compiles.
  await page.waitForTimeout(300);
  const load = await page.evaluate(() => ({
    loaded: performance.getEntriesByType('navigation')[0].loadEventEnd,
    ready: window.benchWatch.ready,
    frames: window.benchWatch.frames.slice(),
  }));
  await page.fill('#seed', seed);
  await page.fill('#depth', depth);
  const clicked = await page.evaluate(() => performance.now());
  await page.click('#grow');
  await page.waitForFunction(() => !['idle', 'growing'].includes(document.body.dataset.state), null, { timeout: 300000 });
  message = await page.textContent('#message');
  await page.waitForFunction(() => document.getElementById('view').dataset.detail === 'full', null, { timeout: 300000 });
  // A drag of 20 steps across the view, 16 ms apart, then its rest and
  // redrawing.
  const box = await page.locator('#view').boundingBox();
  const x0 = box.x + box.width / 2, y0 = box.y + box.height / 2;
  await page.mouse.move(x0, y0);
  const dragged = await page.evaluate(() => performance.now());
  await page.mouse.down();
  for (let step = 1; step <= DRAG_STEPS; step++) {
    await page.mouse.move(x0 + (200 * step) / DRAG_STEPS, y0 + (30 * step) / DRAG_STEPS);
    await page.waitForTimeout(DRAG_PAUSE);
  }
  await page.mouse.up();
  const released = await page.evaluate(() => performance.now());
  await page.waitForTimeout(400);
  await page.waitForFunction(() => document.getElementById('view').dataset.detail === 'full', null, { timeout: 300000 });
  const w = await page.evaluate(() => ({ ...window.benchWatch, now: performance.now() }));
  const done = w.events.find((e) => e.what === 'data-state' && !['idle', 'growing'].includes(e.value) && e.at > clicked).at;
  const after = (value, from) => w.events.find((e) => e.what === 'data-detail' && value.includes(e.value) && e.at >= from);
  const first = after(['sketch', 'partial', 'full'], done).at;
  const full = after(['full'], done).at;
  const again = after(['full'], released).at;
  results.push({
    loaded: load.loaded,
    ready: load.ready,
    gapOpening: gapIn(load.frames, load.frames[0], Math.max(load.ready, load.frames[0] + 500)),
    growth: done - clicked,
    first: first - done,
    full: full - done,
    gapGrowing: gapIn(w.frames, clicked, done),
    gapDrawing: gapIn(w.frames, done, full),
    gapDrag: gapIn(w.frames, dragged, released),
    gapRedraw: gapIn(w.frames, released, again),
    redraw: again - released,
    dragTime: released - dragged,
  });
  await page.context().close();
}
await browser.close();

const native = median(nativeTimes);
const m = (key) => median(results.map((r) => r[key]));
const worst = (key) => Math.max(...results.map((r) => r[key]));
console.log(`${seed}, depth ${depth}: ${message} (median of ${runs} runs)`);
console.log(`  page opened from disk to its load event: ${ms(m('loaded'))}`);
console.log(`  page opened to the first forecast:       ${ms(m('ready'))} (the engine compiled)`);
console.log(`  longest frame gap, opening:              ${ms(m('gapOpening'))} (worst run ${ms(worst('gapOpening'))}; from the first frame to the forecast, or 500 ms)`);
console.log(`  console program, echo to /dev/null:      ${ms(native)}`);
console.log(`  page, Grow to the growth's end:          ${ms(m('growth'))}`);
console.log(`  growth's end to the first frame:         ${ms(m('first'))}`);
console.log(`  growth's end to the full detail:         ${ms(m('full'))}`);
console.log(`  longest frame gap, growing:              ${ms(m('gapGrowing'))} (worst run ${ms(worst('gapGrowing'))})`);
console.log(`  longest frame gap, drawing:              ${ms(m('gapDrawing'))} (worst run ${ms(worst('gapDrawing'))})`);
console.log(`  longest frame gap, drag of 20 steps:     ${ms(m('gapDrag'))} (worst run ${ms(worst('gapDrag'))}; the drag dispatched in ${ms(m('dragTime'))})`);
console.log(`  longest frame gap, redrawing after it:   ${ms(m('gapRedraw'))} (worst run ${ms(worst('gapRedraw'))})`);
console.log(`  release to the full detail again:        ${ms(m('redraw'))} (worst run ${ms(worst('redraw'))})`);
const goals = [
  [`no frame gap over ${GAP_GOAL} ms during the drag`, m('gapDrag') <= GAP_GOAL],
  [`no frame gap over ${GAP_GOAL} ms in the redrawing after it`, m('gapRedraw') <= GAP_GOAL],
  ['the redrawing no longer than the first drawing', m('redraw') <= m('full')],
];
for (const [goal, met] of goals) console.log(`  goal: ${goal}: ${met ? 'met' : 'MISSED'}`);
if (goals.some(([, met]) => !met)) process.exitCode = 1;
