// Headless Chromium for the page's tests and benchmark: Debian's chromium
// from PATH (never a downloaded one), no network of its own, and a fresh
// profile each time (playwright-core makes one). Its sandbox is left out
// only for root, which Chromium refuses to sandbox.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { basename, extname, join, normalize } from 'node:path';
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
    chromiumSandbox: process.getuid() !== 0,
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

// A page on the file, its errors collected; the view 960 by 640. With
// server (an address such as http://127.0.0.1:PORT/) the page is loaded
// from there instead, by the file's name. before: a function run in the
// page before its own script.
export async function openPage(browser, file, hash = '', server = null, before = null, viewport = { width: 960, height: 640 }) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  if (before) await context.addInitScript(before);
  // No request may leave the machine: file://, blob: and data: only, and
  // the page itself from the test's own server.
  await context.route(
    (url) => !/^(file|blob|data):/.test(url.href) && !(server && url.href === server + basename(file)),
    (route) => route.abort(),
  );
  const page = await context.newPage();
  page.errors = [];
  page.requests = [];
  watchErrors(page, page.errors);
  page.on('request', (request) => page.requests.push(request.url()));
  await page.goto(server ? `${server}${basename(file)}${hash}` : `file://${file}${hash}`);
  return page;
}

// Collects into errors the page's uncaught errors and its console's
// errors and warnings, but for the notes of Chromium's own WebGL in
// software ("GPU stall due to ReadPixels"), which it prints for any WebGL
// canvas it shows.
export function watchErrors(page, errors) {
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (!['error', 'warning'].includes(message.type())) return;
    if (/^\[\.WebGL-[0-9a-fx]+\]GL Driver Message /.test(message.text())) return;
    errors.push(`console ${message.type()}: ${message.text()}`);
  });
}

// Serves the one file on 127.0.0.1 at a free port; its address, and close().
export function serve(file) {
  return new Promise((resolve) => {
    const server = createServer((request, response) => {
      if (request.url !== `/${basename(file)}`) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(readFileSync(file));
    });
    server.listen(0, '127.0.0.1', () => {
      resolve({ address: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };

// Serves the page's own modules on 127.0.0.1 at a free port, as they are
// in the tree: web/page/ at the top, three.js under three/ and the
// engine's module (a build's) as arbolith_engine.js. Its address, and close().
export function serveModules(web, engine) {
  const roots = [
    ['/arbolith_engine.js', engine],
    ['/three/', join(web, 'node_modules/three/')],
    ['/', join(web, 'page/')],
  ];
  return new Promise((resolve) => {
    const server = createServer((request, response) => {
      const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
      const root = roots.find(([prefix]) => path === prefix || (prefix.endsWith('/') && path.startsWith(prefix)));
      let body = null;
      if (root && !path.includes('..')) {
        const file = root[0].endsWith('/') ? join(root[1], path.slice(root[0].length) || 'index.html') : root[1];
        try {
          body = readFileSync(file);
        } catch {
          // not there
        }
        if (body) {
          response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
          response.end(body);
          return;
        }
      }
      response.writeHead(404).end();
    });
    server.listen(0, '127.0.0.1', () => {
      resolve({ address: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}
