// The page: the two answers in, the growth in a worker, the echo, the view
// and the downloads out; or a Plant.inc from disk into the view. Its state
// is on <body data-state>: idle, growing, done, stopped or error.
//
// What is shown is what is named: the fields, the address, the message,
// the echo and the downloads belong to the plant in the view, or to the
// growth under way. A new request during a growth (an example, the
// address) ends that growth, as Stop ends its worker, and grows the new
// one; the fields cannot be edited while a growth runs.
import { addressOf, lsystemAddressOf, readAddress } from './address.js';
import { FIGURES } from './figures.js';
import { keepOrderAsSeen } from './layout.js';
import { EXPORT_BOUND, GROW_BOUND, LINK_BOUND, VIEW_BOUND } from './limits.js';
import { size } from './size.js';
import { startWorker } from './start-worker.js';
import { commandFor, listed, printable, unknownIn } from './texts.js';
import { PlantView } from './view.js';

const $ = (id) => document.getElementById(id);
const ui = {
  seed: $('seed'),
  depth: $('depth'),
  fieldsNote: $('fields-note'),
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
  downloadObj: $('download-obj'),
  downloadPng: $('download-png'),
  openInc: $('open-inc'),
  canvas: $('view'),
  viewNote: $('view-note'),
  modeSeed: $('mode-seed'),
  modeLSystem: $('mode-lsystem'),
  seedFields: $('seed-fields'),
  lsystemFields: $('lsystem-fields'),
  lsystem: $('lsystem'),
  lsystemN: $('lsystem-n'),
  randomSeed: $('random-seed'),
  lsystemMark: $('lsystem-mark'),
};
// What the fields grow: 'seed' (the seed and the depth) or 'lsystem' (the
// editor's text, n and the random seed).
let mode = 'seed';
// The L-system request the fields name: n and the random seed as typed,
// their blanks aside.
const lsystemOfFields = () => ({ text: ui.lsystem.value, n: ui.lsystemN.value.trim(), randomSeed: ui.randomSeed.value.trim() });
const sameLSystem = (a, b) => !!a && !!b && a.text === b.text && a.n === b.n && a.randomSeed === b.randomSeed;
// A Plant.inc's records are about 96 bytes, as the console's forecast
// says; the L-system's file has the palette besides.
const LSYSTEM_RECORD_BYTES = 96;

// An echo longer than this shows its start and its end, this much of each.
const ECHO_SHOWN = 20000;
const ECHO_PART = 8000;

const grouped = (n) => Math.round(n).toLocaleString('en-US');
// "1 segment", "4,096 segments".
const segmentsOf = (n) => `${grouped(n)} ${Math.round(n) === 1 ? 'segment' : 'segments'}`;
// A forecast in words: the count exact, the size an estimate but for a
// plant of no segments, whose file is its header and ending alone.
function describe(f) {
  if (!Number.isFinite(f.segments) || f.segments > 1e18) {
    return `${f.draws}^${f.levels} segments: more than any disk can hold`;
  }
  return `${segmentsOf(f.segments)}, ${f.segments === 0 ? '' : 'about '}${size(f.bytes)} in Plant.inc`;
}
// A grown plant's file in the same words, its size as it is.
const grownText = (r) => `${segmentsOf(r.drawn)}, ${size(r.file.size)} in Plant.inc`;
// An L-system's address, or none when no browser would open it.
function lsystemLink(lsystem) {
  const hash = lsystemAddressOf(lsystem);
  return location.href.length - location.hash.length + hash.length > LINK_BOUND ? '' : hash;
}
const TOO_LONG_FOR_A_LINK = `Its text is too long for a link (a browser opens none past ${LINK_BOUND.toLocaleString('en-US')} characters): the address names no plant.`;
function setAddress(hash) {
  if (location.hash === hash || (!hash && !location.hash)) return;
  history.replaceState(null, '', hash || location.pathname + location.search);
}

