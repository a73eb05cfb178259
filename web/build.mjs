// Makes the page, one self-contained file, from the page's ES modules
// (web/page/): the worker's module with the engine's bundled into one
// classic script, the page's modules with three.js bundled into another
// that starts the worker from that script's text, and the styles, all
// inlined into index.html in place of the tags that load them served.
//   node web/build.mjs ENGINE.js OUT.html
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const here = join(dirname(fileURLToPath(import.meta.url)), 'page');
const [engine, out] = process.argv.slice(2);
if (!engine || !out) {
  console.error('usage: node web/build.mjs ENGINE.js OUT.html');
  process.exit(2);
}

const common = { bundle: true, format: 'iife', minify: true, target: 'es2020', legalComments: 'none', write: false };

// The worker's module imports the engine's beside it: here, the build's.
const worker = await esbuild.build({
  ...common,
  entryPoints: [join(here, 'worker.js')],
  // The engine's module asks for its own address only to find a wasm
  // file; this one has the wasm inlined.
  define: { 'import.meta.url': 'undefined' },
  plugins: [
    {
      name: 'arbolith-engine',
      setup(build) {
        build.onResolve({ filter: /^\.\/arbolith_engine\.js$/ }, () => ({ path: resolve(engine) }));
      },
    },
  ],
});

// start-worker.js becomes a module that starts the worker's script from a
// Blob URL.
const startWorker = `
const source = ${JSON.stringify(worker.outputFiles[0].text)};
export function startWorker() {
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return worker;
}`;
const page = await esbuild.build({
  ...common,
  entryPoints: [join(here, 'main.js')],
  plugins: [
    {
      name: 'arbolith-start-worker',
      setup(build) {
        build.onResolve({ filter: /^\.\/start-worker\.js$/ }, () => ({ path: 'start-worker', namespace: 'arbolith' }));
        build.onLoad({ filter: /.*/, namespace: 'arbolith' }, () => ({ contents: startWorker, loader: 'js' }));
      },
    },
  ],
});
// esbuild writes "</script" in strings as "<\/script"; a stray one would
// end the inline script early.
const script = page.outputFiles[0].text;
if (/<\/script/i.test(script)) throw new Error('the script holds "</script"');

// Each part between <!--NAME--> and <!--/NAME--> is replaced.
const between = (html, name, by) => {
  const re = new RegExp(`<!--${name}-->[\\s\\S]*?<!--/${name}-->`);
  if (!re.test(html)) throw new Error(`index.html has no ${name} part`);
  return html.replace(re, () => by);
};
let html = readFileSync(join(here, 'index.html'), 'utf8');
html = between(html, 'STYLE', `<style>\n${readFileSync(join(here, 'style.css'), 'utf8')}</style>`);
html = between(html, 'MODULES', '');
html = between(html, 'SCRIPT', `<script>\n${script}</script>`);
// One file loads nothing of its own: no 'self' in what it may load.
html = html.replace(/ 'self'/g, '');
writeFileSync(out, html);
console.log(`${out}: ${(html.length / 1e6).toFixed(2)} MB`);
