// The peer's turtle: the program's turtle state in plain doubles, and one
// cylinder line of six decimals for every segment it draws.

// The program's degree factor, slightly below pi / 180, so that the peer's
// headings give the program's directions up to rounding.
const DEGREE = 0.0174532925;

function initialState() {
  return {
    x: 0, y: 0, z: 0, // position, scene units
    xzarc: 90, yzarc: 90, // heading, degrees (90, 90 is +y)
    radius: 2, // of every drawn segment, scene units
    length: 10, // of every drawn segment, scene units
    xzanglen: 30, yzanglen: 30, // turn steps, degrees
  };
}

export class Turtle {
  // line(text): called with each cylinder line, CR LF included.
  constructor(line) {
    this.state = initialState();
    this.saved = []; // the states of the open `[`s, innermost last
    this.line = line;
  }

  left() { this.state.xzarc += this.state.xzanglen; }
  right() { this.state.xzarc -= this.state.xzanglen; }
  in() { this.state.yzarc -= this.state.yzanglen; }
  out() { this.state.yzarc += this.state.yzanglen; }
  scale(field, factor) { this.state[field] *= factor; }

  // Past 65535 open states a `[` is ignored, as in the program.
  push() {
    if (this.saved.length < 65535) this.saved.push({ ...this.state });
  }

  // A `]` with nothing open is ignored, as in the program.
  pop() {
    if (this.saved.length > 0) this.state = this.saved.pop();
  }

  // One segment of the current length along the heading; the turtle moves
  // to its end. The direction is (cos A, |sin A| sin B, sin A cos B).
  draw() {
    const s = this.state;
    const a = s.xzarc * DEGREE;
    const b = s.yzarc * DEGREE;
    const sinA = Math.sin(a);
    const x2 = s.length * Math.cos(a) + s.x;
    const y2 = s.length * (Math.abs(sinA) * Math.sin(b)) + s.y;
    const z2 = s.length * (sinA * Math.cos(b)) + s.z;
    // toFixed rounds the exact value, halves away from zero, and keeps the
    // sign of a negative value that rounds to zero, as the program prints.
    this.line(`   cylinder { <${s.x.toFixed(6)},${s.y.toFixed(6)},${s.z.toFixed(6)}>,`
      + `<${x2.toFixed(6)},${y2.toFixed(6)},${z2.toFixed(6)}>, ${s.radius.toFixed(6)}}\r\n`);
    s.x = x2;
    s.y = y2;
    s.z = z2;
  }
}