function setState(state, message = '') {
  const hadFocus = document.activeElement;
  document.body.dataset.state = state;
  ui.message.textContent = message;
  const growing = state === 'growing';
  ui.grow.disabled = growing;
  ui.stop.disabled = !growing;
  ui.seed.readOnly = ui.depth.readOnly = growing;
  ui.lsystem.readOnly = ui.lsystemN.readOnly = ui.randomSeed.readOnly = growing;
  if (!growing) ui.progress.classList.remove('shown');
  // A button that has just disabled itself hands the focus on to the next
  // one of use, rather than to the page's body.
  if (hadFocus === ui.grow && growing) ui.stop.focus();
  if (hadFocus === ui.stop && !growing) (ui.downloadInc.disabled ? ui.grow : ui.downloadInc).focus();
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

keepOrderAsSeen(document.querySelector('main'), document.querySelector('aside'));
const view = new PlantView(ui.canvas);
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
function foreseeLSystem(lsystem) {
  const id = ++forecastId;
  return new Promise((resolve) => {
    forecastWaiting.set(id, resolve);
    forecaster.postMessage({ type: 'lsystem-forecast', id, lsystem });
  });
}
// An L-system's forecast in words: exact, or the most any choice gives.
function describeLSystem(f) {
  if (f.refusal) return '';
  // Past 2^64 - 1 segments, as the console says it: an exact count is
  // more than any disk holds, a bound says nothing.
  if (f.beyond && f.exact) return 'more than 18,446,744,073,709,551,614 segments: more than any disk can hold';
  if (f.beyond) return 'an unknown number of segments';
  const bytes = f.segments * LSYSTEM_RECORD_BYTES;
  return `${f.exact ? '' : 'at most '}${segmentsOf(f.segments)}, ${f.exact ? 'about' : 'at most about'} ${size(bytes)} in Plant.inc`;
}
async function updateForecast() {
  const id = forecastId + 1;
  if (mode === 'lsystem') {
    const f = await foreseeLSystem(lsystemOfFields());
    if (id === forecastId) ui.forecast.textContent = fieldsNameResult() && !result.stopped ? grownText(result) : describeLSystem(f);
    noteFields();
    return;
  }
  const f = await foresee(ui.seed.value, ui.depth.value);
  if (id === forecastId) ui.forecast.textContent = fieldsNameResult() && !result.stopped ? grownText(result) : describe(f);
  noteFields();
}
// Whether the fields name the plant grown and shown.
const fieldsNameResult = () =>
  mode === 'lsystem'
    ? result !== null && sameLSystem(result.lsystem, lsystemOfFields())
    : result !== null && result.seed !== undefined && ui.seed.value === result.seed && ui.depth.value === result.depth;
ui.seed.addEventListener('input', updateForecast);
ui.depth.addEventListener('input', updateForecast);
for (const field of [ui.lsystem, ui.lsystemN, ui.randomSeed]) field.addEventListener('input', updateForecast);

// The mode: the seed's fields or the editor's. Choosing the mode in force
// changes nothing; the other shows its fields, their forecast, and a note
// when they name another plant than the view's.
function setMode(next) {
  if (next === mode) return;
  mode = next;
  ui.seedFields.hidden = mode !== 'seed';
  ui.lsystemFields.hidden = mode !== 'lsystem';
  // The other mode's fields are out of use, not merely out of sight.
  for (const field of [ui.seed, ui.depth]) field.disabled = mode !== 'seed';
  for (const field of [ui.lsystem, ui.lsystemN, ui.randomSeed]) field.disabled = mode !== 'lsystem';
  ui.modeSeed.setAttribute('aria-pressed', String(mode === 'seed'));
  ui.modeLSystem.setAttribute('aria-pressed', String(mode === 'lsystem'));
  updateForecast();
}
ui.modeSeed.addEventListener('click', () => setMode('seed'));
ui.modeLSystem.addEventListener('click', () => setMode('lsystem'));

// The growth. A worker cannot be asked anything while the engine runs, so
// Stop ends the worker and grows the same request again in a fresh one up
// to the last count it told: the engine, stopped at a count, closes the
// file after that whole record, as a stop request does at the console.
let grower = startWorker();
let job = null; // the growth under way: its request, its start and its last count
let result = null; // what the view shows: its file, echo and segments, and what names it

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
  // The worker reports its own failures, memory among them; this is one
  // it could not catch.
  grower.onerror = (event) => {
    event.preventDefault();
    failed(request, event.message || 'the worker ended');
  };
  return grower;
}

