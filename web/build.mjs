// Makes the page, one self-contained file: the engine's module and the
// worker's script as one text, the page's script with three.js bundled,
// and the styles, all inlined into index.html.
//   node web/build.mjs ENGINE.js OUT.html
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const here = join(dirname(fileURLToPath(import.meta.url)), 'page');
const [engine, out] = process.argv.slice(2);
if (!engine || !out) {
  console.error('usage: node web/build.mjs ENGINE.js OUT.html');
  process.exit(2);
}

const worker = readFileSync(engine, 'utf8') + '\n' + readFileSync(join(here, 'worker.js'), 'utf8');

// The worker's source reaches the page's script as the module
// 'arbolith:worker', a string.
const workerModule = {
  name: 'arbolith-worker',
  setup(build) {
    build.onResolve({ filter: /^arbolith:worker$/ }, () => ({ path: 'worker', namespace: 'arbolith' }));
    build.onLoad({ filter: /.*/, namespace: 'arbolith' }, () => ({ contents: worker, loader: 'text' }));
  },
};

const bundle = await esbuild.build({
  entryPoints: [join(here, 'main.js')],
  bundle: true,
  format: 'iife',
  minify: true,
  target: 'es2020',
  legalComments: 'none',
  write: false,
  plugins: [workerModule],
});
// esbuild writes "</script" in strings as "<\/script"; a stray one would
// end the inline script early.
const script = bundle.outputFiles[0].text;
if (/<\/script/i.test(script)) throw new Error('the script holds "</script"');

const page = readFileSync(join(here, 'index.html'), 'utf8')
  .replace('/*STYLE*/', () => readFileSync(join(here, 'style.css'), 'utf8'))
  .replace('/*SCRIPT*/', () => script);
writeFileSync(out, page);
console.log(`${out}: ${(page.length / 1e6).toFixed(2)} MB`);
