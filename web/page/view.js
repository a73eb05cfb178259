// The 3-D view: every segment a cylinder of its radius, on a ground with
// the plant's shadow under a sky with its light band at the horizon,
// framed and lit as scene/view.pov frames and lights the render, with
// orbit, zoom and pan by mouse, wheel, touch and keys.
//
// It never holds the page up. A plant is drawn in slices, a few each
// frame, into a canvas that keeps what was drawn; while the view moves it
// draws a sketch (one line per segment, or every k-th one) that fits one
// frame, and the cylinders again once it rests. The canvas says how far it
// has got in data-detail: "none", "sketch", "partial" or "full".
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { SegmentCost } from './segment-cost.js';
import { sketchOf, strideFor } from './sketch.js';

// The render's settings (scene/view.pov), degrees and factors.
const AZIMUTH = 35; // camera direction around the plant, from the front
const ELEVATION = 8; // camera height above the plant's middle
const ANGLE = 40; // horizontal field of view
const MARGIN = 1.1; // free space around the bounding sphere
// Linear colours, as the render's assumed_gamma 1.0 takes them.
const BARK = [0.3, 0.19, 0.1];
const GROUND = [0.28, 0.42, 0.18];
const SKY_TOP = [0.2, 0.4, 0.85];
const SKY_HORIZON = [0.85, 0.9, 1.0];
const SUN = 1.2; // the light's colour
const FILL = 0.25; // the shadowless fill from the camera's side
const SUN_FROM = new THREE.Vector3(-0.6, 1.4, 1.0).normalize(); // the render's -z, mirrored
// three.js's Lambert term divides by pi where the render's diffuse does
// not: its lights are pi times brighter for the same picture.
const LIGHT = Math.PI;

// How far the camera may turn down from straight above the target,
// degrees: short of the horizontal, so that it never goes under the
// ground. The render's own view is 82 (8 above).
const MAX_POLAR = 85;
// The zoom's range, as factors of the framing distance.
const ZOOM_IN = 0.05;
const ZOOM_OUT = 4;

// What one frame may take, ms: the page answers a click within it.
const FRAME_BUDGET = 60;
// The view waits this long after the last move before it draws the
// cylinders, ms, so that a drag keeps the sketch.
const REST = 200;
// First guesses of the cost of one segment in a frame's whole time, ms,
// before the view has measured its own. The line's is what the sketch of
// a million segments cost in software WebGL on a loaded machine (a line
// and its shadow with the frame's copy to the screen: docs/browser.md);
// a first sketch too dense holds up the frame that takes a plant.
const LINE_COST = 0.003;
const CYLINDER_COST = 0.003;

// Sides of each cylinder: a plant of many cylinders is seen from afar,
// each a pixel or less across, and fewer sides give the processor (where
// WebGL is drawn in software) a fraction of the triangles.
// The colour of an L-system's colour index, as scene/view.pov and the
// palette of Plant.inc give it: 0 the bark's, 1 to 255 a leaf's green
// turning to a yellow green at 16 and on; times the render's diffuse 0.8,
// as the bark's.
const LEAF = [0.14, 0.42, 0.1];
const LEAF_TURN = [0.4, 0.32, 0.04];
function colourOf(index) {
  if (!(index >= 1)) return BARK.map((c) => c * 0.8);
  const t = Math.min(index - 1, 15) / 15;
  return LEAF.map((c, k) => (c + t * LEAF_TURN[k]) * 0.8);
}

const sidesFor = (count) => (count <= 16384 ? 12 : count <= 131072 ? 6 : 3);

