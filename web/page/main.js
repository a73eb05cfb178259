// The page: the two answers in, the growth in a worker, the echo, the view
// and the downloads out. Its state is on <body data-state>: idle, growing,
// done, stopped or error.
import workerSource from 'arbolith:worker';
import { plantGlb } from './glb.js';
import { GROW_BOUND, VIEW_BOUND, WATCH_EVERY } from './limits.js';
import { PlantView } from './view.js';

const $ = (id) => document.getElementById(id);
const ui = {
  seed: $('seed'),
  depth: $('depth'),
  grow: $('grow'),
  stop: $('stop'),
  forecast: $('forecast'),
  progress: $('progress'),
  message: $('message'),
  echo: $('echo'),
  copyEcho: $('copy-echo'),
  downloadEcho: $('download-echo'),
  downloadInc: $('download-inc'),
  downloadGlb: $('download-glb'),
  viewNote: $('view-note'),
};

// An echo longer than this shows its start and its end, this much of each.
const ECHO_SHOWN = 20000;
const ECHO_PART = 8000;

const grouped = (n) => Math.round(n).toLocaleString('en-US');
// "1 segment", "4,096 segments".
const segmentsOf = (n) => `${grouped(n)} ${Math.round(n) === 1 ? 'segment' : 'segments'}`;
function size(bytes) {
  const units = ['bytes', 'KB', 'MB', 'GB', 'TB', 'PB', 'EB'];
  let unit = 0;
  while (bytes >= 1000 && unit + 1 < units.length) {
    bytes /= 1000;
    unit++;
  }
  return `${unit === 0 ? Math.round(bytes) : bytes.toPrecision(3)} ${units[unit]}`;
}
function describe(f) {
  if (!Number.isFinite(f.segments) || f.segments > 1e18) {
    return `${f.draws}^${f.levels} segments: more than any disk can hold`;
  }
  return `${segmentsOf(f.segments)}, about ${size(f.bytes)} in Plant.inc`;
}

