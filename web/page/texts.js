// Texts the page makes from what it was given: a text as a message shows
// it, the characters the echo says the program does not know, and the
// console's command for a plant. Held to written-down texts by
// tests/web/texts.mjs.

// text with every control character (C0, DEL and C1) as its \uXXXX
// escape, as JSON writes the C0 ones: a message shows each as something
// to read, never as a raw byte that a line cannot break at.
export function printable(text) {
  return text.replace(/[\u0000-\u001f\u007f-\u009f]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

const ERROR = new TextEncoder().encode('Error!!!\n');

// The characters an echo (its bytes) says the program does not know: the
// byte after each "Error!!!" and its line end, read as UTF-8 in turn (the
// bytes of "é" come one after each "Error!!!"), each named once, in the
// order first met. The terminator, the byte 0 that an empty seed's walk
// meets, is not a character of the seed and is left out.
export function unknownIn(echo) {
  const bytes = [];
  for (let at = 0; at + ERROR.length < echo.length; at++) {
    let is = true;
    for (let k = 0; k < ERROR.length && is; k++) is = echo[at + k] === ERROR[k];
    if (!is) continue;
    const b = echo[at + ERROR.length];
    if (b !== 0) bytes.push(b);
    at += ERROR.length;
  }
  return [...new Set(new TextDecoder().decode(Uint8Array.from(bytes)))].map(printable);
}

// "a", "a and b", "a, b and c".
export function listed(names) {
  return names.length <= 1 ? names.join('') : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
}

// The console's command that writes file for a seed (its bytes as the
// engine read them) and depth (a number), quoted for a POSIX shell: bare
// when it holds nothing the shell reads, else in single quotes, or in
// bash's $'…' when it holds a control character, which a message shows
// only escaped, or a byte that is no UTF-8 (a seed cut inside a
// character). There every such byte is its \xHH, C1 characters too, as
// their two bytes: bash reads \uHHHH only in a UTF-8 locale, and a
// replacement character would be another seed.
export function commandFor(seed, depth, file) {
  return `arbolith -s ${shellWord(seed)} -d ${depth} -o ${file}`;
}

const STRICT = new TextDecoder('utf-8', { fatal: true });
const hex = (b) => `\\x${b.toString(16).padStart(2, '0')}`;

// The bytes as pieces: {text} for each whole UTF-8 character, {byte} for a
// byte that begins none.
function piecesOf(bytes) {
  const pieces = [];
  for (let at = 0; at < bytes.length; ) {
    const lead = bytes[at];
    const length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3 : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
    let text = null;
    if (length > 0 && at + length <= bytes.length) {
      try {
        text = STRICT.decode(bytes.subarray(at, at + length));
      } catch {
        // no character: its bytes one by one
      }
    }
    if (text === null) pieces.push({ byte: bytes[at++] });
    else {
      pieces.push({ text, bytes: bytes.subarray(at, at + length) });
      at += length;
    }
  }
  return pieces;
}

const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;

function shellWord(bytes) {
  const pieces = piecesOf(bytes);
  const text = pieces.map((p) => p.text ?? '').join('');
  const whole = pieces.every((p) => p.text !== undefined);
  if (whole && /^[A-Za-z0-9_.,+:@%\/-]+$/.test(text)) return text;
  if (whole && !CONTROL.test(text)) return `'${text.replaceAll("'", "'\\''")}'`;
  const escaped = pieces.map((p) => {
    if (p.text === undefined) return hex(p.byte);
    if (p.text === '\\' || p.text === "'") return `\\${p.text}`;
    if (CONTROL.test(p.text)) return [...p.bytes].map(hex).join('');
    return p.text;
  });
  return `$'${escaped.join('')}'`;
}
