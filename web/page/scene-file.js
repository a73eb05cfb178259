// Reads a Plant.inc as the program writes it: its six header lines, one
// cylinder record a line, and the closing brace, CR LF line ends. A file
// cut off before its brace (a run that was ended) gives its whole records
// up to the cut; anything else that does not fit is named by its line.
// The same file with LF line ends (an editor's, or git's on checkout) is
// read as well, and said to be that: its first line end is the file's.

import { printable } from './texts.js';

const HEADER = [
  "// created by Tollmer's POV Arbolith",
  '',
  '',
  '',
  '#declare Plant =           //The actual L-System',
  ' union {',
];
const NUMBER = String.raw`(-?\d+\.\d{6}|-?1\.#INF00|-1\.#IND00|-?1\.#QNAN0)`;
const RECORD = new RegExp(
  String.raw`^   cylinder \{ <${NUMBER},${NUMBER},${NUMBER}>,<${NUMBER},${NUMBER},${NUMBER}>, ${NUMBER}\}$`,
);
// A record's parts in turn: its texts as they stand, and null for a number.
const PARTS = ['   cylinder { <', null, ',', null, ',', null, '>,<', null, ',', null, ',', null, '>, ', null, '}'];
const WHOLE_NUMBER = new RegExp(`^${NUMBER}`);
const NUMBER_START = /^-?(\d+(\.\d{0,6})?)?$/;
// The texts of values that are no ordinary numbers.
const SPECIAL = { '1.#INF00': Infinity, '-1.#INF00': -Infinity, '-1.#IND00': NaN, '1.#QNAN0': NaN, '-1.#QNAN0': NaN };
const valueOf = (text) => (text in SPECIAL ? SPECIAL[text] : Number(text));
// Characters past which a line can be no line of the program's: a record
// of seven numbers at a double's widest fixed-point text is far shorter. A
// file whose line runs on past this (one with no line feed, or CR alone)
// is refused there, not held whole as one string, which a file of
// gigabytes would not fit in.
const LONGEST_LINE = 65536;

// Whether text is the start of a record, as a file cut inside it ends.
function startsRecord(text) {
  let rest = text;
  for (const part of PARTS) {
    if (rest === '') return true;
    if (part === null) {
      const m = WHOLE_NUMBER.exec(rest);
      if (m && m[0].length < rest.length) {
        rest = rest.slice(m[0].length);
        continue;
      }
      return NUMBER_START.test(rest) || Object.keys(SPECIAL).some((t) => t.startsWith(rest));
    }
    if (rest.length <= part.length) return part.startsWith(rest);
    if (!rest.startsWith(part)) return false;
    rest = rest.slice(part.length);
  }
  return rest === '';
}

// A line as a message shows it: quoted, its control characters escaped
// (JSON's escapes leave DEL and the C1 ones raw), and cut after 80
// characters of what is shown, so that a binary file's escapes do not
// fill the screen.
function quoted(line) {
  let shown = '';
  for (const c of line) {
    const piece = printable(JSON.stringify(c).slice(1, -1));
    if (shown.length + piece.length > 80) return `"${shown}…"`;
    shown += piece;
  }
  return `"${shown}"`;
}