export class PlantView {
  constructor(canvas) {
    this.canvas = canvas;
    // The canvas keeps its pixels between frames: the slices of one
    // picture are drawn over several, and Download picture reads them.
    // No multisampling: drawn in software it doubles the cost of a frame.
    this.renderer = new THREE.WebGLRenderer({ canvas, preserveDrawingBuffer: true });
    this.renderer.autoClear = false;
    this.camera = new THREE.PerspectiveCamera(45, 4 / 3, 0.1, 1000);

    this.backdrop = new THREE.Scene();
    this.sky = skyDome();
    this.ground = new THREE.Mesh(new THREE.PlaneGeometry(1, 1).rotateX(-Math.PI / 2), groundMaterial(true));
    this.ground.frustumCulled = false;
    this.backdrop.add(this.sky, this.ground);

    // One slice of the plant at a time: its cylinders or lines, and their
    // shadow flattened onto the ground along the sun's direction.
    this.slice = new THREE.Scene();
    this.slice.add(new THREE.AmbientLight(0xffffff, 0.08 * LIGHT));
    this.sun = new THREE.DirectionalLight(0xffffff, SUN * LIGHT);
    this.slice.add(this.sun, this.sun.target);
    this.fill = new THREE.DirectionalLight(0xffffff, FILL * LIGHT);
    this.slice.add(this.fill, this.fill.target);
    this.bark = new THREE.MeshLambertMaterial({ color: new THREE.Color().setRGB(...BARK.map((c) => c * 0.8)) });
    this.barkLine = new THREE.LineBasicMaterial({ color: new THREE.Color().setRGB(...BARK.map((c) => c * 0.6)) });
    this.shadowMaterial = groundMaterial(false);
    this.shadowLine = groundMaterial(false);
    this.part = new THREE.Mesh(new THREE.BufferGeometry(), this.bark);
    this.partShadow = new THREE.Mesh(this.part.geometry, this.shadowMaterial);
    this.lines = new THREE.LineSegments(new THREE.BufferGeometry(), this.barkLine);
    this.linesShadow = new THREE.LineSegments(this.lines.geometry, this.shadowLine);
    // An L-system's colours: the bark's for index 0, the palette's else,
    // by vertex; and its polygons, drawn with the first slice of each
    // picture and with each sketch.
    this.tinted = new THREE.MeshLambertMaterial({ vertexColors: true });
    this.leafMaterial = new THREE.MeshLambertMaterial({ vertexColors: true, side: THREE.DoubleSide });
    this.leaves = new THREE.Mesh(new THREE.BufferGeometry(), this.leafMaterial);
    this.leavesShadow = new THREE.Mesh(this.leaves.geometry, this.shadowMaterial);
    this.leaves.visible = this.leavesShadow.visible = false;
    this.leafCount = 0;
    this.colours = null;
    for (const o of [this.part, this.partShadow, this.lines, this.linesShadow, this.leaves, this.leavesShadow]) {
      o.frustumCulled = false;
      o.matrixAutoUpdate = false;
      this.slice.add(o);
    }

    this.segments = new Float32Array(0); // 7 floats a segment, the scene file's frame
    this.count = 0;
    this.sides = 12;
    this.sketch = null; // line ends of the sketch, and its stride
    this.next = 0; // the first segment not yet drawn as a cylinder
    this.lineCost = new SegmentCost(LINE_COST);
    this.cylinderCost = new SegmentCost(CYLINDER_COST);
    this.moved = true;
    this.restUntil = 0;
    this.waiting = []; // the resolvers of full()
    this.telling = new Set(); // the onProgress of each picture() waiting

    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.addEventListener('change', () => this.invalidate());
    this.controls.addEventListener('end', () => {
      this.restUntil = performance.now() + REST;
    });
    canvas.addEventListener('keydown', (event) => this.key(event));
    this.frame = frameOf([1, 1, 1, 0, 0, 0]);
    new ResizeObserver(() => this.resize()).observe(canvas);
    // A window moved to a screen of another density keeps its size in CSS
    // pixels, and so is no resize: the density is watched on its own.
    const watchDensity = () => {
      matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener(
        'change',
        () => {
          this.resize();
          watchDensity();
        },
        { once: true },
      );
    };
    watchDensity();
    this.resize();
    this.reset();
    // The backdrop's shaders now, for the first frame; the plant's draws
    // each in a frame of its own while the view is idle (warmOne).
    this.renderer.compile(this.backdrop, this.camera);
    this.warming = [this.lines, this.linesShadow, this.part, this.partShadow];
  }