function failed(request, reason) {
  if (job !== request) return;
  job = null;
  if (grower) grower.terminate();
  grower = startWorker();
  forget();
  const text =
    reason === 'memory'
      ? 'The browser ran out of memory for this plant. Try a smaller one, or grow it with the console program.'
      : `The growth failed: ${reason}`;
  setState('error', text);
}

function onGrowerMessage(request, data) {
  if (job !== request) return;
  if (data.type === 'progress') {
    job.drawn = data.drawn;
    // Stop's message stays until its file is ready.
    if (job.stopping) return;
    if (performance.now() - job.started > 500) ui.progress.classList.add('shown');
    // A file read has no forecast: its share is of its bytes.
    ui.progress.value = Math.min(1, job.file ? data.bytes / job.file.size : data.drawn / job.forecast.segments);
    // A broken link's message stays, under the bar, until the growth ends.
    if (job.linkNote) return;
    ui.message.textContent = `${segmentsOf(data.drawn)}, ${size(data.bytes)} of Plant.inc`;
  } else if (data.type === 'error') {
    failed(request, data.reason);
  } else if (data.type === 'done') {
    finished(request, data);
  } else if (data.type === 'read') {
    opened(request, data);
  }
}

// Grows the plant the fields name. A growth under way is ended first.
async function grow() {
  if (mode === 'lsystem') return growLSystem();
  if (job) abandon();
  const seed = ui.seed.value;
  const depth = ui.depth.value;
  const request = { seed, depth, started: performance.now(), drawn: 0 };
  job = request;
  setAddress(addressOf(seed, depth));
  setState('growing', 'Growing…');
  ui.progress.value = 0;
  forget();
  request.forecast = await foresee(seed, depth);
  if (job !== request) return;
  ui.forecast.textContent = describe(request.forecast);
  if (!(request.forecast.segments <= GROW_BOUND)) {
    job = null;
    setState(
      'error',
      `Not grown: this plant has ${describe(request.forecast)}, more than the page grows ` +
        `(${grouped(GROW_BOUND)} segments). The console program grows it.`,
    );
    return;
  }
  // Stop pressed while the forecast was asked for (Enter twice on Grow)
  // ends the growth at its first count, as a stop before that count does.
  const limit = request.stopping ? request.forecast.watchEvery : null;
  if (request.stopping) ui.message.textContent = `Stopping after ${segmentsOf(limit)}…`;
  growerFor(request).postMessage({ type: 'grow', seed, depth, keep: VIEW_BOUND, limit, lines: view.sketchLines() });
}

// Where a refused text is refused, marked under the editor: its line, and
// a caret under the column; the editor's cursor is put there too.
function markRefusal(refusal) {
  ui.lsystemMark.textContent = '';
  if (!refusal || refusal.line === 0) return;
  const lines = ui.lsystem.value.split('\n');
  const line = (lines[refusal.line - 1] ?? '').replace(/\r$/, '');
  // Columns count characters (code points), as the console counts them.
  const chars = [...line];
  const before = chars.slice(0, refusal.column - 1).join('');
  // A long line is shown around its column, so that the mark fits a
  // phone's width: some 24 characters before it and 12 after.
  const from = Math.max(0, refusal.column - 1 - 24);
  const to = Math.min(chars.length, refusal.column - 1 + 12);
  // A control character is shown as its picture (␀, ␛), one cell wide; a
  // tab stays a tab, under it as over it, so that the caret stands under
  // its column.
  const seen = (c) => (c === '\t' ? c : c < ' ' ? String.fromCodePoint(0x2400 + c.codePointAt(0)) : c === '\x7f' ? '\u2421' : c);
  const shown = (from > 0 ? '…' : '') + chars.slice(from, to).map(seen).join('') + (to < chars.length ? '…' : '');
  const caret = (from > 0 ? ' ' : '') + chars.slice(from, refusal.column - 1).map((c) => (c === '\t' ? c : ' ')).join('');
  ui.lsystemMark.textContent = `${shown}\n${caret}^ line ${refusal.line}, column ${refusal.column}`;
  let at = 0;
  for (let i = 0; i < refusal.line - 1 && i < lines.length; i++) at += lines[i].length + 1;
  at += before.length;
  ui.lsystem.setSelectionRange(at, at);
}

