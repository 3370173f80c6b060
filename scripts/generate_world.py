#!/usr/bin/env python3
"""Builds the free-drive map "mp1" from our own geometry.

    scripts/generate_world.py [--out FILE]   then   scripts/close_scenes

About 2.2 km by 1.8 km: a ring road round the middle (race AI on it), a town
block of streets and junctions with buildings inside the ring, a parking lot
with props and trailers to hitch, a concrete drift pad (drift AI on its circle),
a four-lane highway along the east edge joined to the ring by a junction road
and two on-ramps, a hill terrain in the west with a winding road that climbs
over it, a dirt track with a sand pit in the north, and a stunt pad with
ramps and a jump in the south. A pursuit car waits by the parking lot and hints
stand along the way. The flat ground between the pieces, the world's edge
walls and the kill height come from scripts/close_scenes afterwards.

Surfaces: roads asphalt, pads concrete, the dirt track dirt (it drives as gravel), the pit sand,
everything else grass (the hill terrain grass, gravel on its steep parts).
"""

import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_track as gt  # noqa: E402  (its mesh and route helpers)
import scenery_kit as kit  # noqa: E402  (the scenery kit and the props' dust)

WORLD = (-1100.0, -900.0, 1100.0, 900.0)  # x0, z0, x1, z1 inside the edge walls
ROAD_Y = 0.02                               # ribbons lie just over the flat pads
OBSTACLE_LAYER = 8

RING = {"hx": 700.0, "hz": 450.0, "radius": 150.0, "width": 12.0}
HIGHWAY_X, HIGHWAY_WIDTH = 850.0, 16.0
HILLS = {"x0": -1080.0, "z0": -640.0, "sx": 320.0, "sz": 1280.0, "res": 513, "height": 40.0}
HILL_ROAD_WIDTH = 9.0
HILL_ROAD_GRADE = 0.09  # the steepest the winding road climbs (9 %)
LANE_OFFSET = 3.0       # m right of the ring's centreline, for each direction
TRAFFIC_SPEED = 13.9    # m/s, 50 km/h

COLOURS = dict(gt.COLOURS)
COLOURS.update({"concrete": [0.55, 0.55, 0.53, 1], "sand": [0.86, 0.76, 0.52, 1], "building": [0.7, 0.62, 0.52, 1],
                "roof": [0.35, 0.3, 0.3, 1], "ramp": [0.62, 0.6, 0.56, 1], "dirt": [0.47, 0.36, 0.25, 1]})
# Dirt drives as gravel does; only its look is its own.
GROUND = {"asphalt": "ground_asphalt", "concrete": "ground_concrete", "gravel": "ground_gravel", "sand": "ground_sand",
          "grass": "ground_grass", "dirt": "ground_gravel"}


def r3(p):
    return [round(c, 3) for c in p]


def material(key, smoothness=0.2):
    return {"name": key, "color": COLOURS[key], "smoothness": smoothness}


def pad(name, cx, cz, sx, sz, kind, top=0.0):
    """A flat ground box whose top is at `top` (close_scenes counts it as floor)."""
    size = [sx, 1.0, sz]
    return {"name": name, "position": r3([cx, top - 0.5, cz]),
            "components": [{"type": "BoxCollider", "fields": {"size": size}},
                           {"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": size}}},
                           {"type": "MeshRenderer", "fields": {"materials": [material(kind, 0.25)]}},
                           {"type": "ObjectGroundEntity", "fields": {"GroundConfig": {"asset": GROUND[kind]}}}]}


def solid(name, centre, size, colour, rotation=None, ground=None, layer=OBSTACLE_LAYER):
    o = {"name": name, "position": r3(centre)}
    if layer is not None:
        o["layer"] = layer
    if rotation:
        o["rotation"] = r3(rotation)
    o["components"] = [{"type": "BoxCollider", "fields": {"size": r3(size)}},
                       {"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": r3(size)}}},
                       {"type": "MeshRenderer", "fields": {"materials": [material(colour, 0.2)]}}]
    if ground:
        o["components"].append({"type": "ObjectGroundEntity", "fields": {"GroundConfig": {"asset": GROUND[ground]}}})
    return o


# ---- ribbons: a road of constant width along a polyline ----

def headings(points, closed):
    n = len(points)
    out = []
    for i in range(n):
        a = points[i - 1] if (closed or i > 0) else points[i]
        b = points[(i + 1) % n] if (closed or i < n - 1) else points[i]
        out.append(math.degrees(math.atan2(b[0] - a[0], b[2] - a[2])))
    return out


