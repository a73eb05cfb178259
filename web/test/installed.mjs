// The installed page against the installed program: opened from where the
// package put it, in headless Chromium, it must grow the bytes the program
// writes for the same answers, on every dialogue of the page's table.
//   node web/test/installed.mjs PAGE.html PROGRAM
import { resolve } from 'node:path';
import { launch, openPage } from './browser.mjs';
import { DIALOGUES } from './dialogues.mjs';
import { echoOf, runNative } from './native.mjs';
import { download, grow } from './page.mjs';

const [pageFile, program] = process.argv.slice(2).map((a) => resolve(a));
if (!pageFile || !program) {
  console.error('usage: node web/test/installed.mjs PAGE.html PROGRAM');
  process.exit(2);
}
const browser = await launch();
const failures = [];
try {
  // A page of its own for every dialogue: headless Chromium fires no
  // download event for a page's eleventh download, which would then wait
  // out its timeout however fast the page is.
  for (const row of DIALOGUES) {
    const page = await openPage(browser, pageFile);
    try {
      const expected = runNative(program, row.stdin);
      const end = await grow(page, row.seed, row.depth);
      if (end !== 'done') {
        failures.push(`${row.name}: ended ${end}`);
        continue;
      }
      if (!(await download(page, '#download-inc')).equals(expected.file)) failures.push(`${row.name}: Plant.inc differs`);
      if (!(await download(page, '#download-echo')).equals(echoOf(expected.console))) failures.push(`${row.name}: the echo differs`);
    } finally {
      failures.push(...page.errors.map((e) => `${row.name}: ${e}`));
      await page.context().close();
    }
  }
} finally {
  await browser.close();
}
if (failures.length) {
  console.error(`the installed page: ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log(`the installed page grows the installed program's bytes on ${DIALOGUES.length} dialogues`);
