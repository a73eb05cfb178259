// node tests/web/scene_file.mjs
// The page's reader of a Plant.inc (web/page/scene-file.js) on files
// written down: the program's own, with CR LF line ends; the same with LF
// line ends, as an editor or git leaves it, read with its count and said
// to be LF; files whose line ends are mixed, refused by the line; and a
// line that does not fit shown escaped and cut.
import { readSceneFile } from '../../web/page/scene-file.js';

// d[ld] at depth 1, as the console writes it.
const LINES = [
  "// created by Tollmer's POV Arbolith",
  '',
  '',
  '',
  '#declare Plant =           //The actual L-System',
  ' union {',
  '   cylinder { <0.000000,0.000000,0.000000>,<0.000000,10.000000,0.000000>, 2.000000}',
  '   cylinder { <0.000000,10.000000,0.000000>,<-5.000000,18.660254,0.000000>, 2.000000}',
  '}',
];
const CRLF = LINES.join('\r\n');
const LF = LINES.join('\n');
const lastEnd = (text, eol) => text.slice(0, text.lastIndexOf(eol));

const CASES = [
  { name: 'CR LF', text: CRLF, want: { drawn: 2, truncated: false, lineEnds: 'CR LF' } },
  { name: 'LF', text: LF, want: { drawn: 2, truncated: false, lineEnds: 'LF' } },
  { name: 'LF, cut inside its last record', text: LF.slice(0, LF.indexOf('-5.0')), want: { drawn: 1, truncated: true, lineEnds: 'LF' } },
  { name: 'LF, read a byte at a time', text: LF, chunk: 1, want: { drawn: 2, truncated: false, lineEnds: 'LF' } },
  { name: 'CR LF, cut between its CR and LF', text: CRLF, chunk: LINES[0].length + 1, want: { drawn: 2, truncated: false, lineEnds: 'CR LF' } },
  { name: 'LF with a line of CR LF', text: LF.replace(' union {\n', ' union {\r\n'), want: { problem: 'line 6 ends with CR LF, and line 1 with LF alone' } },
  { name: 'CR LF with a line of LF', text: CRLF.replace(' union {\r\n', ' union {\n'), want: { problem: 'line 6 ends with LF alone, and line 1 with CR LF' } },
  // A binary file: its first line with every control character escaped,
  // cut after 80 characters of what is shown.
  { name: 'a binary file', text: `\x7fELF\x02\x01${'A'.repeat(100)}\n`, want: { problem: `line 1 should be "// created by Tollmer's POV Arbolith", and is "\\u007fELF\\u0002\\u0001${'A'.repeat(59)}…"` } },
  { name: 'LF, then a brace and more', text: `${lastEnd(LF, '\n')}\n}\nx`, want: { problem: 'the closing brace is followed by "x"' } },
];

async function* chunksOf(bytes, size) {
  for (let at = 0; at < bytes.length; at += size) yield bytes.subarray(at, at + size);
}

const failures = [];
for (const c of CASES) {
  const bytes = Buffer.from(c.text, 'latin1');
  const read = await readSceneFile(chunksOf(bytes, c.chunk ?? 65536), { keep: 16, bound: 16 });
  const got = read.problem ? { problem: read.problem } : { drawn: read.drawn, truncated: read.truncated, lineEnds: read.lineEnds };
  if (JSON.stringify(got) !== JSON.stringify(c.want)) failures.push(`${c.name}: ${JSON.stringify(got)}, not ${JSON.stringify(c.want)}`);
  // The records are the same numbers whatever the line ends.
  if (!read.problem && (read.segments[4] !== 10 || (read.drawn > 1 && read.segments[10] !== -5))) {
    failures.push(`${c.name}: the segments read are ${Array.from(read.segments)}`);
  }
}
// A line that runs on (a file of zeros, or one whose lines end in CR
// alone) is refused by its line once it is longer than any of the
// program's, not read whole into one string: here long before the 16 MiB
// given are read.
for (const [name, start, problem] of [
  ['zeros', '', 'line 1 should be "// created by Tollmer\'s POV Arbolith", and is "\\u0000'],
  ['a record that runs on', lastEnd(LF, '\n').slice(0, LF.indexOf('   cylinder')), 'line 7 is no cylinder record: "\\u0000'],
]) {
  let given = 0;
  async function* runningOn() {
    yield Buffer.from(start, 'latin1');
    for (; given < 256; given++) yield new Uint8Array(65536);
  }
  const read = await readSceneFile(runningOn(), { keep: 16, bound: 16 });
  if (!(read.problem ?? '').startsWith(problem) || given > 4) {
    failures.push(`${name}: ${given} chunks of 64 KiB read, then ${JSON.stringify(read.problem ?? read)}`);
  }
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`the reader takes a Plant.inc as written down in ${CASES.length} files`);