def ribbon_objects(name, points, width, kind, closed, lanes=0, chunk=80):
    """Triangle-mesh road pieces of `width` along `points` ([x, y, z]), flat across.
    Their UVs run u from the left edge (0) to the right (1) and v along the
    centreline in metres, so `lanes` > 0 paints edge and lane lines whichever
    way the road runs."""
    hs = headings(points, closed)
    n = len(points)
    last = n if closed else n - 1
    along = [0.0]
    for i in range(last):
        along.append(along[-1] + math.dist(points[i], points[(i + 1) % n]))
    look = material(kind, 0.25)
    if lanes:
        look.update({"markingLanes": lanes, "markingScale": [width, 1.0]})
    objects = []
    for k, start in enumerate(range(0, last, chunk)):
        m = gt.MeshBuilder()
        for i in range(start, min(start + chunk, last)):
            j = (i + 1) % n
            p = {"x": points[i][0], "y": points[i][1], "z": points[i][2], "h": hs[i]}
            q = {"x": points[j][0], "y": points[j][1], "z": points[j][2], "h": hs[j]}
            w = width / 2
            vp, vq = along[i], along[i + 1]
            m.quad(gt.offset_point(p, -w), gt.offset_point(q, -w), gt.offset_point(q, w), gt.offset_point(p, w),
                   [0, 1, 0], [[0, vp], [0, vq], [1, vq], [1, vp]])
        objects.append({"name": "%s%02d" % (name, k), "components": [
            {"type": "MeshCollider"}, {"type": "MeshFilter", "fields": {"mesh": m.json()}},
            {"type": "MeshRenderer", "fields": {"materials": [look]}},
            {"type": "ObjectGroundEntity", "fields": {"GroundConfig": {"asset": GROUND[kind]}}}]})
    return objects


def rounded_rect(hx, hz, radius, straight_step=8.0, arc_step=2.5, cx=0.0, cz=0.0):
    """Clockwise seen from above (+x right, +z forward): driving order of the ring."""
    pts = []
    corners = [(hx - radius, hz - radius, 0), (hx - radius, -(hz - radius), 90),
               (-(hx - radius), -(hz - radius), 180), (-(hx - radius), hz - radius, 270)]
    # Start on the north straight's west end, heading east (+x).
    for k, (ccx, ccz, a0) in enumerate(corners):
        prev = corners[k - 1]
        # Straight from the end of the previous corner to the start of this one.
        start = point_on_arc(prev[0], prev[1], radius, prev[2] + 90)
        end = point_on_arc(ccx, ccz, radius, a0)
        length = math.hypot(end[0] - start[0], end[1] - start[1])
        steps = max(1, int(math.ceil(length / straight_step)))
        for i in range(steps):
            t = i / steps
            pts.append([cx + start[0] + (end[0] - start[0]) * t, 0, cz + start[1] + (end[1] - start[1]) * t])
        arc_steps = max(2, int(math.ceil(math.radians(90) * radius / arc_step)))
        for i in range(arc_steps):
            a = a0 + 90 * i / arc_steps
            p = point_on_arc(ccx, ccz, radius, a)
            pts.append([cx + p[0], 0, cz + p[1]])
    return pts


def point_on_arc(ccx, ccz, radius, bearing):
    """The point at `bearing` degrees (0 = +z, 90 = +x) from the centre."""
    b = math.radians(bearing)
    return (ccx + radius * math.sin(b), ccz + radius * math.cos(b))


def resample(points, spacing, closed):
    """Points every `spacing` metres along the polyline."""
    seq = points + ([points[0]] if closed else [])
    out = []
    carry = 0.0
    for a, b in zip(seq, seq[1:]):
        d = math.dist(a, b)
        s = carry
        while s < d:
            t = s / d
            out.append([a[k] + (b[k] - a[k]) * t for k in range(3)])
            s += spacing
        carry = s - d
    if not closed:
        out.append(list(points[-1]))
    return out


def route(name, rid, config, points, limit_g, cap, half_free, closed=True):
    pts = [{"x": p[0], "y": p[1], "z": p[2]} for p in points]
    limits = gt.speed_limits(pts, limit_g, cap, 0.5)
    free = [half_free] * len(pts)
    o = gt.route_object(name, rid, config, pts, limits, free, free, rid + 1)
    o["components"][0]["fields"]["LoopedPath"] = closed
    return o


# ---- the hill terrain and its winding road ----

def hill_height(x, z):
    """Rolling hills, 0 at the terrain's border so it meets the flat ground."""
    lx, lz = x - HILLS["x0"], z - HILLS["z0"]
    edge = min(lx, lz, HILLS["sx"] - lx, HILLS["sz"] - lz) / 70.0
    fade = gt.smoothstep(max(0.0, min(1.0, edge)))
    h = 14.0 * (0.5 + 0.5 * math.sin(z / 140.0) * math.cos(x / 90.0)) + 6.0 * (0.5 + 0.5 * math.sin(z / 55.0 + x / 70.0))
    return h * fade


