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

// The console's command that writes file for a seed (its text as the
// engine read it) and depth (a number), quoted for a POSIX shell: bare
// when it holds nothing the shell reads, else in single quotes, or in
// bash's $'…' when it holds a control character, which a message shows
// only escaped.
export function commandFor(seed, depth, file) {
  return `arbolith -s ${shellWord(seed)} -d ${depth} -o ${file}`;
}

function shellWord(text) {
  if (/^[A-Za-z0-9_.,+:@%\/-]+$/.test(text)) return text;
  if (/[\u0000-\u001f\u007f-\u009f]/.test(text)) {
    const escaped = text.replace(/[\\'\u0000-\u001f\u007f-\u009f]/g, (c) => {
      const code = c.charCodeAt(0);
      if (c === '\\' || c === "'") return `\\${c}`;
      return code < 0x80 ? `\\x${code.toString(16).padStart(2, '0')}` : `\\u${code.toString(16).padStart(4, '0')}`;
    });
    return `$'${escaped}'`;
  }
  return `'${text.replaceAll("'", "'\\''")}'`;
}
