// The book's figures of examples/abop judged against npm lindenmayer.
//   node tests/abop/judge.mjs [--peer-only] PROGRAM
// For each deterministic figure of chapter 1 and each parametric one of
// chapter 2, the program's echo of the file (`-l FILE`, at the file's n) is
// the peer's word: the same modules and, for parametric words, the same
// values bit for bit, each value of the echo read back to a double; and
// its Plant.inc's cylinders are those of the tests' own turtle (turtle.mjs)
// walking the peer's word, in order, within the rounding of the program's
// floats and of six decimals, with the same colour. For the
// stochastic figures (1.27, 1.28), grown at every step 0..n under a table of
// seeds: each step's word is the last one with every module rewritten by
// one of its productions (so the word of step k is the same whatever n the
// run grows to), each production is chosen as often as its probability
// says within five binomial standard deviations of the counts, the same
// seed gives the same bytes and other seeds other plants, and neighbouring
// seeds choose alike no more often than independent draws would (where
// the words tell each module's choice apart, as Fig. 1.27's do).
// Small files of the notation's corners (an empty successor, conditions,
// the book's typography, the long arrow, values left to right) are grown
// by both sides the same way.
// --peer-only checks the reader and the peer on words written down here,
// without the program. Every run of the program is capped in time, in the
// bytes it may write to a file and in the bytes of its console.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { read } from './reader.mjs';
import {
  firstDifference, isStochastic, parseEcho, peerWord, wordText,
} from './peer.mjs';
import {
  choiceCounts, choices, derivable, withinBinomial,
} from './stochastic.mjs';
import { BookTurtle } from './turtle.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const examples = path.resolve(here, '../../examples/abop');

// The figures judged, by file. The stochastic ones are grown at every step
// from 0 to the file's n, under each of SEEDS.
const DETERMINISTIC = [
  '1.24a', '1.24b', '1.24c', '1.24d', '1.24e', '1.24f', '1.25', '1.26',
  '2.6a', '2.6b', '2.6c', '2.6d', '2.7a', '2.7b', '2.7c', '2.7d',
  '2.8a', '2.8b', '2.8c', '2.8d',
];
const STOCHASTIC = ['1.27', '1.28'];
const SEEDS = Array.from({ length: 24 }, (_, i) => i + 1);
const SIGMAS = 5;
// A level's own count is judged once it has this many choices: enough for a
// choice made once for a whole level to stand out.
const LEVEL_CHOICES = 30;

const RUN_SECONDS = 60;
const FILE_KIB = 256 * 1024; // ulimit -f, in KiB: what one run may write to a file
const CONSOLE_BYTES = 64 * 1024 * 1024;

let failures = 0;
function fail(message) {
  failures += 1;
  console.log(`abop: FAIL: ${message}`);
}
function pass(message) {
  console.log(`abop: ${message}`);
}

const figureFile = (figure) => path.join(examples, `fig${figure}.ls`);
const readFigure = (figure) => read(fs.readFileSync(figureFile(figure), 'utf8'));

// A module and the text about it, to show where two words part.
function around(word, i) {
  const from = Math.max(0, i - 6);
  return `${wordText(word.slice(from, i))}>>${wordText(word.slice(i, i + 1))}<<${wordText(word.slice(i + 1, i + 4))}`;
}

function compareWords(name, echo, peer) {
  const i = firstDifference(echo, peer);
  if (i < 0) return true;
  const what = i >= echo.length ? 'the echo ends'
    : i >= peer.length ? 'the echo goes on' : `the echo has ${wordText([echo[i]])}, the peer ${wordText([peer[i]])}`;
  fail(`${name}: the words part at module ${i} of ${peer.length}: ${what}\n`
    + `  echo: ${around(echo, i)}\n  peer: ${around(peer, i)}`);
  return false;
}

