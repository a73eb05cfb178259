// The page's speed, measured (never asserted): a plant grown in the page's
// worker against the console program writing the same plant with its echo
// to /dev/null, and the time from Grow to the view's first frame. Every
// figure is a median over the runs.
//   node web/bench/run.mjs PAGE.html NATIVE-PROGRAM [SEED DEPTH [RUNS]]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch, openPage } from '../test/browser.mjs';
import { grow } from '../test/page.mjs';

const [pageArg, nativeArg, seed = 'd[ld][rd]d', depth = '10', runsArg = '3'] = process.argv.slice(2);
if (!pageArg || !nativeArg) {
  console.error('usage: node web/bench/run.mjs PAGE.html NATIVE-PROGRAM [SEED DEPTH [RUNS]]');
  process.exit(2);
}
const runs = Number(runsArg);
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

const browser = await launch();
const page = await openPage(browser, resolve(pageArg));
await page.evaluate(() => {
  window.arbolithTimeFrames = true;
});
const times = [];
let segments = '';
for (let i = 0; i < runs; i++) {
  const end = await grow(page, seed, depth, 120000);
  if (end !== 'done') throw new Error(`the page ended ${end}: ${await page.textContent('#message')}`);
  await page.waitForFunction(() => window.arbolithTimes);
  times.push(await page.evaluate(() => window.arbolithTimes));
  segments = await page.textContent('#message');
  await page.evaluate(() => {
    window.arbolithTimes = undefined;
  });
}
await browser.close();

const native = median(nativeTimes);
const grown = median(times.map((t) => t.grown));
console.log(`${seed}, depth ${depth}: ${segments} (median of ${runs} runs)`);
console.log(`  console program, echo to /dev/null:   ${ms(native)}`);
console.log(`  page's worker, the engine's growth:   ${ms(grown)} (${(grown / native).toFixed(2)} x the console)`);
console.log(`  page's worker, the view's matrices:   ${ms(median(times.map((t) => t.matrices)))}`);
console.log(`  worker's answer to the first frame:   ${ms(median(times.map((t) => t.answerToFrame)))}`);
console.log(`  Grow to the first frame, handed over: ${ms(median(times.map((t) => t.growToFrame)))}`);
console.log(`  Grow to the first frame, drawn:       ${ms(median(times.map((t) => t.growToDrawn)))}`);
