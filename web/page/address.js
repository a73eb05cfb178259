// The page's address: #seed=…&depth=…, so that a link reproduces a plant.
// Percent-encoding only, both ways: a "+" is the seed's own character, not
// a space. Held to written-down addresses by tests/web/address.mjs.

// The address of a request. A lone surrogate cannot be percent-encoded;
// the engine is given its UTF-8 bytes, where it is U+FFFD, and so is the
// address.
export function addressOf(seed, depth) {
  const encode = (text) => encodeURIComponent(text.toWellFormed ? text.toWellFormed() : text);
  return `#seed=${encode(seed)}&depth=${encode(depth)}`;
}

// The address of an L-system request: its text, n and random seed as the
// fields hold them.
export function lsystemAddressOf({ text, n, randomSeed }) {
  const encode = (t) => encodeURIComponent(t.toWellFormed ? t.toWellFormed() : t);
  return `#lsystem=${encode(text)}&n=${encode(n)}&random-seed=${encode(randomSeed)}`;
}

const LSYSTEM_KEYS = ['lsystem', 'n', 'random-seed'];

// The request an address's fragment (its text after "#") names:
// {seed, depth}, the depth "" when it names none; or {broken}, each thing
// that cannot be read in words (a field given twice is one: which of the
// two the link means is not for the page to guess); or null for no
// fragment at all.
// A piece of a link as a message quotes it: cut after 80 characters, so
// that a link of a long seed is a short message on a phone, as a file's
// line is.
const cut = (text) => (text.length > 80 ? `${text.slice(0, 80)}…` : text);

export function readAddress(fragment) {
  if (!fragment) return null;
  const fields = new Map();
  const broken = [];
  // An L-system's link: its keys alone.
  const lsystem = fragment.split('&').some((part) => part.split('=')[0] === 'lsystem');
  const keys = lsystem ? LSYSTEM_KEYS : ['seed', 'depth'];
  for (const part of fragment.split('&')) {
    const at = part.indexOf('=');
    const key = at < 0 ? part : part.slice(0, at);
    if (lsystem && !keys.includes(key)) {
      broken.push(`"${cut(part)}" is no lsystem=, n= or random-seed=`);
      continue;
    }
    if (!keys.includes(key)) {
      broken.push(`"${cut(part)}" is no seed= or depth=`);
      continue;
    }
    if (at < 0) {
      broken.push(`"${cut(part)}" has no "=" and no value`);
      continue;
    }
    if (fields.has(key)) {
      broken.push(`${key}= is given twice`);
      continue;
    }
    let value;
    try {
      value = decodeURIComponent(part.slice(at + 1));
    } catch {
      broken.push(`the ${key} "${cut(part.slice(at + 1))}" is no valid percent-encoded UTF-8`);
      continue;
    }
    // A field of one line drops its line ends: "d\nd" would grow "dd",
    // where the prompt reads the seed "d". The editor's text is the one
    // field of many lines.
    if (key !== 'lsystem' && /[\r\n]/.test(value)) broken.push(`the ${key} "${cut(part.slice(at + 1))}" holds a line end, which its field cannot`);
    // The editor keeps a CR only as part of a CR LF: a CR of its own
    // would turn into a line end there, and the page would grow a text
    // the console refuses ("a control byte 0x0d").
    if (key === 'lsystem' && /\r(?!\n)/.test(value)) broken.push(`the lsystem "${cut(part.slice(at + 1))}" holds a CR that ends no line, which the editor cannot keep`);
    fields.set(key, value);
  }
  if (broken.length === 0 && !lsystem && !fields.has('seed')) broken.push('it names no seed');
  if (broken.length > 0) return { broken };
  if (lsystem) return { lsystem: fields.get('lsystem'), n: fields.get('n') ?? '', randomSeed: fields.get('random-seed') ?? '' };
  return { seed: fields.get('seed'), depth: fields.get('depth') ?? '' };
}
