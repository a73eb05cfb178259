// The plant as glTF 2.0 binary: one mesh, the cylinder, with one instance
// per segment (EXT_mesh_gpu_instancing), in the view's frame (+y up, the
// scene file's z mirrored so that it looks as the render does).
import * as THREE from 'three';
import { GLTFExporter } from 'three/addons/exporters/GLTFExporter.js';

// One instance matrix per segment (column-major, as three.js keeps them):
// the unit cylinder, one high along +y and centred on the origin, scaled
// to the segment's radius and length, turned from +y onto its direction
// and moved to its middle. A segment of no length or with a value that is
// not finite gets the zero matrix and is not seen.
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

// count segments, 7 floats each as the scene file holds them.
export function plantGlb(segments, count) {
  const mesh = new THREE.InstancedMesh(
    new THREE.CylinderGeometry(1, 1, 1, 12, 1, false),
    new THREE.MeshLambertMaterial({ color: new THREE.Color().setRGB(0.24, 0.152, 0.08) }),
    count,
  );
  mesh.name = 'Plant';
  mesh.instanceMatrix = new THREE.InstancedBufferAttribute(instanceMatrices(segments, count), 16);
  return new GLTFExporter().parseAsync(mesh, { binary: true }).then(
    (buffer) => new Blob([buffer], { type: 'model/gltf-binary' }),
  );
}