// Grows the L-system the editor, n and the random seed name. A text the
// console would refuse is refused here with its message, and the plant
// shown stays, with a note that the editor's text is not that plant.
async function growLSystem(keepCamera = null) {
  if (job) abandon();
  const lsystem = lsystemOfFields();
  const request = { lsystem, started: performance.now(), drawn: 0 };
  job = request;
  setState('growing', 'Growing…');
  ui.progress.value = 0;
  markRefusal(null);
  const f = await foreseeLSystem(lsystem);
  if (job !== request) return;
  if (f.refusal) {
    job = null;
    const where = f.refusal.line > 0 ? `line ${f.refusal.line}, column ${f.refusal.column}: ` : '';
    setState('error', `Not grown: ${where}${f.refusal.message}.`);
    // A refused text has no forecast, as while it is typed.
    ui.forecast.textContent = '';
    markRefusal(f.refusal);
    keepShown();
    return;
  }
  request.forecast = f;
  ui.forecast.textContent = describeLSystem(f);
  if (f.exact && (f.beyond || f.segments > GROW_BOUND)) {
    job = null;
    setState(
      'error',
      `Not grown: this plant has ${describeLSystem(f)}, more than the page grows ` +
        `(${grouped(GROW_BOUND)} segments). The console program grows it.`,
    );
    keepShown();
    return;
  }
  // The camera stays where the user left it when the same L-system is
  // grown again with its text changed (a constant, an angle).
  request.keepCamera = keepCamera ?? (result !== null && result.lsystem !== undefined);
  setAddress(lsystemLink(lsystem));
  forget(request.keepCamera);
  // A bound above the page's: the growth stops there, and says so.
  const bound = !f.exact && (f.beyond || f.segments > GROW_BOUND) ? GROW_BOUND : null;
  const limit = request.stopping ? f.watchEvery : bound;
  if (request.stopping) ui.message.textContent = `Stopping after ${segmentsOf(limit)}…`;
  growerFor(request).postMessage({ type: 'grow', lsystem, keep: VIEW_BOUND, limit, lines: view.sketchLines() });
}

// An L-system not grown leaves the plant shown in the view, with its
// address: the fields are the one thing that names another, and say so.
function keepShown() {
  if (!result) return;
  ui.fieldsNote.textContent = 'Not the plant shown: the view shows the plant last grown, not the editor\'s text.';
  setAddress(shownAddress());
}

// Ends the growth under way and keeps nothing of it.
function abandon() {
  job = null;
  if (grower) grower.terminate();
  grower = startWorker();
  // A growth that kept the camera kept the plant before it in the view,
  // named by nothing once forgotten: ended, it leaves the view empty, not
  // that plant unnamed (a request refused before growing shows nothing new).
  if (result === null) forget();
}