// The scene file from chunks of its bytes (an async iterable of
// Uint8Array). Keeps the first keep segments (7 floats each: start, end,
// radius) and refuses a file of more than bound. onProgress(records,
// bytes) is told now and then. The result: {segments, kept, drawn,
// bounds, truncated, lineEnds} (lineEnds 'CR LF' or 'LF'), {problem} for a
// file that does not fit, or
// {tooLarge} for one of more than bound records that fits up to there.
export async function readSceneFile(chunks, { keep, bound, onProgress = () => {} }) {
  let segments = new Float32Array(Math.min(keep, 4096) * 7);
  const lo = [Infinity, Infinity, Infinity];
  const hi = [-Infinity, -Infinity, -Infinity];
  let drawn = 0;
  let lineNo = 0;
  let ended = false; // the closing brace was read
  let problem = null;
  let tooLarge = false; // a file that fits, of more than bound records
  const decoder = new TextDecoder('latin1');
  let rest = '';
  let bytes = 0;
  let eol = null; // the file's line end: its first line's, '\r\n' or '\n'

  const widen = (x, y, z, r) => {
    if (!Number.isFinite(x) || !Number.isFinite(y) || !Number.isFinite(z) || !Number.isFinite(r)) return;
    const p = [x, y, z];
    for (let a = 0; a < 3; a++) {
      lo[a] = Math.min(lo[a], p[a] - r);
      hi[a] = Math.max(hi[a], p[a] + r);
    }
  };
  // One whole line, its CR LF taken off; false once the file cannot be read on.
  const line = (text) => {
    lineNo++;
    // One line end for the whole file.
    if (eol === '\n' && text.endsWith('\r')) {
      problem = `line ${lineNo} ends with CR LF, and line 1 with LF alone`;
      return false;
    }
    if (eol === '\r\n' && text.includes('\n')) {
      problem = `line ${lineNo} ends with LF alone, and line 1 with CR LF`;
      return false;
    }
    if (ended) {
      problem = `line ${lineNo} follows the closing brace: ${quoted(text)}`;
      return false;
    }
    if (lineNo <= HEADER.length) {
      if (text !== HEADER[lineNo - 1]) {
        problem = `line ${lineNo} should be ${quoted(HEADER[lineNo - 1])}, and is ${quoted(text)}`;
        return false;
      }
      return true;
    }
    if (text === '}') {
      ended = true;
      return true;
    }
    const m = RECORD.exec(text);
    if (!m) {
      problem = `line ${lineNo} is no cylinder record: ${quoted(text)}`;
      return false;
    }
    if (drawn >= bound) {
      tooLarge = true;
      return false;
    }
    const v = [1, 2, 3, 4, 5, 6, 7].map((i) => valueOf(m[i]));
    if (drawn < keep) {
      if (segments.length < (drawn + 1) * 7) {
        const more = new Float32Array(Math.min(keep, drawn * 2) * 7);
        more.set(segments);
        segments = more;
      }
      segments.set(v, drawn * 7);
    }
    widen(v[0], v[1], v[2], Math.abs(v[6]));
    widen(v[3], v[4], v[5], Math.abs(v[6]));
    drawn++;
    return true;
  };

  let lastTold = 0;
  for await (const chunk of chunks) {
    bytes += chunk.length;
    const text = rest + decoder.decode(chunk, { stream: true });
    if (eol === null) {
      const lf = text.indexOf('\n');
      if (lf >= 0) eol = lf > 0 && text[lf - 1] === '\r' ? '\r\n' : '\n';
    }
    // Until its first line end the file is one line, read on.
    const lines = eol === null ? [text] : text.split(eol);
    rest = lines.pop();
    for (const l of lines) {
      if (!line(l)) return tooLarge ? { tooLarge } : { problem };
    }
    // Read as a whole line, one this long fits no rule and is refused.
    if (rest.length > LONGEST_LINE && !line(rest)) return tooLarge ? { tooLarge } : { problem };
    if (drawn - lastTold >= 65536) {
      lastTold = drawn;
      onProgress(drawn, bytes);
    }
  }
  rest += decoder.decode();
  // The last line has no line end: the brace, or a record cut off.
  let truncated = true;
  if (rest === '}' && lineNo >= HEADER.length) {
    lineNo++;
    ended = true;
    truncated = false;
  } else if (rest.includes('\n')) {
    // A line feed without its CR: not this program's file.
    problem = `line ${lineNo + 1} ends without a CR: ${quoted(rest.slice(0, rest.indexOf('\n')))}`;
    return { problem };
  } else if (ended) {
    truncated = false;
    if (rest !== '') return { problem: `the closing brace is followed by ${quoted(rest)}` };
  }
  if (lineNo === 0 && rest === '') return { problem: 'the file is empty' };
  // What was cut must be the start of the line the file holds there.
  if (truncated && lineNo < HEADER.length && !HEADER[lineNo].startsWith(rest)) {
    return { problem: `line ${lineNo + 1} should be ${quoted(HEADER[lineNo])}, and is ${quoted(rest)}` };
  }
  if (truncated && lineNo >= HEADER.length && !startsRecord(rest)) {
    return { problem: `line ${lineNo + 1} is no cylinder record: ${quoted(rest)}` };
  }
  const none = !(lo[0] <= hi[0]);
  return {
    segments: segments.slice(0, Math.min(drawn, keep) * 7),
    kept: Math.min(drawn, keep),
    drawn,
    bounds: none ? [1, 1, 1, 0, 0, 0] : [...lo, ...hi],
    truncated,
    lineEnds: eol === '\n' ? 'LF' : 'CR LF',
  };
}
