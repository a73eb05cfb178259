// The growth worker, a module of its own over the engine's module (its
// default export the factory ArbolithEngine, the wasm inlined). Served, the
// page starts it as a module worker; the one-file page starts a build of
// it from a Blob URL, so that it runs from file:// as well.
//
// Messages in:  {type: 'forecast', id, seed, depth}
//               {type: 'grow', seed, depth, keep, limit} (limit: segments
//                 after which to stop, or null for the whole plant)
//               {type: 'read', file, keep, bound} (a Plant.inc from disk)
// Messages out: {type: 'ready', growBound, watchEvery}
//               {type: 'forecast', id, draws, levels, segments, bytes}
//               {type: 'progress', drawn, bytes}
//               {type: 'done', echo, file, segments, kept, drawn, bounds, stopped, grown}
//                 (segments: 7 floats each, as the file holds them; grown:
//                 ms of growth)
//               {type: 'read', segments, kept, drawn, bounds, truncated} or
//                 {type: 'read', problem}
//               {type: 'error', reason} (reason 'memory' when memory ran out)
import ArbolithEngine from './arbolith_engine.js';
import { readSceneFile } from './scene-file.js';

let fileParts = []; // the scene file as the engine hands it on
let lastPost = 0; // when the last progress went out, ms

const engine = ArbolithEngine({
  onFileBytes(bytes) {
    fileParts.push(bytes);
  },
  onProgress(drawn, bytes) {
    const now = performance.now();
    if (now - lastPost < 50) return;
    lastPost = now;
    postMessage({ type: 'progress', drawn, bytes });
  },
});

// The text's UTF-8 bytes in the module's memory, terminated; the caller frees them.
function place(m, text) {
  const bytes = new TextEncoder().encode(text);
  const at = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, at);
  m.HEAPU8[at + bytes.length] = 0;
  return [at, bytes.length];
}

async function forecast({ id, seed, depth }) {
  const m = await engine;
  const [s, sn] = place(m, seed);
  const [d, dn] = place(m, depth);
  const out = m._malloc(32);
  m._arbolith_forecast(s, sn, d, dn, out);
  const f = m.HEAPF64.slice(out / 8, out / 8 + 4);
  [s, d, out].forEach((p) => m._free(p));
  postMessage({ type: 'forecast', id, draws: f[0], levels: f[1], segments: f[2], bytes: f[3] });
}

async function grow({ seed, depth, keep, limit }) {
  const m = await engine;
  fileParts = [];
  lastPost = 0;
  const [s, sn] = place(m, seed);
  const [d, dn] = place(m, depth);
  const started = performance.now();
  const status = m._arbolith_grow(s, sn, d, dn, keep, limit ?? 2e19);
  const grown = performance.now() - started;
  m._free(s);
  m._free(d);
  if (status !== 0) {
    fileParts = [];
    postMessage({ type: 'error', reason: 'memory' });
    return;
  }
  // The console ends the echo with a line end, then prompts "exit: ".
  const e = m._arbolith_echo();
  const length = m._arbolith_echo_length();
  const echo = new Uint8Array(length + 1);
  echo.set(m.HEAPU8.subarray(e, e + length));
  echo[length] = 0x0a;
  const kept = m._arbolith_segments_kept();
  const at = m._arbolith_segments() / 4;
  const segments = m.HEAPF32.slice(at, at + kept * 7);
  const box = m._malloc(24);
  m._arbolith_bounds(box);
  const bounds = Array.from(m.HEAPF32.subarray(box / 4, box / 4 + 6));
  m._free(box);
  const drawn = m._arbolith_drawn();
  const stopped = m._arbolith_stopped() === 1;
  m._arbolith_release();
  const file = new Blob(fileParts, { type: 'text/plain' });
  fileParts = [];
  postMessage(
    { type: 'done', echo, file, segments, kept, drawn, bounds, stopped, grown },
    [echo.buffer, segments.buffer],
  );
}

async function read({ file, keep, bound }) {
  const read = await readSceneFile(file.stream(), { keep, bound, onProgress: (drawn, bytes) => postMessage({ type: 'progress', drawn, bytes }) },
  );
  postMessage({ type: 'read', ...read }, read.segments ? [read.segments.buffer] : []);
}

onmessage = (event) => {
  const job = { forecast, grow, read }[event.data.type];
  job(event.data).catch((error) => {
    fileParts = [];
    // A RangeError is the script's own allocation failing: the file's
    // parts or a copy out of the engine's memory.
    const reason = error instanceof RangeError ? 'memory' : String(error && error.message ? error.message : error);
    postMessage({ type: 'error', reason });
  });
};
