// The downloaded .glb read back by three.js's own GLTFLoader.
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';

export async function checkGlb(bytes, instances) {
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
  const gltf = await new GLTFLoader().parseAsync(buffer, '');
  const meshes = [];
  gltf.scene.traverse((object) => {
    if (object.isMesh) meshes.push(object);
  });
  if (meshes.length !== 1) throw new Error(`${meshes.length} meshes`);
  const [mesh] = meshes;
  if (!mesh.isInstancedMesh) throw new Error('the mesh is not instanced');
  if (mesh.count !== instances) throw new Error(`${mesh.count} instances, not ${instances}`);
}
