// The tests' book turtle, written apart from the program's: the frame of
// The Algorithmic Beauty of Plants in plain doubles with JavaScript's sine
// and cosine, one cylinder for every F, with the program's first width,
// its step of "!", its radius scale and its colour index, as the manual page
// gives them. Polygons are not drawn. The judge (judge.mjs) holds the
// program's cylinders to its; bench/peer/figure.js writes its cylinders as
// Plant.inc lines of six decimals.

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
  // cylinder(from, to, radius, colour): called for each F, the ends as
  // [x, y, z].
  constructor(settings, cylinder) {
    this.delta = settings.delta ?? 0;
    this.tropism = settings.tropism ?? null;
    this.cylinder = cylinder;
    this.p = [0, 0, 0];
    this.h = [0, 1, 0];
    this.l = [-1, 0, 0];
    this.u = [0, 0, 1];
    this.width = WIDTH;
    this.colour = 0;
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
    if (draw) this.cylinder(this.p, q, (this.width / 2) * WIDTH_SCALE, this.colour);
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

  push() { this.saved.push([this.p, this.h, this.l, this.u, this.width, this.colour]); }

  pop() {
    if (this.saved.length > 0) [this.p, this.h, this.l, this.u, this.width, this.colour] = this.saved.pop();
  }

  // "'" alone raises the index by one, "'(n)" sets it to n's whole part;
  // within 0 to 255, a NaN 0.
  paint(n) {
    const c = n === undefined ? this.colour + 1 : Math.trunc(n);
    this.colour = Number.isNaN(c) ? 0 : Math.min(255, Math.max(0, c));
  }

  // "|": H and L change sign, exactly.
  reverse() {
    this.h = this.h.map((v) => -v);
    this.l = this.l.map((v) => -v);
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
      '|': () => this.reverse(),
      $: () => this.level(),
      '[': () => this.push(),
      ']': () => this.pop(),
      '!': ({ part } = {}) => this.thin(part?.params?.[0]),
      "'": ({ part } = {}) => this.paint(part?.params?.[0]),
    };
  }

  // Carries out a word of modules { letter, values } (peer.mjs's words).
  walk(word) {
    const finals = this.finals();
    for (const m of word) {
      const final = finals[m.letter];
      if (final) final({ part: { params: m.values.length > 0 ? m.values : undefined } });
    }
  }
}

// A cylinder as Plant.inc writes it, in the tests' six decimals.
export function cylinderLine(from, to, radius, colour) {
  const v = (p) => `<${p[0].toFixed(6)},${p[1].toFixed(6)},${p[2].toFixed(6)}>`;
  const texture = colour === 0 ? '' : ` texture { Arbolith_Colour[${colour}] }`;
  return `   cylinder { ${v(from)},${v(to)}, ${radius.toFixed(6)}${texture}}\r\n`;
}
