// Headless Chromium for the page's tests and benchmark: Debian's chromium
// from PATH (never a downloaded one), no network of its own, and a fresh
// profile each time (playwright-core makes one, and passes --no-sandbox).
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this name
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// A page on the file, its errors collected; the view 960 by 640.
export async function openPage(browser, file, hash = '') {
  const context = await browser.newContext({ viewport: { width: 960, height: 640 }, acceptDownloads: true });
  // No request may leave the machine: file:// and blob: only.
  await context.route(/^(?!file:|blob:|data:)/, (route) => route.abort());
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(`file://${file}${hash}`);
  return page;
}