function stop() {
  if (!job || job.stopping) return;
  const request = job;
  // No forecast yet, so no count to stop at: the growth, once asked for,
  // is asked to stop at its first (grow).
  if (!request.forecast) {
    request.stopping = true;
    ui.message.textContent = 'Stopping…';
    return;
  }
  // A file being read has no count to stop at: the read ends, nothing of
  // the file is shown, and the plant shown before stays.
  if (request.file) {
    abandon();
    setState(request.before, `Not opened: reading ${printable(request.file.name)} was stopped.`);
    return;
  }
  request.stopping = true;
  // The first count comes after the engine's first watchEvery segments:
  // a stop before it ends there.
  const limit = Math.max(request.drawn, request.forecast.watchEvery);
  ui.message.textContent = `Stopping after ${segmentsOf(limit)}…`;
  growerFor(request, true).postMessage({
    type: 'grow',
    seed: request.seed,
    depth: request.depth,
    lsystem: request.lsystem,
    keep: VIEW_BOUND,
    limit,
    lines: view.sketchLines(),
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

// Nothing shown is offered any more: the view is about to show another plant.
function forget(keepCamera = false) {
  const hadFocus = document.activeElement;
  result = null;
  ui.downloadInc.disabled = ui.downloadGlb.disabled = ui.downloadObj.disabled = true;
  ui.downloadPng.disabled = true;
  ui.copyEcho.disabled = ui.downloadEcho.disabled = true;
  ui.echo.replaceChildren();
  if (!keepCamera) view.show(new Float32Array(0), 0, [1, 1, 1, 0, 0, 0]);
  ui.viewNote.textContent = '';
  ui.fieldsNote.textContent = '';
  name('');
  // A download button that had the focus hands it to the growth's control.
  if (hadFocus && hadFocus.disabled) (ui.stop.disabled ? ui.grow : ui.stop).focus();
}

// The canvas's name for a screen reader: the plant it shows.
function name(what) {
  ui.canvas.setAttribute(
    'aria-label',
    `3-D view${what ? ` of ${what}` : ', empty'}. Arrow keys turn it, + and - zoom.`,
  );
}

function showPlant(data, named, keepCamera = false) {
  view.show(data.segments, data.kept, data.bounds, data.sketch, data.lowest, keepCamera, {
    colours: data.colours ?? null,
    triangles: data.triangles ?? new Float32Array(0),
  });
  ui.downloadInc.disabled = ui.downloadPng.disabled = false;
  // The mesh files hold the whole plant or nothing: above the bound, or for
  // a file read back whose segments the page did not all keep, they are
  // not offered (the message says why when one is asked for).
  ui.downloadGlb.disabled = ui.downloadObj.disabled = false;
  name(`${named}, ${segmentsOf(data.drawn)}`);
  if (data.drawn === 0 && !data.triangles?.length) {
    ui.viewNote.textContent = 'This plant has no segments: there is nothing to show but the ground.';
  } else if (data.kept < data.drawn) {
    ui.viewNote.textContent = `The view shows the first ${grouped(data.kept)} of ${grouped(data.drawn)} segments; Plant.inc holds them all.`;
  }
}

function finished(request, data) {
  if (request.lsystem) return finishedLSystem(request, data);
  job = null;
  const text = showEcho(data.echo);
  result = { ...data, text, seed: request.seed, depth: request.depth, forecast: request.forecast };
  showPlant(data, `seed ${request.seed}, depth ${request.depth}`);
  ui.copyEcho.disabled = ui.downloadEcho.disabled = false;
  // The echo's Error!!! lines, named beside the count.
  const unknown = unknownIn(data.echo);
  const named = unknown.length
    ? ` The seed's ${listed(unknown)} ${unknown.length === 1 ? 'is' : 'are'} unknown to the program (Error!!! in the echo).`
    : '';
  const link = request.linkNote ? ` ${request.linkNote}` : '';
  if (data.stopped) {
    setState('stopped', `Stopped: ${grownText(data)}, a whole file up to the last record.${named}${link}`);
  } else {
    if (fieldsNameResult()) ui.forecast.textContent = grownText(data);
    setState('done', `Grown: ${grownText(data)}.${named}${link}`);
  }
  // The mode may have changed while it grew: the fields now in force may
  // name another plant.
  noteFields();
}

function finishedLSystem(request, data) {
  job = null;
  const text = showEcho(data.echo);
  result = { ...data, text, lsystem: request.lsystem, forecast: request.forecast };
  const seedNote = request.forecast.exact ? '' : `, random seed ${request.lsystem.randomSeed || '1'}`;
  showPlant(data, `the L-system at n = ${request.forecast.steps}${seedNote}`, request.keepCamera);
  ui.copyEcho.disabled = ui.downloadEcho.disabled = false;
  const unlinked = lsystemLink(request.lsystem) === '' ? ` ${TOO_LONG_FOR_A_LINK}` : '';
  const link = `${unlinked}${request.linkNote ? ` ${request.linkNote}` : ''}`;
  const bounded = data.stopped && !request.stopping;
  if (data.stopped && request.stopping) {
    setState('stopped', `Stopped: ${grownText(data)}, a whole file up to the last record.${link}`);
  } else if (bounded) {
    setState('stopped', `Stopped at the page's bound: ${grownText(data)}, a whole file up to the last record. The console program grows the rest.${link}`);
  } else {
    if (fieldsNameResult()) ui.forecast.textContent = grownText(data);
    setState('done', `Grown: ${grownText(data)}.${link}`);
  }
  noteFields();
}

// After an edit, the fields may name another plant than the view's; after
// a file is opened, they name none shown.
function noteFields() {
  if (!result || job) return;
  if (mode === 'lsystem' || result.lsystem) {
    const same = fieldsNameResult();
    ui.viewNote.dataset.fields = same ? '' : 'changed';
    if (result.seed === undefined && result.lsystem === undefined) {
      ui.fieldsNote.textContent = `Not the plant shown: the view shows ${printable(result.file.name)}, opened from disk. Grow grows these.`;
    } else {
      ui.fieldsNote.textContent = same ? '' : 'Not the plant shown: the view shows the plant last grown. Grow grows these.';
    }
    return;
  }
  if (result.seed === undefined) {
    ui.fieldsNote.textContent = `Not the plant shown: the view shows ${printable(result.file.name)}, opened from disk. Grow grows these.`;
    return;
  }
  const same = ui.seed.value === result.seed && ui.depth.value === result.depth;
  ui.viewNote.dataset.fields = same ? '' : 'changed';
  if (!same) ui.viewNote.textContent = 'The view shows the plant last grown: press Grow for the fields\' plant.';
  else if (ui.viewNote.textContent.startsWith('The view shows the plant last grown')) ui.viewNote.textContent = '';
}

ui.grow.addEventListener('click', grow);
ui.stop.addEventListener('click', stop);
for (const field of [ui.seed, ui.depth, ui.lsystemN, ui.randomSeed]) {
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !job) grow();
  });
}
// In the editor Enter is a line end; Ctrl+Enter grows.
ui.lsystem.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey) && !job) {
    event.preventDefault();
    grow();
  }
});
ui.downloadInc.addEventListener('click', () => result && download(result.file, 'Plant.inc'));
ui.downloadEcho.addEventListener(
  'click',
  () => result && result.echo && download(new Blob([result.echo], { type: 'text/plain' }), 'echo.txt'),
);
ui.copyEcho.addEventListener('click', async () => {
  if (!result || !result.text) return;
  try {
    await navigator.clipboard.writeText(result.text);
    ui.message.textContent = `The echo (${grouped(result.text.length)} characters) is on the clipboard.`;
  } catch {
    ui.message.textContent = 'The browser keeps the clipboard from this page: download the echo instead.';
  }
});
// The mesh files come from the engine's own writer, the console's, in a
// worker of their own: the plant grown again from its answers (stopped
// where the shown plant stopped), or a Plant.inc's segments as read. The
// worker answers its requests in turn, each by its id, so that a second
// click before the first file is written gets its own file.
let exporter = null;
let exportId = 0;
const exportsWaiting = new Map(); // id → {resolve, reject}
function exportIn(message) {
  if (!exporter) {
    exporter = startWorker();
    exporter.onmessage = ({ data }) => {
      const waiting = exportsWaiting.get(data.id);
      if (!waiting) return;
      exportsWaiting.delete(data.id);
      if (data.type === 'exported') waiting.resolve(data);
      else waiting.reject(new Error(data.reason));
    };
    exporter.onerror = (event) => {
      event.preventDefault();
      exporter.terminate();
      exporter = null;
      for (const waiting of exportsWaiting.values()) waiting.reject(new Error(event.message || 'the worker ended'));
      exportsWaiting.clear();
    };
  }
  const id = ++exportId;
  return new Promise((resolve, reject) => {
    exportsWaiting.set(id, { resolve, reject });
    exporter.postMessage({ ...message, id });
  });
}

