// The dialogues the page is held to: each a row of the console's golden
// table (tests/runs.table), named as there, whose input is what the console
// is given here; the page gets the row's two answers in its fields. The
// table's expected bytes judge the console, and the console judges the page.
import { readFileSync } from 'node:fs';

// A field of the table as bytes: {N*TEXT} stands for TEXT N times,
// innermost first, then the escapes \n, \r, \t, \\ and \xHH, as the C++
// reader (tests/process/runs_table.h) takes them; any other is refused.
export function tableText(field) {
  let s = field;
  for (let close = s.indexOf('}'); close >= 0; close = s.indexOf('}')) {
    const open = s.lastIndexOf('{', close);
    const star = s.indexOf('*', open);
    if (open < 0 || star > close || star === open + 1) throw new Error(`a brace that is no {N*TEXT}: ${field}`);
    const n = Number(s.slice(open + 1, star));
    s = s.slice(0, open) + s.slice(star + 1, close).repeat(n) + s.slice(close + 1);
  }
  const escapes = { n: '\n', r: '\r', t: '\t', '\\': '\\' };
  const text = s.replace(/\\(x[0-9A-Fa-f]{2}|.?)/g, (all, c) => {
    if (c in escapes) return escapes[c];
    if (c.length === 3) return String.fromCharCode(parseInt(c.slice(1), 16));
    throw new Error(`an escape the table does not use: ${field}`);
  });
  return Buffer.from(text, 'latin1');
}

const table = new Map();
for (const line of readFileSync(new URL('../../tests/runs.table', import.meta.url), 'latin1').split('\n')) {
  if (line === '' || line.startsWith('#')) continue;
  const [name, input] = line.split('\t');
  table.set(name, tableText(input));
}

// typed: what the two fields are at the console, up to the exit answer;
// the table's input must be that and at most one more line.
const row = (name, seed, depth, typed = `${seed}\n${depth}\n`) => {
  const stdin = table.get(name);
  if (!stdin) throw new Error(`"${name}" is no row of tests/runs.table`);
  const start = Buffer.from(typed, 'utf8');
  const rest = stdin.subarray(start.length).toString('latin1');
  if (!stdin.subarray(0, start.length).equals(start) || !/^[^\n]*\n?$/.test(rest)) {
    throw new Error(`"${name}": the table's input is not ${JSON.stringify(typed)} and an exit answer`);
  }
  return { name, seed, depth, stdin };
};

export const DIALOGUES = [
  row('readme session', 'd[ld]d', '2'),
  row('bush', 'd[ld][rd]d', '4'),
  row('spire', 'd[lid][rod]d', '4'),
  row('midpoints on every level', 'dRJREdLJLE[ld]', '4'),
  row('negative factors', 'L-dX-lY/id[rd]', '5'),
  row('a NaN that travels on', `${'L~'.repeat(45)}L0dld[rd]L-d`, '2'),
  row('headings growing by level', 'X~Y~d[ld][id]', '6'),
  row('shrinking to the smallest subnormal', 'L9R9dddd', '6'),
  row('unknown characters', 'aQd[bd]Z', '2'),
  row('modifier at the end', 'dL', '1'),
  row('a character beyond ASCII, as UTF-8', 'dé[lüd]', '2'),
  row('depth that is no number', 'd[ld]d', 'x'),
  row('depth 0x1f of seed d', 'd', '0x1f'),
  row('a signed depth', 'd[ld]', '+7'),
  row('octal depth with a digit left over', 'dd', '08'),
  row('depth beyond 32767', 'd', '99999'),
  row('negative depth', 'd[ld]d', '-3'),
  row('an empty depth', 'd[ld]d', ''),
  row('a depth after blanks, with words after it', 'd[ld]d', '  3 more'),
  // An empty field is the input ending at the seed prompt: nothing typed.
  row('input ends at the seed read', '', '2', ''),
  // The field's first word is the seed; the console would take the
  // second for the depth.
  row('ld at depth 3, the first word of a seed of two words', 'ld d', '3', 'ld\n3\n'),
  row('a seed of 150 characters', 'ld'.repeat(75), '1'),
];
