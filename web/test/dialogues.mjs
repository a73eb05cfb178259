// The dialogues the page is held to: the two fields, and what a user types
// at the console for the same answers.
const typed = (seed, depth) => `${seed}\n${depth}\nq\n`;
const row = (name, seed, depth, stdin = typed(seed, depth)) => ({ name, seed, depth, stdin });

export const DIALOGUES = [
  row('the readme session', 'd[ld]d', '2'),
  row('bush', 'd[ld][rd]d', '4'),
  row('spire', 'd[lid][rod]d', '4'),
  row('midpoints on every level', 'dRJREdLJLE[ld]', '4'),
  row('negative factors', 'L-dX-lY/id[rd]', '5'),
  row('a NaN that travels on', `${'L~'.repeat(45)}L0dld[rd]L-d`, '2'),
  row('headings growing by level', 'X~Y~d[ld][id]', '6'),
  row('shrinking to the smallest subnormal', 'L9R9dddd', '6'),
  row('unknown characters', 'aQd[bd]Z', '2'),
  row('a modifier at the end', 'dL', '1'),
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
  row('the empty seed', '', '2', ''),
  // The field's first word is the seed; the console would take the
  // second for the depth.
  row('a seed of two words', 'ld d', '3', 'ld\n3\nq\n'),
  row('a seed of 150 characters', 'ld'.repeat(75), '1'),
];
