// The peer's word of a file read by reader.mjs: npm lindenmayer rewrites
// it, step by step, as every L-system program builds a word. The word is a
// list of modules { letter, values: [double] }.
//
// An empty successor is given to the peer as an empty list: the peer keeps
// a symbol whose successor is the empty string, where the book erases it.
// A parametric production is a function of the peer's part that binds the
// formals to its values and computes the successor's arguments in JS
// doubles; a module that no production matches (every condition false, or
// no production with its number of parameters) is kept, as the peer keeps
// it. Stochastic files have no peer word: the peer draws from Math.random.
import LSystem from 'lindenmayer';

export function isParametric(file) {
  const withArgs = (list) => list.some((m) => m.args.length > 0);
  if (withArgs(file.axiom)) return true;
  for (const list of file.productions.values()) {
    for (const p of list) {
      if (p.formals.length > 0 || p.condition !== null || withArgs(p.successor)) return true;
    }
  }
  return false;
}

export function isStochastic(file) {
  for (const list of file.productions.values()) {
    if (list.some((p) => p.probability !== null)) return true;
  }
  return false;
}

export function peerWord(file, n) {
  if (isStochastic(file)) throw new Error('a stochastic file has no peer word');
  return isParametric(file) ? parametricWord(file, n) : plainWord(file, n);
}

// Letters only: the peer's string mode.
function plainWord(file, n) {
  const productions = {};
  for (const [letter, [p]] of file.productions) {
    const successor = p.successor.map((m) => m.letter).join('');
    productions[letter] = successor === '' ? [] : successor;
  }
  const system = new LSystem({
    axiom: file.axiom.map((m) => m.letter).join(''),
    productions,
  });
  system.iterate(n);
  return [...system.getString()].map((letter) => ({ letter, values: [] }));
}

// Modules as the peer's objects { symbol, params }.
function parametricWord(file, n) {
  const constants = file.constants;
  const evaluate = (modules, scope) => modules.map((m) => ({
    symbol: m.letter,
    params: m.args.map((a) => a(scope)),
  }));
  const productions = {};
  for (const [letter, list] of file.productions) {
    productions[letter] = ({ part }) => {
      const values = part.params ?? [];
      for (const p of list) {
        if (p.formals.length !== values.length) continue;
        const scope = new Map(constants);
        p.formals.forEach((name, i) => scope.set(name, values[i]));
        if (p.condition !== null && !p.condition(scope)) continue;
        return evaluate(p.successor, scope);
      }
      return false;
    };
  }
  const system = new LSystem({ axiom: evaluate(file.axiom, constants), productions });
  system.iterate(n);
  return system.getRaw().map((o) => ({ letter: o.symbol, values: o.params ?? [] }));
}

// A value as the echo prints it: the shortest text that reads back to the
// same double, as Number.prototype.toString writes it, and -0 as "-0".
export function valueText(v) {
  return Object.is(v, -0) ? '-0' : String(v);
}

export function wordText(word) {
  return word.map((m) => (m.values.length === 0
    ? m.letter
    : `${m.letter}(${m.values.map(valueText).join(',')})`)).join('');
}

// The echo read back: a module is a character, then "(" values ")" when it
// has parameters; each value read as a double.
export function parseEcho(text) {
  const word = [];
  let at = 0;
  while (at < text.length) {
    const letter = String.fromCodePoint(text.codePointAt(at));
    at += letter.length;
    let values = [];
    if (text[at] === '(') {
      const close = text.indexOf(')', at);
      if (close < 0) throw new Error(`the echo's module ${word.length} has no ')'`);
      values = text.slice(at + 1, close).split(',').map((t) => {
        const v = Number(t);
        if (t.trim() === '' || (Number.isNaN(v) && t !== 'NaN')) {
          throw new Error(`the echo's module ${word.length} holds '${t}', not a number`);
        }
        return v;
      });
      at = close + 1;
    }
    word.push({ letter, values });
  }
  return word;
}

// The first module where two words differ, or -1: the same letter and the
// same values, bit for bit (Object.is tells -0 from 0 and matches NaN).
export function firstDifference(a, b) {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; i += 1) {
    const x = a[i];
    const y = b[i];
    if (x.letter !== y.letter || x.values.length !== y.values.length
        || x.values.some((v, k) => !Object.is(v, y.values[k]))) return i;
  }
  return a.length === b.length ? -1 : length;
}
