// The JavaScript peer of arbolith, for the whole-run benchmark: the same
// dialogue on standard input (seed, depth, exit answer) and the same kind of
// Plant.inc in the current folder, the plant's string built by lindenmayer
// (axiom the seed, every `d` rewritten to the seed again, depth - 1 times)
// and walked by lindenmayer's finals with a turtle of its own. It is a peer
// for speed, not for bytes: the turtle computes in doubles, so the last
// decimal of a coordinate may differ from the program's.
//   printf 'd[ld][rd]d\n7\nq\n' | node bench/peer/grow.js
import fs from 'node:fs';
import LSystem from 'lindenmayer';
import { CLOSE, readSeed, tokenize } from './seed.js';
import { Sink } from './sink.js';
import { Turtle } from './turtle.js';

const HEADER = "// created by Tollmer's POV Arbolith\r\n\r\n\r\n\r\n"
  + '#declare Plant =           //The actual L-System\r\n union {\r\n';

const input = fs.readFileSync(0, 'latin1').split('\n');
const seed = readSeed(input[0] ?? '');
const depth = Number.parseInt(input[1] ?? '', 10) || 0;

const file = new Sink(fs, fs.openSync('Plant.inc', 'w'));
const console = new Sink(fs, 1);
file.write(HEADER);
console.write('Please enter string (up to 100 characters)\nenter depth(up to 10): ');

const { symbols, modifiers, unknowns } = tokenize(seed);
const turtle = new Turtle((line) => file.write(line));

// Each final carries out its command and echoes it, as the program does.
const finals = {
  l: () => { turtle.left(); console.write('l'); },
  r: () => { turtle.right(); console.write('r'); },
  i: () => { turtle.in(); console.write('i'); },
  o: () => { turtle.out(); console.write('o'); },
  '[': () => { turtle.push(); console.write('['); },
  ']': () => { turtle.pop(); console.write(']'); },
  // Only the deepest level's `d`s are left in the final string.
  d: () => { turtle.draw(); console.write('d'); },
  [CLOSE]: () => { console.write('d'); },
};
for (const [symbol, { field, factor, echo }] of modifiers) {
  finals[symbol] = () => { turtle.scale(field, factor); console.write(echo); };
}
for (const [symbol, echo] of unknowns) {
  finals[symbol] = () => { console.write(echo); };
}

// A `d` below the depth is the whole seed again, then the echo of its `d`.
const plant = new LSystem({
  axiom: symbols,
  productions: { d: symbols + CLOSE },
  finals,
});
plant.iterate(Math.max(depth, 1) - 1);
plant.final();

console.write('\nexit: ');
console.flush();
file.write('}');
file.flush();
fs.closeSync(file.fd);
