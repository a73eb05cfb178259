// What two words of a stochastic file, of steps k and k + 1 of one plant,
// tell of its choices. Words are strings of letters (the figures' stochastic
// files have no parameters).

// The successors a letter may be rewritten to: those of its productions,
// or the letter itself when it has none.
function successors(file, letter) {
  const list = file.productions.get(letter);
  if (list === undefined) return [letter];
  return list.map((p) => p.successor.map((m) => m.letter).join(''));
}

// Whether `after` is `before` with every module rewritten by one of its
// successors. Returns -1 when it is, else the first module of `before`
// whose rewriting cannot be matched. The set of places in `after` that the
// rewriting of `before`'s first i modules may reach is kept whole, since
// successors may be prefixes of one another (S, SFS) and a place may be
// reached by more than one choice.
export function derivable(file, before, after) {
  let reach = new Set([0]);
  for (let i = 0; i < before.length; i += 1) {
    const next = new Set();
    for (const at of reach) {
      for (const s of successors(file, before[i])) {
        if (after.startsWith(s, at)) next.add(at + s.length);
      }
    }
    if (next.size === 0) return i;
    reach = next;
  }
  return reach.has(after.length) ? -1 : before.length;
}

// The production chosen for each module of `before` that has several, in
// the word's order (a list of indices), when `after` tells them apart
// (Fig. 1.27's successors do); null when two choices give the same word
// (Fig. 1.28's S, SFS) or none does.
export function choices(file, before, after) {
  const reaches = [new Set([0])];
  for (let i = 0; i < before.length; i += 1) {
    const next = new Set();
    for (const at of reaches[i]) {
      for (const s of successors(file, before[i])) {
        if (after.startsWith(s, at)) next.add(at + s.length);
      }
    }
    reaches.push(next);
  }
  if (!reaches[before.length].has(after.length)) return null;
  const picked = [];
  let end = after.length;
  for (let i = before.length - 1; i >= 0; i -= 1) {
    const list = successors(file, before[i]);
    const ways = [];
    for (const at of reaches[i]) {
      list.forEach((s, index) => {
        if (at + s.length === end && after.startsWith(s, at)) ways.push({ at, index });
      });
    }
    if (ways.length !== 1) return null;
    if (list.length > 1) picked.push(ways[0].index);
    end = ways[0].at;
  }
  return picked.reverse();
}

function tally(text) {
  const counts = new Map();
  for (const c of text) counts.set(c, (counts.get(c) ?? 0) + 1);
  return counts;
}

// How often each stochastic production was chosen from `before` to `after`:
// a Map letter -> [count of production 1, 2, ...]. The module counts of
// `after` are those of the deterministic rewriting of `before`'s other
// modules plus sum over choices of count * that successor's counts, with
// the counts of one letter summing to its number in `before`: a linear
// system solved exactly (its columns are independent for the figures'
// files, or this throws).
export function choiceCounts(file, before, after) {
  const stochastic = [...file.productions]
    .filter(([, list]) => list.some((p) => p.probability !== null));
  const rest = new Map(tally(after));
  const columns = []; // { letter, index, counts }
  const letters = new Set(tally(after).keys());
  const number = tally(before);
  for (const c of before) {
    if (stochastic.some(([letter]) => letter === c)) continue;
    for (const [d, k] of tally(successors(file, c)[0])) rest.set(d, (rest.get(d) ?? 0) - k);
  }
  for (const [letter] of stochastic) {
    successors(file, letter).forEach((s, index) => {
      const counts = tally(s);
      for (const d of counts.keys()) letters.add(d);
      columns.push({ letter, index, counts });
    });
  }
  // Rows: one for each letter of the alphabet, one for each stochastic
  // letter's total.
  const rows = [];
  for (const d of letters) {
    rows.push({ coefficients: columns.map((col) => col.counts.get(d) ?? 0), value: rest.get(d) ?? 0 });
  }
  for (const [letter] of stochastic) {
    rows.push({
      coefficients: columns.map((col) => (col.letter === letter ? 1 : 0)),
      value: number.get(letter) ?? 0,
    });
  }
  const solution = solve(rows, columns.length).map(Math.round);
  for (const row of rows) {
    const sum = row.coefficients.reduce((s, a, j) => s + a * solution[j], 0);
    if (sum !== row.value) {
      throw new Error('the module counts of the two words fit no choice of the productions');
    }
  }
  const result = new Map(stochastic.map(([letter, list]) => [letter, list.map(() => 0)]));
  columns.forEach((col, j) => { result.get(col.letter)[col.index] = solution[j]; });
  if (solution.some((c) => c < 0)) throw new Error('a production chosen a negative number of times');
  return result;
}

// Least squares by the normal equations, Gaussian elimination with pivoting.
function solve(rows, size) {
  const m = Array.from({ length: size }, () => new Array(size + 1).fill(0));
  for (const { coefficients: a, value } of rows) {
    for (let i = 0; i < size; i += 1) {
      for (let j = 0; j < size; j += 1) m[i][j] += a[i] * a[j];
      m[i][size] += a[i] * value;
    }
  }
  for (let col = 0; col < size; col += 1) {
    let pivot = col;
    for (let r = col + 1; r < size; r += 1) if (Math.abs(m[r][col]) > Math.abs(m[pivot][col])) pivot = r;
    if (m[pivot][col] === 0) throw new Error('the successors\' module counts are not independent');
    [m[col], m[pivot]] = [m[pivot], m[col]];
    for (let r = 0; r < size; r += 1) {
      if (r === col) continue;
      const f = m[r][col] / m[col][col];
      for (let c = col; c <= size; c += 1) m[r][c] -= f * m[col][c];
    }
  }
  return m.map((row, i) => row[size] / row[i]);
}

// Whether a count of k among n draws of probability p lies within `sigmas`
// standard deviations of the binomial's mean.
export function withinBinomial(k, n, p, sigmas) {
  return Math.abs(k - n * p) <= sigmas * Math.sqrt(n * p * (1 - p));
}