async function downloadMesh(format) {
  if (!result) return;
  const shown = result;
  const name = `Plant.${format}`;
  if (shown.drawn > EXPORT_BOUND && shown.lsystem !== undefined) {
    const seedOption = shown.lsystem.randomSeed ? ` --random-seed ${shown.lsystem.randomSeed}` : '';
    ui.message.textContent =
      `Not written: ${name} is offered up to ${grouped(EXPORT_BOUND)} segments, and this plant has ` +
      `${grouped(shown.drawn)}. The console program writes it from the editor's text saved as a file: ` +
      `arbolith -l FILE -d ${shown.forecast.steps}${seedOption} -o ${name}`;
    return;
  }
  if (shown.drawn > EXPORT_BOUND && shown.seed !== undefined) {
    // The seed and the depth as the engine read them from the fields, so
    // that the command grows this very plant (the whole of it, for one
    // that was stopped).
    const command = commandFor(shown.forecast.seedRead, shown.forecast.depthRead, name);
    ui.message.textContent =
      `Not written: ${name} is offered up to ${grouped(EXPORT_BOUND)} segments, and this plant has ` +
      `${grouped(shown.drawn)}. The console program writes ${shown.stopped ? 'the whole plant' : 'it'}: ${printable(command)}`;
    return;
  }
  let message;
  if (shown.lsystem !== undefined) {
    message = { type: 'export', format, lsystem: shown.lsystem, limit: shown.stopped ? shown.drawn : null };
  } else if (shown.seed !== undefined) {
    message = { type: 'export', format, seed: shown.seed, depth: shown.depth, limit: shown.stopped ? shown.drawn : null };
  } else if (shown.kept === shown.drawn && shown.drawn <= EXPORT_BOUND) {
    message = { type: 'mesh', format, segments: shown.segments, count: shown.kept };
  } else {
    ui.message.textContent = `Not written: the page kept ${grouped(shown.kept)} of the file's ${grouped(shown.drawn)} segments.`;
    return;
  }
  ui.message.textContent = `Writing ${name}…`;
  try {
    const made = await exportIn(message);
    if (result !== shown) return;
    download(made.file, name);
    const left = made.leftOut > 0 ? `; ${segmentsOf(made.leftOut)} left out (no length, or a value not finite)` : '';
    ui.message.textContent = `${name}: ${segmentsOf(made.kept)}, ${size(made.file.size)}${left}.`;
  } catch (error) {
    if (result !== shown) return;
    ui.message.textContent =
      error.message === 'memory'
        ? `Not written: the browser ran out of memory for ${name}. The console program writes it.`
        : `${name} failed: ${error.message}`;
  }
}
ui.downloadGlb.addEventListener('click', () => downloadMesh('glb'));
ui.downloadObj.addEventListener('click', () => downloadMesh('obj'));
// The picture waits for the view's full detail, which may take seconds:
// the message and the bar tell how far the drawing has got.
ui.downloadPng.addEventListener('click', async () => {
  if (!result) return;
  const shown = result;
  const drawing = (drawn, count) => {
    if (result !== shown || job) return;
    ui.progress.value = count > 0 ? drawn / count : 1;
    ui.progress.classList.add('shown');
    ui.message.textContent = `Drawing the picture at full detail: ${grouped(drawn)} of ${segmentsOf(count)}…`;
  };
  ui.message.textContent = 'Drawing the picture at full detail…';
  const png = await view.picture(drawing);
  if (result !== shown || job) return;
  ui.progress.classList.remove('shown');
  if (!png) {
    ui.message.textContent = 'The browser made no picture of the view.';
    return;
  }
  download(png, 'Plant.png');
  ui.message.textContent = `Plant.png: ${ui.canvas.width}×${ui.canvas.height} pixels, ${size(png.size)}.`;
});
for (const example of document.querySelectorAll('.examples button[data-seed]')) {
  example.addEventListener('click', () => {
    setMode('seed');
    ui.seed.value = example.dataset.seed;
    ui.depth.value = example.dataset.depth;
    grow();
  });
}

