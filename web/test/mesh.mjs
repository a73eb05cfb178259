// The downloaded .glb and .obj read back by three.js's own GLTFLoader and
// OBJLoader: every cylinder of the plant, counted by the rule of
// model/cylinder.h (4 × sides vertices, 4 × sides − 4 triangles each; the
// OBJLoader gives three vertices a triangle of the fan-split polygons),
// each vertex with its normal. A plant of none is a point, no mesh.
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { OBJLoader } from 'three/addons/loaders/OBJLoader.js';

function meshesOf(root) {
  const meshes = [];
  root.traverse((object) => {
    if (object.isMesh) meshes.push(object);
  });
  return meshes;
}

export async function checkGlb(bytes, segments, sides) {
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
  const gltf = await new GLTFLoader().parseAsync(buffer, '');
  let vertices = 0;
  let triangles = 0;
  for (const mesh of meshesOf(gltf.scene)) {
    if (mesh.isInstancedMesh) throw new Error('an instanced mesh');
    vertices += mesh.geometry.attributes.position.count;
    triangles += mesh.geometry.index.count / 3;
    const normals = mesh.geometry.attributes.normal;
    if (!normals || normals.count !== mesh.geometry.attributes.position.count) throw new Error('a mesh without its normals');
  }
  if (vertices !== segments * 4 * sides || triangles !== segments * (4 * sides - 4)) {
    throw new Error(`${vertices} vertices and ${triangles} triangles for ${segments} cylinders of ${sides} sides`);
  }
}

export function checkObj(bytes, segments, sides) {
  const root = new OBJLoader().parse(bytes.toString('latin1'));
  let corners = 0;
  for (const mesh of meshesOf(root)) {
    corners += mesh.geometry.attributes.position.count;
    if (!mesh.geometry.attributes.normal) throw new Error('a mesh without its normals');
  }
  // Each quad is two triangles, each cap sides − 2.
  const want = segments * 3 * (2 * sides + 2 * (sides - 2));
  if (corners !== want) throw new Error(`${corners} corners, not ${want}, for ${segments} cylinders`);
}
