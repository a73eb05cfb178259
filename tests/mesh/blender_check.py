# Blender's own importers on the mesh files of scripts/mesh-test, each
# checked against its Plant.inc: every segment a mesh can hold is brought in
# (vertex and face counts by the cylinder rule of model/cylinder.h; a plant
# of none is one vertex), with the file's own normals and the bark's
# colour, and the box around the imported vertices, in metres of the
# file's scale, holds every end of those segments and lies within the
# largest radius of them. Imported into the default scene, the plants of
# the default scale are in view of its camera.
#   blender -b --factory-startup --python blender_check.py -- FOLDER NAME=SCALE...
# FOLDER holds NAME.inc, NAME.glb and NAME.obj for each plant, its meshes
# written at SCALE metres a scene unit.
import math
import os
import re
import sys

import numpy
numpy.bool = bool  # Blender 3.4's glTF importer still calls it; Debian 12's numpy has it no more
import bpy

RECORD = re.compile(r'^   cylinder \{ <([^>]*)>,<([^>]*)>, ([^}]*)\}\r$')


def number(text):
    return float(text.replace('1.#INF00', 'inf').replace('1.#QNAN0', 'nan').replace('1.#IND00', 'nan'))


def segments(inc):
    """Every record as (start, end, radius), in the scene file's frame."""
    out = []
    with open(inc, 'rb') as f:
        for line in f.read().decode('ascii').split('\n'):
            m = RECORD.match(line)
            if m:
                start = tuple(number(v) for v in m.group(1).split(','))
                end = tuple(number(v) for v in m.group(2).split(','))
                out.append((start, end, number(m.group(3))))
    return out


def expected(inc, glb):
    """The sides and the scale the .glb was written with, and the segments
    of Plant.inc that a mesh holds, scaled."""
    with open(glb, 'rb') as f:
        head = f.read(4096).decode('latin1')
    sides = int(re.search(r'"sides":(\d+)', head).group(1))
    drawn = segments(inc)
    kept = [s for s in drawn
            if all(math.isfinite(v) for v in s[0] + s[1] + (s[2],)) and s[0] != s[1] and s[2] != 0]
    return sides, kept


def imported():
    """Vertex and face counts, the box of the world vertices in the scene
    file's frame (Blender's (x, y, z) is that frame's (x, z, y)), and what
    is wrong with the meshes' normals and materials."""
    verts = faces = 0
    lo = [math.inf] * 3
    hi = [-math.inf] * 3
    problems = []
    for o in bpy.data.objects:
        if o.type != 'MESH':
            continue
        mesh = o.data
        n = len(mesh.vertices)
        verts += n
        faces += len(mesh.polygons)
        if n == 0:
            continue
        co = numpy.empty(3 * n, dtype=numpy.float64)
        mesh.vertices.foreach_get('co', co)
        co = co.reshape(n, 3)
        world = numpy.hstack([co, numpy.ones((n, 1))]) @ numpy.array(o.matrix_world).T
        pov = world[:, [0, 2, 1]]
        lo = numpy.minimum(lo, pov.min(axis=0))
        hi = numpy.maximum(hi, pov.max(axis=0))
        if mesh.polygons and not mesh.has_custom_normals:
            problems.append(f'{o.name} has no normals of its own')
        colours = [tuple(round(c, 3) for c in m.diffuse_color[:3]) for m in mesh.materials if m]
        if colours != [(0.3, 0.19, 0.1)]:
            problems.append(f'{o.name}\'s materials have the colours {colours}, not the bark\'s')
    return verts, faces, lo, hi, problems


def in_view(lo, hi):
    """Whether the default scene's camera sees the middle of the box, in
    Blender's frame, within its clipping range."""
    from bpy_extras.object_utils import world_to_camera_view
    from mathutils import Vector
    scene = bpy.context.scene
    camera = scene.camera
    middle = Vector(((lo[0] + hi[0]) / 2, (lo[2] + hi[2]) / 2, (lo[1] + hi[1]) / 2))
    x, y, depth = world_to_camera_view(scene, camera, middle)
    return 0 <= x <= 1 and 0 <= y <= 1 and camera.data.clip_start < depth < camera.data.clip_end


def check(name, path, kind, sides, kept, scale):
    # The default scene (a camera, a light, a cube), for the camera's view.
    bpy.ops.wm.read_factory_settings(use_empty=False)
    for o in list(bpy.data.objects):
        if o.type == 'MESH':
            bpy.data.objects.remove(o)
    if kind == 'glb':
        bpy.ops.import_scene.gltf(filepath=path)
        want_faces = len(kept) * (4 * sides - 4)
        want_verts = len(kept) * 4 * sides
    else:
        bpy.ops.wm.obj_import(filepath=path)
        want_faces = len(kept) * (sides + 2)
        want_verts = len(kept) * 2 * sides  # the caps share the rings' positions
    if not kept:
        want_verts, want_faces = 1, 0  # the point at the origin
    verts, faces, lo, hi, problems = imported()
    if (verts, faces) != (want_verts, want_faces):
        problems.append(f'{verts} vertices and {faces} faces, not {want_verts} and {want_faces}')
    if kept:
        ends = numpy.array([p for s in kept for p in (s[0], s[1])]) * scale
        radius = max(abs(s[2]) for s in kept) * scale
        far = numpy.abs(ends).max()
        tol = 1e-6 * scale + 2e-6 * far  # six decimals in Plant.inc (and the .obj), floats in the .glb
        if (ends.min(axis=0) < lo - tol).any() or (ends.max(axis=0) > hi + tol).any():
            problems.append(f'the box {lo} .. {hi} leaves out ends from {ends.min(axis=0)} to {ends.max(axis=0)}')
        if (lo < ends.min(axis=0) - radius - tol).any() or (hi > ends.max(axis=0) + radius + tol).any():
            problems.append(f'the box {lo} .. {hi} reaches past the ends by more than the radius {radius}')
        if scale == 0.01 and far < 1000 * scale and not in_view(lo, hi):
            problems.append(f'the box {lo} .. {hi} is out of the default camera\'s view')
    print(f'{name}.{kind}: {verts} vertices, {faces} faces' + ''.join('; ' + p for p in problems))
    return not problems


def main():
    argv = sys.argv[sys.argv.index('--') + 1:]
    folder, plants = argv[0], argv[1:]
    good = True
    for plant in plants:
        name, scale = plant.split('=')
        sides, kept = expected(os.path.join(folder, name + '.inc'), os.path.join(folder, name + '.glb'))
        for kind in ('glb', 'obj'):
            good = check(name, os.path.join(folder, f'{name}.{kind}'), kind, sides, kept, float(scale)) and good
    print('BLENDER CHECK ' + ('PASSED' if good else 'FAILED'))
    sys.exit(0 if good else 1)


main()
