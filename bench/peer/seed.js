// The seed as the peer's L-system alphabet: one symbol for each command the
// program's interpreter carries out, so that lindenmayer rewrites only the
// `d`s that are commands. A modifier and its argument become one symbol
// (the argument of `L`, `R`, `X` and `Y` is never a command, not even a `d`),
// and so does every unknown character, so that no character of the seed can
// be mistaken for one of the peer's own symbols.

// The symbol that closes an expansion: it echoes the `d` it stood for, after
// the deeper level's echo, and draws nothing.
export const CLOSE = 'D';

// Turtle fields a modifier scales, by its letter.
const FIELDS = { L: 'length', R: 'radius', X: 'xzarc', Y: 'yzarc' };

// Commands that are their own symbol.
const PLAIN = new Set(['d', 'l', 'r', 'i', 'o', '[', ']']);

// The seed as the program reads it: the first word of its first line, at
// most 100 characters.
export function readSeed(line) {
  const word = line.split(/[\s\0]/u, 1)[0];
  return word.slice(0, 100);
}

// Returns { symbols, modifiers, unknowns }: the seed spelt in symbols, and
// for each private symbol (from U+E000 up) what it does and echoes.
// modifiers: Map symbol -> { field, factor, echo }; unknowns: Map symbol -> echo.
export function tokenize(seed) {
  let symbols = '';
  const modifiers = new Map();
  const unknowns = new Map();
  const byText = new Map();
  const privateSymbol = (text) => {
    let symbol = byText.get(text);
    if (symbol === undefined) {
      symbol = String.fromCharCode(0xe000 + byText.size);
      byText.set(text, symbol);
    }
    return symbol;
  };
  // An empty seed still meets its terminator once, as an unknown command.
  if (seed.length === 0) {
    const symbol = privateSymbol('?\0');
    unknowns.set(symbol, 'Error!!!\n\0');
    return { symbols: symbol, modifiers, unknowns };
  }
  for (let at = 0; at < seed.length; at += 1) {
    const c = seed[at];
    if (PLAIN.has(c)) {
      symbols += c;
    } else if (c in FIELDS) {
      // At the seed's end the argument is the terminator, code 0.
      const argument = at + 1 < seed.length ? seed[at + 1] : '\0';
      at += 1;
      const symbol = privateSymbol(c + argument);
      modifiers.set(symbol, {
        field: FIELDS[c],
        factor: (argument.charCodeAt(0) - 48) / 10,
        echo: c + argument,
      });
      symbols += symbol;
    } else {
      const symbol = privateSymbol('?' + c);
      unknowns.set(symbol, 'Error!!!\n' + c);
      symbols += symbol;
    }
  }
  return { symbols, modifiers, unknowns };
}