function setState(state, message = '') {
  document.body.dataset.state = state;
  ui.message.textContent = message;
  const growing = state === 'growing';
  ui.grow.disabled = growing;
  ui.stop.disabled = !growing;
  if (!growing) ui.progress.classList.remove('shown');
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

function startWorker() {
  const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return worker;
}

const view = new PlantView($('view'));
$('reset-view').addEventListener('click', () => view.reset());

// Forecasts come from a worker of their own, so that they answer while the
// other one grows.
const forecaster = startWorker();
let forecastId = 0;
const forecastWaiting = new Map();
forecaster.onmessage = ({ data }) => {
  const resolve = forecastWaiting.get(data.id);
  forecastWaiting.delete(data.id);
  if (resolve) resolve(data);
};
function foresee(seed, depth) {
  const id = ++forecastId;
  return new Promise((resolve) => {
    forecastWaiting.set(id, resolve);
    forecaster.postMessage({ type: 'forecast', id, seed, depth });
  });
}
async function updateForecast() {
  const id = forecastId + 1;
  const f = await foresee(ui.seed.value, ui.depth.value);
  if (id === forecastId) ui.forecast.textContent = describe(f);
}
ui.seed.addEventListener('input', updateForecast);
ui.depth.addEventListener('input', updateForecast);

// The growth. A worker cannot be asked anything while the engine runs, so
// Stop ends the worker and grows the same request again in a fresh one up
// to the last count it told: the engine, stopped at a count, closes the
// file after that whole record, as a stop request does at the console.
let grower = startWorker();
let job = null; // the growth under way: its request, its start and its last count
let result = null; // the last growth's file, echo and mesh

// The worker for the next growth; a fresh one after a stop or a failure.
// It is started ahead, so that a growth does not wait for the engine to
// compile.
function growerFor(request, fresh = false) {
  if (fresh && grower) {
    grower.terminate();
    grower = null;
  }
  if (!grower) grower = startWorker();
  grower.onmessage = ({ data }) => onGrowerMessage(request, data);
  // What ends a worker unasked is, in practice, its memory running out.
  grower.onerror = (event) => {
    event.preventDefault();
    failed(request, /memory|alloc|abort/i.test(event.message || 'memory') ? 'memory' : event.message);
  };
  return grower;
}

function failed(request, reason) {
  if (job !== request) return;
  job = null;
  if (grower) grower.terminate();
  grower = startWorker();
  const text =
    reason === 'memory'
      ? 'The browser ran out of memory growing this plant. Try a smaller depth, or grow it with the console program.'
      : `The growth failed: ${reason}`;
  setState('error', text);
}

function onGrowerMessage(request, data) {
  if (job !== request) return;
  if (data.type === 'progress') {
    job.drawn = data.drawn;
    if (performance.now() - job.started > 500) ui.progress.classList.add('shown');
    ui.progress.value = Math.min(1, data.drawn / job.forecast.segments);
    ui.message.textContent = `${segmentsOf(data.drawn)}, ${size(data.bytes)}`;
  } else if (data.type === 'error') {
    failed(request, data.reason);
  } else if (data.type === 'done') {
    finished(request, data);
  }
}

async function grow() {
  if (ui.grow.disabled) return;
  // Until the forecast is back: a second Grow would share the worker.
  ui.grow.disabled = true;
  const clicked = performance.now();
  const seed = ui.seed.value;
  const depth = ui.depth.value;
  history.replaceState(
    null,
    '',
    `#seed=${encodeURIComponent(seed)}&depth=${encodeURIComponent(depth)}`,
  );
  const forecast = await foresee(seed, depth);
  ui.forecast.textContent = describe(forecast);
  if (!(forecast.segments <= GROW_BOUND)) {
    // What the downloads would hand over is the last plant's, not this
    // request's, which the address and the fields now name: none is offered.
    forget();
    setState(
      'error',
      `Not grown: this plant has ${describe(forecast)}, more than the page grows ` +
        `(${grouped(GROW_BOUND)} segments). The console program grows it.`,
    );
    return;
  }
  const request = { seed, depth, forecast, started: clicked, drawn: 0 };
  job = request;
  setState('growing', 'Growing…');
  ui.progress.value = 0;
  growerFor(request).postMessage({ type: 'grow', seed, depth, keep: VIEW_BOUND, limit: 2e19 });
}

function stop() {
  if (!job || job.stopping) return;
  const request = job;
  request.stopping = true;
  // The first count comes after WATCH_EVERY segments: a stop before it
  // ends there.
  const limit = Math.max(request.drawn, WATCH_EVERY);
  ui.message.textContent = `Stopping after ${segmentsOf(limit)}…`;
  growerFor(request, true).postMessage({
    type: 'grow',
    seed: request.seed,
    depth: request.depth,
    keep: VIEW_BOUND,
    limit,
  });
}

function showEcho(bytes) {
  const text = new TextDecoder().decode(bytes);
  ui.echo.replaceChildren();
  if (text.length <= ECHO_SHOWN) {
    ui.echo.textContent = text;
  } else {
    const cut = document.createElement('div');
    cut.className = 'cut';
    cut.textContent = `… ${grouped(text.length)} characters in all: copy or download the whole echo …`;
    ui.echo.append(text.slice(0, ECHO_PART), cut, text.slice(-ECHO_PART));
  }
  return text;
}

function forget() {
  result = null;
  ui.downloadInc.disabled = ui.downloadGlb.disabled = true;
  ui.copyEcho.disabled = ui.downloadEcho.disabled = true;
  ui.echo.replaceChildren();
  ui.viewNote.textContent = 'The view still shows the last plant grown.';
}

function finished(request, data) {
  job = null;
  const arrived = performance.now();
  const text = showEcho(data.echo);
  view.show(data.matrices, data.kept, data.bounds);
  // The times of this growth, ms, for the benchmark (scripts/bench-web):
  // the engine's growth in the worker, the view's matrices there, and from
  // Grow to the first frame, once as the script hands it to the GPU and,
  // when the benchmark asks, once the GPU has drawn it (read back by one
  // pixel).
  requestAnimationFrame(() => {
    const handed = performance.now();
    if (window.arbolithTimeFrames) view.finish();
    const drawn = performance.now();
    window.arbolithTimes = {
      grown: data.grown,
      matrices: data.prepared,
      answerToFrame: handed - arrived,
      growToFrame: handed - request.started,
      growToDrawn: drawn - request.started,
    };
  });
  result = { file: data.file, echo: data.echo, text, drawn: data.drawn, kept: data.kept };
  ui.downloadInc.disabled = false;
  // glTF's instancing cannot say "no instances": a plant of no segments has
  // nothing a 3-D tool could open.
  ui.downloadGlb.disabled = data.kept === 0;
  ui.copyEcho.disabled = ui.downloadEcho.disabled = false;
  const segments = `${segmentsOf(data.drawn)}, ${size(data.file.size)} in Plant.inc`;
  ui.viewNote.textContent =
    data.kept < data.drawn
      ? `The view shows the first ${grouped(data.kept)} of ${grouped(data.drawn)} segments; Plant.inc holds them all.`
      : '';
  if (data.stopped) {
    setState('stopped', `Stopped: ${segments}, a whole file up to the last record.`);
  } else {
    setState('done', `Grown: ${segments}.`);
  }
}

ui.grow.addEventListener('click', grow);
ui.stop.addEventListener('click', stop);
for (const field of [ui.seed, ui.depth]) {
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !ui.grow.disabled) grow();
  });
}
ui.downloadInc.addEventListener('click', () => result && download(result.file, 'Plant.inc'));
ui.downloadEcho.addEventListener(
  'click',
  () => result && download(new Blob([result.echo], { type: 'text/plain' }), 'echo.txt'),
);
ui.copyEcho.addEventListener('click', async () => {
  if (!result) return;
  try {
    await navigator.clipboard.writeText(result.text);
    ui.message.textContent = `The echo (${grouped(result.text.length)} characters) is on the clipboard.`;
  } catch {
    ui.message.textContent = 'The browser keeps the clipboard from this page: download the echo instead.';
  }
});
ui.downloadGlb.addEventListener('click', async () => {
  if (!view.mesh) return;
  download(await plantGlb(view.mesh), 'Plant.glb');
});
for (const example of document.querySelectorAll('.examples button')) {
  example.addEventListener('click', () => {
    ui.seed.value = example.dataset.seed;
    ui.depth.value = example.dataset.depth;
    if (!ui.grow.disabled) grow();
  });
}

// #seed=…&depth=… fills the fields and grows the plant, so that a link
// reproduces it.
// Percent-decoding only: a "+" is the seed's own character, not a space.
function fromAddress() {
  const fields = new Map();
  for (const part of location.hash.slice(1).split('&')) {
    const at = part.indexOf('=');
    if (at < 0) continue;
    try {
      fields.set(part.slice(0, at), decodeURIComponent(part.slice(at + 1)));
    } catch {
      // A broken escape leaves that field out.
    }
  }
  if (!fields.has('seed')) return false;
  ui.seed.value = fields.get('seed');
  ui.depth.value = fields.get('depth') ?? '';
  return true;
}
window.addEventListener('hashchange', () => {
  if (fromAddress() && !ui.grow.disabled) grow();
});
if (fromAddress()) grow();
else updateForecast();
