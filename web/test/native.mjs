// The console program's answers for a dialogue, in a fresh folder: what it
// printed and the Plant.inc it left.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The caps on every run: a fault that grows a plant without end must end
// its test, not fill the disk or hang it. The largest file a test expects
// is some 100 MB (depth 10), the slowest run a few seconds.
const FILE_CAP = 1 << 30; // bytes of each file the program writes
const TIME_CAP = 120000; // milliseconds of waiting

// Runs the program in `folder` under the caps (prlimit sets its file size
// limit; a write past it raises SIGXFSZ or fails), throwing what went
// wrong when it did not end well.
function runCapped(program, args, folder, stdin) {
  const run = spawnSync('prlimit', [`--fsize=${FILE_CAP}`, '--', program, ...args], {
    cwd: folder,
    input: stdin,
    maxBuffer: 1 << 30,
    timeout: TIME_CAP,
    killSignal: 'SIGKILL',
  });
  const what = `${program} ${args.join(' ')}`.trim();
  if (run.error?.code === 'ETIMEDOUT') throw new Error(`${what} was stopped after ${TIME_CAP} ms`);
  if (run.error) throw new Error(`${what}: ${run.error.message}`);
  if (run.signal === 'SIGXFSZ') throw new Error(`${what} wrote past the cap of ${FILE_CAP} bytes`);
  if (run.status !== 0) {
    throw new Error(`${what} ended with ${run.status ?? run.signal}: ${run.stderr}`);
  }
  return run;
}

export const PROMPTS = Buffer.from('Please enter string (up to 100 characters)\nenter depth(up to 10): ');
export const EXIT = Buffer.from('exit: ');

export function runNative(program, stdin) {
  const folder = mkdtempSync(join(tmpdir(), 'arbolith-page-'));
  try {
    const run = runCapped(program, [], folder, stdin);
    return { console: run.stdout, file: readFileSync(join(folder, 'Plant.inc')) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The console program's .glb and .obj of a seed and a depth, from its
// command line, under the page's names (the .obj names its Plant.mtl).
export function runNativeMeshes(program, seed, depth) {
  const folder = mkdtempSync(join(tmpdir(), 'arbolith-page-'));
  try {
    const args = ['-q', '-s', seed, '-d', depth, '-o', 'Plant.glb', '-o', 'Plant.obj'];
    runCapped(program, args, folder);
    return { glb: readFileSync(join(folder, 'Plant.glb')), obj: readFileSync(join(folder, 'Plant.obj')) };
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

// The console program's "arbolith -l FILE [--random-seed S] -o Plant.inc
// -o Plant.glb -o Plant.obj" of an L-system text (the page's names): its echo and files; or, for a
// text it refuses, {refused: its standard error}.
// meshes false: Plant.inc alone, for a plant whose meshes would be large.
export function runNativeLSystem(program, text, randomSeed = '', meshes = true) {
  const folder = mkdtempSync(join(tmpdir(), 'arbolith-page-'));
  try {
    writeFileSync(join(folder, 'plant.ls'), text);
    const args = ['-l', 'plant.ls', '-o', 'Plant.inc', ...(meshes ? ['-o', 'Plant.glb', '-o', 'Plant.obj'] : [])];
    if (randomSeed) args.push('--random-seed', randomSeed);
    const run = spawnSync('prlimit', [`--fsize=${FILE_CAP}`, '--', program, ...args], {
      cwd: folder,
      maxBuffer: 1 << 30,
      timeout: TIME_CAP,
      killSignal: 'SIGKILL',
    });
    if (run.status === 2) return { refused: run.stderr.toString('utf8') };
    if (run.status !== 0) throw new Error(`${program} ${args.join(' ')} ended with ${run.status ?? run.signal}: ${run.stderr}`);
    const read = (name) => readFileSync(join(folder, name));
    return { echo: run.stdout, inc: read('Plant.inc'), ...(meshes ? { glb: read('Plant.glb'), obj: read('Plant.obj') } : {}) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
