// The tests' own reader of an L-system file, kept apart from the program's
// so that the judge does not share the program's mistakes. It reads what the
// figures of examples/abop use, as the manual page writes it: comments,
// "#define", the directives, labels, the three arrows, conditions,
// probabilities before the arrow or after the successor, and parametric
// modules; anything else it does not know throws, naming the line.
//
// read(text) returns
//   { n, delta, tropism, axiom, productions, constants }
// where axiom is a list of modules { letter, args: [expression] } and
// productions maps a letter to its productions, in the file's order:
//   { formals: [name], condition: expression | null,
//     probability: number | null, successor: [module] }.
// An expression is a function of a scope (a Map of names to doubles: the
// constants, and a production's formals over them) that computes its value
// in JS doubles, left to right, as written.

const TYPOGRAPHY = [
  ['\u2212', '-'], // minus sign
  ['\u2227', '^'], // logical and, the book's wedge
  ['\u2019', "'"], // right single quotation mark
  ['\u2192', '->'], // rightwards arrow
];

export function read(text) {
  let source = text.replace(/^\uFEFF/u, '');
  for (const [from, to] of TYPOGRAPHY) source = source.split(from).join(to);
  const constants = new Map();
  const file = { n: null, delta: null, tropism: null, axiom: null, productions: new Map() };
  source.split(/\r?\n/u).forEach((raw, index) => {
    const where = `line ${index + 1}`;
    const define = raw.match(/^\s*#define\s+([A-Za-z_][A-Za-z_0-9]*)\s+(.+)$/u);
    if (define) {
      constants.set(define[1], expression(define[2].replace(/#.*$/u, ""), where)(constants));
      return;
    }
    const line = raw.replace(/#.*$/u, '').trim();
    if (line === '') return;
    let m;
    if (line.includes('->')) {
      production(line.replace(/^p\d+\s*:\s*/iu, ''), where, file.productions);
    } else if ((m = line.match(/^(?:n|derivation length)\s*[:=]\s*(\d+)$/iu))) {
      file.n = Number(m[1]);
    } else if ((m = line.match(/^(?:delta|angle)\s*[:=]\s*(.+)$/iu))) {
      file.delta = expression(m[1], where)(constants);
    } else if ((m = line.match(/^tropism\s*:\s*(.+)$/iu))) {
      file.tropism = splitTopLevel(m[1], ',').map((e) => expression(e, where)(constants));
    } else if ((m = line.match(/^(?:axiom|w|\u03C9|omega)\s*:\s*(.*)$/iu))) {
      file.axiom = modules(m[1], where);
    } else {
      throw new Error(`${where}: neither a directive nor a production: ${line}`);
    }
  });
  file.constants = constants;
  if (file.n === null || file.axiom === null) throw new Error('the file has no n or no axiom');
  return file;
}

// One production line, its label gone; added to productions.
function production(line, where, productions) {
  const text = line.replace(/-->/gu, '->');
  const arrow = text.indexOf('->');
  if (arrow < 0) throw new Error(`${where}: not a production: ${line}`);
  let left = text.slice(0, arrow).trim();
  let right = text.slice(arrow + 2).trim();
  let probability = null;
  let condition = null;
  // After the successor: "succ : 0.33", the last colon outside parentheses.
  const tail = splitTopLevel(right, ':');
  if (tail.length === 2) {
    right = tail[0].trim();
    probability = Number(tail[1].trim());
  } else if (tail.length > 2) {
    throw new Error(`${where}: more than one ':' after the arrow`);
  }
  const head = splitTopLevel(left, ':');
  if (head.length === 2) {
    left = head[0].trim();
    const c = head[1].trim();
    condition = c === '*' ? null : expression(c, where);
  } else if (head.length > 2) {
    throw new Error(`${where}: more than one ':' before the arrow`);
  }
  // Before the arrow: "F (0.33)", a number where formals would stand.
  const before = left.match(/^(\S)\s*\(\s*([0-9.]+(?:e[-+]?\d+)?)\s*\)$/iu);
  let letter;
  let formals = [];
  if (before) {
    letter = before[1];
    probability = Number(before[2]);
  } else {
    const m = left.match(/^(\S)\s*(?:\(([^)]*)\))?$/u);
    if (!m) throw new Error(`${where}: not a predecessor: ${left}`);
    letter = m[1];
    formals = m[2] === undefined ? [] : m[2].split(',').map((s) => s.trim());
  }
  const successor = right === '\u03B5' ? [] : modules(right, where);
  if (!productions.has(letter)) productions.set(letter, []);
  productions.get(letter).push({ formals, condition, probability, successor });
}

// A word as written: letters, each with its parenthesised arguments.
function modules(text, where) {
  const list = [];
  let at = 0;
  const blank = () => { while (at < text.length && /\s/u.test(text[at])) at += 1; };
  for (blank(); at < text.length; blank()) {
    const letter = String.fromCodePoint(text.codePointAt(at));
    at += letter.length;
    blank();
    let args = [];
    if (text[at] === '(') {
      const close = matching(text, at, where);
      args = splitTopLevel(text.slice(at + 1, close), ',').map((e) => expression(e, where));
      at = close + 1;
    }
    list.push({ letter, args });
  }
  return list;
}

function matching(text, open, where) {
  let depth = 0;
  for (let at = open; at < text.length; at += 1) {
    if (text[at] === '(') depth += 1;
    if (text[at] === ')' && --depth === 0) return at;
  }
  throw new Error(`${where}: unbalanced parentheses`);
}

// Splits at every separator outside parentheses.
function splitTopLevel(text, separator) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let at = 0; at < text.length; at += 1) {
    if (text[at] === '(') depth += 1;
    else if (text[at] === ')') depth -= 1;
    else if (text[at] === separator && depth === 0) {
      parts.push(text.slice(start, at));
      start = at + 1;
    }
  }
  parts.push(text.slice(start));
  return parts;
}

// An expression: + - * / unary minus, parentheses, comparisons, && || !,
// and the functions whose JS results are exact (sqrt is correctly rounded
// by IEEE 754). Returns a function of the scope.
const FUNCTIONS = {
  sqrt: Math.sqrt, abs: Math.abs, floor: Math.floor, ceil: Math.ceil,
  min: Math.min, max: Math.max,
};

function expression(text, where) {
  const tokens = text.match(/\s*(\d+\.?\d*(?:e[-+]?\d+)?|\.\d+(?:e[-+]?\d+)?|[A-Za-z_][A-Za-z_0-9]*|<=|>=|==|!=|&&|\|\||[-+*/()<>!,])/giu);
  if (tokens === null || tokens.join('').replace(/\s/gu, '') !== text.replace(/\s/gu, '')) {
    throw new Error(`${where}: an expression the tests do not read: ${text}`);
  }
  const list = tokens.map((t) => t.trim());
  let at = 0;
  const peek = () => list[at];
  const take = (t) => {
    if (list[at] !== t) throw new Error(`${where}: expected ${t} in ${text}`);
    at += 1;
  };
  const binary = (next, ops) => () => {
    let left = next();
    while (ops[peek()]) {
      const op = ops[list[at++]];
      const l = left;
      const r = next();
      left = (s) => op(l(s), r(s));
    }
    return left;
  };
  const b = (v) => (v ? 1 : 0);
  const primary = () => {
    const t = list[at++];
    if (t === undefined) throw new Error(`${where}: the expression ends early: ${text}`);
    if (t === '(') {
      const e = or();
      take(')');
      return e;
    }
    if (t === '-') { const e = primary(); return (s) => -e(s); }
    if (t === '+') { const e = primary(); return (s) => +e(s); }
    if (t === '!') { const e = primary(); return (s) => b(!e(s)); }
    if (/^[\d.]/u.test(t)) { const v = Number(t); return () => v; }
    if (peek() === '(') {
      const f = FUNCTIONS[t];
      if (!f) throw new Error(`${where}: a function the tests do not compute: ${t}`);
      take('(');
      const args = [or()];
      while (peek() === ',') { take(','); args.push(or()); }
      take(')');
      return (s) => f(...args.map((a) => a(s)));
    }
    return (s) => {
      if (!s.has(t)) throw new Error(`${where}: undefined name ${t}`);
      return s.get(t);
    };
  };
  const product = binary(primary, { '*': (x, y) => x * y, '/': (x, y) => x / y });
  const sum = binary(product, { '+': (x, y) => x + y, '-': (x, y) => x - y });
  const order = binary(sum, {
    '<': (x, y) => b(x < y), '<=': (x, y) => b(x <= y),
    '>': (x, y) => b(x > y), '>=': (x, y) => b(x >= y),
  });
  const equal = binary(order, { '==': (x, y) => b(x === y), '!=': (x, y) => b(x !== y) });
  const and = binary(equal, { '&&': (x, y) => b(x && y) });
  const or = binary(and, { '||': (x, y) => b(x || y) });
  const e = or();
  if (at !== list.length) throw new Error(`${where}: more after the expression: ${text}`);
  return e;
}
