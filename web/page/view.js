// The 3-D view: every segment a cylinder of its radius, one instanced mesh
// drawn in one call, framed and lit as scene/view.pov frames and lights the
// render, with orbit, zoom and pan by mouse, wheel and touch.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

// The render's settings (scene/view.pov), degrees and factors.
const AZIMUTH = 35; // camera direction around the plant, from the front
const ELEVATION = 8; // camera height above the plant's middle
const ANGLE = 40; // horizontal field of view
const MARGIN = 1.1; // free space around the bounding sphere
const DETAIL = [65536, 262144]; // cylinders above which each is drawn coarser
// Linear colours, as the render's assumed_gamma 1.0 takes them.
const BARK = [0.3, 0.19, 0.1];
const SKY_TOP = [0.2, 0.4, 0.85];
const SKY_HORIZON = [0.85, 0.9, 1.0];
// three.js's Lambert term divides by pi where the render's diffuse does
// not: its lights are pi times brighter for the same picture.
const LIGHT = Math.PI;

// The sky: the horizon colour at the bottom, the top colour from the
// middle up, as the render's gradient reaches them.
function skyTexture() {
  const canvas = document.createElement('canvas');
  canvas.width = 2;
  canvas.height = 256;
  const g = canvas.getContext('2d');
  const css = (c) => new THREE.Color().setRGB(...c).getStyle();
  const gradient = g.createLinearGradient(0, 256, 0, 0);
  gradient.addColorStop(0, css(SKY_HORIZON));
  gradient.addColorStop(0.5, css(SKY_TOP));
  gradient.addColorStop(1, css(SKY_TOP));
  g.fillStyle = gradient;
  g.fillRect(0, 0, 2, 256);
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

export class PlantView {
  constructor(canvas) {
    this.canvas = canvas;
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
    this.renderer.setPixelRatio(window.devicePixelRatio);
    this.scene = new THREE.Scene();
    this.scene.background = skyTexture();
    this.camera = new THREE.PerspectiveCamera(45, 4 / 3, 0.1, 1000);
    this.scene.add(this.camera);

    this.scene.add(new THREE.AmbientLight(0xffffff, 0.08 * LIGHT));
    this.sun = new THREE.DirectionalLight(0xffffff, 1.2 * LIGHT);
    this.scene.add(this.sun, this.sun.target);
    // The soft fill from the camera's side goes where the camera goes.
    const fill = new THREE.DirectionalLight(0xffffff, 0.25 * LIGHT);
    fill.position.set(0, 0, 1);
    this.camera.add(fill, fill.target);
    fill.target.position.set(0, 0, -1);

    // A plant of many cylinders is seen from afar, each a pixel or less
    // across: fewer sides, and above DETAIL[1] no caps, give the GPU (or
    // the processor, where WebGL is drawn in software) a fraction of the
    // vertices to transform.
    this.shapes = [
      new THREE.CylinderGeometry(1, 1, 1, 12, 1, false),
      new THREE.CylinderGeometry(1, 1, 1, 6, 1, false),
      new THREE.CylinderGeometry(1, 1, 1, 3, 1, true),
    ];
    this.material = new THREE.MeshLambertMaterial({
      color: new THREE.Color().setRGB(...BARK.map((c) => c * 0.8)),
    });
    this.mesh = null;

    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.addEventListener('change', () => this.render());
    this.frame = { centre: new THREE.Vector3(0, 10, 0), radius: 10 * Math.sqrt(3) };
    new ResizeObserver(() => this.resize()).observe(canvas);
    this.resize();
    this.reset();
  }

  // Shows the plant: count instance matrices (16 floats each, see the
  // worker) inside the box bounds (low corner, high corner; none when low
  // exceeds high, and then the render's default space is framed).
  show(matrices, count, bounds) {
    if (this.mesh) {
      this.scene.remove(this.mesh);
      this.mesh.dispose();
    }
    const geometry = this.shapes[DETAIL.filter((above) => count > above).length];
    this.mesh = new THREE.InstancedMesh(geometry, this.material, count);
    this.mesh.name = 'Plant';
    this.mesh.instanceMatrix = new THREE.InstancedBufferAttribute(matrices, 16);
    // Every cylinder lies inside the frame; culling would first have to
    // bound a million of them.
    this.mesh.frustumCulled = false;
    this.scene.add(this.mesh);
    this.frame = frameOf(bounds);
    this.reset();
  }

  // The camera where the render puts it.
  reset() {
    const { centre, radius } = this.frame;
    const aspect = this.aspect();
    const half = THREE.MathUtils.degToRad(ANGLE / 2);
    const halfV = Math.atan(Math.tan(half) / aspect);
    const distance = (MARGIN * radius) / Math.sin(Math.min(half, halfV));
    const az = THREE.MathUtils.degToRad(AZIMUTH);
    const el = THREE.MathUtils.degToRad(ELEVATION);
    const look = new THREE.Vector3(
      Math.sin(az) * Math.cos(el),
      Math.sin(el),
      Math.cos(az) * Math.cos(el), // the render's -z, mirrored (see the worker)
    );
    this.camera.position.copy(centre).addScaledVector(look, distance);
    this.camera.near = distance / 1000;
    this.camera.far = distance * 100;
    this.controls.target.copy(centre);
    this.sun.target.position.copy(centre);
    this.sun.position.copy(centre).add(new THREE.Vector3(-0.6, 1.4, 1.0).normalize());
    this.resize();
    this.controls.update();
    this.render();
  }

  aspect() {
    const w = this.canvas.clientWidth || 1;
    const h = this.canvas.clientHeight || 1;
    return w / h;
  }

  resize() {
    const w = this.canvas.clientWidth || 1;
    const h = this.canvas.clientHeight || 1;
    this.renderer.setSize(w, h, false);
    const aspect = w / h;
    this.camera.aspect = aspect;
    // The render's angle is horizontal; three.js's is vertical.
    const half = THREE.MathUtils.degToRad(ANGLE / 2);
    this.camera.fov = THREE.MathUtils.radToDeg(2 * Math.atan(Math.tan(half) / aspect));
    this.camera.updateProjectionMatrix();
    this.render();
  }

  render() {
    this.renderer.render(this.scene, this.camera);
  }

  // Waits until the GPU has drawn every frame asked for.
  finish() {
    const gl = this.renderer.getContext();
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  }
}

// The render's framing: the box's middle and half its diagonal, or its
// default space when there is no box or it is too large to bound.
function frameOf(bounds) {
  let lo = new THREE.Vector3(bounds[0], bounds[1], -bounds[5]);
  let hi = new THREE.Vector3(bounds[3], bounds[4], -bounds[2]);
  if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z) || lo.distanceTo(hi) > 1e9) {
    lo = new THREE.Vector3(-10, 0, -10);
    hi = new THREE.Vector3(10, 20, 10);
  }
  return {
    centre: lo.clone().add(hi).multiplyScalar(0.5),
    radius: Math.max(lo.distanceTo(hi) / 2, 1e-3),
  };
}
