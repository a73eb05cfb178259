// The page's tests in headless Chromium, against the page opened from
// file://, with the console program as the judge of every byte.
//   node web/test/run.mjs PAGE.html NATIVE-PROGRAM [--screenshot FILE]
import { resolve } from 'node:path';
import { writeFileSync } from 'node:fs';
import { launch, openPage, serve } from './browser.mjs';
import { runNative, echoOf } from './native.mjs';
import { canvasPixels, differing, download, grow, settled, state } from './page.mjs';
import { DIALOGUES } from './dialogues.mjs';
import { checkGlb } from './glb.mjs';

const args = process.argv.slice(2);
const [pageFile, native] = args.map((a) => resolve(a));
const shotAt = args.indexOf('--screenshot');
const screenshot = shotAt >= 0 ? resolve(args[shotAt + 1]) : null;
if (!pageFile || !native) {
  console.error('usage: node web/test/run.mjs PAGE.html NATIVE-PROGRAM [--screenshot FILE]');
  process.exit(2);
}

const tests = [];
const test = (name, body) => tests.push({ name, body });
function check(ok, what) {
  if (!ok) throw new Error(what);
}
function sameBytes(page, expected, what) {
  if (page.equals(expected)) return;
  let i = 0;
  while (i < page.length && i < expected.length && page[i] === expected[i]) i++;
  throw new Error(
    `${what} differs at byte ${i} of ${expected.length} (page has ${page.length}): ` +
      `page ${JSON.stringify(page.subarray(i, i + 40).toString('latin1'))}, ` +
      `console ${JSON.stringify(expected.subarray(i, i + 40).toString('latin1'))}`,
  );
}

const browser = await launch();

test('every dialogue: the echo is the console\'s and Plant.inc its very bytes', async () => {
  const page = await openPage(browser, pageFile);
  const failures = [];
  for (const row of DIALOGUES) {
    try {
      const expected = runNative(native, row.stdin);
      const end = await grow(page, row.seed, row.depth);
      check(end === 'done', `ended ${end}: ${await page.textContent('#message')}`);
      sameBytes(await download(page, '#download-echo'), echoOf(expected.console), 'the echo');
      sameBytes(await download(page, '#download-inc'), expected.file, 'Plant.inc');
      // A long echo is shown by its start and its end, and its length.
      const echo = echoOf(expected.console).toString('utf8');
      const shown = await page.textContent('#echo');
      if (echo.length <= 20000) {
        check(shown === echo, 'the echo box shows another text');
      } else {
        const cut = await page.textContent('#echo .cut');
        check(cut.includes(echo.length.toLocaleString('en-US')), `the cut says "${cut}"`);
        check(shown === echo.slice(0, 8000) + cut + echo.slice(-8000), 'the echo box shows other ends');
      }
    } catch (error) {
      failures.push(`${row.name}: ${error.message}`);
    }
  }
  check(failures.length === 0, `${failures.length} of ${DIALOGUES.length}:\n    ${failures.join('\n    ')}`);
  const others = page.requests.filter((url) => !/^(file|blob|data):/.test(url));
  check(others.length === 0, `the page asked for ${others.join(', ')}`);
  check(page.errors.length === 0, page.errors.join('; '));
});

test('the view shows the plant framed, and a drag turns it', async () => {
  const page = await openPage(browser, pageFile);
  const decoder = await browser.newPage();
  await page.waitForTimeout(300);
  const sky = await canvasPixels(page, decoder);
  check((await grow(page, 'd[ld][rd]d', '5')) === 'done', 'not grown');
  await page.waitForTimeout(300);
  const plant = await canvasPixels(page, decoder);
  const share = differing(sky, plant);
  check(share > 0.03, `only ${(share * 100).toFixed(2)}% of the view differs from the sky`);
  const box = await page.locator('#view').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 150, box.y + box.height / 2 + 20, { steps: 10 });
  await page.mouse.up();
  await page.waitForTimeout(300);
  const turned = await canvasPixels(page, decoder);
  const moved = differing(plant, turned);
  check(moved > 0.01, `a drag changed only ${(moved * 100).toFixed(2)}% of the view`);
  await page.click('#reset-view');
  await page.waitForTimeout(300);
  const reset = differing(plant, await canvasPixels(page, decoder));
  check(reset < 0.002, `Reset view left ${(reset * 100).toFixed(2)}% of the view changed`);
  if (screenshot) await page.screenshot({ path: screenshot });
  check(page.errors.length === 0, page.errors.join('; '));
});

