// The growth worker, a module of its own over the engine's module (its
// default export the factory ArbolithEngine, the wasm inlined). Served, the
// page starts it as a module worker; the one-file page starts a build of
// it from a Blob URL, so that it runs from file:// as well.
//
// An L-system request is {text, n, randomSeed} (n and randomSeed as
// typed, empty for the file's own and the default); where a message names
// one as lsystem, the seed and depth go unused.
// Messages in:  {type: 'forecast', id, seed, depth}
//               {type: 'lsystem-forecast', id, lsystem}
//               {type: 'grow', seed, depth, keep, limit, lines} (limit:
//                 segments after which to stop, or null for the whole
//                 plant; lines: how many the view's sketch may hold)
//               {type: 'read', file, keep, bound, lines} (a Plant.inc from disk)
//               {type: 'export', id, format, seed, depth, limit} (format 'glb'
//                 or 'obj': the plant grown again into the engine's mesh writer)
//               {type: 'mesh', id, format, segments, count} (the segments given,
//                 7 floats each, into the same writer: a Plant.inc read back)
// Messages out: {type: 'forecast', id, draws, levels, segments, bytes, seedRead, depthRead, watchEvery}
//                 (bytes: the estimate of the whole file, header and ending
//                 included; seedRead: the seed's bytes and depthRead the
//                 depth, as the engine reads them; watchEvery: the segments
//                 between two counts, where a stop ends)
//               {type: 'lsystem-forecast', id, segments, exact, beyond, steps, watchEvery}
//                 or {type: 'lsystem-forecast', id, refusal: {line, column, message}}
//                 (line 0: a field's, not the text's)
//               {type: 'progress', drawn, bytes} (bytes: of Plant.inc so far)
//               {type: 'done', echo, file, segments, colours, triangles, sketch, lowest, kept, drawn, bounds, stopped, grown}
//                 (segments: 7 floats each, as the file holds them; colours:
//                 for an L-system, each kept segment's colour index, else
//                 null; triangles: its polygons', 10 floats each; sketch:
//                 their sketchOf() for the view; lowest: their lowestPoint(),
//                 where the ground goes; grown: ms of growth)
//               {type: 'read', segments, sketch, lowest, kept, drawn, bounds, truncated,
//                 lineEnds, converted} (converted: for a file of LF line ends,
//                 the same with CR LF, as the program writes it) or
//                 {type: 'read', problem} or {type: 'read', tooLarge}
//               {type: 'exported', id, format, file, drawn, kept, leftOut}
//               {type: 'error', reason, id} (reason 'memory' when memory ran
//                 out; id: the request's, when it had one)
import ArbolithEngine from './arbolith_engine.js';
import { lowestPoint } from './ground.js';
import { readSceneFile } from './scene-file.js';
import { sketchOf, strideFor } from './sketch.js';

let fileParts = []; // the scene file as the engine hands it on
let meshParts = []; // a mesh file as the engine hands it on
let lastPost = -Infinity; // when the last progress went out, ms; the first one goes out at once

// Writes bytes over the mesh file's parts from offset on: a .glb's head,
// written last, lands in its first parts.
function rewriteMesh(offset, bytes) {
  let start = 0;
  for (const part of meshParts) {
    const end = start + part.length;
    if (end > offset && start < offset + bytes.length) {
      const from = Math.max(offset, start);
      const to = Math.min(offset + bytes.length, end);
      part.set(bytes.subarray(from - offset, to - offset), from - start);
    }
    start = end;
  }
}