// The book's figures: a click fills the editor with the figure's file, its
// own n and the default random seed, and grows it.
for (const figure of FIGURES) {
  const button = document.createElement('button');
  button.textContent = figure.name;
  button.title = `${figure.name}: ${figure.title} (examples/abop/${figure.file})`;
  button.dataset.figure = figure.file;
  button.addEventListener('click', () => {
    setMode('lsystem');
    ui.lsystem.value = figure.text;
    ui.lsystemN.value = '';
    ui.randomSeed.value = '1';
    growLSystem(false);
  });
  $('figures').append(button);
}

// A Plant.inc from disk, by the button or dropped on the page, read in the
// worker and shown as a growth's would be. The plant shown stays, with its
// fields, address and downloads, until the file is read whole and taken:
// a file refused or stopped leaves the page as it was, but for the message.
function open(file) {
  if (!file) return;
  if (job) abandon();
  // The state of the plant shown, which a stopped read goes back to.
  const before = result ? (result.stopped ? 'stopped' : 'done') : 'idle';
  const request = { file, started: performance.now(), drawn: 0, forecast: { segments: 0 }, before };
  job = request;
  setState('growing', `Reading ${printable(file.name)}…`);
  growerFor(request).postMessage({ type: 'read', file, keep: VIEW_BOUND, bound: GROW_BOUND, lines: view.sketchLines() });
}

