// The growth worker. Its source is the engine's module (the factory
// ArbolithEngine, wasm inlined) followed by this script; the page starts it
// from a Blob URL, so that it runs from file:// as well as served.
//
// Messages in:  {type: 'forecast', id, seed, depth}
//               {type: 'grow', seed, depth, keep, limit}
// Messages out: {type: 'forecast', id, draws, levels, segments, bytes}
//               {type: 'progress', drawn, bytes}
//               {type: 'done', echo, file, matrices, kept, drawn, bounds, stopped,
//                grown, prepared} (the last two: ms of growth and of matrices)
//               {type: 'error', reason}

/* global ArbolithEngine */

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

// One instance matrix per segment (column-major, as three.js keeps them):
// the unit cylinder of the view, one high along +y and centred on the
// origin, scaled to the segment's radius and length, turned from +y onto
// its direction and moved to its middle. The scene file's z runs into the
// screen (a left-handed frame) and the view's out of it, so z changes sign:
// the picture is the render's, not its mirror image. A segment of no length
// or with a value that is not finite gets the zero matrix and is not seen.
function instanceMatrices(segments, count) {
  const out = new Float32Array(count * 16);
  for (let i = 0; i < count; i++) {
    const s = i * 7;
    const ax = segments[s], ay = segments[s + 1], az = -segments[s + 2];
    const bx = segments[s + 3], by = segments[s + 4], bz = -segments[s + 5];
    const r = Math.abs(segments[s + 6]);
    let dx = bx - ax, dy = by - ay, dz = bz - az;
    const len = Math.hypot(dx, dy, dz);
    if (!(len > 0) || !Number.isFinite(len) || !Number.isFinite(r)) continue;
    dx /= len; dy /= len; dz /= len;
    // The shortest turn from +y onto d, as a unit quaternion.
    let qx, qy, qz, qw;
    if (dy < -0.999999) {
      qx = 1; qy = 0; qz = 0; qw = 0;
    } else {
      qx = dz; qy = 0; qz = -dx; qw = 1 + dy;
      const n = Math.hypot(qx, qz, qw);
      qx /= n; qz /= n; qw /= n;
    }
    const xx = qx * qx, yy = qy * qy, zz = qz * qz;
    const xy = qx * qy, xz = qx * qz, yz = qy * qz;
    const wx = qw * qx, wy = qw * qy, wz = qw * qz;
    const o = i * 16;
    out[o] = (1 - 2 * (yy + zz)) * r;
    out[o + 1] = 2 * (xy + wz) * r;
    out[o + 2] = 2 * (xz - wy) * r;
    out[o + 4] = 2 * (xy - wz) * len;
    out[o + 5] = (1 - 2 * (xx + zz)) * len;
    out[o + 6] = 2 * (yz + wx) * len;
    out[o + 8] = 2 * (xz + wy) * r;
    out[o + 9] = 2 * (yz - wx) * r;
    out[o + 10] = (1 - 2 * (xx + yy)) * r;
    out[o + 12] = (ax + bx) / 2;
    out[o + 13] = (ay + by) / 2;
    out[o + 14] = (az + bz) / 2;
    out[o + 15] = 1;
  }
  return out;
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
  const status = m._arbolith_grow(s, sn, d, dn, keep, limit);
  const grown = performance.now() - started;
  m._free(s);
  m._free(d);
  if (status !== 0) {
    fileParts = [];
    postMessage({ type: 'error', reason: 'memory' });
    return;
  }
  const e = m._arbolith_echo();
  const echo = m.HEAPU8.slice(e, e + m._arbolith_echo_length());
  const kept = m._arbolith_segments_kept();
  const at = m._arbolith_segments() / 4;
  const preparing = performance.now();
  const matrices = instanceMatrices(m.HEAPF32.subarray(at, at + kept * 7), kept);
  const prepared = performance.now() - preparing;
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
    { type: 'done', echo, file, matrices, kept, drawn, bounds, stopped, grown, prepared },
    [echo.buffer, matrices.buffer],
  );
}

onmessage = (event) => {
  const job = event.data.type === 'forecast' ? forecast : grow;
  job(event.data).catch((error) => {
    fileParts = [];
    postMessage({ type: 'error', reason: String(error && error.message ? error.message : error) });
  });
};
