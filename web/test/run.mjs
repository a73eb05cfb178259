// The page's tests in headless Chromium, against the page opened from
// file://, with the console program as the judge of every byte.
//   node web/test/run.mjs PAGE.html NATIVE-PROGRAM [--screenshot FILE] [--engine ENGINE.js] [--only PATTERN]
// With --engine, the page's modules are also tried as they are, served
// with that build of the engine's module.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { launch, openPage, serve, serveModules, watchErrors } from './browser.mjs';
import { runNative, runNativeMeshes, runNativeLSystem, echoOf } from './native.mjs';
import { FIGURES, REFUSALS } from './lsystems.mjs';
import { canvasPixels, differing, download, downloadAt, drawn, grow, handedOver, handOvers, settled, state } from './page.mjs';
import { DIALOGUES } from './dialogues.mjs';
import { checkGlb, checkObj } from './mesh.mjs';
import { size } from '../page/size.js';

const args = process.argv.slice(2);
const [pageFile, native] = args.map((a) => resolve(a));
const engineAt = args.indexOf('--engine');
const engine = engineAt >= 0 ? resolve(args[engineAt + 1]) : null;
const shotAt = args.indexOf('--screenshot');
const screenshot = shotAt >= 0 ? resolve(args[shotAt + 1]) : null;
if (!pageFile || !native) {
  console.error('usage: node web/test/run.mjs PAGE.html NATIVE-PROGRAM [--screenshot FILE] [--engine ENGINE.js] [--only PATTERN]');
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

// The dialogues whose seed has characters that are no commands, and how
// the message names them; the empty seed's Error!!! is its terminator's.
const UNKNOWN = {
  'unknown characters': 'a, Q, b and Z are',
  'a character beyond ASCII, as UTF-8': 'é and ü are',
};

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
      // The echo's Error!!! lines are named beside the count.
      const message = await page.textContent('#message');
      const unknown = UNKNOWN[row.name];
      const says = unknown ? `. The seed's ${unknown} unknown to the program (Error!!! in the echo).` : '';
      check(says ? message.endsWith(says) : !message.includes('unknown'), `the message is "${message}"`);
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

// The view's colours, told apart: the bark brown (red above green above
// blue), the ground and its shadow green, the shadow darker than the sunlit
// ground beside it.
const pixelAt = (img, x, y) => img.data.slice((y * img.width + x) * 4, (y * img.width + x) * 4 + 3);
const isBark = ([r, g, b]) => r > g + 8 && r > b + 20;
const isGround = ([r, g, b]) => g > r && g > b;
function countOf(img, is) {
  let n = 0;
  for (let i = 0; i < img.data.length; i += 4) if (is(img.data.slice(i, i + 3))) n++;
  return n;
}

test('the trunk stands on the ground, and its shadow meets its foot', async () => {
  const page = await openPage(browser, pageFile, '#seed=d&depth=1');
  check((await settled(page)) === 'done', 'not grown');
  await drawn(page);
  const decoder = await browser.newPage();
  const img = await canvasPixels(page, decoder);
  const lit = pixelAt(img, 3, img.height - 3);
  check(isGround(lit), `the view's corner is ${lit}, no ground`);
  const isShadow = (p) => isGround(p) && p[1] < lit[1] * 0.8;
  // The trunk's foot: its lowest rows of bark.
  let foot = -1;
  for (let y = img.height - 1; y >= 0 && foot < 0; y--) {
    for (let x = 0; x < img.width; x++) if (isBark(pixelAt(img, x, y))) { foot = y; break; }
  }
  check(foot > 0, 'no bark in the view');
  // Within its lowest 6 rows, shadow within 3 pixels of the bark.
  let meets = false;
  for (let y = foot - 5; y <= foot && !meets; y++) {
    for (let x = 3; x < img.width - 3 && !meets; x++) {
      if (!isBark(pixelAt(img, x, y))) continue;
      for (let d = -3; d <= 3; d++) if (isShadow(pixelAt(img, x + d, y)) || isShadow(pixelAt(img, x, Math.min(img.height - 1, y + Math.abs(d))))) meets = true;
    }
  }
  check(meets, `no shadow meets the trunk's foot (row ${foot} of ${img.height}): it stands above the ground`);
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('the view shows the plant framed, and a drag turns it', async () => {
  const page = await openPage(browser, pageFile);
  const decoder = await browser.newPage();
  await drawn(page);
  const sky = await canvasPixels(page, decoder);
  check((await grow(page, 'd[ld][rd]d', '5')) === 'done', 'not grown');
  await drawn(page);
  const plant = await canvasPixels(page, decoder);
  const share = differing(sky, plant);
  check(share > 0.03, `only ${(share * 100).toFixed(2)}% of the view differs from the sky`);
  const box = await page.locator('#view').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 150, box.y + box.height / 2 + 20, { steps: 10 });
  await page.mouse.up();
  await drawn(page);
  const turned = await canvasPixels(page, decoder);
  const moved = differing(plant, turned);
  check(moved > 0.01, `a drag changed only ${(moved * 100).toFixed(2)}% of the view`);
  await page.click('#reset-view');
  await drawn(page);
  const reset = differing(plant, await canvasPixels(page, decoder));
  check(reset < 0.002, `Reset view left ${(reset * 100).toFixed(2)}% of the view changed`);
  if (screenshot) await page.screenshot({ path: screenshot });
  // The camera stays above the ground and the plant in view: a drag up by
  // the whole view (under the ground, were it let), and the wheel turned
  // out far enough for 20 times the distance, were it let.
  const barkAtReset = countOf(plant, isBark);
  await page.mouse.move(box.x + box.width / 2, box.y + box.height - 5);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, box.y + 5, { steps: 10 });
  await page.mouse.up();
  await drawn(page);
  const low = await canvasPixels(page, decoder);
  const bottom = pixelAt(low, low.width >> 1, low.height - 3);
  check(isGround(bottom), `turned down as far as it goes, the view's foot is ${bottom}, no ground: the camera is under it`);
  for (let k = 0; k < 12; k++) await page.mouse.wheel(0, 500);
  await drawn(page);
  const far = countOf(await canvasPixels(page, decoder), isBark);
  check(far * 40 >= barkAtReset, `zoomed out, the plant covers ${far} pixels, where it covered ${barkAtReset}`);
  check(page.errors.length === 0, page.errors.join('; '));
});

// Grows what the fields hold, stops it once it counts, and checks that the
// Plant.inc handed over begins the whole plant's file (whole) with whole
// records and ends with the brace; its text before the brace.
async function stoppedScene(page, whole) {
  await page.click('#grow');
  await page.waitForFunction(() => /^[\d,]+ segments,/.test(document.getElementById('message').textContent));
  await page.click('#stop');
  const end = await settled(page);
  check(end === 'stopped', `ended ${end}: ${await page.textContent('#message')}`);
  const file = await download(page, '#download-inc');
  const footer = Buffer.from('}');
  check(file.subarray(file.length - footer.length).equals(footer), 'the file does not end with the brace');
  const body = file.subarray(0, file.length - footer.length);
  check(body.length < whole.length - footer.length, 'the file is the whole plant');
  sameBytes(body, whole.subarray(0, body.length), 'the stopped file');
  check(whole[body.length - 1] === 0x0a, 'the stopped file ends inside a record');
  return body;
}

test('Stop gives a well-formed file whose records begin the whole plant\'s', async () => {
  const seed = 'd[ld][rd]dd';
  const depth = '9'; // 1,953,125 segments
  const page = await openPage(browser, pageFile);
  await page.fill('#seed', seed);
  await page.fill('#depth', depth);
  const whole = runNative(native, `${seed}\n${depth}\nq\n`);
  const body = await stoppedScene(page, whole.file);
  const records = body.toString('latin1').split('\r\n').filter((l) => l.startsWith('   cylinder')).length;
  check(records > 0 && records % 4096 === 0, `${records} records, not a multiple of 4096`);
  // The echo up to the stop, and the line end the console prints after it.
  const echo = await download(page, '#download-echo');
  check(echo[echo.length - 1] === 0x0a, 'the stopped echo does not end with its line end');
  const upToStop = echo.subarray(0, echo.length - 1);
  sameBytes(upToStop, echoOf(whole.console).subarray(0, upToStop.length), 'the stopped echo');
  check(page.errors.length === 0, page.errors.join('; '));
});

test('Stop pressed at once after Grow, before the growth has a count, stops it there', async () => {
  const seed = 'd[ld][rd]dd';
  const depth = '9'; // 1,953,125 segments: a second of growth if Stop is lost
  const whole = runNative(native, `${seed}\n${depth}\nq\n`);
  const page = await openPage(browser, pageFile);
  await page.fill('#seed', seed);
  await page.fill('#depth', depth);
  // Both in one task, as Enter on Grow and Enter again on the Stop it
  // hands the focus to come faster than the forecast's answer.
  await page.evaluate(() => {
    document.getElementById('grow').click();
    document.getElementById('stop').click();
  });
  const end = await settled(page);
  check(end === 'stopped', `ended ${end}: ${await page.textContent('#message')}`);
  const file = await download(page, '#download-inc');
  const records = file.toString('latin1').split('\r\n').filter((l) => l.startsWith('   cylinder')).length;
  check(records > 0 && records % 4096 === 0 && records < 1953125, `${records} records`);
  const message = await page.textContent('#message');
  check(message.startsWith(`Stopped: ${records.toLocaleString('en-US')} segments`), `the message is "${message}"`);
  const body = file.subarray(0, file.length - 1);
  sameBytes(body, whole.file.subarray(0, body.length), 'the stopped file');
  check(file[file.length - 1] === 0x7d && whole.file[body.length - 1] === 0x0a, 'the stopped file is not its records and the brace');
  // And grown again at once: the whole plant, the console's bytes.
  check((await grow(page, seed, '7')) === 'done', 'the next growth fails');
  sameBytes(await download(page, '#download-inc'), runNative(native, `${seed}\n7\nq\n`).file, 'the next Plant.inc');
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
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
  for (const button of ['#download-inc', '#download-glb', '#download-obj', '#download-echo', '#copy-echo']) {
    check(await page.isDisabled(button), `${button} offers the last plant's`);
  }
  // The page stays usable.
  check((await grow(page, 'd', '1')) === 'done', 'the next growth fails');
});

test('the .glb and .obj are the console\'s bytes, and three.js reads every cylinder', async () => {
  const page = await openPage(browser, pageFile);
  // One segment, a plant with a segment of no length (left out), a plant
  // of no segments, and one above 65,536 segments (six sides).
  const plants = [
    ['d', '1', 1, 12],
    ['d[ld][rd]d', '4', 256, 12],
    ['dL0[ld]d', '3', 1, 12],
    ['Error!!!', '3', 0, 12],
    ['d[ld][rd]d', '8', 65536, 12],
    ['dd', '17', 131072, 6],
  ];
  for (const [seed, depth, kept, sides] of plants) {
    const what = `${seed} at depth ${depth}`;
    check((await grow(page, seed, depth)) === 'done', `${what} is not grown`);
    const expected = runNativeMeshes(native, seed, depth);
    const glb = await download(page, '#download-glb');
    sameBytes(glb, expected.glb, `${what}: the .glb`);
    const obj = await download(page, '#download-obj');
    sameBytes(obj, expected.obj, `${what}: the .obj`);
    await checkGlb(glb, kept, sides);
    checkObj(obj, kept, sides);
  }
  check(page.errors.length === 0, page.errors.join('; '));
});

test('two mesh files asked for at once are each their own format and the console\'s bytes', async () => {
  const page = await openPage(browser, pageFile);
  const [seed, depth] = ['d[ld][rd]d', '7'];
  check((await grow(page, seed, depth)) === 'done', 'not grown');
  const expected = runNativeMeshes(native, seed, depth);
  // The second click comes while the first file is being written.
  const before = await handOvers(page);
  await page.click('#download-glb');
  await page.click('#download-obj');
  const handed = await handedOver(page, before, 2, '#download-obj');
  check(handed.map((h) => h.name).sort().join() === 'Plant.glb,Plant.obj', `the page handed over ${handed.map((h) => h.name).join(', ')}`);
  // A download Chromium did not begin (see download) is asked for again.
  const files = new Map();
  for (const { address, name } of handed) {
    files.set(name, (await downloadAt(page, new Set([address]), 10000)) ?? (await download(page, `#download-${name.slice(6)}`)));
  }
  sameBytes(files.get('Plant.glb'), expected.glb, 'the .glb');
  sameBytes(files.get('Plant.obj'), expected.obj, 'the .obj');
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('a stopped plant\'s .glb holds the segments of its Plant.inc, whole', async () => {
  const page = await openPage(browser, pageFile);
  await page.fill('#seed', 'dd');
  await page.fill('#depth', '22');
  await page.click('#grow');
  await page.waitForFunction(() => document.body.dataset.state === 'growing');
  // At once: the growth ends at its first count, far below the bound.
  await page.click('#stop');
  check((await settled(page)) === 'stopped', 'not stopped');
  const inc = await download(page, '#download-inc');
  const records = inc.toString('latin1').split('\n').filter((l) => l.startsWith('   cylinder')).length;
  const glb = await download(page, '#download-glb');
  const json = JSON.parse(glb.subarray(20, 20 + glb.readUInt32LE(12)).toString('latin1'));
  check(json.asset.extras.segments === records, `${json.asset.extras.segments} segments for ${records} records`);
  check(glb.readUInt32LE(8) === glb.length, 'the .glb\'s length is not its own');
});

test('a Plant.inc opened from disk gives its segments as a .glb and an .obj', async () => {
  const page = await openPage(browser, pageFile);
  const { file } = runNative(native, 'd[ld][rd]d\n4\nq\n');
  await page.evaluate(() => { document.body.dataset.state = 'idle'; });
  await page.setInputFiles('#open-inc', { name: 'Plant.inc', mimeType: 'text/plain', buffer: file });
  check((await settled(page)) === 'done', 'not opened');
  await checkGlb(await download(page, '#download-glb'), 256, 12);
  checkObj(await download(page, '#download-obj'), 256, 12);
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


// What a page is watched for, added before its own script: every change of
// the state, the view's detail and the message, with its time.
function watchChanges() {
  const w = (window.testWatch = []);
  addEventListener('DOMContentLoaded', () => {
    new MutationObserver((changes) => {
      for (const c of changes) {
        const node = c.target.nodeType === 1 ? c.target : c.target.parentElement;
        const value = c.type === 'attributes' ? node.getAttribute(c.attributeName) : node.textContent;
        w.push({ what: c.type === 'attributes' ? c.attributeName : node.id, value, at: performance.now() });
      }
    }).observe(document.body, {
      attributes: true,
      attributeFilter: ['data-state', 'data-detail'],
      subtree: true,
      childList: true,
      characterData: true,
    });
  });
}
const changes = (page, what) =>
  page.evaluate((what) => window.testWatch.filter((c) => c.what === what).map((c) => c.value), what);

test('on every screen the view and the form are side by side or stacked, nothing overlapping', async () => {
  for (const [width, height] of [[390, 844], [768, 1024], [1280, 800]]) {
    const page = await openPage(browser, pageFile, '#seed=d%5Bld%5D%5Brd%5Dd&depth=4', null, null, { width, height });
    check((await settled(page)) === 'done', `${width}x${height}: not grown`);
    const boxes = await page.evaluate(() => {
      const box = (s) => document.querySelector(s).getBoundingClientRect().toJSON();
      return { canvas: box('#view'), aside: box('aside'), title: box('h1'), reset: box('#reset-view'), note: box('#view-note'),
               width: document.documentElement.clientWidth };
    });
    const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const { canvas, aside, title, reset } = boxes;
    const shot = screenshot ? screenshot.replace(/\.png$/, `-${width}x${height}.png`) : null;
    if (shot) await page.screenshot({ path: shot });
    console.log(`      ${width}x${height}: the view ${canvas.width}x${canvas.height} px${shot ? `, ${shot}` : ''}`);
    if (width < 800) {
      check(canvas.width >= boxes.width && canvas.height >= height / 2, `${width}x${height}: the view is ${canvas.width}x${canvas.height}`);
    } else {
      check(canvas.width >= width / 2 && canvas.height >= height * 0.9, `${width}x${height}: the view is ${canvas.width}x${canvas.height}`);
    }
    check(!meets(canvas, aside), `${width}x${height}: the form lies over the view`);
    check(!meets(reset, title), `${width}x${height}: Reset view lies over the title`);
    check(meets(reset, canvas), `${width}x${height}: Reset view is not on the view`);
    await checkTabOrder(page, width <= 800 ? ['view', 'form'] : ['form', 'view'], `${width}x${height}`);
    // Turned (a phone or a tablet on its side), and back: the keyboard
    // follows the layout across 50rem each way.
    for (const [w, h] of [[height, width], [width, height]]) {
      await page.setViewportSize({ width: w, height: h });
      // The window's new width is told to the page in its next rendering.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await checkTabOrder(page, w <= 800 ? ['view', 'form'] : ['form', 'view'], `${width}x${height} turned to ${w}x${h}`);
    }
    await page.context().close();
  }
});

// axe-core, from web/package.json, run inside the page.
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
async function axeViolations(page) {
  await page.addScriptTag({ content: axeSource });
  const { violations } = await page.evaluate(() => window.axe.run(document));
  return violations.map((v) => `${v.id} (${v.impact}) at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}: ${v.help}`);
}

test('axe-core finds no fault of access at every screen, with a plant, a growth and an error shown', async () => {
  const failures = [];
  for (const [width, height] of [[390, 844], [768, 1024], [1280, 800]]) {
    const screen = `${width}x${height}`;
    const page = await openPage(browser, pageFile, '#seed=d%5Bld%5D%5Brd%5Dd&depth=4', null, null, { width, height });
    check((await settled(page)) === 'done', `${screen}: not grown`);
    for (const v of await axeViolations(page)) failures.push(`${screen}, a plant: ${v}`);
    // A growth under way (its progress bar, Stop enabled), then the red
    // of an error's message. The bar shows once a growth has run 500 ms:
    // the largest plant the page grows (4,194,304 segments) outlasts that
    // on a quiet machine too, where 1,953,125 did not always.
    await page.fill('#seed', 'd[ld][rd]d');
    await page.fill('#depth', '11');
    await page.click('#grow');
    await page.waitForFunction(() => document.getElementById('progress').classList.contains('shown'));
    for (const v of await axeViolations(page)) failures.push(`${screen}, growing: ${v}`);
    // A broken link does not end a growth: the growth is stopped first.
    await page.click('#stop');
    await settled(page);
    await page.evaluate(() => { location.hash = '#seed=%ZZ'; });
    await page.waitForFunction(() => document.body.dataset.state === 'error');
    for (const v of await axeViolations(page)) failures.push(`${screen}, an error: ${v}`);
    check(page.errors.length === 0, `${screen}: ${page.errors.join('; ')}`);
    await page.context().close();
  }
  check(failures.length === 0, failures.join('\n      '));
});

// Tab from the page's start meets the controls in the order they are seen:
// the view's and the form's in the order of the two regions on the
// screen, and within a region each one below the last, or on its line to
// its right; and every control that takes the focus is met once. Shift+Tab
// from the page's end meets them in the reverse order.
async function checkTabOrder(page, regions, screen) {
  const met = await tabThrough(page, 'Tab');
  const back = await tabThrough(page, 'Shift+Tab');
  const ids = met.map((m) => m.id).join(', ');
  const backIds = back.map((m) => m.id).reverse().join(', ');
  check(ids === backIds, `${screen}: Shift+Tab meets ${backIds} (reversed), Tab ${ids}`);
  await checkSeenOrder(page, met, regions, screen);
}

// The controls key meets from the page's start (Tab) or end (Shift+Tab),
// up to the first met again or the browser's own.
async function tabThrough(page, key) {
  // The focus's starting point: an element at that end, focused and gone.
  await page.evaluate((atEnd) => {
    const mark = document.createElement('span');
    mark.tabIndex = -1;
    if (atEnd) document.body.append(mark);
    else document.body.prepend(mark);
    mark.focus();
    mark.remove();
  }, key !== 'Tab');
  const met = [];
  for (let k = 0; k < 60; k++) {
    await page.keyboard.press(key);
    const at = await page.evaluate(() => {
      const e = document.activeElement;
      if (!e || e === document.body) return null;
      const b = e.getBoundingClientRect();
      // Side by side the form scrolls in its own box (a short window).
      const scrolled = scrollY + (e.closest('aside')?.scrollTop ?? 0);
      return { id: e.id || e.textContent, region: e.closest('main') ? 'view' : 'form', top: b.top + scrolled, left: b.left };
    });
    if (!at || (met.length > 0 && at.id === met[0].id)) break;
    met.push(at);
  }
  return met;
}

async function checkSeenOrder(page, met, regions, screen) {
  const order = met.map((m) => `${m.id} (${m.region})`).join(', ');
  const tabbable = await page.evaluate(
    () => [...document.querySelectorAll('input, textarea, button, [tabindex]')].filter((e) => !e.disabled && e.tabIndex >= 0).length,
  );
  check(met.length === tabbable, `${screen}: Tab met ${met.length} of ${tabbable} controls: ${order}`);
  const regionOrder = met.map((m) => m.region).filter((r, i, all) => i === 0 || all[i - 1] !== r);
  check(regionOrder.join() === regions.join(), `${screen}: Tab meets the ${regionOrder.join(', then the ')}, the screen shows the ${regions.join(' first, then the ')}: ${order}`);
  for (let i = 1; i < met.length; i++) {
    const [a, b] = [met[i - 1], met[i]];
    if (a.region !== b.region) continue;
    const below = b.top > a.top + 2;
    const rightOnLine = Math.abs(b.top - a.top) <= 2 && b.left > a.left;
    check(below || rightOnLine, `${screen}: Tab goes from ${a.id} back up or left to ${b.id}: ${order}`);
  }
}

test('a large plant is sketched before its cylinders, and a drag sketches and then redraws', async () => {
  const page = await openPage(browser, pageFile, '', null, watchChanges);
  check((await grow(page, 'd[ld][rd]d', '8')) === 'done', 'not grown'); // 65,536 segments
  await page.waitForFunction(() => document.getElementById('view').dataset.detail === 'full');
  const details = await changes(page, 'data-detail');
  const firstSketch = details.indexOf('sketch');
  check(firstSketch >= 0 && firstSketch < details.lastIndexOf('full'), `the view went ${details.join(', ')}`);
  const decoder = await browser.newPage();
  const before = await canvasPixels(page, decoder);
  await page.evaluate(() => window.testWatch.splice(0));
  const box = await page.locator('#view').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 120, box.y + box.height / 2, { steps: 8 });
  await page.mouse.up();
  await drawn(page);
  const during = await changes(page, 'data-detail');
  check(during.includes('sketch') && during.at(-1) === 'full', `during the drag the view went ${during.join(', ')}`);
  const moved = differing(before, await canvasPixels(page, decoder));
  check(moved > 0.01, `the drag changed ${(moved * 100).toFixed(2)}% of the view`);
  // Download picture waits for the full detail, and says how far it has
  // got meanwhile.
  await page.evaluate(() => window.testWatch.splice(0));
  await page.click('#reset-view');
  const png = await download(page, '#download-png');
  check(png.subarray(1, 4).toString('latin1') === 'PNG', 'the picture is no PNG');
  const told = await changes(page, 'message');
  const drawing = told.filter((m) => /^Drawing the picture at full detail: [\d,]+ of 65,536 segments…$/.test(m));
  check(drawing.length > 0 && /^Plant\.png: \d+×\d+ pixels, /.test(told.at(-1)), `Download picture said ${JSON.stringify(told)}`);
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('a new request during a growth ends it, and everything names the new plant', async () => {
  const page = await openPage(browser, pageFile);
  const spire = runNative(native, 'd[lid][rod]d\n5\nq\n');
  const twig = runNative(native, 'dd[ilid][rorod]\n4\nq\n');
  for (const how of ['an example', 'the address']) {
    await page.fill('#seed', 'd[ld][rd]d');
    await page.fill('#depth', '11'); // 4,194,304 segments: seconds of growth
    await page.click('#grow');
    await page.waitForFunction(() => /^[\d,]+ segments,/.test(document.getElementById('message').textContent));
    const expected = how === 'an example' ? spire : twig;
    const [seed, depth] = how === 'an example' ? ['d[lid][rod]d', '5'] : ['dd[ilid][rorod]', '4'];
    if (how === 'an example') await page.click('.examples button:text("spire")');
    else await page.evaluate((hash) => { location.hash = hash; }, `#seed=${encodeURIComponent(seed)}&depth=${depth}`);
    const end = await settled(page);
    check(end === 'done', `${how}: ended ${end}: ${await page.textContent('#message')}`);
    check((await page.inputValue('#seed')) === seed && (await page.inputValue('#depth')) === depth, `${how}: the fields name another plant`);
    const hash = await page.evaluate(() => location.hash);
    check(hash === `#seed=${encodeURIComponent(seed)}&depth=${depth}`, `${how}: the address is ${hash}`);
    const message = await page.textContent('#message');
    const segments = expected.file.toString('latin1').split('\r\n').filter((l) => l.startsWith('   cylinder')).length;
    check(message.startsWith(`Grown: ${segments.toLocaleString('en-US')} segments`), `${how}: the message is "${message}"`);
    sameBytes(await download(page, '#download-inc'), expected.file, `${how}: Plant.inc`);
    sameBytes(await download(page, '#download-echo'), echoOf(expected.console), `${how}: the echo`);
  }
  check(page.errors.length === 0, page.errors.join('; '));
});

test('a broken link is named and the address put right', async () => {
  const cases = [
    ['#seed=%ZZ&depth=5', 'the seed "%ZZ"'],
    ['#seed=%ED%A0%80&depth=3', 'the seed "%ED%A0%80"'],
    ['#depth=99999', 'names no seed'],
    ['#seed=d&deep=3', '"deep=3"'],
    // A key without its "=" is no value of that name.
    ['#seed&depth=3', '"seed" has no "="'],
  ];
  const failures = [];
  for (const [hash, named] of cases) {
    const page = await openPage(browser, pageFile, hash);
    await page.waitForFunction(() => document.body.dataset.state === 'error');
    const message = await page.textContent('#message');
    const address = await page.evaluate(() => location.hash);
    if (!message.includes(named)) failures.push(`${hash}: the message is "${message}"`);
    if (address !== '') failures.push(`${hash}: the address stays ${address}`);
    // After a plant: the address goes back to the plant's.
    check((await grow(page, 'd', '2')) === 'done', 'not grown');
    await page.evaluate((h) => { location.hash = h; }, hash);
    await page.waitForFunction(() => document.body.dataset.state === 'error');
    const back = await page.evaluate(() => location.hash);
    if (back !== '#seed=d&depth=2') failures.push(`${hash} after a plant: the address is ${back}`);
    if (await page.isDisabled('#download-inc')) failures.push(`${hash} after a plant: the plant's file is no longer offered`);
    await page.context().close();
  }
  check(failures.length === 0, failures.join('\n      '));
});

test('a broken link during a growth leaves it growing, and the fields name the plant it shows', async () => {
  const [seed, depth] = ['d[ld][rd]d', '8'];
  const page = await openPage(browser, pageFile);
  await page.fill('#seed', seed);
  await page.fill('#depth', depth);
  // The link in the same task as Grow: the growth is under way.
  await page.evaluate(() => {
    document.getElementById('grow').click();
    location.hash = '#seed=%ZZ';
  });
  await page.waitForFunction(() => document.getElementById('message').textContent.includes('%ZZ'));
  const end = await settled(page);
  const message = await page.textContent('#message');
  check(end === 'done' && message.startsWith('Grown: 65,536 segments') && message.includes('The link could not be read: the seed "%ZZ"'), `ended ${end}: "${message}"`);
  const shown = await namesOf(page);
  check(shown.seed === seed && shown.depth === depth, `the fields name ${shown.seed} at ${shown.depth}`);
  check(shown.hash === `#seed=${encodeURIComponent(seed)}&depth=${depth}`, `the address is "${shown.hash}"`);
  check(shown.label.includes(`seed ${seed}, depth ${depth}`) && shown.fieldsNote === '', `the view is named "${shown.label}", the fields' note "${shown.fieldsNote}"`);
  sameBytes(await download(page, '#download-inc'), runNative(native, `${seed}\n${depth}\nq\n`).file, 'Plant.inc');
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('a mesh above the bound is refused with the console\'s command for this very plant', async () => {
  const page = await openPage(browser, pageFile);
  // 2,097,152 segments; the seed as the shell needs it quoted, the depth
  // as the engine reads it.
  check((await grow(page, 'd[d]', '0x15')) === 'done', 'not grown');
  await page.click('#download-glb');
  const message = await page.textContent('#message');
  check(
    message === 'Not written: Plant.glb is offered up to 1,048,576 segments, and this plant has 2,097,152. ' +
      "The console program writes it: arbolith -s 'd[d]' -d 21 -o Plant.glb",
    `the message is "${message}"`,
  );
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('on a phone every control is a 44 px target, and a binary file\'s message wraps with no control character in it', async () => {
  const [width, height] = [390, 844];
  const page = await openPage(browser, pageFile, '', null, null, { width, height });
  await page.evaluate(() => { document.body.dataset.state = 'idle'; });
  // The first 4 KiB of the console program, a binary file opened by mistake.
  await page.setInputFiles('#open-inc', { name: 'arbolith', mimeType: 'application/octet-stream', buffer: readFileSync(native).subarray(0, 4096) });
  check((await settled(page)) === 'error', 'the binary file is opened');
  const seen = await page.evaluate(() => {
    const message = document.getElementById('message');
    const small = [...document.querySelectorAll('button, input')]
      .map((e) => ({ e, b: e.getBoundingClientRect() }))
      .filter(({ e, b }) => b.width > 0 && (b.width < 44 || b.height < 44))
      .map(({ e, b }) => `${e.id || e.textContent} ${b.width.toFixed(0)}x${b.height.toFixed(0)}`);
    return { text: message.textContent, message: message.getBoundingClientRect().right, page: document.documentElement.scrollWidth, small };
  });
  check(/is not a Plant\.inc of this program: line 1/.test(seen.text), `the message is "${seen.text}"`);
  check(!/[\u0000-\u001f\u007f-\u009f]/.test(seen.text), `the message holds control characters: ${JSON.stringify(seen.text)}`);
  check(seen.message <= width && seen.page <= width, `the message runs to ${seen.message} px, the page to ${seen.page}, in ${width}`);
  check(seen.small.length === 0, `smaller than 44 px: ${seen.small.join(', ')}`);
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('Stop\'s message stays until its file is ready, and the focus moves on', async () => {
  const page = await openPage(browser, pageFile, '', null, watchChanges);
  await page.fill('#seed', 'd[ld][rd]dd');
  await page.fill('#depth', '9');
  await page.focus('#grow');
  await page.keyboard.press('Enter');
  check(await page.evaluate(() => document.activeElement.id === 'stop'), 'Grow handed the focus to no Stop');
  // Late enough that the fresh worker's growth up to the stop tells its
  // progress too.
  await page.waitForFunction(() => {
    const m = /^([\d,]+) segments,/.exec(document.getElementById('message').textContent);
    return m && Number(m[1].replace(/,/g, '')) >= 100000;
  });
  await page.keyboard.press('Enter');
  const end = await settled(page);
  check(end === 'stopped', `ended ${end}`);
  const messages = await changes(page, 'message');
  const at = messages.findIndex((m) => m.startsWith('Stopping after'));
  check(at >= 0, 'no Stopping message');
  const after = messages.slice(at + 1).filter((m) => m !== '');
  check(after.length === 1 && after[0].startsWith('Stopped:'), `after Stopping came ${JSON.stringify(after)}`);
  const focused = await page.evaluate(() => document.activeElement.id);
  check(focused === 'download-inc', `the focus went to "${focused}"`);
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('every progress figure is true: the segments drawn and the bytes of Plant.inc they make', async () => {
  const seed = 'd[ld][rd]dd';
  const depth = '8'; // 390,625 segments
  const page = await openPage(browser, pageFile, '', null, watchChanges);
  check((await grow(page, seed, depth)) === 'done', 'not grown');
  const { file } = runNative(native, `${seed}\n${depth}\nq\n`);
  // Where each record ends in the console's file.
  const ends = [];
  for (let at = file.indexOf('\r\n   cylinder'); at >= 0; at = file.indexOf('\r\n   cylinder', at + 2)) ends.push(at + 2);
  const progress = (await changes(page, 'message')).map((m) => /^([\d,]+) segments, (.*) of Plant\.inc$/.exec(m)).filter(Boolean);
  check(progress.length > 0, 'no progress was shown');
  for (const [text, count, bytes] of progress) {
    const n = Number(count.replace(/,/g, ''));
    // n records written: the header and the first n, up to the next record's start.
    const upTo = n < ends.length ? ends[n] : file.length - 1;
    check(bytes === size(upTo), `"${text}": ${n} records are ${size(upTo)} of the console's file`);
  }
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('the view\'s pixels follow the screen\'s when the page is zoomed: its picture is not blurred', async () => {
  const page = await openPage(browser, pageFile, '#seed=d%5Bld%5D%5Brd%5Dd&depth=4');
  check((await settled(page)) === 'done', 'not grown');
  const cdp = await page.context().newCDPSession(page);
  // Zoomed in the window of 960x640 has fewer CSS pixels, each of more of
  // the screen's; then zoomed back. (Chromium's emulation of a density
  // tells the page of it only with a change of size.)
  for (const [width, height, density] of [[768, 512, 1.25], [480, 320, 2], [960, 640, 1]]) {
    await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: density, mobile: false });
    await page.waitForFunction((d) => devicePixelRatio === d, density);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const [w, h, cw, ch] = await page.evaluate(() => {
      const c = document.getElementById('view');
      return [c.width, c.height, c.clientWidth, c.clientHeight];
    });
    check(w === Math.floor(cw * density) && h === Math.floor(ch * density), `at ${density} pixels a CSS pixel, the view of ${cw}x${ch} has ${w}x${h}`);
    await page.waitForFunction(() => document.getElementById('view').dataset.detail === 'full');
  }
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('a Plant.inc being read shows how much of it is read, on the bar as in the message', async () => {
  // The bar's value beside each message, as the page shows them together.
  const watchBar = () => {
    const w = (window.testBar = []);
    addEventListener('DOMContentLoaded', () => {
      const message = document.getElementById('message');
      const bar = document.getElementById('progress');
      new MutationObserver(() => w.push({ text: message.textContent, value: bar.value })).observe(message, { childList: true, characterData: true, subtree: true });
    });
  };
  const page = await openPage(browser, pageFile, '', null, watchBar);
  const folder = mkdtempSync(join(tmpdir(), 'arbolith-page-'));
  try {
    const big = join(folder, 'Plant.inc');
    const file = runNative(native, 'd[ld][rd]dd\n8\nq\n').file; // some 37 MB, six counts or so
    writeFileSync(big, file);
    await page.setInputFiles('#open-inc', big);
    check((await settled(page)) === 'done', `not opened: ${await page.textContent('#message')}`);
    const units = { bytes: 1, KB: 1e3, MB: 1e6, GB: 1e9 };
    const told = (await page.evaluate(() => window.testBar))
      .map(({ text, value }) => ({ value, m: /^[\d,]+ segments?, ([\d.]+) (\w+) of Plant\.inc$/.exec(text) }))
      .filter(({ m }) => m);
    check(told.length >= 2, `${told.length} progress lines`);
    for (const { value, m } of told) {
      // The message's figure has three digits: the bar within a percent of it.
      const share = (Number(m[1]) * units[m[2]]) / file.length;
      check(Math.abs(value - share) < 0.01, `"${m[0]}" under a bar at ${value.toFixed(3)}, not ${share.toFixed(3)}`);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('the view: 0 segments says so, keys turn and zoom it, it is named, and Download picture gives it', async () => {
  const page = await openPage(browser, pageFile);
  const decoder = await browser.newPage();
  check((await grow(page, 'Error!!!', '3')) === 'done', 'the empty plant is not grown');
  const note = await page.textContent('#view-note');
  check(/no segments/.test(note), `the view's note is "${note}"`);
  // The forecast and the result in the same words: a file of no segments
  // is its header and ending, exactly.
  const empty = [await page.textContent('#forecast'), await page.textContent('#message')];
  check(empty[0] === '0 segments, 105 bytes in Plant.inc' && empty[1].startsWith('Grown: 0 segments, 105 bytes in Plant.inc.'), `the forecast says "${empty[0]}", the result "${empty[1]}"`);
  check((await grow(page, 'd[ld][rd]d', '5')) === 'done', 'not grown');
  // Once grown, the forecast of the fields is the file's own size, as the
  // message gives it; typed on, it is an estimate in the unit of the file
  // the console writes.
  const grown = [await page.textContent('#forecast'), await page.textContent('#message')];
  check(grown[1] === `Grown: ${grown[0]}.`, `the forecast says "${grown[0]}", the result "${grown[1]}"`);
  await page.fill('#depth', '6');
  await page.waitForFunction(() => document.getElementById('forecast').textContent.startsWith('4,096 segments, about '));
  const about = (await page.textContent('#forecast')).replace(/^4,096 segments, about [\d.]+ /, '');
  const six = size(runNative(native, 'd[ld][rd]d\n6\nq\n').file.length).replace(/^[\d.]+ /, '');
  check(about === `${six} in Plant.inc`, `the forecast of depth 6 is in "${about}", the file in ${six}`);
  await page.fill('#depth', '5');
  const label = await page.getAttribute('#view', 'aria-label');
  check(label.includes('d[ld][rd]d') && label.includes('1,024 segments'), `the view is named "${label}"`);
  check((await page.getAttribute('#view', 'tabindex')) === '0', 'the view cannot be reached by keyboard');
  await page.waitForFunction(() => document.getElementById('view').dataset.detail === 'full');
  const png = await download(page, '#download-png');
  check(png.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])), 'the picture is no PNG');
  const pixels = await page.evaluate(() => [document.getElementById('view').width, document.getElementById('view').height]);
  check(png.readUInt32BE(16) === pixels[0] && png.readUInt32BE(20) === pixels[1], `the picture is ${png.readUInt32BE(16)}x${png.readUInt32BE(20)}, the view ${pixels}`);
  const still = await canvasPixels(page, decoder);
  // The sky at the top, the ground at the bottom, as the render has them.
  const at = (img, x, y) => img.data.slice((y * img.width + x) * 4, (y * img.width + x) * 4 + 3);
  const [sr, sg, sb] = at(still, 5, 5);
  check(sb > sr && sb > 150, `the top corner is ${[sr, sg, sb]}, no sky`);
  const [gr, gg, gb] = at(still, 5, still.height - 5);
  check(gg > gr && gg > gb, `the bottom corner is ${[gr, gg, gb]}, no ground`);
  await page.focus('#view');
  for (const [key, what] of [['ArrowLeft', 'turn'], ['+', 'zoom']]) {
    const before = await canvasPixels(page, decoder);
    await page.keyboard.press(key);
    await drawn(page);
    const moved = differing(before, await canvasPixels(page, decoder));
    check(moved > 0.005, `${key} did not ${what} the view (${(moved * 100).toFixed(2)}%)`);
  }
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

const recordsOf = (file) => file.toString('latin1').split('\r\n').filter((l) => l.startsWith('   cylinder')).length;

test('a Plant.inc opened or dropped is shown with its count; a cut one up to its cut; garbage is named', async () => {
  const page = await openPage(browser, pageFile);
  const failures = [];
  const openFile = async (name, bytes, how = 'button') => {
    await page.evaluate(() => { document.body.dataset.state = 'idle'; });
    if (how === 'button') {
      await page.setInputFiles('#open-inc', { name, mimeType: 'text/plain', buffer: bytes });
    } else {
      await page.evaluate(([name, base64]) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], name));
        document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, [name, bytes.toString('base64')]);
    }
    return { end: await settled(page), message: await page.textContent('#message') };
  };
  for (const [seed, depth] of [['d[ld][rd]d', '5'], ['L-dX-lY/id[rd]', '5'], [`${'L~'.repeat(45)}L0dld[rd]L-d`, '2'], ['Error!!!', '3'], ['rrrrrrd', '1']]) {
    const { file } = runNative(native, `${seed}\n${depth}\nq\n`);
    for (const how of ['button', 'drop']) {
      const { end, message } = await openFile('Plant.inc', file, how);
      const n = recordsOf(file);
      const says = `Opened Plant.inc: ${n.toLocaleString('en-US')} ${n === 1 ? 'segment' : 'segments'}.`;
      if (end !== 'done' || message !== says) failures.push(`${seed} ${depth} by ${how}: ${end}, "${message}"`);
    }
    if (!(await page.isDisabled('#download-echo'))) failures.push(`${seed}: an echo is offered for a file`);
    sameBytes(await download(page, '#download-inc'), file, `${seed}: the opened Plant.inc handed back`);
  }
  // The same file with LF line ends, as an editor or git leaves it: its
  // usual count, said to be converted, and handed back with CR LF.
  const crlf = runNative(native, 'd[ld][rd]d\n3\nq\n').file;
  const lf = Buffer.from(crlf.toString('latin1').replaceAll('\r\n', '\n'), 'latin1');
  const lfOpened = await openFile('Plant.inc', lf);
  const lfSays = 'Opened Plant.inc: 64 segments. Its line ends were LF, and are converted to the CR LF this program writes.';
  if (lfOpened.end !== 'done' || lfOpened.message !== lfSays) failures.push(`LF line ends: ${lfOpened.end}, "${lfOpened.message}"`);
  else sameBytes(await download(page, '#download-inc'), crlf, 'the LF file handed back');
  // A run that was ended: its file stops inside a record, with no brace.
  const { file } = runNative(native, 'd[ld][rd]d\n6\nq\n');
  const cut = file.subarray(0, Math.floor(file.length / 2));
  const whole = recordsOf(cut.subarray(0, cut.lastIndexOf('\r\n')));
  const opened = await openFile('Plant.inc', cut);
  if (opened.end !== 'done' || !opened.message.includes(`${whole.toLocaleString('en-US')} segments, cut off`)) {
    failures.push(`the cut file: ${opened.end}, "${opened.message}"`);
  }
  const garbage = [
    ['an image', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]), 'line 1'],
    ['another scene', Buffer.from('#include "colors.inc"\r\nsphere { <0,0,0>, 1 }\r\n'), 'line 1'],
    ['a record changed', Buffer.from(file.toString('latin1').replace('   cylinder { <0.000000,10', '   cylinder { <0.0,10'), 'latin1'), 'line 8'],
    ['an empty file', Buffer.alloc(0), 'empty'],
    // Cut inside a record, but what is there is no record's start.
    ['a cut record of garbage', Buffer.concat([file.subarray(0, file.indexOf('   cylinder')), Buffer.from('   cylinder { <0.0zz')]), 'line 7'],
    ['a record alone, cut', Buffer.from('   cylinder { <0.000000,1'), 'line 1 should be'],
    ['CR line ends alone', Buffer.from(file.toString('latin1').replaceAll('\r\n', '\r'), 'latin1'), 'line 1 should be'],
  ];
  for (const [what, bytes, named] of garbage) {
    const { end, message } = await openFile('Plant.inc', bytes);
    if (end !== 'error' || !message.includes(named)) failures.push(`${what}: ${end}, "${message}"`);
  }
  // The page stays usable.
  check((await grow(page, 'd', '1')) === 'done', 'the next growth fails');
  check(failures.length === 0, failures.join('\n      '));
  check(page.errors.length === 0, page.errors.join('; '));
});

// What names the view: its address, its fields' note, the canvas's name,
// its downloads.
const namesOf = (page) =>
  page.evaluate(() => ({
    hash: location.hash,
    seed: document.getElementById('seed').value,
    depth: document.getElementById('depth').value,
    fieldsNote: document.getElementById('fields-note').textContent,
    label: document.getElementById('view').getAttribute('aria-label'),
    offered: ['download-inc', 'download-echo', 'copy-echo', 'download-glb', 'download-png'].filter((id) => !document.getElementById(id).disabled),
  }));

test('an opened Plant.inc is named as the view: no seed and depth in the address, the fields marked, no echo', async () => {
  const page = await openPage(browser, pageFile);
  check((await grow(page, 'd[ld]', '2')) === 'done', 'not grown');
  const { file } = runNative(native, 'd\n1\nq\n');
  await page.evaluate(() => { document.body.dataset.state = 'idle'; });
  await page.setInputFiles('#open-inc', { name: 'one.inc', mimeType: 'text/plain', buffer: file });
  check((await settled(page)) === 'done', `not opened: ${await page.textContent('#message')}`);
  const shown = await namesOf(page);
  check(shown.hash === '', `the address still names a plant: "${shown.hash}"`);
  check(shown.label.includes('one.inc'), `the view is named "${shown.label}"`);
  check(shown.fieldsNote.startsWith('Not the plant shown') && shown.fieldsNote.includes('one.inc'), `the fields' note is "${shown.fieldsNote}"`);
  check(shown.seed === 'd[ld]' && shown.depth === '2', 'the fields were changed');
  check(!shown.offered.includes('download-echo') && !shown.offered.includes('copy-echo'), 'an echo is offered for a file');
  sameBytes(await download(page, '#download-inc'), file, 'the opened file handed back');
  // An edit keeps the note: the fields still name no plant shown.
  await page.fill('#depth', '3');
  await page.waitForFunction(() => document.getElementById('forecast').textContent.startsWith('8 segments'));
  check((await namesOf(page)).fieldsNote.startsWith('Not the plant shown'), 'an edit dropped the fields\' note');
  // Grow grows what the fields name, and they name the view again.
  check((await grow(page, 'd[ld]', '3')) === 'done', 'not grown');
  const grown = await namesOf(page);
  check(grown.hash === '#seed=d%5Bld%5D&depth=3' && grown.fieldsNote === '', `after Grow: "${grown.hash}", "${grown.fieldsNote}"`);
  const expected = runNative(native, 'd[ld]\n3\nq\n');
  sameBytes(await download(page, '#download-inc'), expected.file, 'Plant.inc grown after the file');
  sameBytes(await download(page, '#download-echo'), echoOf(expected.console), 'the echo grown after the file');
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('a file refused or stopped leaves the plant shown, its fields, address and downloads', async () => {
  const page = await openPage(browser, pageFile);
  const folder = mkdtempSync(join(tmpdir(), 'arbolith-page-'));
  try {
    const expected = runNative(native, 'd[ld][rd]\n3\nq\n');
    check((await grow(page, 'd[ld][rd]', '3')) === 'done', 'not grown');
    const before = await namesOf(page);
    const big = join(folder, 'Plant.inc');
    writeFileSync(big, runNative(native, 'd[ld][rd]dd\n8\nq\n').file);
    const attempts = [
      ['garbage', 'error', () => page.setInputFiles('#open-inc', { name: 'Plant.inc', mimeType: 'text/plain', buffer: Buffer.from('#include "colors.inc"\r\n') })],
      ['a file that stops fitting at its last record', 'error', () => {
        const bytes = expected.file.toString('latin1');
        const last = bytes.lastIndexOf('   cylinder { <');
        const changed = Buffer.from(bytes.slice(0, last) + bytes.slice(last).replace('.', ','), 'latin1');
        return page.setInputFiles('#open-inc', { name: 'Plant.inc', mimeType: 'text/plain', buffer: changed });
      }],
      ['a large file stopped', 'done', async () => {
        await page.setInputFiles('#open-inc', big);
        await page.click('#stop');
      }],
    ];
    for (const [what, end, attempt] of attempts) {
      // The read starts within the change event, and ends in a state of the page's.
      await attempt();
      await page.waitForFunction(() => document.body.dataset.state !== 'growing');
      const ended = await state(page);
      const message = await page.textContent('#message');
      check(ended === end && message.includes('Plant.inc'), `${what}: ${ended}, "${message}"`);
      const after = await namesOf(page);
      check(JSON.stringify(after) === JSON.stringify(before), `${what} changed the page: ${JSON.stringify(before)} became ${JSON.stringify(after)}`);
      sameBytes(await download(page, '#download-inc'), expected.file, `Plant.inc after ${what}`);
      sameBytes(await download(page, '#download-echo'), echoOf(expected.console), `the echo after ${what}`);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('a Plant.inc of more segments than the page opens is said to be that, not some other file', async () => {
  const page = await openPage(browser, pageFile);
  const folder = mkdtempSync(join(tmpdir(), 'arbolith-page-'));
  try {
    // The console's one-segment file with its record 4,194,305 times: some
    // 350 MB, the page's bound and one more.
    const { file } = runNative(native, 'd\n1\nq\n');
    const at = file.indexOf('   cylinder');
    const record = file.subarray(at, file.indexOf('\r\n', at) + 2);
    const big = join(folder, 'Plant.inc');
    const fd = openSync(big, 'w');
    writeSync(fd, file.subarray(0, at));
    const block = Buffer.concat(Array(65536).fill(record));
    for (let i = 0; i < 64; i++) writeSync(fd, block);
    writeSync(fd, record);
    writeSync(fd, Buffer.from('}'));
    closeSync(fd);
    await page.setInputFiles('#open-inc', big);
    check((await settled(page, 120000)) === 'error', 'opened');
    const message = await page.textContent('#message');
    check(message === 'Not opened: Plant.inc holds more than 4,194,304 segments, more than the page opens. POV-Ray renders it.', `the message is "${message}"`);
    check(await page.isDisabled('#download-inc'), 'a file is offered');
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  check((await grow(page, 'd', '1')) === 'done', 'the next growth fails');
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('Stop while a file is read ends the read, and a new plant keeps the focus off the body', async () => {
  const page = await openPage(browser, pageFile);
  const folder = mkdtempSync(join(tmpdir(), 'arbolith-page-'));
  try {
    // Some 37 MB: read long enough to be stopped.
    const big = join(folder, 'Plant.inc');
    writeFileSync(big, runNative(native, 'd[ld][rd]dd\n8\nq\n').file);
    await page.setInputFiles('#open-inc', big);
    await page.click('#stop');
    await page.waitForFunction(() => document.body.dataset.state !== 'growing');
    const message = await page.textContent('#message');
    check(message === 'Not opened: reading Plant.inc was stopped.', `Stop gave "${message}"`);
    check(await page.isDisabled('#download-inc'), 'a file is offered');
    const label = await page.getAttribute('#view', 'aria-label');
    check(label.startsWith('3-D view, empty'), `the view is named "${label}"`);
    check((await grow(page, 'd', '1')) === 'done', 'the next growth fails');
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  // A download button has the focus when another plant is asked for: by
  // the address, or by a file opened.
  const focusAfter = async (button, ask) => {
    check((await grow(page, 'd[ld]', '2')) === 'done', 'not grown');
    await page.focus(button);
    await page.evaluate(() => { document.body.dataset.state = 'idle'; });
    await ask();
    await settled(page);
    return page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
  };
  const byAddress = await focusAfter('#download-glb', () => page.evaluate(() => { location.hash = '#seed=dd&depth=3'; }));
  check(byAddress !== 'BODY', 'a change of the address left the focus on the body');
  const { file } = runNative(native, 'd\n1\nq\n');
  const byFile = await focusAfter('#copy-echo', () =>
    page.setInputFiles('#open-inc', { name: 'Plant.inc', mimeType: 'text/plain', buffer: file }));
  check(byFile !== 'BODY', 'a file opened left the focus on the body');
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

if (engine) {
  test('the page\'s modules, served as they are, grow the same bytes as the one file', async () => {
    const server = await serveModules(resolve(dirname(fileURLToPath(import.meta.url)), '..'), engine);
    try {
      const context = await browser.newContext({ viewport: { width: 960, height: 640 }, acceptDownloads: true });
      await context.route((url) => !url.href.startsWith(server.address) && !/^(blob|data):/.test(url.href), (route) => route.abort());
      const page = await context.newPage();
      const errors = [];
      watchErrors(page, errors);
      await page.goto(`${server.address}index.html#seed=d%5Bld%5D%5Brd%5Dd&depth=3`);
      check((await settled(page)) === 'done', `not grown: ${await page.textContent('#message')}`);
      const expected = runNative(native, 'd[ld][rd]d\n3\nq\n');
      sameBytes(await download(page, '#download-inc'), expected.file, 'Plant.inc');
      sameBytes(await download(page, '#download-echo'), echoOf(expected.console), 'the echo');
      const modules = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
      check(modules.some((m) => m.endsWith('/view.js')) && modules.some((m) => m.endsWith('/worker.js')), `it loaded ${modules.join(', ')}`);
      check(errors.length === 0, errors.join('; '));
      await context.close();
    } finally {
      server.close();
    }
  });
}

// L-system mode. One growth a figure: by turns from the editor and from a
// link, each giving the console's echo, Plant.inc, .glb and .obj.
async function growLSystemAt(page, figure, byLink, byButton = false) {
  await page.evaluate(() => {
    document.body.dataset.state = 'idle';
  });
  if (byButton) {
    await page.click(`#figures button[data-figure="${figure.file}"]`);
  } else if (byLink) {
    const hash = `#lsystem=${encodeURIComponent(figure.text)}&n=&random-seed=${encodeURIComponent(figure.randomSeed ?? '1')}`;
    await page.evaluate((h) => {
      location.hash = h;
    }, hash);
  } else {
    await page.click('#mode-lsystem');
    await page.fill('#lsystem', figure.text);
    await page.fill('#lsystem-n', '');
    await page.fill('#random-seed', figure.randomSeed ?? '1');
    await page.click('#grow');
  }
  return settled(page);
}

test('L-system mode: the book\'s figures, from the editor, from a link and from their buttons, give the console\'s echo, Plant.inc, .glb and .obj', async () => {
  const page = await openPage(browser, pageFile);
  const failures = [];
  for (const [i, figure] of FIGURES.entries()) {
    // By turns from the editor, from a link and from its example's button
    // (which grows it under the default random seed).
    const byLink = i % 3 === 1;
    const byButton = i % 3 === 2 && !figure.randomSeed;
    const how = `${figure.name} ${byButton ? 'from its button' : byLink ? 'from a link' : 'from the editor'}`;
    try {
      const expected = runNativeLSystem(native, figure.text, figure.randomSeed ?? '1');
      const end = await growLSystemAt(page, figure, byLink, byButton);
      check(end === 'done', `ended ${end}: ${await page.textContent('#message')}`);
      // What the fields show is the plant shown.
      check((await page.inputValue('#lsystem')) === figure.text, 'the editor shows another text');
      check(await page.isVisible('#lsystem'), 'the editor is not shown');
      check(decodeURIComponent(await page.evaluate(() => location.hash)).startsWith(`#lsystem=${figure.text}&n=&random-seed=`), 'the address names another plant');
      if (byButton) {
        const label = await page.textContent(`#figures button[data-figure="${figure.file}"]`);
        check(label === figure.name, `the button says "${label}"`);
      }
      sameBytes(await download(page, '#download-echo'), expected.echo, 'the echo');
      sameBytes(await download(page, '#download-inc'), expected.inc, 'Plant.inc');
      sameBytes(await download(page, '#download-glb'), expected.glb, 'the .glb');
      sameBytes(await download(page, '#download-obj'), expected.obj, 'the .obj');
    } catch (error) {
      failures.push(`${how}: ${error.message}`);
    }
  }
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
  check(failures.length === 0, failures.join('\n      '));
});

test('L-system mode: each refusal gives the console\'s message, marks its line and column, and keeps the plant shown', async () => {
  const page = await openPage(browser, pageFile);
  const failures = [];
  check((await growLSystemAt(page, FIGURES[0], false)) === 'done', 'the first figure did not grow');
  const shownAddress = await page.evaluate(() => location.hash);
  const before = await download(page, '#download-inc');
  for (const refusal of REFUSALS) {
    try {
      const told = runNativeLSystem(native, refusal.text).refused;
      check(told !== undefined, 'the console grew it');
      const [, line, column, message] = told.match(/^arbolith: plant\.ls:(\d+):(\d+): (.*)\n$/);
      await page.fill('#lsystem', refusal.text);
      await page.evaluate(() => {
        document.body.dataset.state = 'idle';
      });
      await page.click('#grow');
      check((await settled(page)) === 'error', `ended ${await state(page)}`);
      const said = await page.textContent('#message');
      check(said.includes(`line ${line}, column ${column}: ${message}`), `the message is "${said}", the console's "${told.trim()}"`);
      const mark = await page.textContent('#lsystem-mark');
      check(mark.includes(`line ${line}, column ${column}`), `the mark is "${mark}"`);
      // The caret stands under its column: a tab over it is a tab under
      // it, and no control character but a tab is shown as itself.
      const [over, under] = mark.split('\n');
      const tabs = (t) => [...t].map((c) => c === '\t');
      check(tabs(under.slice(0, under.indexOf('^'))).every((tab, i) => tab === tabs(over)[i]), `the caret is not under its column: ${JSON.stringify(mark)}`);
      check(!/[\u0000-\u0008\u000b-\u001f\u007f]/.test(mark), `the mark shows a control character: ${JSON.stringify(mark)}`);
      check((await page.textContent('#fields-note')).includes('Not the plant shown'), 'no note that the editor is not the plant shown');
      check((await page.evaluate(() => location.hash)) === shownAddress, 'the address left the plant shown');
      sameBytes(await download(page, '#download-inc'), before, 'the plant shown\'s Plant.inc');
    } catch (error) {
      failures.push(`${refusal.name}: ${error.message}`);
    }
  }
  // A field the console would refuse on its command line.
  await page.fill('#lsystem', FIGURES[0].text);
  await page.fill('#lsystem-n', '10001');
  await page.click('#grow');
  check((await settled(page)) === 'error', 'n = 10001 was grown');
  check((await page.textContent('#message')).includes('n takes a whole number of steps from 0 to 10000'), await page.textContent('#message'));
  // A link to a plant larger than the page grows leaves the plant shown
  // named by the address and the note, as a refused text does.
  await page.evaluate(() => {
    document.body.dataset.state = 'idle';
    location.hash = `#lsystem=${encodeURIComponent('n = 12\naxiom: F\nF -> FFFFFFFF\n')}`;
  });
  check((await settled(page)) === 'error', 'the plant larger than the page grows was grown');
  check((await page.textContent('#message')).includes('more than the page grows'), await page.textContent('#message'));
  check((await page.textContent('#fields-note')).includes('Not the plant shown'), 'too large: no note that the editor is not the plant shown');
  check((await page.evaluate(() => location.hash)) === shownAddress, 'too large: the address left the plant shown');
  sameBytes(await download(page, '#download-inc'), before, 'too large: the plant shown\'s Plant.inc');
  // A refused text that comes by a link has no forecast, as one typed.
  await page.evaluate(() => {
    document.body.dataset.state = 'idle';
    location.hash = `#lsystem=${encodeURIComponent('n = 2\naxiom: F(x)\n')}`;
  });
  check((await settled(page)) === 'error', 'the refused link was grown');
  check((await page.textContent('#forecast')) === '', `a refused link's forecast is "${await page.textContent('#forecast')}"`);
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
  check(failures.length === 0, failures.join('\n      '));
});

test('L-system mode: a text too long for a link grows, and the address names no plant rather than one no browser opens', async () => {
  const page = await openPage(browser, pageFile);
  check((await growLSystemAt(page, FIGURES[0], false)) === 'done', 'the first figure did not grow');
  // Comment lines: some 1.1 MB of text, 1.1 MB of address.
  const text = `n = 1\naxiom: F\n${`# ${'x'.repeat(98)}\n`.repeat(11000)}`;
  await page.evaluate((t) => {
    const editor = document.getElementById('lsystem');
    editor.value = t;
    editor.dispatchEvent(new Event('input'));
    document.body.dataset.state = 'idle';
  }, text);
  await page.click('#grow');
  check((await settled(page)) === 'done', `ended ${await state(page)}: ${await page.textContent('#message')}`);
  check((await page.evaluate(() => location.hash)) === '', 'the address holds a link no browser opens');
  check((await page.textContent('#message')).includes('too long for a link'), `the message is "${await page.textContent('#message')}"`);
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('L-system mode: choosing the mode in force changes nothing, and the seed mode comes back as it was', async () => {
  const page = await openPage(browser, pageFile, '#seed=d%5Bld%5Dd&depth=3');
  check((await settled(page)) === 'done', 'not grown');
  const look = () => page.evaluate(() => [location.hash, document.getElementById('seed').value, document.getElementById('depth').value,
    document.getElementById('message').textContent, document.getElementById('seed').offsetParent !== null].join('|'));
  const seedLook = await look();
  await page.click('#mode-seed');
  check((await look()) === seedLook, `#mode-seed again changed ${seedLook} to ${await look()}`);
  await page.click('#mode-lsystem');
  check(await page.isVisible('#lsystem'), 'no editor');
  check(!(await page.isVisible('#seed')), 'the seed field is still shown');
  const editor = await page.inputValue('#lsystem');
  await page.click('#mode-lsystem');
  check((await page.inputValue('#lsystem')) === editor && (await page.isVisible('#lsystem')), '#mode-lsystem again changed the editor');
  await page.click('#mode-seed');
  check((await look()) === seedLook, `back in the seed mode, ${await look()} for ${seedLook}`);
  // The mode changed while a plant grows: the fields then in force name
  // another plant, and say so once it is grown, whichever way round.
  for (const [link, other] of [[`#lsystem=${encodeURIComponent('n = 8\naxiom: F\nF -> FFFF\n')}`, '#mode-seed'], ['#seed=d%5Bld%5D%5Brd%5Dd&depth=8', '#mode-lsystem']]) {
    // The other mode is chosen as the link's growth begins, after the
    // page's own hashchange has started it.
    const during = await page.evaluate(([h, o]) => new Promise((resolve) => {
      document.body.dataset.state = 'idle';
      addEventListener('hashchange', () => {
        document.querySelector(o).click();
        resolve(document.body.dataset.state);
      }, { once: true });
      location.hash = h;
    }), [link, other]);
    check(during === 'growing', `${other} was chosen ${during}`);
    check((await settled(page)) === 'done', `${link} was not grown`);
    check((await page.textContent('#fields-note')).includes('Not the plant shown'), `${other} during ${link}: no note that the fields are not the plant shown`);
  }
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('L-system mode: on a phone (390x844) with the editor open the view keeps 45% of the height, nothing scrolls sideways, and axe-core finds nothing', async () => {
  const page = await openPage(browser, pageFile, '', null, null, { width: 390, height: 844 });
  check((await growLSystemAt(page, FIGURES[3], false)) === 'done', 'not grown');
  const m = await page.evaluate(() => ({
    view: document.getElementById('view').getBoundingClientRect().height,
    height: innerHeight,
    scroll: document.documentElement.scrollWidth,
    width: document.documentElement.clientWidth,
  }));
  check(m.view >= 0.45 * m.height, `the view is ${m.view} px of ${m.height}`);
  check(m.scroll <= m.width, `the page is ${m.scroll} px wide in ${m.width}`);
  const small = await page.evaluate(() =>
    [...document.querySelectorAll('button, input, textarea')]
      .map((e) => ({ e, b: e.getBoundingClientRect() }))
      .filter(({ b }) => b.width > 0 && (b.width < 44 || b.height < 44))
      .map(({ e, b }) => `${e.id || e.textContent} ${b.width.toFixed(0)}x${b.height.toFixed(0)}`),
  );
  check(small.length === 0, `smaller than 44 px: ${small.join(', ')}`);
  const failures = (await axeViolations(page)).map((v) => `a plant: ${v}`);
  // A refusal far along a long line: its mark fits the width too.
  await page.fill('#lsystem', REFUSALS.find((r) => r.name.includes('long line')).text);
  await page.click('#grow');
  await settled(page);
  for (const v of await axeViolations(page)) failures.push(`an error: ${v}`);
  const mark = await page.evaluate(() => {
    const e = document.getElementById('lsystem-mark');
    return { shown: e.offsetHeight > 0, fits: e.scrollWidth <= e.clientWidth };
  });
  check(mark.shown && mark.fits, `the mark is ${mark.shown ? '' : 'not '}shown and ${mark.fits ? 'fits' : 'does not fit'} its width`);
  const after = await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth);
  check(after, 'the refusal\'s mark scrolls the page sideways');
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
  check(failures.length === 0, failures.join('\n      '));
});

test('L-system mode: polygons are drawn filled, each in its colour index\'s colour, and so are the segments', async () => {
  const page = await openPage(browser, pageFile);
  const decoder = await browser.newPage();
  // A square leaf of colour c; and a stem of colour c beside it.
  const picture = async (text) => {
    check((await growLSystemAt(page, { text }, false)) === 'done', `${JSON.stringify(text)}: ${await page.textContent('#message')}`);
    await drawn(page);
    return canvasPixels(page, decoder);
  };
  const leaf = (c) => `n = 0\ndelta = 90\naxiom: '(${c}){.f+f+f+f}\n`;
  const stem = (c) => `n = 0\ndelta = 90\naxiom: !(40)f'(${c})F\n`;
  const [leaf0, leaf16, stem0, stem16] = [await picture(leaf(0)), await picture(leaf(16)), await picture(stem(0)), await picture(stem(16))];
  const sky = await picture('n = 0\naxiom: f\n');
  check(differing(leaf0, sky) > 0.05, `a polygon changes only ${(differing(leaf0, sky) * 100).toFixed(2)}% of the empty view: not filled`);
  check(differing(leaf0, leaf16) > 0.05, `colours 0 and 16 of a polygon differ on ${(differing(leaf0, leaf16) * 100).toFixed(2)}% of the view`);
  check(differing(stem0, stem16) > 0.02, `colours 0 and 16 of a segment differ on ${(differing(stem0, stem16) * 100).toFixed(2)}% of the view`);
  check(page.errors.length === 0, page.errors.join('; '));
  await decoder.close();
  await page.context().close();
});

test('L-system mode: a constant changed and grown again keeps the camera where the user left it; a figure\'s button frames its plant afresh', async () => {
  const page = await openPage(browser, pageFile);
  const decoder = await browser.newPage();
  const figure = FIGURES.find((f) => f.name === 'Fig. 2.6a');
  check((await growLSystemAt(page, figure, false)) === 'done', 'not grown');
  await drawn(page);
  const framed = await canvasPixels(page, decoder);
  const box = await page.locator('#view').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 200, box.y + box.height / 2 + 30, { steps: 10 });
  await page.mouse.up();
  await page.mouse.wheel(0, -400);
  await drawn(page);
  const turned = await canvasPixels(page, decoder);
  // r2 from 0.6 to 0.65: the side branches a little longer.
  await page.fill('#lsystem', figure.text.replace('#define r2 0.6', '#define r2 0.65'));
  await page.evaluate(() => {
    document.body.dataset.state = 'idle';
  });
  await page.click('#grow');
  check((await settled(page)) === 'done', `the changed text: ${await page.textContent('#message')}`);
  await drawn(page);
  const changed = await canvasPixels(page, decoder);
  const kept = differing(turned, changed);
  const fresh = differing(framed, changed);
  check(kept < fresh / 2, `the changed plant differs from the turned view on ${(kept * 100).toFixed(2)}%, from the framed one on ${(fresh * 100).toFixed(2)}%`);
  // A figure's button is another plant: framed as the render frames it.
  await page.evaluate(() => {
    document.body.dataset.state = 'idle';
  });
  await page.click(`#figures button[data-figure="${figure.file}"]`);
  check((await settled(page)) === 'done', 'the button did not grow it');
  await drawn(page);
  const again = differing(framed, await canvasPixels(page, decoder));
  check(again < 0.01, `the figure's button left the camera: ${(again * 100).toFixed(2)}% differs from its framing`);
  // A growth that keeps the camera shows the plant before it until its
  // own; a refused link that ends it leaves no plant in the view that
  // nothing names.
  await page.fill('#lsystem', figure.text.replace('#define r2 0.6', '#define r2 0.7'));
  await page.evaluate(() => {
    document.body.dataset.state = 'idle';
    const inc = document.getElementById('download-inc');
    const watch = new MutationObserver(() => {
      if (!inc.disabled || document.body.dataset.state !== 'growing') return;
      watch.disconnect();
      location.hash = `#lsystem=${encodeURIComponent('n = 2\naxiom: F(x)\n')}`;
    });
    watch.observe(inc, { attributes: true });
  });
  await page.click('#grow');
  check((await settled(page)) === 'error', `the refused link ended ${await state(page)}`);
  await drawn(page);
  const left = await page.evaluate(() => [document.getElementById('view').dataset.detail, document.getElementById('view').getAttribute('aria-label')]);
  check(left[0] === 'none' && left[1].includes('empty'), `after the refused link the view is ${left.join(', ')}`);
  check(page.errors.length === 0, page.errors.join('; '));
  await decoder.close();
  await page.context().close();
});

test('L-system mode: Stop gives a well-formed file whose records begin the whole plant\'s, and the echo its word\'s start', async () => {
  // Fig. 1.24a at n = 9: 1,953,125 segments.
  const figure = { text: FIGURES.find((f) => f.name === 'Fig. 1.24a').text, n: '9' };
  const whole = runNativeLSystem(native, figure.text.replace(/^n = 5$/m, 'n = 9'), '', false);
  check(whole.inc.length > 100e6, `the whole plant's file is ${whole.inc.length} bytes: not n = 9`);
  const page = await openPage(browser, pageFile);
  await page.click('#mode-lsystem');
  await page.fill('#lsystem', figure.text);
  await page.fill('#lsystem-n', figure.n);
  await stoppedScene(page, whole.inc);
  const echo = await download(page, '#download-echo');
  check(echo[echo.length - 1] === 0x0a, 'the stopped echo does not end with its line end');
  const upToStop = echo.subarray(0, echo.length - 1);
  check(upToStop.length > 0 && upToStop.length < whole.echo.length - 1, `the stopped echo is ${upToStop.length} bytes`);
  sameBytes(upToStop, whole.echo.subarray(0, upToStop.length), 'the stopped echo');
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

test('L-system mode: Tab meets the editor, its fields and the figures in the order they are seen, at every screen', async () => {
  for (const [width, height] of [[390, 844], [768, 1024], [1280, 800]]) {
    const page = await openPage(browser, pageFile, '', null, null, { width, height });
    await page.click('#mode-lsystem');
    await checkTabOrder(page, width <= 800 ? ['view', 'form'] : ['form', 'view'], `${width}x${height}, the L-system mode`);
    const met = (await tabThrough(page, 'Tab')).map((m) => m.id);
    for (const id of ['mode-seed', 'mode-lsystem', 'lsystem', 'lsystem-n', 'random-seed', 'Fig. 1.24a', 'Fig. 2.8d']) {
      check(met.includes(id), `${width}x${height}: Tab does not meet ${id}: ${met.join(', ')}`);
    }
    check(!met.includes('seed') && !met.includes('depth'), `${width}x${height}: Tab meets the seed mode's fields`);
    check(page.errors.length === 0, page.errors.join('; '));
    await page.context().close();
  }
});

test('L-system mode: a bound past counting is "an unknown number of segments" and grows the console\'s plant; an exact count past it is refused', async () => {
  const page = await openPage(browser, pageFile);
  const unknown = { text: 'n = 100\naxiom: A(0)\nA(x) : x < 1 -> A(x+1)A(x+1)\nA(x) : x >= 1 -> F\n' };
  const expected = runNativeLSystem(native, unknown.text, '1');
  await page.click('#mode-lsystem');
  await page.fill('#lsystem', unknown.text);
  await page.waitForFunction(() => document.getElementById('forecast').textContent.startsWith('an unknown number of segments'));
  check((await growLSystemAt(page, unknown, false)) === 'done', `ended ${await state(page)}: ${await page.textContent('#message')}`);
  sameBytes(await download(page, '#download-inc'), expected.inc, 'Plant.inc');
  sameBytes(await download(page, '#download-echo'), expected.echo, 'the echo');
  await page.fill('#lsystem', 'n = 100\naxiom: F\nF -> FF\n');
  await page.evaluate(() => {
    document.body.dataset.state = 'idle';
  });
  await page.click('#grow');
  check((await settled(page)) === 'error', 'an exact 2^100 segments was grown');
  const said = await page.textContent('#message');
  check(said.includes('more than any disk can hold'), `the message is "${said}"`);
  check(page.errors.length === 0, page.errors.join('; '));
  await page.context().close();
});

// --only PATTERN runs the tests whose names match it.
const onlyAt = args.indexOf('--only');
const only = onlyAt >= 0 ? new RegExp(args[onlyAt + 1]) : null;
let failed = 0;
for (const { name, body } of tests.filter((t) => !only || only.test(t.name))) {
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
console.log(`page tests: ${tests.filter((t) => !only || only.test(t.name)).length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
