// What the tests do on the page, as a user would.
import { readFileSync } from 'node:fs';

export const state = (page) => page.evaluate(() => document.body.dataset.state);

// Waits for the growth under way to end; its final state.
export async function settled(page, timeout = 60000) {
  await page.waitForFunction(
    () => !['idle', 'growing'].includes(document.body.dataset.state),
    null,
    { timeout },
  );
  return state(page);
}

// Types the two answers and presses Grow; the state it ends in.
export async function grow(page, seed, depth, timeout) {
  await page.fill('#seed', seed);
  await page.fill('#depth', depth);
  await page.evaluate(() => {
    document.body.dataset.state = 'idle';
  });
  await page.click('#grow');
  return settled(page, timeout);
}

// The bytes a download button hands over. The page hands the browser each
// file at a blob: address of its own (an anchor's click, watched here from
// outside), and the download taken is the one of that address, whenever
// it begins: never an earlier file's. Driven by the DevTools protocol,
// Chromium now and then begins no download for a file handed over, loaded
// or not; the button is then pressed again, a few times at most. A press
// after which the page hands nothing over fails, with what the page says.
export async function download(page, selector) {
  const addresses = new Set();
  for (let press = 1; press <= 4; press++) {
    const before = await handOvers(page);
    await page.click(selector);
    for (const { address } of await handedOver(page, before, 1, selector)) addresses.add(address);
    // A download begins within moments of its file's hand-over; a later
    // one is taken too, whichever press it came from.
    const file = await downloadAt(page, addresses, 5000 * press);
    if (file) return file;
  }
  throw new Error(`${selector}: no download began for the ${addresses.size} files handed over (the page: ${JSON.stringify(await said(page, selector))})`);
}

// How many files the page has handed the browser so far, each watched
// from now on: its blob: address and the name it is offered under.
export async function handOvers(page) {
  downloadsOf(page);
  return page.evaluate(() => {
    if (!window.testHandedOver) {
      window.testHandedOver = [];
      addEventListener('click', (e) => {
        const a = e.target;
        if (a instanceof HTMLAnchorElement && a.hasAttribute('download')) window.testHandedOver.push({ address: a.href, name: a.download });
      }, true);
    }
    return window.testHandedOver.length;
  });
}

// The files handed over after the first `before`, once there are `count`
// of them; what the page says about selector if they do not come.
export async function handedOver(page, before, count, selector) {
  try {
    await page.waitForFunction(([n, k]) => window.testHandedOver.length >= n + k, [before, count], { timeout: 60000 });
  } catch {
    throw new Error(`${selector}: the page handed no file over (the page: ${JSON.stringify(await said(page, selector))})`);
  }
  return page.evaluate((n) => window.testHandedOver.slice(n), before);
}

// The bytes of the download begun at one of addresses, or null when none
// has begun within patience ms.
export async function downloadAt(page, addresses, patience) {
  const seen = downloadsOf(page);
  for (const until = Date.now() + patience; Date.now() < until; ) {
    const file = seen.find((d) => addresses.has(d.url()));
    if (file) return readFileSync(await file.path());
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return null;
}

// Waits until the view has drawn what it was last asked to, whole: two of
// the page's frames (a move's drawing is asked for in the next), then its
// full detail.
export async function drawn(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.waitForFunction(() => ['full', 'none'].includes(document.getElementById('view').dataset.detail));
}

// Every download the page has begun, in turn.
function downloadsOf(page) {
  if (!page.testDownloads) {
    page.testDownloads = [];
    page.on('download', (d) => page.testDownloads.push(d));
  }
  return page.testDownloads;
}

const said = (page, selector) =>
  page.evaluate((s) => ({
    state: document.body.dataset.state,
    message: document.getElementById('message').textContent,
    disabled: document.querySelector(s).disabled,
  }), selector).catch(() => ({}));

// The canvas as RGBA pixels, decoded by the browser itself.
export async function canvasPixels(page, decoder) {
  const png = await page.locator('#view').screenshot();
  return decoder.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, data: Array.from(g.getImageData(0, 0, image.width, image.height).data) };
  }, png.toString('base64'));
}

// The share of pixels that differ by more than tolerance in some channel.
export function differing(a, b, tolerance = 24) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let n = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    for (let c = 0; c < 3; c++) {
      if (Math.abs(a.data[i + c] - b.data[i + c]) > tolerance) {
        n++;
        break;
      }
    }
  }
  return n / (a.width * a.height);
}
