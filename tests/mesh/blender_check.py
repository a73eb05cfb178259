# Blender's own importers on the mesh files of scripts/mesh-test, each
# checked against its Plant.inc: every segment a mesh can hold is brought in
# (vertex and face counts by the cylinder rule of model/cylinder.h), and
# the box around the imported vertices holds every end of those segments
# and lies within the largest radius of them.
#   blender -b --python-expr "..." -- FOLDER NAME...
# FOLDER holds NAME.inc, NAME.glb and NAME.obj for each plant.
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


def expected(inc):
    drawn = segments(inc)
    sides = 12 if len(drawn) <= 65536 else 6
    kept = [s for s in drawn
            if all(math.isfinite(v) for v in s[0] + s[1] + (s[2],)) and s[0] != s[1]]
    return sides, kept


def imported():
    """Vertex and face counts, and the box of the world vertices in the
    scene file's frame: Blender's (x, y, z) is that frame's (x, z, y)."""
    verts = faces = 0
    lo = [math.inf] * 3
    hi = [-math.inf] * 3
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
    return verts, faces, lo, hi


def check(name, path, kind, sides, kept):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    if kind == 'glb':
        bpy.ops.import_scene.gltf(filepath=path)
        want_faces = len(kept) * (4 * sides - 4)
    else:
        bpy.ops.wm.obj_import(filepath=path)
        want_faces = len(kept) * (sides + 2)
    want_verts = len(kept) * 2 * sides
    verts, faces, lo, hi = imported()
    problems = []
    if (verts, faces) != (want_verts, want_faces):
        problems.append(f'{verts} vertices and {faces} faces, not {want_verts} and {want_faces}')
    if kept:
        ends = numpy.array([p for s in kept for p in (s[0], s[1])])
        radius = max(abs(s[2]) for s in kept)
        scale = numpy.abs(ends).max()
        tol = 1e-6 + 2e-6 * scale  # six decimals in Plant.inc (and the .obj), floats in the .glb
        if (ends.min(axis=0) < lo - tol).any() or (ends.max(axis=0) > hi + tol).any():
            problems.append(f'the box {lo} .. {hi} leaves out ends from {ends.min(axis=0)} to {ends.max(axis=0)}')
        if (lo < ends.min(axis=0) - radius - tol).any() or (hi > ends.max(axis=0) + radius + tol).any():
            problems.append(f'the box {lo} .. {hi} reaches past the ends by more than the radius {radius}')
    print(f'{name}.{kind}: {verts} vertices, {faces} faces' + ''.join('; ' + p for p in problems))
    return not problems


def main():
    argv = sys.argv[sys.argv.index('--') + 1:]
    folder, names = argv[0], argv[1:]
    good = True
    for name in names:
        sides, kept = expected(os.path.join(folder, name + '.inc'))
        for kind in ('glb', 'obj'):
            good = check(name, os.path.join(folder, f'{name}.{kind}'), kind, sides, kept) and good
    print('BLENDER CHECK ' + ('PASSED' if good else 'FAILED'))
    sys.exit(0 if good else 1)


main()
