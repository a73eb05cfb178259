// The JavaScript peer of `arbolith -l FILE [-d N]`, for the benchmark: the
// word of step n of an L-system file (examples/abop) built whole by
// lindenmayer, echoed on standard output, and walked by lindenmayer's
// finals with a book turtle of its own into Plant.inc in the current
// folder, one cylinder line per F. The file is read by the tests' reader
// and walked by the tests' turtle (tests/abop/reader.mjs, turtle.mjs). Deterministic files only: stochastic ones would
// draw from Math.random, not from the program's seed.
//   node bench/peer/figure.js FILE [N]
import fs from 'node:fs';
import LSystem from 'lindenmayer';
import { read } from '../../tests/abop/reader.mjs';
import { BookTurtle, cylinderLine } from '../../tests/abop/turtle.mjs';
import { Sink } from './sink.js';

const HEADER = "// created by Tollmer's POV Arbolith\r\n\r\n\r\n\r\n"
  + '#declare Plant =           //The actual L-System\r\n union {\r\n';

const [name, steps] = process.argv.slice(2);
const file = read(fs.readFileSync(name, 'utf8'));
const n = steps === undefined ? file.n : Number.parseInt(steps, 10);
for (const list of file.productions.values()) {
  if (list.some((p) => p.probability !== null)) throw new Error(`${name} is stochastic`);
}
const parametric = file.axiom.some((m) => m.args.length > 0)
  || [...file.productions.values()].flat().some((p) => p.formals.length > 0 || p.successor.some((m) => m.args.length > 0));

const productions = {};
let axiom;
if (parametric) {
  const evaluate = (modules, scope) => modules.map((m) => ({ symbol: m.letter, params: m.args.map((a) => a(scope)) }));
  for (const [letter, list] of file.productions) {
    productions[letter] = ({ part }) => {
      const values = part.params ?? [];
      for (const p of list) {
        if (p.formals.length !== values.length) continue;
        const scope = new Map(file.constants);
        p.formals.forEach((formal, i) => scope.set(formal, values[i]));
        if (p.condition !== null && !p.condition(scope)) continue;
        return evaluate(p.successor, scope);
      }
      return false;
    };
  }
  axiom = evaluate(file.axiom, file.constants);
} else {
  for (const [letter, [p]] of file.productions) {
    const successor = p.successor.map((m) => m.letter).join('');
    // The peer keeps a symbol whose successor is '': the book erases it.
    productions[letter] = successor === '' ? [] : successor;
  }
  axiom = file.axiom.map((m) => m.letter).join('');
}

const scene = new Sink(fs, fs.openSync('Plant.inc', 'w'));
const echo = new Sink(fs, 1);
scene.write(HEADER);
const turtle = new BookTurtle({ delta: file.delta, tropism: file.tropism },
  (from, to, radius, colour) => scene.write(cylinderLine(from, to, radius, colour)));
const system = new LSystem({ axiom, productions, finals: turtle.finals() });
system.iterate(n);
if (parametric) {
  for (const part of system.getRaw()) {
    // The program's text of a value: the shortest that reads back, -0 as "-0".
    const values = part.params.map((v) => (Object.is(v, -0) ? '-0' : String(v)));
    echo.write(values.length === 0 ? part.symbol : `${part.symbol}(${values.join(',')})`);
  }
} else {
  echo.write(system.getString());
}
echo.write('\n');
echo.flush();
system.final();
scene.write('}');
scene.flush();
fs.closeSync(scene.fd);