  // One of the plant's draws made once, on a segment too small to see: a
  // program's first use waits for its link, and WebGL drawn in software
  // builds the pipeline of a draw's state at its first draw, each long
  // enough to see (docs/browser.md); a plant's sketch or first slice would pay them all in one
  // frame, and so would the page's first if they were made there.
  warmOne() {
    const object = this.warming.shift();
    const tiny = new Float32Array([0, 0, 0, 0, 1e-6, 0, 1e-7]);
    let g;
    if (object.isLineSegments) {
      g = new THREE.BufferGeometry();
      g.setAttribute('position', new THREE.BufferAttribute(sketchOf(tiny, 1, 1).ends, 3));
    } else {
      g = cylinders(tiny, 0, 1, 3);
    }
    const held = object.geometry;
    object.geometry = g;
    for (const o of [this.part, this.partShadow, this.lines, this.linesShadow]) o.visible = o === object;
    this.renderer.render(this.slice, this.camera);
    object.geometry = held;
    g.dispose();
  }

  // Shows count segments (7 floats each: start, end and radius as the
  // scene file holds them) inside the box bounds (low corner, high
  // corner; none when low exceeds high, and then the render's default
  // space is framed). sketch: their sketchOf() at some stride, if made
  // ahead; the view makes its own when it wants another stride. lowest:
  // their lowestPoint() (ground.js), where the ground goes; null puts it
  // under the box.
  // keepCamera: the camera stays where the user left it (the same plant
  // grown again with a constant changed), the ground and the light moved
  // to the new plant.
  // shapes: an L-system's colour index of each segment (or null, all the
  // bark's) and its polygons' triangles, ten floats each (three corners in
  // the scene file's frame, the colour index).
  show(segments, count, bounds, sketch = null, lowest = null, keepCamera = false, shapes = null) {
    this.colours = shapes?.colours ?? null;
    this.setLeaves(shapes?.triangles ?? new Float32Array(0));
    this.segments = segments;
    this.count = count;
    this.sides = sidesFor(count);
    this.sketch = sketch;
    this.frame = frameOf(bounds, lowest);
    const position = this.camera.position.clone();
    const target = this.controls.target.clone();
    this.reset();
    if (keepCamera) {
      this.camera.position.copy(position);
      this.controls.target.copy(target);
      this.controls.update();
      this.invalidate();
    }
  }

  // The polygons, filled, both faces lit, each triangle in its colour.
  setLeaves(triangles) {
    const n = triangles.length / 10;
    const position = new Float32Array(n * 9);
    const colour = new Float32Array(n * 9);
    for (let i = 0; i < n; i++) {
      const rgb = colourOf(triangles[i * 10 + 9]);
      for (let k = 0; k < 3; k++) {
        const o = i * 10 + k * 3;
        const p = i * 9 + k * 3;
        position[p] = triangles[o];
        position[p + 1] = triangles[o + 1];
        position[p + 2] = -triangles[o + 2]; // the scene file's frame is left-handed
        colour.set(rgb, p);
      }
    }
    this.leaves.geometry.dispose();
    const g = new THREE.BufferGeometry();
    g.setAttribute('position', new THREE.BufferAttribute(position, 3));
    g.setAttribute('color', new THREE.BufferAttribute(colour, 3));
    g.computeVertexNormals();
    this.leaves.geometry = this.leavesShadow.geometry = g;
    this.leafCount = n;
  }

  // The camera where the render puts it.
  reset() {
    const { centre, radius } = this.frame;
    const half = THREE.MathUtils.degToRad(ANGLE / 2);
    const halfV = Math.atan(Math.tan(half) / this.aspect());
    const distance = (MARGIN * radius) / Math.sin(Math.min(half, halfV));
    const az = THREE.MathUtils.degToRad(AZIMUTH);
    const el = THREE.MathUtils.degToRad(ELEVATION);
    const look = new THREE.Vector3(Math.sin(az) * Math.cos(el), Math.sin(el), Math.cos(az) * Math.cos(el));
    this.camera.position.copy(centre).addScaledVector(look, distance);
    this.camera.near = distance / 1000;
    this.camera.far = distance + radius * 600;
    this.controls.target.copy(centre);
    // The ground lies at the plant's lowest point: a trunk stands on it.
    const floor = this.frame.lowest;
    // The camera stays above the ground and the plant in view: it looks
    // from above the target's level, the target pans no further from the
    // plant's middle than the ground is (so never under it), and the zoom
    // goes from a twentieth of the framing distance (a twig's detail) to
    // four times it (the plant a quarter of the view across).
    this.controls.maxPolarAngle = THREE.MathUtils.degToRad(MAX_POLAR);
    this.controls.cursor.copy(centre);
    this.controls.maxTargetRadius = Math.max(0, centre.y - floor);
    this.controls.minDistance = distance * ZOOM_IN;
    this.controls.maxDistance = distance * ZOOM_OUT;
    this.ground.position.set(centre.x, floor, centre.z);
    this.ground.scale.setScalar(radius * 1000);
    for (const m of [this.ground.material, this.shadowMaterial, this.shadowLine]) {
      m.uniforms.cell.value = radius / 4;
    }
    this.partShadow.matrix.copy(shadowMatrix(floor));
    this.leavesShadow.matrix.copy(this.partShadow.matrix);
    // A polygon offset does not move lines: the sketch's shadow lies a
    // little above the ground instead.
    this.linesShadow.matrix.copy(shadowMatrix(floor + radius * 1e-3));
    this.sun.target.position.copy(centre);
    this.sun.position.copy(centre).add(SUN_FROM);
    this.resize();
    this.controls.update();
    this.invalidate();
  }

