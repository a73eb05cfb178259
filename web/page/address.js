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
// that cannot be read in words; or null for no fragment at all.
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
      broken.push(`"${part}" is no lsystem=, n= or random-seed=`);
      continue;
    }
    if (!keys.includes(key)) {
      broken.push(`"${part}" is no seed= or depth=`);
      continue;
    }
    if (at < 0) {
      broken.push(`"${part}" has no "=" and no value`);
      continue;
    }
    try {
      fields.set(key, decodeURIComponent(part.slice(at + 1)));
    } catch {
      broken.push(`the ${key} "${part.slice(at + 1)}" is no valid percent-encoded UTF-8`);
    }
  }
  if (broken.length === 0 && !lsystem && !fields.has('seed')) broken.push('it names no seed');
  if (broken.length > 0) return { broken };
  if (lsystem) return { lsystem: fields.get('lsystem'), n: fields.get('n') ?? '', randomSeed: fields.get('random-seed') ?? '' };
  return { seed: fields.get('seed'), depth: fields.get('depth') ?? '' };
}