// Small files of the notation's corners where the peer and the book may
// part: each grown by the peer to the word written down (checkPeer), then
// by the program to the peer's word (checkNotation).
const NOTATION = [
  { name: 'an empty successor erases', lines: ['n = 2', 'axiom: AB', 'A -> \u03B5', 'B -> BA'], want: 'BA' },
  {
    name: 'a module no condition holds for is kept',
    lines: ['n = 4', 'axiom: A(1)', 'A(x) : x < 3 -> A(x + 1)B', 'B -> \u03B5'],
    want: 'A(3)',
  },
  {
    name: 'productions tried in order, the first whose condition holds',
    lines: ['n = 3', 'axiom: A(0)', 'A(x) : x >= 1 && x != 2 -> A(x + 1)C', 'A(x) : * -> A(x + 1)B'],
    want: 'A(3)BCB',
  },
  {
    name: 'the book\'s typography and a label',
    lines: ['\uFEFFderivation length: 1\r', 'angle: 5\r', '\u03C9: F\r', 'p1: F \u2192 \u2212F\u2227F\u2019\r'],
    want: "-F^F'",
  },
  {
    name: 'the long arrow and a comment after a production',
    lines: ['N = 2', 'DELTA = 90', 'Axiom: F', 'F --> F+F # the Koch-like step'],
    want: 'F+F+F+F',
  },
  {
    name: 'left to right, in doubles',
    lines: ['#define a 0.1', 'n = 1', 'axiom: A', 'A -> B(a + 0.2 + 0.3, a + (0.2 + 0.3), -0 * 1, 1 / 3)'],
    want: `B(${0.1 + 0.2 + 0.3},${0.1 + (0.2 + 0.3)},-0,${1 / 3})`,
  },
  {
    name: 'parameters that grow past the shortest texts\' exponents',
    lines: ['n = 3', 'axiom: A(1e-7, 1e20)', 'A(x, y) -> A(x / 3, y * 7)'],
    want: `A(${1e-7 / 3 / 3 / 3},${1e20 * 7 * 7 * 7})`,
  },
];

// ---------------------------------------------------------------- peer only

// Words written down by hand (and values computed here in JS from the
// book's constants), grown by the reader and the peer.
function checkPeer() {
  const cases = [
    { name: 'Fig. 1.24a, step 1', file: readFigure('1.24a'), n: 1, want: 'F[+F]F[-F]F' },
    {
      name: 'Fig. 1.24d, step 2', file: readFigure('1.24d'), n: 2,
      want: 'FF[+F[+X]F[-X]+X]FF[-F[+X]F[-X]+X]+F[+X]F[-X]+X',
    },
    {
      name: 'Fig. 2.8a, step 1', file: readFigure('2.8a'), n: 1,
      want: `!(${1 * 1.732})F(${200 * 1.109})/(45)!(1.732)F(50)[&(18.95)F(50)A]/(94.74)`
        + '[&(18.95)F(50)A]/(132.63)[&(18.95)F(50)A]',
    },
    {
      name: 'Fig. 2.6a, step 2', file: readFigure('2.6a'), n: 2,
      want: `!(10)F(1)[&(45)!(${10 * 0.707})F(0.6)[-(45)$C(${0.6 * 0.6},${10 * 0.707 * 0.707})]`
        + `C(${0.6 * 0.9},${10 * 0.707 * 0.707})]/(137.5)!(${10 * 0.707})F(0.9)`
        + `[&(45)B(${0.9 * 0.6},${10 * 0.707 * 0.707})]/(137.5)A(${0.9 * 0.9},${10 * 0.707 * 0.707})`,
    },
    ...NOTATION.map((c) => ({ ...c, file: read(c.lines.join('\n')) })),
  ];
  for (const c of cases) {
    const got = wordText(peerWord(c.file, c.n ?? c.file.n));
    if (got === c.want) pass(`peer: ${c.name}`);
    else fail(`peer: ${c.name}: ${got}, not ${c.want}`);
  }
  // The echo read back, "-0" and exponents included.
  const echo = 'F(0.5,-0,1e+21,1.5e-7)[+X]';
  const back = parseEcho(echo);
  if (wordText(back) === echo && Object.is(back[0].values[1], -0)) pass('peer: an echo read back');
  else fail(`peer: the echo ${echo} reads back as ${wordText(back)}`);

  // Choices recovered from two words of Fig. 1.27 and of Fig. 1.28, and a
  // word that no choice gives refused.
  const f127 = readFigure('1.27');
  const f128 = readFigure('1.28');
  const stochasticCases = [
    { name: 'Fig. 1.27', file: f127, before: 'F[-F]F', after: 'F[-F]F[-F[+F]F]F[+F]F[-F]F', counts: { F: [1, 1, 1] } },
    { name: 'Fig. 1.28', file: f128, before: 'SFS', after: 'SFSFS', counts: { S: [0, 1, 1] } },
    {
      name: 'Fig. 1.28 with a leaf', file: f128, before: 'SFS',
      after: "S[//&&L][//^^L]FSFS[//&&L][//^^L]FS", counts: { S: [2, 0, 0] },
    },
  ];
  for (const c of stochasticCases) {
    const counts = Object.fromEntries(choiceCounts(c.file, c.before, c.after));
    if (derivable(c.file, c.before, c.after) === -1 && JSON.stringify(counts) === JSON.stringify(c.counts)) {
      pass(`stochastic: ${c.name}: ${c.before} -> ${c.after}`);
    } else {
      fail(`stochastic: ${c.name}: ${c.before} -> ${c.after} gives ${JSON.stringify(counts)}`);
    }
  }
  const picked = choices(f127, 'F[-F]F', 'F[-F]F[-F[+F]F]F[+F]F[-F]F');
  if (JSON.stringify(picked) === '[2,1,0]') pass('stochastic: Fig. 1.27: the choices of each F read back');
  else fail(`stochastic: Fig. 1.27: the choices read back as ${JSON.stringify(picked)}, not [2,1,0]`);
  if (choices(f128, 'SFS', 'SFSFS') !== null) fail('stochastic: Fig. 1.28: SFS -> SFSFS read as one choice');
  const refused = [
    { name: 'a word cut short', before: 'F[-F]F', after: 'F[-F]F[-F[+F]F]F[+F]', at: 5 },
    { name: 'a word too long', before: 'FF', after: 'F[+F]FF[-F]F[+F]F', at: 2 },
    { name: 'a module rewritten twice', before: 'F+F', after: 'F[+F]F+F[-F]FF[-F]F', at: 3 },
  ];
  for (const c of refused) {
    const at = derivable(f127, c.before, c.after);
    if (at === c.at) pass(`stochastic: Fig. 1.27: ${c.name} is refused at module ${at}`);
    else fail(`stochastic: Fig. 1.27: ${c.name}: refused at ${at}, not ${c.at}`);
  }
}