  aspect() {
    return (this.canvas.clientWidth || 1) / (this.canvas.clientHeight || 1);
  }

  resize() {
    const w = this.canvas.clientWidth || 1;
    const h = this.canvas.clientHeight || 1;
    // The canvas's pixels are the screen's: a zoomed page or another
    // screen has another number of them to a CSS pixel.
    this.renderer.setPixelRatio(window.devicePixelRatio);
    this.renderer.setSize(w, h, false);
    this.camera.aspect = w / h;
    // The render's angle is horizontal; three.js's is vertical.
    const half = THREE.MathUtils.degToRad(ANGLE / 2);
    this.camera.fov = THREE.MathUtils.radToDeg(2 * Math.atan(Math.tan(half) / this.camera.aspect));
    this.camera.updateProjectionMatrix();
    this.invalidate();
  }

  // The picture must be drawn again from its start.
  invalidate() {
    this.moved = true;
    this.request();
  }

  request() {
    if (!this.raf) this.raf = requestAnimationFrame((now) => this.draw(now));
  }

  // One frame: after a move the sketch, which fits in one; at rest the
  // next slice of cylinders. A frame's work is learnt from only when the
  // next frame follows it at once: the one after a pause (the view at
  // rest, the whole plant drawn) would count the pause as work.
  draw(now) {
    this.raf = 0;
    this.learn(now);
    this.drawFrame(now);
    if (!this.raf) this.work = null;
  }

  drawFrame(now) {
    if (this.moved) {
      this.moved = false;
      this.next = 0;
      this.beginPicture();
      if (this.count <= this.cylinderCost.fits(FRAME_BUDGET)) {
        this.drawCylinders(this.count, now);
      } else {
        this.drawSketch(now);
        this.restUntil = Math.max(this.restUntil, now + REST);
        this.request();
      }
      this.report();
      if (this.warming.length) this.request();
      return;
    }
    if (this.next >= this.count) {
      if (this.warming.length) {
        this.warmOne();
        this.request();
      }
      return;
    }
    if (now < this.restUntil) {
      setTimeout(() => this.request(), this.restUntil - now);
      return;
    }
    if (this.next === 0) this.beginPicture();
    this.drawCylinders(Math.max(1024, this.cylinderCost.fits(FRAME_BUDGET)), now);
    this.report();
    if (this.next < this.count) this.request();
  }

  // The last frame's work, from its start until this frame: the browser
  // gives the next frame once the last is drawn (segment-cost.js says
  // how far that is to be believed).
  learn(now) {
    const last = this.work;
    this.work = null;
    if (last) (last.lines ? this.lineCost : this.cylinderCost).learn(now - last.at, last.segments);
  }

  beginPicture() {
    this.ground.material.uniforms.fill.value = this.fillLight();
    this.shadowMaterial.uniforms.fill.value = this.shadowLine.uniforms.fill.value = this.fillLight();
    this.fill.position.copy(this.camera.position);
    this.fill.target.position.copy(this.controls.target);
    this.renderer.setRenderTarget(null);
    this.renderer.clear();
    this.renderer.render(this.backdrop, this.camera);
  }

  // The fill light's share on the ground: it shines from the camera.
  fillLight() {
    const d = this.camera.position.clone().sub(this.controls.target).normalize();
    return Math.max(0, d.y);
  }