function opened(request, data) {
  job = null;
  if (data.problem) {
    setState('error', `${printable(request.file.name)} is not a Plant.inc of this program: ${data.problem}`);
    return;
  }
  // The program's own file, only larger than the page takes.
  if (data.tooLarge) {
    setState(
      'error',
      `Not opened: ${printable(request.file.name)} holds more than ${grouped(GROW_BOUND)} segments, more than the page opens. ` +
        'POV-Ray renders it.',
    );
    return;
  }
  // What the view shows is the file, named by no seed and depth: the
  // address drops them, and the fields are marked as not the plant shown.
  forget();
  setAddress('');
  // A file of LF line ends is offered back as this program writes it.
  result = { ...data, file: data.converted || request.file };
  showPlant(data, printable(request.file.name));
  noteFields();
  const whole = data.truncated ? ', cut off before its end (the records up to there)' : '';
  const converted = data.lineEnds === 'LF' ? ' Its line ends were LF, and are converted to the CR LF this program writes.' : '';
  const link = request.linkNote ? ` ${request.linkNote}` : '';
  setState('done', `Opened ${printable(request.file.name)}: ${segmentsOf(data.drawn)}${whole}.${converted}${link}`);
}

ui.openInc.addEventListener('change', () => {
  open(ui.openInc.files[0]);
  ui.openInc.value = '';
});
document.addEventListener('dragover', (event) => {
  if (![...event.dataTransfer.types].includes('Files')) return;
  event.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) document.body.classList.remove('dropping');
});
document.addEventListener('drop', (event) => {
  document.body.classList.remove('dropping');
  if (!event.dataTransfer.files.length) return;
  event.preventDefault();
  open(event.dataTransfer.files[0]);
});

// #seed=…&depth=… fills the fields and grows the plant, so that a link
// reproduces it. A link that cannot be read is said so, and the address is
// put back to the plant in the view.
function fromAddress() {
  const read = readAddress(location.hash.slice(1));
  if (!read) return false;
  if (read.broken) {
    const said = `The link could not be read: ${printable(read.broken.join('; '))}. Nothing was grown from it.`;
    // A link that names no plant is no request: a growth under way goes
    // on, with its fields and its address, and its end says this too.
    if (job) {
      setAddress(job.file ? shownAddress() : job.lsystem ? lsystemLink(job.lsystem) : addressOf(job.seed, job.depth));
      job.linkNote = said;
      if (!job.stopping) ui.message.textContent = said;
      return false;
    }
    setAddress(shownAddress());
    setState('error', said);
    return false;
  }
  if (read.lsystem !== undefined) {
    ui.lsystem.value = read.lsystem;
    ui.lsystemN.value = read.n;
    ui.randomSeed.value = read.randomSeed;
    setMode('lsystem');
    return true;
  }
  setMode('seed');
  ui.seed.value = read.seed;
  ui.depth.value = read.depth;
  return true;
}
// The address of the plant in the view, or none.
const shownAddress = () =>
  result && result.lsystem !== undefined
    ? lsystemLink(result.lsystem)
    : result && result.seed !== undefined
      ? addressOf(result.seed, result.depth)
      : '';
window.addEventListener('hashchange', () => {
  // The page's own address changes come by replaceState, never here.
  if (fromAddress()) (mode === 'lsystem' ? growLSystem(false) : grow());
});
name('');
if (fromAddress()) (mode === 'lsystem' ? growLSystem(false) : grow());
else updateForecast();
