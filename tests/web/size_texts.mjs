// node tests/web/size_texts.mjs TABLE
// The page's size text against the table's written-down texts.
import { readFileSync } from 'node:fs';
import { size } from '../../web/page/size.js';

const failures = [];
let rows = 0;
for (const line of readFileSync(process.argv[2], 'utf8').split('\n')) {
  if (line === '' || line.startsWith('#')) continue;
  const [bytes, , page] = line.split('\t');
  rows++;
  const got = size(Number(bytes));
  if (got !== page) failures.push(`${bytes} bytes: "${got}", not "${page}"`);
}
if (rows === 0) failures.push('no rows');
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`the page's size text is the table's on ${rows} sizes`);