  drawSketch(now) {
    if (!this.sketch || this.sketch.stride !== this.strideFor()) this.sketch = sketchOf(this.segments, this.count, this.strideFor());
    const g = this.lines.geometry;
    g.setAttribute('position', new THREE.BufferAttribute(this.sketch.ends, 3));
    this.part.visible = this.partShadow.visible = false;
    this.lines.visible = this.linesShadow.visible = true;
    this.leaves.visible = this.leavesShadow.visible = this.leafCount > 0;
    this.renderer.render(this.slice, this.camera);
    this.leaves.visible = this.leavesShadow.visible = false;
    g.dispose();
    this.work = { at: now, segments: this.sketch.ends.length / 6, lines: true };
    this.detail = 'sketch';
  }

  strideFor() {
    return strideFor(this.count, this.sketchLines());
  }

  // How many lines the sketch may hold: what fits most of a frame at the
  // cost learnt so far.
  sketchLines() {
    return this.lineCost.fits(FRAME_BUDGET * 0.8);
  }

  // The next up to n segments as cylinders, and their shadow.
  drawCylinders(n, now = performance.now()) {
    const from = this.next;
    const to = Math.min(this.count, from + n);
    if (to > from || (from === 0 && this.leafCount > 0)) {
      const g = cylinders(this.segments, from, to, this.sides, this.colours);
      this.part.geometry = this.partShadow.geometry = g;
      this.part.material = this.colours ? this.tinted : this.bark;
      this.part.visible = this.partShadow.visible = true;
      this.lines.visible = this.linesShadow.visible = false;
      this.leaves.visible = this.leavesShadow.visible = from === 0 && this.leafCount > 0;
      this.renderer.render(this.slice, this.camera);
      this.leaves.visible = this.leavesShadow.visible = false;
      g.dispose();
    }
    this.work = { at: now, segments: to - from, lines: false };
    this.next = to;
    this.detail = to >= this.count ? 'full' : 'partial';
  }

  report() {
    this.canvas.dataset.detail = this.count === 0 ? 'none' : this.detail;
    for (const told of this.telling) told(this.moved ? 0 : this.next, this.count);
    if (this.next >= this.count) {
      for (const resolve of this.waiting.splice(0)) resolve();
    }
  }

  // Resolves once the whole plant is drawn as cylinders.
  full() {
    if (!this.moved && this.next >= this.count) return Promise.resolve();
    return new Promise((resolve) => this.waiting.push(resolve));
  }

  // The view as a PNG, at full detail. onProgress(drawn, count) is told
  // the cylinders drawn so far of the picture, as each slice is drawn.
  async picture(onProgress = () => {}) {
    this.telling.add(onProgress);
    try {
      await this.full();
    } finally {
      this.telling.delete(onProgress);
    }
    return new Promise((resolve) => this.canvas.toBlob(resolve, 'image/png'));
  }

  // Arrow keys turn the view about the plant, + and - zoom it.
  key(event) {
    const step = THREE.MathUtils.degToRad(10);
    const turns = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
    const zooms = { '+': 0.8, '=': 0.8, '-': 1.25, _: 1.25 };
    const target = this.controls.target;
    const offset = this.camera.position.clone().sub(target);
    if (event.key in turns) {
      const s = new THREE.Spherical().setFromVector3(offset);
      s.theta += turns[event.key][0];
      s.phi = THREE.MathUtils.clamp(s.phi + turns[event.key][1], 0.01, this.controls.maxPolarAngle);
      offset.setFromSpherical(s);
    } else if (event.key in zooms) {
      offset.multiplyScalar(zooms[event.key]);
    } else {
      return;
    }
    event.preventDefault();
    this.camera.position.copy(target).add(offset);
    this.controls.update();
    this.restUntil = performance.now() + REST;
  }
}

// The render's framing: the box's middle and half its diagonal, or its
// default space when there is no box or it is too large to bound; and
// where the ground goes: at lowest, or under the box.
function frameOf(bounds, lowest = null) {
  let lo = new THREE.Vector3(bounds[0], bounds[1], -bounds[5]);
  let hi = new THREE.Vector3(bounds[3], bounds[4], -bounds[2]);
  if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z) || lo.distanceTo(hi) > 1e9) {
    lo = new THREE.Vector3(-10, 0, -10);
    hi = new THREE.Vector3(10, 20, 10);
  }
  return {
    centre: lo.clone().add(hi).multiplyScalar(0.5),
    radius: Math.max(lo.distanceTo(hi) / 2, 1e-3),
    lowest: lowest !== null && Number.isFinite(lowest) && lowest >= lo.y ? lowest : lo.y,
  };
}

