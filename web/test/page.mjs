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

// The bytes a download button hands over.
export async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return readFileSync(await file.path());
}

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
