// The plant as glTF 2.0 binary: one mesh, the cylinder, with one instance
// per segment (EXT_mesh_gpu_instancing), in the view's frame (+y up, the
// scene file's z mirrored so that it looks as the render does).
import { GLTFExporter } from 'three/addons/exporters/GLTFExporter.js';

export function plantGlb(mesh) {
  return new GLTFExporter().parseAsync(mesh, { binary: true }).then(
    (buffer) => new Blob([buffer], { type: 'model/gltf-binary' }),
  );
}