// Flattens a point onto the plane y = floor along the sun's direction.
function shadowMatrix(floor) {
  const sx = SUN_FROM.x / SUN_FROM.y;
  const sz = SUN_FROM.z / SUN_FROM.y;
  return new THREE.Matrix4().set(1, -sx, 0, sx * floor, 0, 0, 0, floor, 0, -sz, 1, sz * floor, 0, 0, 0, 1);
}

// The sky: the horizon's colour at the horizon, the top's from 30 degrees
// up (the render's gradient y reaches its top colour at half the height),
// around the camera wherever it is.
function skyDome() {
  const material = new THREE.ShaderMaterial({
    uniforms: {
      top: { value: new THREE.Vector3(...SKY_TOP) },
      horizon: { value: new THREE.Vector3(...SKY_HORIZON) },
    },
    vertexShader: `
      varying vec3 direction;
      void main() {
        direction = position;
        vec4 p = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
        gl_Position = p.xyww;
      }`,
    fragmentShader: `
      uniform vec3 top;
      uniform vec3 horizon;
      varying vec3 direction;
      void main() {
        float up = normalize(direction).y;
        gl_FragColor = vec4(mix(horizon, top, clamp(up * 2.0, 0.0, 1.0)), 1.0);
        #include <colorspace_fragment>
      }`,
    side: THREE.BackSide,
    depthWrite: false,
    depthTest: false,
  });
  const dome = new THREE.Mesh(new THREE.SphereGeometry(1, 32, 16), material);
  dome.frustumCulled = false;
  dome.renderOrder = -1;
  dome.onBeforeRender = (renderer, scene, camera) => {
    dome.position.copy(camera.position);
    dome.scale.setScalar(camera.far * 0.5);
    dome.updateMatrixWorld();
  };
  return dome;
}

// The ground's checker, lit by the sun or, in the plant's shadow, only by
// the ambient and the fill: diffuse 0.7, ambient 0.1, as the render.
function groundMaterial(sunlit) {
  const material = new THREE.ShaderMaterial({
    uniforms: {
      colour: { value: new THREE.Vector3(...GROUND) },
      cell: { value: 1 },
      sun: { value: sunlit ? SUN * SUN_FROM.y : 0 },
      fill: { value: 1 },
    },
    vertexShader: `
      varying vec2 place;
      void main() {
        vec4 world = modelMatrix * vec4(position, 1.0);
        place = world.xz;
        gl_Position = projectionMatrix * viewMatrix * world;
      }`,
    fragmentShader: `
      uniform vec3 colour;
      uniform float cell;
      uniform float sun;
      uniform float fill;
      varying vec2 place;
      void main() {
        vec2 c = floor(place / cell);
        float dark = mod(c.x + c.y, 2.0) == 0.0 ? 1.0 : 0.85;
        gl_FragColor = vec4(colour * dark * (0.1 + 0.7 * (sun + ${FILL.toFixed(2)} * fill)), 1.0);
        #include <colorspace_fragment>
      }`,
  });
  if (!sunlit) {
    // The shadow lies on the ground: drawn over it, never under it.
    material.polygonOffset = true;
    material.polygonOffsetFactor = -1;
    material.polygonOffsetUnits = -4;
    material.side = THREE.DoubleSide;
  }
  return material;
}

