// node tests/web/texts.mjs
// The page's texts (web/page/texts.js) against texts written down: control
// characters escaped for a message, the characters an echo says the
// program does not know, and the console's command for a plant.
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { commandFor, listed, printable, unknownIn } from '../../web/page/texts.js';

const PRINTABLE = [
  ['Plant.inc', 'Plant.inc'],
  ['\u0089PNG\r\n\u001a\n\u0000', '\\u0089PNG\\u000d\\u000a\\u001a\\u000a\\u0000'],
  ['a\u007fb\u009fc\u00a0d', 'a\\u007fb\\u009fc\u00a0d'],
  ['é ü ✓', 'é ü ✓'],
];

// An echo as the console prints it (latin1 here: one character a byte) →
// the characters named.
const UNKNOWN = [
  ['d[ld]d\n', []],
  ['dError!!!\nz[ld]\n', ['z']],
  // aQd[bd]Z at depth 2, as tests/runs.table has it.
  ['Error!!!\naError!!!\nQError!!!\naError!!!\nQd[Error!!!\nbd]Error!!!\nZd[Error!!!\nbError!!!\naError!!!\nQd[Error!!!\nbd]Error!!!\nZd]Error!!!\nZ\n', ['a', 'Q', 'b', 'Z']],
  // dé[lüd] at depth 1: each byte of é and ü after an Error!!! of its own.
  ['dError!!!\n\xc3Error!!!\n\xa9[lError!!!\n\xc3Error!!!\n\xbcd]\n', ['é', 'ü']],
  // The empty seed: its walk meets the terminator, no character of it.
  ['Error!!!\n\x00\n', []],
  ['Error!!!\n\x01d\n', ['\\u0001']],
  // "Error!!!" typed in a seed is echoed by the letters it has.
  ['Error!!!\nEError!!!\nrError!!!\nrError!!!\noError!!!\nrError!!!\n!Error!!!\n!Error!!!\n!\n', ['E', 'r', 'o', '!']],
];

const LISTED = [
  [[], ''],
  [['z'], 'z'],
  [['a', 'b'], 'a and b'],
  [['a', 'Q', 'b', 'Z'], 'a, Q, b and Z'],
];

// {seed (its characters as UTF-8, or a Buffer of its bytes), depth, file}
// → the command; tests/web/texts.mjs also runs each under bash, in the C
// locale and in a UTF-8 one, to see that the shell hands the program the
// seed's very bytes.
const COMMANDS = [
  ['dd', 21, 'Plant.glb', 'arbolith -s dd -d 21 -o Plant.glb'],
  ['d[ld][rd]d', 11, 'Plant.obj', "arbolith -s 'd[ld][rd]d' -d 11 -o Plant.obj"],
  ['L-dX-lY/id', 7, 'Plant.glb', 'arbolith -s L-dX-lY/id -d 7 -o Plant.glb'],
  ["d'd*d$d", 8, 'Plant.glb', "arbolith -s 'd'\\''d*d$d' -d 8 -o Plant.glb"],
  ['d~d!d', 9, 'Plant.glb', "arbolith -s 'd~d!d' -d 9 -o Plant.glb"],
  ['d\u0001d\\\'', 9, 'Plant.glb', "arbolith -s $'d\\x01d\\\\\\'' -d 9 -o Plant.glb"],
  ['d\u0085d', 9, 'Plant.glb', "arbolith -s $'d\\xc2\\x85d' -d 9 -o Plant.glb"],
  ['$(touch x)`id`', 9, 'Plant.glb', "arbolith -s '$(touch x)`id`' -d 9 -o Plant.glb"],
  // A seed cut at 100 bytes inside a character: the bytes that are left.
  [Buffer.from('d'.repeat(98) + '\xe2\x9c', 'latin1'), 21, 'Plant.glb', `arbolith -s $'${'d'.repeat(98)}\\xe2\\x9c' -d 21 -o Plant.glb`],
  [Buffer.from([0xc3, 0xa9, 0xc3]), 21, 'Plant.glb', "arbolith -s $'é\\xc3' -d 21 -o Plant.glb"],
  ['', 9, 'Plant.glb', "arbolith -s '' -d 9 -o Plant.glb"],
];

const failures = [];
const text = (v) => JSON.stringify(v);
for (const [given, shown] of PRINTABLE) {
  const got = printable(given);
  if (got !== shown) failures.push(`printable(${text(given)}) is ${text(got)}, not ${text(shown)}`);
}
for (const [echo, names] of UNKNOWN) {
  const got = unknownIn(Buffer.from(echo, 'latin1'));
  if (text(got) !== text(names)) failures.push(`unknownIn(${text(echo)}) is ${text(got)}, not ${text(names)}`);
}
for (const [names, words] of LISTED) {
  if (listed(names) !== words) failures.push(`listed(${text(names)}) is ${text(listed(names))}, not ${text(words)}`);
}
for (const [seed, depth, file, command] of COMMANDS) {
  const bytes = typeof seed === 'string' ? Buffer.from(seed, 'utf8') : seed;
  const got = commandFor(new Uint8Array(bytes), depth, file);
  if (got !== command) failures.push(`commandFor(${text(seed)}, ${depth}) is ${got}, not ${command}`);
  // Pasted into bash, the command hands the program the seed's bytes and
  // nothing else runs: arbolith here is a function that prints its
  // second argument's bytes and its count of arguments.
  for (const locale of ['C', 'C.UTF-8']) {
    const shell = spawnSync('bash', ['--norc', '--noprofile', '-c', `arbolith() { printf '%s' "$2" | od -An -v -tx1 | tr -d ' \\n'; echo " $#"; }; ${got}`], {
      cwd: tmpdir(),
      env: { PATH: process.env.PATH, LC_ALL: locale },
      encoding: 'utf8',
    });
    const handed = `${bytes.toString('hex')} 6\n`;
    if (shell.stdout !== handed) failures.push(`bash (${locale}) hands ${text(shell.stdout)} for ${got}, not ${text(handed)}`);
  }
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`the page's texts are the written-down ones: ${PRINTABLE.length} escaped, ${UNKNOWN.length} echoes, ${LISTED.length} lists, ${COMMANDS.length} commands`);