// ---------------------------------------------------------------- program

// One run of the program in a folder of its own; returns its status, its
// console and the bytes of its Plant file.
function grow(program, file, extra) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'arbolith-abop-'));
  try {
    const inc = path.join(folder, 'plant.inc');
    const result = spawnSync('bash', ['-c', `ulimit -f ${FILE_KIB} && exec "$@"`, 'grow',
      program, '-l', file, ...extra, '-o', inc], {
      cwd: folder, encoding: 'latin1', timeout: RUN_SECONDS * 1000, maxBuffer: CONSOLE_BYTES,
    });
    const scene = fs.existsSync(inc) ? fs.readFileSync(inc, 'latin1') : '';
    if (result.error) {
      return { ok: false, why: `${result.error.code ?? result.error.message} (capped at ${RUN_SECONDS} s, ${CONSOLE_BYTES} bytes of console)` };
    }
    if (result.status !== 0) {
      return { ok: false, why: `exit status ${result.status ?? result.signal}: ${result.stderr.slice(0, 400)}` };
    }
    if (!result.stdout.endsWith('\n') || result.stdout.indexOf('\n') !== result.stdout.length - 1) {
      return { ok: false, why: `the console is not one line: ${JSON.stringify(result.stdout.slice(0, 200))}` };
    }
    return { ok: true, echo: result.stdout.slice(0, -1), scene };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

function checkDeterministic(program) {
  for (const figure of DETERMINISTIC) {
    const file = readFigure(figure);
    if (isStochastic(file)) throw new Error(`Fig. ${figure} is stochastic`);
    const name = `Fig. ${figure}, n = ${file.n}`;
    const run = grow(program, figureFile(figure), []);
    if (!run.ok) {
      fail(`${name}: ${run.why}`);
      continue;
    }
    let echo;
    try {
      echo = parseEcho(run.echo);
    } catch (error) {
      fail(`${name}: ${error.message}`);
      continue;
    }
    const peer = peerWord(file, file.n);
    if (compareWords(name, echo, peer)) pass(`${name}: the peer's word, ${peer.length} modules`);
    compareCylinders(name, file, peer, run.scene);
  }
}

// The program's cylinders against the tests' turtle walking the peer's
// word: as many, in the same order, each end and radius within the
// rounding of the program's floats (2^-24 of the value) and of the two
// six-decimal texts, the same colour.
const CYLINDER = /^ {3}cylinder \{ <([^>]*)>,<([^>]*)>, ([^ }]+)(?: texture \{ Arbolith_Colour\[(\d+)\] \})?\}$/u;
function compareCylinders(name, file, word, scene) {
  const got = [];
  for (const line of scene.split('\r\n')) {
    if (!line.startsWith('   cylinder')) continue;
    const m = line.match(CYLINDER);
    if (!m) {
      fail(`${name}: a cylinder record of another form: ${line}`);
      return;
    }
    got.push({ values: [...m[1].split(','), ...m[2].split(','), m[3]].map(Number), colour: Number(m[4] ?? 0) });
  }
  const want = [];
  const turtle = new BookTurtle({ delta: file.delta, tropism: file.tropism },
    (from, to, radius, colour) => want.push({ values: [...from, ...to, radius], colour }));
  turtle.walk(word);
  if (got.length !== want.length) {
    fail(`${name}: ${got.length} cylinders, the tests' turtle draws ${want.length}`);
    return;
  }
  let worst = 0;
  for (let i = 0; i < want.length; i += 1) {
    const off = want[i].values.findIndex((w, k) => {
      const g = got[i].values[k];
      const slack = 1e-6 + 1.2e-7 * Math.abs(w);
      worst = Math.max(worst, Math.abs(g - w) / slack);
      return !(Math.abs(g - w) <= slack);
    });
    if (off >= 0 || got[i].colour !== want[i].colour) {
      fail(`${name}: cylinder ${i + 1} of ${want.length}: the program's ${got[i].values.join(' ')}`
        + ` colour ${got[i].colour}, the tests' turtle's ${want[i].values.map((v) => v.toFixed(6)).join(' ')}`
        + ` colour ${want[i].colour}`);
      return;
    }
  }
  pass(`${name}: ${want.length} cylinders as the tests' turtle draws them (at most ${worst.toFixed(2)} of the rounding's slack)`);
}

