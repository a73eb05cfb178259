// The figure peer grows the program's plant: the same echo, byte for byte,
// and the same cylinders in the same order, each number within rounding of
// the program's (the peer's turtle computes in doubles with JavaScript's
// sine and cosine, the program's rounds every end to a float). The peer
// draws no polygons. Needs the built program, build/arbolith, or the one
// ARBOLITH names; run by hand:
//   (cd bench/peer && npm ci && npm test)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const program = process.env.ARBOLITH
  ?? path.resolve(here, '../../../build/arbolith');
const peer = path.resolve(here, '../figure.js');
const examples = path.resolve(here, '../../../examples/abop');

// Runs one side in a fresh folder; returns its console and its cylinders'
// numbers, a list a record.
function run(command, args) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'arbolith-figure-'));
  try {
    const echo = execFileSync(command, args, { cwd: folder, encoding: 'latin1' });
    const cylinders = fs.readFileSync(path.join(folder, 'Plant.inc'), 'latin1').split('\r\n')
      .filter((line) => line.startsWith('   cylinder {'))
      .map((line) => line.match(/-?\d+\.\d{6}/g).map(Number));
    return { echo, cylinders };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// A float's rounding grows along the path with the plant's size.
const near = (a, b, scale) => Math.abs(a - b) <= 2e-6 + 1e-6 * scale;

const figures = [
  { figure: '1.24a', n: 3, records: 125 },
  { figure: '1.24d', n: 5, records: 422 },
  { figure: '1.25', n: 4, records: 135 },
  { figure: '1.26', n: 3, records: 41 },
  { figure: '2.6d', n: 6, records: 63 },
  { figure: '2.7a', n: 6, records: 63 },
  { figure: '2.8d', n: 4, records: 161 },
];

for (const { figure, n, records } of figures) {
  test(`the figure peer grows Fig. ${figure} at n = ${n} as the program does`, () => {
    const file = path.join(examples, `fig${figure}.ls`);
    const want = run(program, ['-l', file, '-d', String(n)]);
    const got = run(process.execPath, [peer, file, String(n)]);
    assert.equal(got.echo, want.echo);
    assert.equal(want.cylinders.length, records);
    assert.equal(got.cylinders.length, want.cylinders.length);
    const scale = Math.max(0, ...want.cylinders.flat().map(Math.abs));
    want.cylinders.forEach((line, at) => {
      line.forEach((value, i) => {
        assert.ok(near(value, got.cylinders[at][i], scale),
          `record ${at + 1}, number ${i + 1}: program ${value}, peer ${got.cylinders[at][i]}`);
      });
    });
  });
}
