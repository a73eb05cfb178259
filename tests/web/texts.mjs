// node tests/web/texts.mjs
// The page's texts (web/page/texts.js) against texts written down: control
// characters escaped for a message, the characters an echo says the
// program does not know, and the console's command for a plant.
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

// {seed, depth, file} → the command.
const COMMANDS = [
  ['dd', 21, 'Plant.glb', 'arbolith -s dd -d 21 -o Plant.glb'],
  ['d[ld][rd]d', 11, 'Plant.obj', "arbolith -s 'd[ld][rd]d' -d 11 -o Plant.obj"],
  ['L-dX-lY/id', 7, 'Plant.glb', 'arbolith -s L-dX-lY/id -d 7 -o Plant.glb'],
  ["d'd*d$d", 8, 'Plant.glb', "arbolith -s 'd'\\''d*d$d' -d 8 -o Plant.glb"],
  ['d~d!d', 9, 'Plant.glb', "arbolith -s 'd~d!d' -d 9 -o Plant.glb"],
  ['d\u0001d\\\'', 9, 'Plant.glb', "arbolith -s $'d\\x01d\\\\\\'' -d 9 -o Plant.glb"],
  ['d\u0085d', 9, 'Plant.glb', "arbolith -s $'d\\u0085d' -d 9 -o Plant.glb"],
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
  const got = commandFor(seed, depth, file);
  if (got !== command) failures.push(`commandFor(${text(seed)}, ${depth}) is ${got}, not ${command}`);
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`the page's texts are the written-down ones: ${PRINTABLE.length} escaped, ${UNKNOWN.length} echoes, ${LISTED.length} lists, ${COMMANDS.length} commands`);
