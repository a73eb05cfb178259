// node tests/web/figures.mjs
// The page's figures (web/page/figures.js) are the files of examples/abop/
// as they stand: node web/make-figures.mjs writes the module again.
import { readFileSync } from 'node:fs';
import { MODULE, figuresModule } from '../../web/make-figures.mjs';
import { FIGURES } from '../../web/page/figures.js';

const failures = [];
if (readFileSync(MODULE, 'utf8') !== figuresModule()) {
  failures.push('web/page/figures.js is not the files of examples/abop/: run node web/make-figures.mjs');
}
for (const f of FIGURES) {
  if (!/^Fig\. \d+\.\d+[a-z]*$/.test(f.name)) failures.push(`${f.file} is named ${f.name}`);
  if (!f.text.includes(f.name)) failures.push(`${f.file}'s text does not name ${f.name}`);
}
if (!FIGURES.some((f) => f.name === 'Fig. 1.24a') || !FIGURES.some((f) => f.name === 'Fig. 2.8d')) {
  failures.push(`the figures are ${FIGURES.map((f) => f.name).join(', ')}`);
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`the page offers the ${FIGURES.length} figures of examples/abop/, as they stand`);