// Segments from..to as open (three sides) or capped cylinders, in the
// view's frame: the scene file's z runs into the screen (a left-handed
// frame) and the view's out of it, so z changes sign and the picture is
// the render's, not its mirror image. A segment of no length or with a
// value that is not finite gets no area and is not seen.
function cylinders(s, from, to, sides, colours = null) {
  const n = to - from;
  const caps = sides > 3;
  const ring = sides;
  const perSegment = 2 * ring + (caps ? 2 : 0);
  const position = new Float32Array(n * perSegment * 3);
  const normal = new Float32Array(n * perSegment * 3);
  // Each segment's colour on all its vertices.
  const colour = colours ? new Float32Array(n * perSegment * 3) : null;
  if (colour) {
    for (let i = 0; i < n; i++) {
      const rgb = colourOf(colours[from + i]);
      for (let v = 0; v < perSegment; v++) colour.set(rgb, (i * perSegment + v) * 3);
    }
  }
  const cos = [], sin = [];
  for (let k = 0; k < sides; k++) {
    cos.push(Math.cos((2 * Math.PI * k) / sides));
    sin.push(Math.sin((2 * Math.PI * k) / sides));
  }
  for (let i = 0; i < n; i++) {
    const o = (from + i) * 7;
    const ax = s[o], ay = s[o + 1], az = -s[o + 2];
    const bx = s[o + 3], by = s[o + 4], bz = -s[o + 5];
    const r = Math.abs(s[o + 6]);
    let dx = bx - ax, dy = by - ay, dz = bz - az;
    const len = Math.hypot(dx, dy, dz);
    const v0 = i * perSegment * 3;
    if (!(len > 0) || !Number.isFinite(len) || !Number.isFinite(r) || !Number.isFinite(ax + ay + az)) {
      continue; // all its corners at the origin
    }
    dx /= len; dy /= len; dz /= len;
    // u and w: two unit vectors across the axis.
    let ux, uy, uz;
    if (Math.abs(dy) < 0.9) { ux = dz; uy = 0; uz = -dx; } else { ux = 0; uy = -dz; uz = dy; }
    const ul = Math.hypot(ux, uy, uz);
    ux /= ul; uy /= ul; uz /= ul;
    const wx = dy * uz - dz * uy, wy = dz * ux - dx * uz, wz = dx * uy - dy * ux;
    for (let k = 0; k < ring; k++) {
      const nx = ux * cos[k] + wx * sin[k], ny = uy * cos[k] + wy * sin[k], nz = uz * cos[k] + wz * sin[k];
      const p = v0 + k * 6;
      position[p] = ax + nx * r; position[p + 1] = ay + ny * r; position[p + 2] = az + nz * r;
      position[p + 3] = bx + nx * r; position[p + 4] = by + ny * r; position[p + 5] = bz + nz * r;
      normal[p] = normal[p + 3] = nx; normal[p + 1] = normal[p + 4] = ny; normal[p + 2] = normal[p + 5] = nz;
    }
    if (caps) {
      const p = v0 + ring * 6;
      position[p] = ax; position[p + 1] = ay; position[p + 2] = az;
      position[p + 3] = bx; position[p + 4] = by; position[p + 5] = bz;
      normal[p] = -dx; normal[p + 1] = -dy; normal[p + 2] = -dz;
      normal[p + 3] = dx; normal[p + 4] = dy; normal[p + 5] = dz;
    }
  }
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.BufferAttribute(position, 3));
  g.setAttribute('normal', new THREE.BufferAttribute(normal, 3));
  if (colour) g.setAttribute('color', new THREE.BufferAttribute(colour, 3));
  g.setIndex(new THREE.BufferAttribute(cylinderIndex(n, sides, caps, perSegment), 1));
  return g;
}

// The triangles of n cylinders: each side a quad of the two rings, and
// with caps a fan from each end's middle (the caps share the sides'
// corners, so their shading is the sides'; seen from afar it does not
// show).
function cylinderIndex(n, sides, caps, perSegment) {
  const each = sides * 6 + (caps ? sides * 6 : 0);
  const index = new Uint32Array(n * each);
  let at = 0;
  for (let i = 0; i < n; i++) {
    const v = i * perSegment;
    for (let k = 0; k < sides; k++) {
      const a = v + 2 * k, b = a + 1;
      const c = v + 2 * ((k + 1) % sides), d = c + 1;
      index[at++] = a; index[at++] = c; index[at++] = b;
      index[at++] = b; index[at++] = c; index[at++] = d;
    }
    if (caps) {
      const low = v + 2 * sides, high = low + 1;
      for (let k = 0; k < sides; k++) {
        const a = v + 2 * k, c = v + 2 * ((k + 1) % sides);
        index[at++] = low; index[at++] = c; index[at++] = a;
        index[at++] = high; index[at++] = a + 1; index[at++] = c + 1;
      }
    }
  }
  return index;
}
