// The peer grows the program's plant: the same echo, byte for byte, and the
// same cylinders, each number within rounding of the program's (the peer's
// turtle computes in doubles, the program's in floats). Needs the built
// program, build/arbolith, or the one ARBOLITH names; run by hand:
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
const peer = path.resolve(here, '../grow.js');

// Runs one side in a fresh folder; returns its console and Plant.inc.
function run(command, args, input) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'arbolith-peer-'));
  try {
    const echo = execFileSync(command, args, { cwd: folder, input, encoding: 'latin1' });
    const scene = fs.readFileSync(path.join(folder, 'Plant.inc'), 'latin1');
    return { echo, scene };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const NUMBER = /-?\d+\.\d{6}/g;

// Every number of a scene's lines, line by line.
function numbers(scene) {
  return scene.split('\r\n').map((line) => (line.match(NUMBER) ?? []).map(Number));
}

// A float of the program's against the peer's double: the program rounds
// every position to a float, so its error grows along the path with the
// plant's size, the largest magnitude in it (scale), whatever the value's
// own; then the sixth decimal of each.
function near(a, b, scale) {
  return Math.abs(a - b) <= 2e-6 + 1e-6 * scale;
}

const plants = [
  { name: 'the bush', seed: 'd[ld][rd]d', depth: 3, records: 64 },
  { name: 'a new heading at every draw', seed: 'ldldldld', depth: 3, records: 64 },
  { name: 'turns and scales on every level', seed: 'dX9Y8[id][od]d', depth: 3, records: 64 },
  { name: 'a length left negative by the terminator', seed: 'ddL', depth: 3, records: 8 },
  { name: 'an unknown command between segments', seed: 'dQd', depth: 2, records: 4 },
  { name: 'a modifier whose argument is a d', seed: 'Ldd[Rd]', depth: 2, records: 1 },
  { name: 'no segments', seed: 'lrio[]', depth: 3, records: 0 },
];

for (const { name, seed, depth, records } of plants) {
  test(`the peer grows ${name} as the program does (${seed}, depth ${depth})`, () => {
    const input = `${seed}\n${depth}\nq\n`;
    const want = run(program, [], input);
    const got = run(process.execPath, [peer], input);
    assert.equal(got.echo, want.echo);
    const wantLines = numbers(want.scene);
    const gotLines = numbers(got.scene);
    assert.equal(wantLines.filter((line) => line.length === 7).length, records);
    assert.equal(gotLines.length, wantLines.length);
    // The header and the brace are the same text; only the numbers may differ.
    assert.equal(got.scene.replace(NUMBER, '#'), want.scene.replace(NUMBER, '#'));
    const scale = Math.max(0, ...wantLines.flat().map(Math.abs));
    wantLines.forEach((line, at) => {
      line.forEach((value, i) => {
        assert.ok(near(value, gotLines[at][i], scale),
          `line ${at + 1}, number ${i + 1}: program ${value}, peer ${gotLines[at][i]}`);
      });
    });
  });
}