const engine = ArbolithEngine({
  onFileBytes(bytes) {
    fileParts.push(bytes);
  },
  onMeshBytes(bytes) {
    meshParts.push(bytes);
  },
  onMeshRewrite(offset, bytes) {
    rewriteMesh(offset, bytes);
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
  const out = m._malloc(56);
  const read = m._malloc(100);
  m._arbolith_forecast(s, sn, d, dn, out, read);
  const f = m.HEAPF64.slice(out / 8, out / 8 + 7);
  const seedRead = m.HEAPU8.slice(read, read + f[6]);
  [s, d, out, read].forEach((p) => m._free(p));
  postMessage({
    type: 'forecast',
    id,
    draws: f[0],
    levels: f[1],
    segments: f[2],
    bytes: f[3] + f[4],
    seedRead,
    depthRead: f[5],
    watchEvery: m._arbolith_watch_every(),
  });
}

// The three texts of an L-system request in the module's memory, as the
// engine's arguments; the caller frees them (freeAll).
function placeLSystem(m, { text, n, randomSeed }) {
  return [...place(m, text), ...place(m, n), ...place(m, randomSeed)];
}
const freeAll = (m, args) => args.filter((_, i) => i % 2 === 0).forEach((p) => m._free(p));

function refusalOf(m) {
  return {
    line: m._arbolith_refusal_line(),
    column: m._arbolith_refusal_column(),
    message: m.UTF8ToString(m._arbolith_refusal_message()),
  };
}

async function lsystemForecast({ id, lsystem }) {
  const m = await engine;
  const args = placeLSystem(m, lsystem);
  const out = m._malloc(32);
  const status = m._arbolith_lsystem_forecast(...args, out);
  const f = m.HEAPF64.slice(out / 8, out / 8 + 4);
  m._free(out);
  freeAll(m, args);
  if (status !== 0) {
    postMessage({ type: 'lsystem-forecast', id, refusal: refusalOf(m) });
    return;
  }
  postMessage({
    type: 'lsystem-forecast',
    id,
    segments: f[0],
    exact: f[1] === 1,
    steps: f[2],
    beyond: f[3] === 1,
    watchEvery: m._arbolith_watch_every(),
  });
}

async function grow({ seed, depth, lsystem, keep, limit, lines }) {
  const m = await engine;
  fileParts = [];
  lastPost = -Infinity;
  const started = performance.now();
  let status;
  if (lsystem) {
    const args = placeLSystem(m, lsystem);
    status = limit === null ? m._arbolith_lsystem_grow(...args, keep, 0, 0) : m._arbolith_lsystem_grow(...args, keep, 1, limit);
    freeAll(m, args);
  } else {
    const [s, sn] = place(m, seed);
    const [d, dn] = place(m, depth);
    status = limit === null ? m._arbolith_grow(s, sn, d, dn, keep, 0, 0) : m._arbolith_grow(s, sn, d, dn, keep, 1, limit);
    m._free(s);
    m._free(d);
  }
  const grown = performance.now() - started;
  if (status !== 0) {
    fileParts = [];
    postMessage({ type: 'error', reason: status === 2 ? refusalOf(m).message : 'memory' });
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
  // An L-system's colour indices, a byte a segment kept, and its
  // polygons' triangles, ten floats each; none for a seed.
  const colourCount = m._arbolith_colours_kept();
  const colours = colourCount > 0 ? m.HEAPU8.slice(m._arbolith_colours(), m._arbolith_colours() + colourCount) : null;
  const triangleAt = m._arbolith_triangles() / 4;
  const triangles = m.HEAPF32.slice(triangleAt, triangleAt + m._arbolith_triangles_kept() * 10);
  const drawn = m._arbolith_drawn();
  const stopped = m._arbolith_stopped() === 1;
  m._arbolith_release();
  const file = new Blob(fileParts, { type: 'text/plain' });
  fileParts = [];
  // Made here, not in the frame that takes the plant.
  const sketch = sketchOf(segments, kept, strideFor(kept, lines));
  const lowest = lowestPoint(segments, kept);
  postMessage(
    { type: 'done', echo, file, segments, colours, triangles, sketch, lowest, kept, drawn, bounds, stopped, grown },
    [echo.buffer, segments.buffer, sketch.ends.buffer, triangles.buffer, ...(colours ? [colours.buffer] : [])],
  );
}

async function read({ file, keep, bound, lines }) {
  const read = await readSceneFile(file.stream(), { keep, bound, onProgress: (drawn, bytes) => postMessage({ type: 'progress', drawn, bytes }) },
  );
  if (!read.segments) {
    postMessage({ type: 'read', ...read });
    return;
  }
  const sketch = sketchOf(read.segments, read.kept, strideFor(read.kept, lines));
  const lowest = lowestPoint(read.segments, read.kept);
  // A file of LF line ends is offered back with the CR LF the program writes.
  const converted = read.lineEnds === 'LF' ? await withCrLf(file) : null;
  postMessage({ type: 'read', ...read, sketch, lowest, converted }, [read.segments.buffer, sketch.ends.buffer]);
}

// The file with a CR before each LF: a Plant.inc of LF line ends, as the
// program writes it.
async function withCrLf(file) {
  const parts = [];
  for await (const chunk of file.stream()) {
    let feeds = 0;
    for (let i = 0; i < chunk.length; i++) if (chunk[i] === 0x0a) feeds++;
    const out = new Uint8Array(chunk.length + feeds);
    for (let i = 0, j = 0; i < chunk.length; i++) {
      if (chunk[i] === 0x0a) out[j++] = 0x0d;
      out[j++] = chunk[i];
    }
    parts.push(out);
  }
  return new File(parts, file.name, { type: 'text/plain' });
}

const MESH_TYPES = { glb: 'model/gltf-binary', obj: 'model/obj' };

function meshFile(format) {
  const file = new Blob(meshParts, { type: MESH_TYPES[format] });
  meshParts = [];
  return file;
}

// The plant grown again into the engine's mesh writer, stopped where the
// shown plant stopped: the bytes the console program writes with -o.
async function exportMesh({ id, format, seed, depth, lsystem, limit }) {
  const m = await engine;
  meshParts = [];
  let status;
  if (lsystem) {
    const args = placeLSystem(m, lsystem);
    status = m._arbolith_lsystem_export(...args, format === 'glb' ? 0 : 1, limit ?? Infinity);
    freeAll(m, args);
  } else {
    const [s, sn] = place(m, seed);
    const [d, dn] = place(m, depth);
    status = m._arbolith_export(s, sn, d, dn, format === 'glb' ? 0 : 1, limit ?? Infinity);
    m._free(s);
    m._free(d);
  }
  const counts = m._malloc(24);
  m._arbolith_export_counts(counts);
  const [drawn, kept, leftOut] = m.HEAPF64.slice(counts / 8, counts / 8 + 3);
  m._free(counts);
  if (status !== 0) {
    meshParts = [];
    postMessage({ type: 'error', reason: 'memory', id });
    return;
  }
  postMessage({ type: 'exported', id, format, file: meshFile(format), drawn, kept, leftOut });
}

// Segments the page has (a Plant.inc read back) into the same writer.
async function meshOf({ id, format, segments, count }) {
  const m = await engine;
  meshParts = [];
  if (m._arbolith_mesh_begin(format === 'glb' ? 0 : 1, count) !== 0) {
    meshParts = [];
    postMessage({ type: 'error', reason: 'memory', id });
    return;
  }
  const batch = 65536; // segments a copy into the engine's memory
  const at = m._malloc(batch * 28);
  for (let i = 0; i < count; i += batch) {
    const n = Math.min(batch, count - i);
    m.HEAPF32.set(segments.subarray(i * 7, (i + n) * 7), at / 4);
    m._arbolith_mesh_segments(at, n);
  }
  m._free(at);
  const out = m._malloc(16);
  const status = m._arbolith_mesh_finish(out);
  const [kept, leftOut] = m.HEAPF64.slice(out / 8, out / 8 + 2);
  m._free(out);
  if (status !== 0) {
    meshParts = [];
    postMessage({ type: 'error', reason: 'memory', id });
    return;
  }
  postMessage({ type: 'exported', id, format, file: meshFile(format), drawn: count, kept, leftOut });
}

onmessage = (event) => {
  const job = { forecast, 'lsystem-forecast': lsystemForecast, grow, read, export: exportMesh, mesh: meshOf }[event.data.type];
  job(event.data).catch((error) => {
    fileParts = [];
    meshParts = [];
    // A RangeError is the script's own allocation failing: the file's
    // parts or a copy out of the engine's memory.
    const reason = error instanceof RangeError ? 'memory' : String(error && error.message ? error.message : error);
    postMessage({ type: 'error', reason, id: event.data.id });
  });
};