def hill_road_centre():
    """The winding road through the hills, south to north, every 2 m."""
    mid = HILLS["x0"] + HILLS["sx"] / 2
    pts = []
    z = HILLS["z0"] - 20.0
    while z <= HILLS["z0"] + HILLS["sz"] + 20.0:
        # The bends fade in and out over the first and last 200 m, so the road
        # leaves the hills straight and on the flat.
        lz = z - HILLS["z0"]
        envelope = gt.smoothstep(max(0.0, min(1.0, min(lz - 40.0, HILLS["sz"] - 40.0 - lz) / 200.0)))
        x = mid + 85.0 * envelope * math.sin(lz / 95.0)
        pts.append([x, 0.0, z])
        z += 2.0
    # Smooth the bend in and out of the straight ends, then take heights.
    for _ in range(40):
        pts = [pts[0]] + [[(pts[i - 1][0] + 2 * pts[i][0] + pts[i + 1][0]) / 4, 0.0, pts[i][2]]
                          for i in range(1, len(pts) - 1)] + [pts[-1]]
    pts = resample(pts, 2.0, False)
    ys = [hill_height(p[0], p[2]) for p in pts]
    for _ in range(800):  # a gentler road than the ground: long averages of its heights
        ys = [ys[0]] + [(ys[i - 1] + 2 * ys[i] + ys[i + 1]) / 4 for i in range(1, len(ys) - 1)] + [ys[-1]]
    # No steeper than HILL_ROAD_GRADE: where the ground climbs faster, the road cuts into it.
    for order in (range(1, len(ys)), range(len(ys) - 2, -1, -1)):
        for i in order:
            j = i - 1 if order.step > 0 else i + 1
            ys[i] = min(ys[i], ys[j] + HILL_ROAD_GRADE * math.dist(pts[i], pts[j]))
    for p, y in zip(pts, ys):
        p[1] = y + ROAD_Y
    return pts


def hill_terrain(road):
    res = HILLS["res"]
    sx, sz, hmax = HILLS["sx"], HILLS["sz"], HILLS["height"]
    heights = []
    half = HILL_ROAD_WIDTH / 2
    # Nearest road point per row: the road runs south to north, so search near its z.
    by_z = sorted(road, key=lambda p: p[2])
    for iz in range(res):
        z = HILLS["z0"] + sz * iz / (res - 1)
        near = [p for p in by_z if abs(p[2] - z) < 40.0]
        for ix in range(res):
            x = HILLS["x0"] + sx * ix / (res - 1)
            h = hill_height(x, z)
            if near:
                best = min(near, key=lambda p: (p[0] - x) ** 2 + (p[2] - z) ** 2)
                d = math.hypot(best[0] - x, best[2] - z)
                under = best[1] - ROAD_Y - 0.08  # the road's deck stays above the ground under it
                if d < half + 1.0:
                    h = under
                elif d < half + 16.0:
                    t = gt.smoothstep((d - half - 1.0) / 15.0)
                    h = under + 0.1 + (h - under - 0.1) * t
            heights.append(round(max(0.0, h) / hmax, 5))
    alpha = 64
    alphamaps = []
    for az in range(alpha):
        for ax in range(alpha):
            def at(fx, fz):
                i = min(res - 1, max(0, int(round(fx * (res - 1)))))
                k = min(res - 1, max(0, int(round(fz * (res - 1)))))
                return heights[k * res + i] * hmax
            fx, fz = (ax + 0.5) / alpha, (az + 0.5) / alpha
            dx, dz = 1.0 / alpha, 1.0 / alpha
            gx = (at(fx + dx, fz) - at(fx - dx, fz)) / (2 * dx * sx)
            gz = (at(fx, fz + dz) - at(fx, fz - dz)) / (2 * dz * sz)
            steep = max(0.0, min(1.0, (math.hypot(gx, gz) - 0.18) * 6.0))
            alphamaps += [round(1 - steep, 3), round(steep, 3)]
    # The dominant layer per weight cell, as the wheels look it up (index iz + W * ix).
    dominant = [0 if alphamaps[(az * alpha + ax) * 2] >= alphamaps[(az * alpha + ax) * 2 + 1] else 1
                for ax in range(alpha) for az in range(alpha)]
    data = {"size": [sx, hmax, sz], "heightmapResolution": res, "heights": heights, "alphamapResolution": alpha,
            "alphamapLayers": 2, "alphamaps": alphamaps}
    return {"name": "Hills", "position": [HILLS["x0"], -0.03, HILLS["z0"]],
            "children": [hill_view(heights)],
            "components": [{"type": "Terrain", "fields": {"terrainData": data}}, {"type": "TerrainCollider"},
                           {"type": "TerrainGroundEntity", "fields": {
                               "DefaultConfig": {"asset": "ground_grass"},
                               "GroundConfigs": [{"Caption": "grass", "GroundConfig": {"asset": "ground_grass"},
                                                  "TextureIndex": 0},
                                                 {"Caption": "gravel", "GroundConfig": {"asset": "ground_gravel"},
                                                  "TextureIndex": 1}],
                               "DominateTextures": dominant, "StepX": sx / alpha, "StepZ": sz / alpha}}]}