function checkNotation(program) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'arbolith-abop-notation-'));
  try {
    NOTATION.forEach((c, i) => {
      const name = path.join(folder, `case${i}.ls`);
      fs.writeFileSync(name, c.lines.join('\n'));
      const file = read(c.lines.join('\n'));
      const run = grow(program, name, []);
      if (!run.ok) {
        fail(`notation: ${c.name}: ${run.why}`);
        return;
      }
      if (compareWords(`notation: ${c.name}`, parseEcho(run.echo), peerWord(file, file.n))) {
        pass(`notation: ${c.name}: the peer's word`);
      }
    });
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

function checkStochastic(program) {
  for (const figure of STOCHASTIC) {
    const file = readFigure(figure);
    const name = `Fig. ${figure}`;
    const probabilities = new Map([...file.productions]
      .filter(([, list]) => list.some((p) => p.probability !== null))
      .map(([letter, list]) => [letter, list.map((p) => p.probability)]));
    const totals = new Map([...probabilities].map(([letter, p]) => [letter, p.map(() => 0)]));
    let judged = true;
    const finals = [];
    const picks = []; // by seed: by step, the choices in the word's order, or null
    for (const seed of SEEDS) {
      const words = [];
      for (let k = 0; k <= file.n && judged; k += 1) {
        const run = grow(program, figureFile(figure), ['-d', String(k), '--random-seed', String(seed)]);
        if (!run.ok) {
          fail(`${name}, seed ${seed}, step ${k}: ${run.why}`);
          judged = false;
          break;
        }
        words.push(run.echo);
        if (k === file.n) finals.push(run);
      }
      if (!judged) break;
      const axiom = file.axiom.map((m) => m.letter).join('');
      if (words[0] !== axiom) {
        fail(`${name}, seed ${seed}: step 0 is ${words[0].slice(0, 80)}, not the axiom ${axiom}`);
        judged = false;
        break;
      }
      for (let k = 0; k < file.n; k += 1) {
        const at = derivable(file, words[k], words[k + 1]);
        if (at >= 0) {
          fail(`${name}, seed ${seed}: step ${k + 1} is not step ${k} rewritten; module ${at} of step ${k}`
            + ` (${words[k].slice(Math.max(0, at - 10), at + 10)}) is rewritten by none of its productions`);
          judged = false;
          break;
        }
        if (k === 0) picks.push([]);
        picks[picks.length - 1].push(choices(file, words[k], words[k + 1]));
        for (const [letter, counts] of choiceCounts(file, words[k], words[k + 1])) {
          const n = counts.reduce((a, b) => a + b, 0);
          counts.forEach((c, i) => { totals.get(letter)[i] += c; });
          if (n < LEVEL_CHOICES) continue;
          probabilities.get(letter).forEach((p, i) => {
            if (!withinBinomial(counts[i], n, p, SIGMAS)) {
              fail(`${name}, seed ${seed}, step ${k}: ${letter}'s production ${i + 1} chosen ${counts[i]} times`
                + ` of ${n}, beyond ${SIGMAS} standard deviations of ${p}`);
              judged = false;
            }
          });
        }
      }
      if (!judged) break;
    }
    if (!judged) continue;
    for (const [letter, counts] of totals) {
      const n = counts.reduce((a, b) => a + b, 0);
      const p = probabilities.get(letter);
      const off = counts.findIndex((c, i) => !withinBinomial(c, n, p[i], SIGMAS));
      if (off >= 0) {
        fail(`${name}: ${letter}'s production ${off + 1} chosen ${counts[off]} times of ${n},`
          + ` beyond ${SIGMAS} standard deviations of ${p[off]}`);
      } else {
        pass(`${name}: ${letter}'s productions chosen ${counts.join(', ')} times of ${n},`
          + ` for ${p.join(', ')}; every step the last one rewritten, under ${SEEDS.length} seeds`);
      }
    }
    if (probabilities.size === 1 && picks.every((bySeed) => bySeed.every((p) => p !== null))) {
      judgeNeighbours(name, picks, [...probabilities.values()][0]);
    }
    // The same seed, the same bytes; another seed, another plant; no seed,
    // the same plant every time.
    const again = grow(program, figureFile(figure), ['--random-seed', String(SEEDS[0])]);
    if (!again.ok || again.echo !== finals[0].echo || again.scene !== finals[0].scene) {
      fail(`${name}: seed ${SEEDS[0]} grown again gives other bytes`);
    } else {
      pass(`${name}: seed ${SEEDS[0]} grown again gives the same echo and Plant file`);
    }
    const distinct = new Set(finals.map((r) => r.echo)).size;
    if (distinct !== finals.length) fail(`${name}: ${SEEDS.length} seeds give only ${distinct} plants`);
    else pass(`${name}: ${SEEDS.length} seeds give ${distinct} plants`);
    const plain = [grow(program, figureFile(figure), []), grow(program, figureFile(figure), [])];
    if (!plain.every((r) => r.ok) || plain[0].echo !== plain[1].echo || plain[0].scene !== plain[1].scene) {
      fail(`${name}: without --random-seed, two runs differ`);
    } else {
      pass(`${name}: without --random-seed, two runs give the same bytes`);
    }
  }
}

// Neighbouring seeds choose independently: at the same step and the same
// place in the word, and one place apart, seeds s and s + 1 choose the same
// production as often as two independent draws would, sum of p squared.
function judgeNeighbours(name, picks, probabilities) {
  const same = probabilities.reduce((sum, p) => sum + p * p, 0);
  for (const shift of [0, 1, -1]) {
    let agree = 0;
    let pairs = 0;
    for (let s = 0; s + 1 < picks.length; s += 1) {
      picks[s].forEach((a, k) => {
        const b = picks[s + 1][k];
        for (let i = Math.max(0, -shift); i < a.length && i + shift < b.length; i += 1) {
          agree += a[i] === b[i + shift] ? 1 : 0;
          pairs += 1;
        }
      });
    }
    const what = `seeds s and s + 1 choose alike ${agree} times of ${pairs} at ${shift === 0 ? 'the same place' : `a shift of ${shift}`}`;
    if (withinBinomial(agree, pairs, same, SIGMAS)) pass(`${name}: ${what}, for ${same.toFixed(4)}`);
    else fail(`${name}: ${what}, beyond ${SIGMAS} standard deviations of ${same.toFixed(4)}`);
  }
}

const args = process.argv.slice(2);
const peerOnly = args[0] === '--peer-only';
if (peerOnly) args.shift();
if (args.length !== (peerOnly ? 0 : 1)) {
  console.error('usage: node tests/abop/judge.mjs [--peer-only] PROGRAM');
  process.exit(2);
}
checkPeer();
if (!peerOnly) {
  const program = path.resolve(args[0]);
  checkNotation(program);
  checkDeterministic(program);
  checkStochastic(program);
}
if (failures > 0) {
  console.log(`abop: ${failures} check(s) failed`);
  process.exit(1);
}
console.log('abop: every check passed');
