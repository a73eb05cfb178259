// The peer's book turtle: the frame of The Algorithmic Beauty of Plants in
// plain doubles and the JavaScript sine and cosine, one cylinder line of six
// decimals for every F, with the program's default width and its scale. It
// is a peer for speed: its last decimals may differ from the program's.

const RADIANS = Math.PI / 180;
const WIDTH = 10; // before the first "!"
const WIDTH_STEP = 1; // what "!" alone takes off
const WIDTH_SCALE = 0.02; // a radius is half the width times this

const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const length = (a) => Math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
// a cos t + b sin t, componentwise.
const mix = (a, b, c, s) => [a[0] * c + b[0] * s, a[1] * c + b[1] * s, a[2] * c + b[2] * s];

export class BookTurtle {
  // settings: { delta (degrees), tropism: [Tx, Ty, Tz, e] or null };
  // line(text): called with each cylinder line, CR LF included.
  constructor(settings, line) {
    this.delta = settings.delta ?? 0;
    this.tropism = settings.tropism ?? null;
    this.line = line;
    this.p = [0, 0, 0];
    this.h = [0, 1, 0];
    this.l = [-1, 0, 0];
    this.u = [0, 0, 1];
    this.width = WIDTH;
    this.saved = [];
  }

  // + and -: H towards L about U.
  turn(degrees) {
    const c = Math.cos(degrees * RADIANS);
    const s = Math.sin(degrees * RADIANS);
    [this.h, this.l] = [mix(this.h, this.l, c, s), mix(this.l, this.h, c, -s)];
  }

  // & and ^: H towards -U about L.
  pitch(degrees) {
    const c = Math.cos(degrees * RADIANS);
    const s = Math.sin(degrees * RADIANS);
    [this.h, this.u] = [mix(this.h, this.u, c, -s), mix(this.u, this.h, c, s)];
  }

  // \ and /: L towards U about H.
  roll(degrees) {
    const c = Math.cos(degrees * RADIANS);
    const s = Math.sin(degrees * RADIANS);
    [this.l, this.u] = [mix(this.l, this.u, c, s), mix(this.u, this.l, c, -s)];
  }

  // $: L horizontal, L = V x H / |V x H| with V = +y.
  level() {
    const l = cross([0, 1, 0], this.h);
    const n = length(l);
    if (n === 0) return;
    this.l = [l[0] / n, l[1] / n, l[2] / n];
    this.u = cross(this.h, this.l);
  }

  forward(step, draw) {
    const q = [this.p[0] + this.h[0] * step, this.p[1] + this.h[1] * step, this.p[2] + this.h[2] * step];
    if (draw) {
      const r = (this.width / 2) * WIDTH_SCALE;
      this.line(`   cylinder { <${this.p[0].toFixed(6)},${this.p[1].toFixed(6)},${this.p[2].toFixed(6)}>,`
        + `<${q[0].toFixed(6)},${q[1].toFixed(6)},${q[2].toFixed(6)}>, ${r.toFixed(6)}}\r\n`);
    }
    this.p = q;
    if (draw && this.tropism) this.bend();
  }

  // The whole frame turned by e |H x T| radians about H x T.
  bend() {
    const [tx, ty, tz, e] = this.tropism;
    const axis = cross(this.h, [tx, ty, tz]);
    const n = length(axis);
    if (n === 0) return;
    const k = [axis[0] / n, axis[1] / n, axis[2] / n];
    const angle = e * n;
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    // Rodrigues: v c + (k x v) s + k (k . v)(1 - c).
    const rotate = (v) => {
      const kv = cross(k, v);
      const d = (k[0] * v[0] + k[1] * v[1] + k[2] * v[2]) * (1 - c);
      return [v[0] * c + kv[0] * s + k[0] * d, v[1] * c + kv[1] * s + k[1] * d, v[2] * c + kv[2] * s + k[2] * d];
    };
    this.h = rotate(this.h);
    this.l = rotate(this.l);
    this.u = rotate(this.u);
  }

  push() { this.saved.push([this.p, this.h, this.l, this.u, this.width]); }

  pop() {
    if (this.saved.length > 0) [this.p, this.h, this.l, this.u, this.width] = this.saved.pop();
  }

  // "!" alone takes the step off, never below zero; "!(w)" sets it.
  thin(width) { this.width = width ?? Math.max(0, this.width - WIDTH_STEP); }

  // The finals of lindenmayer: each module's letter to what it does. A
  // parametric module's values are in part.params.
  finals() {
    const angle = (part) => part?.params?.[0] ?? this.delta;
    const step = (part) => part?.params?.[0] ?? 1;
    return {
      F: ({ part } = {}) => this.forward(step(part), true),
      f: ({ part } = {}) => this.forward(step(part), false),
      '+': ({ part } = {}) => this.turn(angle(part)),
      '-': ({ part } = {}) => this.turn(-angle(part)),
      '&': ({ part } = {}) => this.pitch(angle(part)),
      '^': ({ part } = {}) => this.pitch(-angle(part)),
      '\\': ({ part } = {}) => this.roll(angle(part)),
      '/': ({ part } = {}) => this.roll(-angle(part)),
      '|': () => this.turn(180),
      $: () => this.level(),
      '[': () => this.push(),
      ']': () => this.pop(),
      '!': ({ part } = {}) => this.thin(part?.params?.[0]),
    };
  }
}