def hill_view(heights, step_x=4, step_z=2):
    """What the player sees of the hills: a mesh over every step_x-th by step_z-th
    height sample, a few centimetres under the collider so it never hides the road."""
    res = HILLS["res"]
    cols = list(range(0, res, step_x))
    rows = list(range(0, res, step_z))
    if cols[-1] != res - 1:
        cols.append(res - 1)
    if rows[-1] != res - 1:
        rows.append(res - 1)
    vertices = [[round(HILLS["sx"] * ix / (res - 1), 2), round(heights[iz * res + ix] * HILLS["height"] - 0.05, 3),
                 round(HILLS["sz"] * iz / (res - 1), 2)] for iz in rows for ix in cols]
    w = len(cols)
    triangles = []
    for r in range(len(rows) - 1):
        for c in range(w - 1):
            a, b, d, e = r * w + c, r * w + c + 1, (r + 1) * w + c, (r + 1) * w + c + 1
            triangles += [a, d, b, b, d, e]  # front faces up: (d - a) x (b - a) points along +y
    return {"name": "HillsView",
            "components": [{"type": "MeshFilter", "fields": {"mesh": {"vertices": vertices, "triangles": triangles}}},
                           {"type": "MeshRenderer", "fields": {"materials": [
                               {"name": "hills", "color": COLOURS["landscape"], "smoothness": 0.05}]}}]}


# ---- props, hints ----

def cone(name, x, z):
    return {"name": name, "layer": OBSTACLE_LAYER, "position": r3([x, 0.0, z]),
            "components": [{"type": "RigidBody", "fields": {"mass": 4, "drag": 0.1, "angularDrag": 0.3}},
                           {"type": "MeshCollider", "fields": {"convex": True}},
                           {"type": "MeshFilter", "fields": {"mesh": {"generator": "prop_cone", "height": 0.7}}},
                           {"type": "MeshRenderer", "fields": {"materials": [
                               {"name": "cone", "color": [0.95, 0.35, 0.05, 1], "smoothness": 0.35}]}},
                           {"type": "ActivateOnCollision", "fields": {"triggerRadius": 1}},
                           kit.PROP_DUST]}


def barrel(name, x, z):
    return {"name": name, "layer": OBSTACLE_LAYER, "position": r3([x, 0.0, z]),
            "components": [{"type": "RigidBody", "fields": {"mass": 25, "drag": 0.1, "angularDrag": 0.3}},
                           {"type": "MeshCollider", "fields": {"convex": True}},
                           {"type": "MeshFilter", "fields": {"mesh": {"generator": "prop_barrel", "radius": 0.29,
                                                                       "height": 0.88}}},
                           {"type": "MeshRenderer", "fields": {"materials": [
                               {"name": "barrel", "color": [0.75, 0.1, 0.08, 1], "smoothness": 0.35}]}},
                           {"type": "ActivateOnCollision", "fields": {"triggerRadius": 1}},
                           kit.PROP_DUST]}


def hint(name, x, y, z, yaw, text, trigger_size, action="OnTriggerEnter", first_id=0):
    """A sign in the world that fades once a car drives through its trigger."""
    text_id = first_id
    return {"name": name, "position": r3([x, y, z]), "rotation": [0, round(yaw, 2), 0],
            "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "center": [0, 1.5, 0],
                                                               "size": r3(trigger_size)}},
                           {"type": "DisappearingText", "fields": {"Text": {"id": text_id}, "DisappearTime": 3,
                                                                   "Action": action}}],
            "children": [{"id": text_id, "name": name + "Text", "position": [0, 3.2, 0],
                          "components": [{"type": "Canvas", "fields": {"mode": "World"}},
                                         {"type": "RectTransform", "fields": {"sizeDelta": [14, 2.6]}},
                                         {"type": "Text", "fields": {"text": text, "fontSize": 0.9,
                                                                     "color": [1, 0.95, 0.6, 1],
                                                                     "horizontalAlign": "Center",
                                                                     "verticalAlign": "Middle"}}]}]}


def density_panel():
    """Top right (the help overlay takes the top left): the pool size, the target density with its slider, the cars driving."""
    def label(oid, name, y, size=16):
        return {"id": oid, "name": name, "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0, 1],
                                                 "anchoredPosition": [8, y, 0], "sizeDelta": [-16, 22]}},
            {"type": "Text", "fields": {"text": "", "fontSize": size, "color": [1, 1, 1, 1]}}]}
    panel = {"name": "Panel", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                             "anchoredPosition": [-12, -12, 0], "sizeDelta": [230, 112]}},
        {"type": "Image", "fields": {"color": [0, 0, 0, 0.45]}},
        {"type": "DensityController", "fields": {"poolSizeText": {"id": 9601}, "densityText": {"id": 9602},
                                                 "activeText": {"id": 9603}, "densitySlider": {"id": 9604}}}],
        "children": [label(9601, "PoolSize", -6), label(9602, "TargetDensity", -30), label(9603, "CarsActive", -54),
                     {"id": 9604, "name": "DensitySlider", "components": [
                         {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0, 1],
                                                              "anchoredPosition": [8, -84, 0], "sizeDelta": [-16, 16]}},
                         {"type": "Image", "fields": {"color": [0.3, 0.3, 0.32, 1]}},
                         {"type": "Slider", "fields": {"minValue": 0, "maxValue": 20, "wholeNumbers": False,
                                                       "fill": {"id": 9605}}}],
                      "children": [{"id": 9605, "name": "Fill", "components": [
                          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                               "sizeDelta": [0, 0]}},
                          {"type": "Image", "fields": {"color": [0.3, 0.7, 1.0, 1], "pointerTarget": False}}]}]}]}
    # The canvas covers the screen; the panel is a rectangle in its corner.
    return {"name": "DensityPanel", "components": [{"type": "Canvas", "fields": {"mode": "Screen", "drawOrder": 10}}],
            "children": [panel]}