test('Stop gives a well-formed file whose records begin the whole plant\'s', async () => {
  const seed = 'd[ld][rd]dd';
  const depth = '9'; // 1,953,125 segments
  const page = await openPage(browser, pageFile);
  await page.fill('#seed', seed);
  await page.fill('#depth', depth);
  await page.click('#grow');
  await page.waitForFunction(() => /^[\d,]+ segments,/.test(document.getElementById('message').textContent));
  await page.click('#stop');
  const end = await settled(page);
  check(end === 'stopped', `ended ${end}: ${await page.textContent('#message')}`);
  const file = await download(page, '#download-inc');
  const whole = runNative(native, `${seed}\n${depth}\nq\n`);
  const footer = Buffer.from('}');
  check(file.subarray(file.length - footer.length).equals(footer), 'the file does not end with the brace');
  const body = file.subarray(0, file.length - footer.length);
  check(body.length < whole.file.length - footer.length, 'the file is the whole plant');
  sameBytes(body, whole.file.subarray(0, body.length), 'the stopped file');
  check(whole.file[body.length - 1] === 0x0a, 'the stopped file ends inside a record');
  const records = body.toString('latin1').split('\r\n').filter((l) => l.startsWith('   cylinder')).length;
  check(records > 0 && records % 4096 === 0, `${records} records, not a multiple of 4096`);
  const echo = await download(page, '#download-echo');
  sameBytes(echo, echoOf(whole.console).subarray(0, echo.length), 'the stopped echo');
  check(page.errors.length === 0, page.errors.join('; '));
});

test('the address reproduces the plant, and a growth writes its address', async () => {
  const seed = 'd[l+d]d';
  const page = await openPage(browser, pageFile, `#seed=${encodeURIComponent(seed)}&depth=3`);
  check((await settled(page)) === 'done', 'not grown from the address');
  check((await page.inputValue('#seed')) === seed, 'the seed field is not the address\'s');
  check((await page.inputValue('#depth')) === '3', 'the depth field is not the address\'s');
  sameBytes(await download(page, '#download-inc'), runNative(native, `${seed}\n3\nq\n`).file, 'Plant.inc');
  await grow(page, 'dd[ilid][rorod]', '0x3');
  const hash = await page.evaluate(() => location.hash);
  check(hash === '#seed=dd%5Bilid%5D%5Brorod%5D&depth=0x3', `the address is ${hash}`);
  check(page.errors.length === 0, page.errors.join('; '));
});

test('a plant above the bound is refused before growing, with its size', async () => {
  const page = await openPage(browser, pageFile);
  // A plant grown first: after the refusal nothing of it may be offered as
  // the refused request's.
  check((await grow(page, 'd', '2')) === 'done', 'the first growth fails');
  const end = await grow(page, 'd[ld][rd]d', '12');
  check(end === 'error', `ended ${end}`);
  const message = await page.textContent('#message');
  check(message.includes('16,777,216 segments'), `the message is "${message}"`);
  for (const button of ['#download-inc', '#download-glb', '#download-echo', '#copy-echo']) {
    check(await page.isDisabled(button), `${button} offers the last plant's`);
  }
  // The page stays usable.
  check((await grow(page, 'd', '1')) === 'done', 'the next growth fails');
});

test('the .glb holds one mesh with one instance per segment', async () => {
  const page = await openPage(browser, pageFile);
  check((await grow(page, 'd[ld][rd]d', '4')) === 'done', 'not grown');
  await checkGlb(await download(page, '#download-glb'), 256);
  // glTF cannot hold an instanced mesh of no instances: a plant of no
  // segments offers Plant.inc but no .glb.
  check((await grow(page, 'Error!!!', '3')) === 'done', 'the empty plant is not grown');
  check(await page.isDisabled('#download-glb'), 'a .glb of no segments is offered');
  check(!(await page.isDisabled('#download-inc')), 'the empty plant\'s Plant.inc is not offered');
  check(page.errors.length === 0, page.errors.join('; '));
});

test('served over HTTP, the page grows the same bytes and asks for nothing more', async () => {
  const server = await serve(pageFile);
  try {
    const page = await openPage(browser, pageFile, '#seed=d%5Bld%5D%5Brd%5Dd&depth=3', server.address);
    check((await settled(page)) === 'done', 'not grown');
    const expected = runNative(native, 'd[ld][rd]d\n3\nq\n');
    sameBytes(await download(page, '#download-inc'), expected.file, 'Plant.inc');
    sameBytes(await download(page, '#download-echo'), echoOf(expected.console), 'the echo');
    const others = page.requests.filter((url) => !url.startsWith(server.address) && !/^(blob|data):/.test(url));
    check(others.length === 0, `it asked for ${others.join(', ')}`);
    check(page.errors.length === 0, page.errors.join('; '));
  } finally {
    server.close();
  }
});

let failed = 0;
for (const { name, body } of tests) {
  const started = Date.now();
  try {
    await body();
    console.log(`ok    ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failed++;
    console.log(`FAIL  ${name}\n      ${error.message}`);
  }
}
await browser.close();
console.log(`page tests: ${tests.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
