// Writes web/page/figures.js, the book's figures the page offers among its
// examples, from the files of examples/abop/: each file's text as it
// stands, named by its figure number, titled by its first comment line.
// tests/web/figures.mjs holds the module to the files, so that the two
// never drift apart.
//   node web/make-figures.mjs
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
export const MODULE = join(root, 'web/page/figures.js');

// "fig1.24a.ls" before "fig1.3.ls" before "fig2.6a.ls": by chapter, then
// by number, then by letter.
function order(a, b) {
  const key = (f) => f.match(/^fig(\d+)\.(\d+)([a-z]*)\.ls$/);
  const [, ca, na, la] = key(a);
  const [, cb, nb, lb] = key(b);
  return ca - cb || na - nb || la.localeCompare(lb);
}

export function figuresModule() {
  const folder = join(root, 'examples/abop');
  const files = readdirSync(folder).filter((f) => /^fig\d+\.\d+[a-z]*\.ls$/.test(f)).sort(order);
  const figures = files.map((file) => {
    const text = readFileSync(join(folder, file), 'utf8');
    const number = file.slice(3, -3);
    // The first comment's sentence, after its "Fig. N:".
    const first = text.split('\n')[0].replace(/^#\s*/, '');
    const title = first.replace(/^Fig\.\s*[\d.a-z]+:\s*/, '');
    return { name: `Fig. ${number}`, file, title, text };
  });
  return (
    '// The book\'s figures the page offers, from examples/abop/: made by\n' +
    '// node web/make-figures.mjs, held to those files by tests/web/figures.mjs.\n' +
    `export const FIGURES = ${JSON.stringify(figures, null, 2)};\n`
  );
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  writeFileSync(MODULE, figuresModule());
  console.log(`${MODULE}: written`);
}