# ---- traffic lanes off the ring ----

def loop_lane(objects, name, rid, centre, offset):
    """A traffic route `offset` m right of a closed centreline, every 5 m."""
    line = resample(centre, 5.0, True)
    hs = headings(line, True)
    pts = [gt.offset_point({"x": p[0], "y": p[1], "z": p[2], "h": h}, offset) for p, h in zip(line, hs)]
    objects.append(route(name, rid, "ai_race", pts, 0.3, TRAFFIC_SPEED, 0.5))
    return rid


def town_lanes(objects, xs, zs, junctions):
    """Two one-way loops through the town, each turning left only (anticlockwise seen from above, keeping
    right): the right lane's corner then swings through the crossing at 7.5 m, never over a kerb. Round
    the town's edge streets, and round its four middle blocks; the two share no street, so their cars
    never meet at a crossing. Every crossing they pass is a junction."""
    corner = 5.0  # centreline radius: the lane, 2.5 m right of it, turns at 7.5 m
    lanes = []
    for k, (x0, x1, z0, z1) in enumerate(((xs[0], xs[4], zs[0], zs[4]), (xs[1], xs[3], zs[1], zs[3]))):
        cx, cz, hx, hz = (x0 + x1) / 2, (z0 + z1) / 2, (x1 - x0) / 2, (z1 - z0) / 2
        centre = [[p[0], ROAD_Y, p[2]] for p in rounded_rect(hx, hz, corner, cx=cx, cz=cz)][::-1]
        lanes.append(loop_lane(objects, "TrafficTownLoop%d" % k, 10000 + 1000 * k, centre, 2.5))
        for x in xs:
            for z in zs:
                on_x = x in (x0, x1) and z0 <= z <= z1
                on_z = z in (z0, z1) and x0 <= x <= x1
                if on_x or on_z:
                    junctions.append((x, z))
    return lanes


def highway_lanes(objects, junctions):
    """The highway's outer lanes as one loop, north on the east side and south on the west, turning
    round at each end inside the carriageway; it waits where the junction road and the ramps join."""
    outer = HIGHWAY_WIDTH / 2 - 2.0  # the outer lanes' lines, 2 m in from the edges
    reach = (WORLD[3] - WORLD[1]) / 2 - 40.0
    centre = [[p[0], ROAD_Y, p[2]] for p in rounded_rect(outer, reach, outer, cx=HIGHWAY_X, cz=0.0)][::-1]
    junctions += [(HIGHWAY_X, 0.0), (HIGHWAY_X - 6.0, 380.0), (HIGHWAY_X - 6.0, -380.0)]
    return [loop_lane(objects, "TrafficHighway", 12000, centre, 0.0)]


# ---- scenery ----

