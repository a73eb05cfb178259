// The console program's answers for a dialogue, in a fresh folder: what it
// printed and the Plant.inc it left.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const PROMPTS = Buffer.from('Please enter string (up to 100 characters)\nenter depth(up to 10): ');
export const EXIT = Buffer.from('exit: ');

export function runNative(program, stdin) {
  const folder = mkdtempSync(join(tmpdir(), 'arbolith-page-'));
  try {
    const run = spawnSync(program, [], { cwd: folder, input: stdin, maxBuffer: 1 << 30 });
    if (run.status !== 0) throw new Error(`${program} ended with ${run.status}`);
    return { console: run.stdout, file: readFileSync(join(folder, 'Plant.inc')) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The console program's .glb and .obj of a seed and a depth, from its
// command line.
export function runNativeMeshes(program, seed, depth) {
  const folder = mkdtempSync(join(tmpdir(), 'arbolith-page-'));
  try {
    const args = ['-q', '-s', seed, '-d', depth, '-o', 'p.glb', '-o', 'p.obj'];
    const run = spawnSync(program, args, { cwd: folder, maxBuffer: 1 << 30 });
    if (run.status !== 0) throw new Error(`${program} ended with ${run.status}: ${run.stderr}`);
    return { glb: readFileSync(join(folder, 'p.glb')), obj: readFileSync(join(folder, 'p.obj')) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The echo: the console's text between the depth prompt and the exit
// prompt, which the page does not print; it ends with the console's line end.
export function echoOf(consoleText) {
  const head = consoleText.subarray(0, PROMPTS.length);
  const tail = consoleText.subarray(consoleText.length - EXIT.length);
  if (!head.equals(PROMPTS) || !tail.equals(EXIT)) throw new Error('not a whole dialogue');
  return consoleText.subarray(PROMPTS.length, consoleText.length - EXIT.length);
}