def dress(objects, ribbons, junctions, ring, hills):
    """The scenery kit over the map: posts along both sides of the ring road
    (not across its junctions), light masts round the parking lot, a stand by
    the drift pad and woods on the open grass, clear of every road and pad."""
    pads = []
    for o in objects:
        box = next((c for c in o.get("components", []) if c["type"] == "BoxCollider"), None)
        if box and not o.get("rotation") and any(c["type"] == "ObjectGroundEntity" for c in o["components"]):
            (x, _, z), (sx, _, sz) = o["position"], box["fields"]["size"]
            pads.append((x - sx / 2, z - sz / 2, x + sx / 2, z + sz / 2))
    cell = 20.0
    grid = {}
    for line in ribbons:
        for p in line:
            grid.setdefault((int(p[0] // cell), int(p[2] // cell)), []).append((p[0], p[2]))

    def on_pad(x, z, margin):
        return any(x0 - margin <= x <= x1 + margin and z0 - margin <= z <= z1 + margin for x0, z0, x1, z1 in pads)

    def near_ribbon(x, z, reach):
        cx, cz = int(x // cell), int(z // cell)
        return any((x - px) ** 2 + (z - pz) ** 2 < reach * reach
                   for i in (-1, 0, 1) for k in (-1, 0, 1) for px, pz in grid.get((cx + i, cz + k), ()))

    def junction(x, z, reach):
        return any((x - jx) ** 2 + (z - jz) ** 2 < reach * reach for jx, jz in junctions)

    objs = kit.posts_along("RingPost", [(p[0], p[2]) for p in ring], 25.0, RING["width"] / 2 + 1.5, closed=True,
                           skip=lambda x, z: junction(x, z, 16.0) or on_pad(x, z, 1.5))
    for k, (x, z) in enumerate(((-78.0, -133.0), (78.0, -133.0), (-78.0, 133.0), (78.0, 133.0))):
        objs.append(kit.place("LotLightMast%d" % k, "light_mast", x, z, 180.0 if z > 0 else 0.0))
    objs.append(kit.place("DriftStand", "grandstand", 380.0, 185.0, 180.0))
    x0, z0, x1, z1 = WORLD
    hx0, hz0, hx1, hz1 = hills

    def busy(x, z):
        return (on_pad(x, z, 8.0) or near_ribbon(x, z, 14.0) or (hx0 - 10 <= x <= hx1 + 10 and hz0 - 10 <= z <= hz1 + 10))

    area = (x0 + 20.0, z0 + 20.0, x1 - 20.0, z1 - 20.0)
    objs += kit.scatter("Tree", kit.TREES, area, 160, 31, busy, min_gap=14.0)
    objs += kit.scatter("Bush", kit.BUSHES, area, 60, 32, busy, min_gap=10.0)
    return objs


# ---- the map ----

def build():
    objects = [
        {"name": "GameController", "components": [{"type": "GameController"}]},
        {"name": "Environment", "components": [{"type": "RenderEnvironment", "fields": {"fogDensity": 0.0012}}]},
        {"name": "GroundDetection",
         "components": [{"type": "GroundDetection", "fields": {"DefaultGroundConfig": {"asset": "ground_grass"}}}]},
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "color": [1, 0.96, 0.9, 1],
                                                     "intensity": 2.2, "shadows": True}}]},
    ]

    # Ring road, its race route on the centreline and the lanes' routes.
    ring = rounded_rect(RING["hx"], RING["hz"], RING["radius"])
    ring = [[p[0], ROAD_Y, p[2]] for p in ring]
    objects += ribbon_objects("RingRoad", ring, RING["width"], "asphalt", True, lanes=2)
    ring5 = resample(ring, 5.0, True)
    # The racer keeps to the middle of the road, between the two traffic lanes.
    objects.append(route("RingRaceLine", 500, "ai_race", ring5, 0.8, 45.0, 0.8))
    lanes = []
    for k, (name, line) in enumerate((("TrafficLaneCW", ring5), ("TrafficLaneCCW", ring5[::-1]))):
        hs = headings(line, True)
        pts = [gt.offset_point({"x": p[0], "y": p[1], "z": p[2], "h": h}, LANE_OFFSET) for p, h in zip(line, hs)]
        rid = 6000 + 2000 * k
        objects.append(route(name, rid, "ai_race", pts, 0.3, TRAFFIC_SPEED, 0.5))
        lanes.append(rid)

    # Town block inside the ring: streets on a grid, buildings on concrete blocks.
    tx0, tx1, tz0, tz1 = -600.0, -120.0, -330.0, 330.0
    street = 10.0
    xs = [tx0 + (tx1 - tx0) * i / 4 for i in range(5)]
    zs = [tz0 + (tz1 - tz0) * i / 4 for i in range(5)]
    for i, x in enumerate(xs):
        objects.append(pad("TownStreetNS%d" % i, x, 0.0, street, tz1 - tz0 + street, "asphalt"))
    for k, z in enumerate(zs):
        # Cross streets split between the north-south ones so no two boxes overlap.
        for i in range(4):
            a, b = xs[i] + street / 2, xs[i + 1] - street / 2
            objects.append(pad("TownStreetEW%d_%d" % (k, i), (a + b) / 2, z, b - a, street, "asphalt"))
    # Two avenues join the town to the ring (T-junctions on its north and south straights).
    for side, z_end in (("N", RING["hz"]), ("S", -RING["hz"])):
        z_in = tz1 + street / 2 if side == "N" else tz0 - street / 2
        length = abs(z_end - z_in) - RING["width"] / 2 + 1.0
        cz = z_in + (length / 2 if side == "N" else -length / 2)
        objects.append(pad("TownAvenue" + side, xs[2], cz, street, length, "asphalt"))
    b = 0
    for i in range(4):
        for k in range(4):
            a0, a1 = xs[i] + street / 2, xs[i + 1] - street / 2
            c0, c1 = zs[k] + street / 2, zs[k + 1] - street / 2
            objects.append(pad("TownBlock%d%d" % (i, k), (a0 + a1) / 2, (c0 + c1) / 2, a1 - a0, c1 - c0, "concrete"))
            for n, (fx, fz) in enumerate(((0.3, 0.3), (0.7, 0.62))):
                w, d = (a1 - a0) * 0.3, (c1 - c0) * 0.3
                h = 8.0 + ((i * 7 + k * 3 + n * 5) % 5) * 4.0
                objects.append(solid("Building%02d" % b, [a0 + (a1 - a0) * fx, h / 2, c0 + (c1 - c0) * fz],
                                     [w, h, d], "building"))
                b += 1

    # Parking lot with props, trailers to hitch, and the player's start.
    px, pz = 0.0, 0.0
    objects.append(pad("ParkingLot", px, pz, 150.0, 260.0, "asphalt"))
    objects.append(pad("ParkingExitN", px, (130 + RING["hz"]) / 2 - 1.5, 14.0, RING["hz"] - 130 - 3, "asphalt"))
    for n in range(6):
        objects.append({"name": "Trailer%d" % n, "prefab": "trailer",
                        "position": r3([px - 45.0 + 18.0 * n, 0.05, pz - 95.0]), "rotation": [0, 0, 0]})
    for n in range(12):
        objects.append(cone("Cone%02d" % n, px + 55.0, pz - 60.0 + 10.0 * n))
    for n in range(10):
        objects.append(barrel("Barrel%02d" % n, px - 55.0 + (n % 2) * 0.8, pz + 20.0 + 6.0 * (n // 2)))

    # Drift pad east of the lot, its circle route.
    dx, dz, dr = 380.0, 0.0, 70.0
    objects.append(pad("DriftPad", dx, dz, 340.0, 400.0, "concrete"))
    circle = [[dx + dr * math.sin(2 * math.pi * i / 56), ROAD_Y, dz + dr * math.cos(2 * math.pi * i / 56)]
              for i in range(56)]
    objects.append(route("DriftCircle", 3000, "ai_drift", circle, 1.0, 22.0, 6.0))

    # Highway along the east edge, a junction road and two on-ramps from the ring.
    objects.append(pad("Highway", HIGHWAY_X, 0.0, HIGHWAY_WIDTH, WORLD[3] - WORLD[1], "asphalt"))
    link0 = RING["hx"] + RING["width"] / 2 - 1.0
    link1 = HIGHWAY_X - HIGHWAY_WIDTH / 2
    objects.append(pad("HighwayLink", (link0 + link1) / 2, 0.0, link1 - link0, 12.0, "asphalt"))
    ramp_lines = []
    for side, sign in (("N", 1), ("S", -1)):
        ramp = []
        for i in range(41):
            t = i / 40
            x = RING["hx"] + 3.0 + (HIGHWAY_X - 6.0 - RING["hx"] - 3.0) * gt.smoothstep(t)
            z = sign * (120.0 + 260.0 * t)
            ramp.append([x, ROAD_Y + 0.01, z])
        objects += ribbon_objects("OnRamp" + side, ramp, 7.0, "asphalt", False, lanes=1)
        ramp_lines.append(ramp)

    # The hills and their winding road, joined to the ring by two roads.
    road = hill_road_centre()
    objects.append(hill_terrain(road))
    objects += ribbon_objects("HillRoad", road, HILL_ROAD_WIDTH, "asphalt", False, lanes=2)
    hill_x = road[0][0]
    for side, z in (("S", road[0][2]), ("N", road[-1][2])):
        a, b2 = hill_x - HILL_ROAD_WIDTH / 2, -RING["hx"] + 150.0
        objects.append(pad("HillLink" + side, (a + b2) / 2, z, b2 - a, 10.0, "asphalt"))
        zr = math.copysign(RING["hz"], z)
        objects.append(pad("HillLinkRing" + side, b2 + 5.0, (z + zr) / 2, 10.0, abs(z - zr) + 10.0, "asphalt"))

    # Dirt track (an oval that drives like gravel) and a sand pit in the north.
    dirt = rounded_rect(260.0, 110.0, 80.0, 6.0, 3.0, cx=350.0, cz=720.0)
    dirt = [[p[0], ROAD_Y, p[2]] for p in dirt]
    objects += ribbon_objects("DirtTrack", dirt, 10.0, "dirt", True)
    objects.append(pad("SandPit", 350.0, 720.0, 120.0, 50.0, "sand"))
    objects.append(pad("DirtLink", 350.0, (RING["hz"] + 605.0) / 2, 10.0, 605.0 - RING["hz"], "dirt"))

    # Stunt pad in the south: ramps and a jump over a gap.
    sx, sz = 350.0, -700.0
    objects.append(pad("StuntPad", sx, sz, 400.0, 220.0, "concrete"))
    objects.append(pad("StuntLink", sx, -(RING["hz"] + 590.0) / 2, 10.0, 590.0 - RING["hz"], "asphalt"))
    for n, (rx, angle, length) in enumerate(((-120.0, 8.0, 14.0), (-60.0, 12.0, 12.0), (0.0, 16.0, 10.0))):
        h = length * math.sin(math.radians(angle))
        objects.append(solid("Ramp%d" % n, [sx + rx, h / 2 - 0.25, sz - 20.0], [8.0, 0.5, length],
                             "ramp", rotation=[-angle, 0, 0], ground="concrete", layer=None))
    # The jump: a kicker facing east, a 14 m gap and a landing slope down.
    kick_len, kick_angle = 16.0, 14.0
    kh = kick_len * math.sin(math.radians(kick_angle))
    kx = sx + 60.0
    objects.append(solid("JumpKicker", [kx, kh / 2 - 0.25, sz + 40.0], [kick_len, 0.5, 10.0], "ramp",
                         rotation=[0, 0, kick_angle], ground="concrete", layer=None))
    land_len, land_angle = 20.0, 10.0
    lx = kx + kick_len / 2 + 14.0 + land_len / 2
    lh = land_len * math.sin(math.radians(land_angle))
    objects.append(solid("JumpLanding", [lx, lh / 2 - 0.25, sz + 40.0], [land_len, 0.5, 10.0], "ramp",
                         rotation=[0, 0, -land_angle], ground="concrete", layer=None))

    # Traffic on the ring's two lanes, round the town and along the highway, waiting at the junctions.
    junctions = [(xs[2], RING["hz"]), (xs[2], -RING["hz"]), (0.0, RING["hz"]), (-RING["hx"] + 155.0, RING["hz"]),
                 (-RING["hx"] + 155.0, -RING["hz"]), (350.0, RING["hz"]), (350.0, -RING["hz"]), (RING["hx"], 0.0),
                 (RING["hx"], 120.0), (RING["hx"], -120.0)]
    lanes += town_lanes(objects, xs, zs, junctions)
    lanes += highway_lanes(objects, junctions)
    jids = []
    for n, (x, z) in enumerate(junctions):
        jids.append(9500 + n)
        objects.append({"id": 9500 + n, "name": "Junction%02d" % n, "position": r3([x, ROAD_Y, z])})
    paints = [[0.75, 0.1, 0.1, 1], [0.1, 0.3, 0.75, 1], [0.9, 0.9, 0.88, 1], [0.12, 0.12, 0.13, 1],
              [0.2, 0.55, 0.25, 1], [0.85, 0.6, 0.1, 1], [0.5, 0.5, 0.55, 1], [0.45, 0.15, 0.5, 1]]
    objects.append({"name": "Traffic", "components": [{"type": "TrafficManager", "fields": {
        "CarPrefabs": [{"prefab": "hatchback"}, {"prefab": "sportscar"}], "Lanes": [{"id": i} for i in lanes],
        "Junctions": [{"id": i} for i in jids], "Paints": paints, "PoolSize": 20, "TargetDensity": 12,
        "CruiseSpeed": TRAFFIC_SPEED}}]})
    objects.append(density_panel())

    hills = (HILLS["x0"], HILLS["z0"], HILLS["x0"] + HILLS["sx"], HILLS["z0"] + HILLS["sz"])
    objects += dress(objects, [ring, road, dirt] + ramp_lines, junctions, ring, hills)

    # Hints.
    hid = 9000
    hints = [("HintStart", px, 0.0, pz + 8.0, 0, "Free drive: roads lead everywhere. F2 respawns, N changes car", [20, 4, 4]),
             ("HintTrailers", px, 0.0, pz - 80.0, 180, "Back up to a trailer and hitch it", [30, 4, 4]),
             ("HintDrift", dx - 150.0, 0.0, dz, 90, "Drift pad: hand brake into the circle", [4, 4, 30]),
             ("HintHighway", link1 - 10.0, 0.0, 0.0, 90, "Highway: four lanes, no limit", [4, 4, 14]),
             ("HintHills", hill_x, road[0][1], road[0][2] + 30.0, 0, "Hill road: it winds and climbs", [12, 4, 4]),
             ("HintJump", kx - 40.0, 0.0, sz + 40.0, 90, "Jump ahead: full throttle", [4, 4, 12])]
    for name, x, y, z, yaw, text, size in hints:
        objects.append(hint(name, x, y, z, yaw, text, size, first_id=hid))
        hid += 1

    # The player's car first (the game controller takes the first car), then the AI.
    player_id = 100
    objects.append({"name": "StartPosition", "tag": "Respawn", "position": r3([px, 0.05, pz - 20.0])})
    objects.append({"name": "StartPosition2", "tag": "Respawn", "position": r3([px + 6.0, 0.05, pz - 20.0])})
    objects.append({"id": player_id, "name": "PlayerCar", "prefab": "sportscar", "position": r3([px, 0.05, pz - 20.0])})
    start = ring5[40]
    nxt = ring5[41]
    yaw = math.degrees(math.atan2(nxt[0] - start[0], nxt[2] - start[2]))
    objects.append({"name": "RingRacer", "prefab": "sportscar", "position": r3([start[0], 0.05, start[2]]),
                    "rotation": [0, round(yaw, 2), 0],
                    "components": [{"type": "RaceAIControl", "fields": {"AIConfigAsset": {"asset": "ai_race"},
                                                                        "AIPath": {"id": 500}}}]})
    objects.append({"name": "Drifter", "prefab": "sportscar", "position": r3([dx, 0.05, dz + dr]),
                    "rotation": [0, 90, 0],
                    "components": [{"type": "DriftAIControl", "fields": {"AIConfigAsset": {"asset": "ai_drift"},
                                                                         "AIPath": {"id": 3000}}}]})
    objects.append({"name": "PursuitCar", "prefab": "hatchback", "position": r3([px - 50.0, 0.05, pz - 110.0]),
                    "rotation": [0, 45, 0],
                    "components": [{"type": "PursuitAIControl", "fields": {"AIConfigAsset": {"asset": "ai_pursuit"},
                                                                           "TargetRB": {"id": player_id}}}]})
    return {"objects": objects}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", help="scene file (default assets/scenes/mp1.json)")
    args = ap.parse_args()
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    out = args.out or os.path.join(root, "assets", "scenes", "mp1.json")
    scene = build()
    with open(out, "w") as f:
        json.dump(scene, f, separators=(",", ":"))
        f.write("\n")
    print("%s: %d objects" % (out, len(scene["objects"])))


if __name__ == "__main__":
    main()
