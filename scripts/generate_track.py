#!/usr/bin/env python3
"""Builds a circuit scene from a compact track description.

    scripts/generate_track.py scripts/tracks/circuit.json [--out FILE] [--map MAP.png]

The description (see scripts/tracks/*.json) lists the road as segments in driving
order: {"straight": metres} or {"turn": degrees (positive turns right), "radius": m},
each with an optional "rise" (metres gained over the segment) and the run-off on
each side as [kind, width] (kind: grass, gravel or asphalt; width from the road edge,
kerb included). Exactly two straights say "auto": their lengths are solved so the
road closes on itself. The scene gets the road, kerbs, run-off areas and walls as
static triangle meshes of a flat cross-section that follows the road's height, an
outer wall on both sides all round (armco barriers where a segment says "barrier"),
a safety floor below everything, the grid, the start line, a boost zone on the main
straight, the racing line and a drift route as AI routes, race AI cars on the grid
with the player's car in its last slot, and a pursuit car waiting beside the track.

The script refuses a description whose road would fold over itself or whose run-off
areas would overlap another part of the track, so a generated scene is always one
continuous surface between its walls.
"""

import argparse
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenery_kit as kit  # noqa: E402  (the scenery kit)
import surface_looks  # noqa: E402

G = 9.81
WALL_HEIGHT = 1.2
WALL_THICKNESS = 0.6
KERB_WIDTH = 1.2
CAR_HALF_WIDTH = 1.2      # the racing line keeps this far from the road's edge
LINE_MARGIN = 1.6         # the racing line's centre stays this far inside the road edge
LATERAL_G = 0.8           # speed limits: v = sqrt(LATERAL_G g R)
SPEED_CAP = 75.0          # m/s, the highest speed limit written
# Speed limits fall ahead of a corner at this deceleration: both cars stop from
# 100 km/h at about 1 g, and what is left over lets them turn in while braking.
LIMIT_BRAKING_G = 0.7
WAYPOINT_SPACING = 5.0
PLAYER_ID = 100
RACER_FIRST_ID = 110      # grid slot i's AI racer
RACER_PREFABS = ["sportscar", "hatchback"]
DRIFT_SPACING = 8.0
CHUNK_STATIONS = 60       # stations per drawn mesh object (culling)
STRETCH_LENGTH = 40.0     # metres of road per collider at most
STRETCH_TURN = 20.0       # degrees of turn per collider at most
COLLIDER_SPAN = 8.5       # metres between the stations a collider keeps, at most
COLLIDER_TURN = 6.0       # degrees of turn between them, at most
WALL_STRETCHES = 2        # stretches per wall collider (a wall box stays off the road on most of them)

COLOURS = {
    "asphalt": [0.16, 0.16, 0.17, 1],
    "apron": [0.25, 0.25, 0.26, 1],
    "grass": [0.22, 0.42, 0.16, 1],
    "gravel": [0.62, 0.56, 0.44, 1],
    "kerb_red": [0.78, 0.1, 0.08, 1],
    "kerb_white": [0.92, 0.92, 0.9, 1],
    "wall": [0.66, 0.65, 0.62, 1],
    "barrier": [0.55, 0.6, 0.68, 1],
    "landscape": [0.2, 0.36, 0.15, 1],
    "line": [0.95, 0.95, 0.95, 1],
}
GROUND = {"asphalt": "ground_asphalt", "grass": "ground_grass", "gravel": "ground_gravel", "kerb": "ground_concrete"}


def fail(message):
    sys.exit("generate_track: " + message)


def fwd(h):
    r = math.radians(h)
    return (math.sin(r), math.cos(r))


def right_of(h):
    r = math.radians(h)
    return (math.cos(r), -math.sin(r))


def smoothstep(t):
    return t * t * (3 - 2 * t)


# ---- centreline ----

def segment_lengths(desc):
    """Solves the two "auto" straights so the road ends where it started."""
    segs = desc["segments"]
    total_turn = sum(s.get("turn", 0) for s in segs)
    if abs(total_turn - 360) > 1e-6 and abs(total_turn + 360) > 1e-6:
        fail("the turns add up to %g degrees, not +-360: the road cannot close" % total_turn)
    autos = [i for i, s in enumerate(segs) if s.get("straight") == "auto"]
    if len(autos) != 2:
        fail("exactly two straights must say \"auto\"")
    h = desc.get("heading", 0.0)
    x = z = 0.0
    headings = {}
    for i, s in enumerate(segs):
        if "turn" in s:
            a, r = s["turn"], s["radius"]
            sign = 1 if a > 0 else -1
            rx, rz = right_of(h)
            cx, cz = x + rx * r * sign, z + rz * r * sign
            h2 = h + a
            rx2, rz2 = right_of(h2)
            x, z = cx - sign * r * rx2, cz - sign * r * rz2
            h = h2
        else:
            headings[i] = h
            if s["straight"] != "auto":
                fx, fz = fwd(h)
                x, z = x + fx * s["straight"], z + fz * s["straight"]
    a1, a2 = autos
    f1, f2 = fwd(headings[a1]), fwd(headings[a2])
    det = f1[0] * f2[1] - f1[1] * f2[0]
    if abs(det) < 0.3:
        fail("the two \"auto\" straights are nearly parallel; pick two that cross at a wider angle")
    l1 = (-x * f2[1] + z * f2[0]) / det
    l2 = (-f1[0] * z + f1[1] * x) / det
    if l1 < 30 or l2 < 30:
        fail("closing the road needs straights of %.1f m and %.1f m; change the layout" % (l1, l2))
    lengths = []
    for i, s in enumerate(segs):
        if i == a1:
            lengths.append(l1)
        elif i == a2:
            lengths.append(l2)
        elif "turn" in s:
            lengths.append(abs(math.radians(s["turn"])) * s["radius"])
        else:
            lengths.append(float(s["straight"]))
    return lengths


def build_stations(desc, lengths):
    """Samples the centreline: position, heading, signed curvature, height, segment."""
    segs = desc["segments"]
    h = desc.get("heading", 0.0)
    x = z = y = 0.0
    s_total = 0.0
    st = []
    for i, (seg, length) in enumerate(zip(segs, lengths)):
        rise = seg.get("rise", 0.0)
        if "turn" in seg:
            ds = min(2.5, max(1.0, seg["radius"] * 0.05))
        else:
            ds = 4.0 if rise else 8.0
        n = max(2, int(math.ceil(length / ds)))
        a = seg.get("turn", 0.0)
        r = seg.get("radius", 0.0)
        sign = 1 if a > 0 else -1
        if a:
            rx, rz = right_of(h)
            cx, cz = x + rx * r * sign, z + rz * r * sign
        for k in range(n):
            t = k / n
            if a:
                hk = h + a * t
                rkx, rkz = right_of(hk)
                px, pz = cx - sign * r * rkx, cz - sign * r * rkz
                kappa = sign / r
            else:
                hk = h
                fx, fz = fwd(h)
                px, pz = x + fx * length * t, z + fz * length * t
                kappa = 0.0
            st.append({"x": px, "z": pz, "h": hk, "k": kappa, "y": y + rise * smoothstep(t), "s": s_total + length * t,
                       "seg": i})
        if a:
            h = h + a
            rkx, rkz = right_of(h)
            x, z = cx - sign * r * rkx, cz - sign * r * rkz
        else:
            fx, fz = fwd(h)
            x, z = x + fx * length, z + fz * length
        y += rise
        s_total += length
    if abs(y) > 1e-6:
        fail("the rises add up to %g m, not 0: the road would not meet itself" % y)
    if math.hypot(x, z) > 1e-3:
        fail("internal: the road misses its start by %.3f m" % math.hypot(x, z))
    return st, s_total


def lateral_layout(desc, st):
    """Run-off band width and kind per station and side, and the kerb widths."""
    segs = desc["segments"]
    w2 = desc["roadWidth"] / 2
    n = len(st)
    sides = {}
    for side, key in ((-1, "left"), (1, "right")):
        width, kind, kerb, limit = [], [], [], []
        for i, p in enumerate(st):
            seg = segs[p["seg"]]
            k, wdt = seg.get(key, desc["defaults"][key])
            kind.append(k)
            width.append(float(wdt))
            turn = seg.get("turn", 0)
            # A kerb starts at nothing on a turn's first station, so it tapers in
            # over one short turn step rather than over a long straight one.
            first_of_turn = st[i - 1]["seg"] != p["seg"]
            kerb.append(KERB_WIDTH if turn and not first_of_turn else 0.0)
            # On the inside of a turn the band may not reach the turn's centre.
            inside = turn and (turn > 0) == (side > 0)
            limit.append(seg["radius"] - 2.0 - w2 if inside else 1e9)
        clamped = [min(w, l) for w, l in zip(width, limit)]
        if min(clamped) < KERB_WIDTH + 1.0:
            fail("a turn is too tight for its road width: no room for the run-off on its inside")
        # Width changes spread over neighbouring stations; eroding first keeps every
        # station within its own limit after the averaging.
        eroded = [min(clamped[(i + j) % n] for j in range(-10, 11)) for i in range(n)]
        smooth = [sum(eroded[(i + j) % n] for j in range(-5, 6)) / 11 for i in range(n)]
        sides[side] = {"width": smooth, "kind": kind, "kerb": kerb}
    return sides


def offset_point(p, lateral, dy=0.0):
    rx, rz = right_of(p["h"])
    return [p["x"] + rx * lateral, p["y"] + dy, p["z"] + rz * lateral]


def pose_at(st, length, s):
    """Interpolated centreline pose at distance s (wrapped)."""
    s %= length
    lo, hi = 0, len(st)
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if st[mid]["s"] <= s:
            lo = mid
        else:
            hi = mid
    a = st[lo]
    b = st[(lo + 1) % len(st)]
    sb = b["s"] if lo + 1 < len(st) else length
    t = (s - a["s"]) / max(1e-9, sb - a["s"])
    dh = ((b["h"] - a["h"] + 180) % 360) - 180
    return {"x": a["x"] + (b["x"] - a["x"]) * t, "z": a["z"] + (b["z"] - a["z"]) * t, "y": a["y"] + (b["y"] - a["y"]) * t,
            "h": a["h"] + dh * t, "k": a["k"], "s": s, "seg": a["seg"]}


# ---- checks ----

def check_overlaps(st, sides, w2, length):
    """Rasterises each ribbon quad on a 1 m grid; a cell claimed by stations far
    apart along the road means two parts of the track would overlap."""
    owner = {}
    n = len(st)
    for i in range(n):
        j = (i + 1) % n
        a, b = st[i], st[j]
        quad = [offset_point(a, -(w2 + sides[-1]["width"][i] + WALL_THICKNESS)),
                offset_point(a, w2 + sides[1]["width"][i] + WALL_THICKNESS),
                offset_point(b, w2 + sides[1]["width"][j] + WALL_THICKNESS),
                offset_point(b, -(w2 + sides[-1]["width"][j] + WALL_THICKNESS))]
        xs = [q[0] for q in quad]
        zs = [q[2] for q in quad]
        for cx in range(int(math.floor(min(xs))), int(math.ceil(max(xs))) + 1):
            for cz in range(int(math.floor(min(zs))), int(math.ceil(max(zs))) + 1):
                if not inside_quad(cx, cz, quad):
                    continue
                other = owner.get((cx, cz))
                if other is None:
                    owner[(cx, cz)] = i
                    continue
                d = abs(st[other]["s"] - a["s"])
                d = min(d, length - d)
                if d > 60 and abs(st[other]["y"] - a["y"]) < 6:
                    fail("the track overlaps itself near (%d, %d): at %.0f m and at %.0f m along the road; "
                         "narrow the run-off there" % (cx, cz, st[other]["s"], a["s"]))
                if d > 60:
                    fail("the track crosses itself near (%d, %d) (at %.0f m and %.0f m); bridges are not supported" %
                         (cx, cz, st[other]["s"], a["s"]))


def inside_quad(x, z, quad):
    sign = 0
    for k in range(4):
        ax, az = quad[k][0], quad[k][2]
        bx, bz = quad[(k + 1) % 4][0], quad[(k + 1) % 4][2]
        c = (bx - ax) * (z - az) - (bz - az) * (x - ax)
        if abs(c) < 1e-12:
            continue
        s = 1 if c > 0 else -1
        if sign == 0:
            sign = s
        elif s != sign:
            return False
    return True


# ---- meshes ----

class MeshBuilder:
    def __init__(self):
        self.vertices = []
        self.triangles = []
        self.uv = []

    def vertex(self, p, uv=None):
        self.vertices.append([round(c, 3) for c in p])
        if uv is not None:
            self.uv.append([round(c, 4) for c in uv])
        return len(self.vertices) - 1

    def quad(self, a, b, c, d, facing, uvs=None):
        """Quad a-b-c-d (in order round its edge), front face towards `facing`;
        `uvs` gives the four corners' texture coordinates (all quads of a mesh or none)."""
        ia, ib, ic, id_ = (self.vertex(p, uvs[k] if uvs else None) for k, p in enumerate((a, b, c, d)))
        self.tri(ia, ib, ic, facing)
        self.tri(ia, ic, id_, facing)

    def tri(self, ia, ib, ic, facing):
        a, b, c = self.vertices[ia], self.vertices[ib], self.vertices[ic]
        u = [b[k] - a[k] for k in range(3)]
        v = [c[k] - a[k] for k in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        # A front face's normal is (b - a) x (c - a), as the engine's own meshes have it.
        if sum(n[k] * facing[k] for k in range(3)) < 0:
            ib, ic = ic, ib
        self.triangles += [ia, ib, ic]

    def empty(self):
        return not self.triangles

    def json(self):
        out = {"vertices": self.vertices, "triangles": self.triangles}
        if self.uv and len(self.uv) == len(self.vertices):
            out["uv"] = self.uv
        return out


def surface_object(name, mesh, colour_key, ground, smoothness=0.2, layer=None, collider=True, material=None):
    look = {"name": colour_key, "color": COLOURS[colour_key], "smoothness": smoothness}
    look.update(material or {})
    comps = [{"type": "MeshFilter", "fields": {"mesh": mesh.json()}},
             {"type": "MeshRenderer", "fields": {"materials": [look]}}]
    if collider:
        comps.insert(0, {"type": "MeshCollider"})
    return ground_object(name, comps, ground, layer)


def ground_object(name, comps, ground, layer):
    """An object of these components that wheels on it read `ground` from (when given)."""
    if ground:
        comps.append({"type": "ObjectGroundEntity", "fields": {"GroundConfig": {"asset": ground}}})
    o = {"name": name, "components": comps}
    if layer is not None:
        o["layer"] = layer
    return o


def runs(values, n):
    """Splits the closed station range into runs of equal value, at most CHUNK_STATIONS long."""
    out = []
    start = 0
    for i in range(1, n + 1):
        if i == n or values[i] != values[start] or i - start >= CHUNK_STATIONS:
            out.append((start, i, values[start]))
            start = i
    return out


class Cross:
    """The flat cross-section of the track at each station: the quads of the road,
    the kerbs, the run-off bands and the walls between station i and the next."""

    def __init__(self, desc, st, sides, base_y):
        self.desc, self.st, self.sides, self.base_y = desc, st, sides, base_y
        self.w2 = desc["roadWidth"] / 2
        self.n = len(st)

    def ends(self, i, j=None):
        return self.st[i], self.st[(i + 1) % self.n if j is None else j]

    def next(self, i, j):
        return (i + 1) % self.n if j is None else j

    def road(self, m, i, uv=False, j=None):
        p, q = self.ends(i, j)
        w2 = self.w2
        uvs = None
        if uv:
            # u runs across the road (0 at its left edge, 1 at its right), v along it in
            # metres: the material paints the edge lines by them.
            sp = p["s"]
            sq = sp + math.hypot(q["x"] - p["x"], q["z"] - p["z"])
            uvs = [(0, sp), (0, sq), (1, sq), (1, sp)]
        m.quad(offset_point(p, -w2), offset_point(q, -w2), offset_point(q, w2), offset_point(p, w2), UP, uvs)

    def has_kerb(self, side, i, j=None):
        kerb = self.sides[side]["kerb"]
        return kerb[i] != 0 or kerb[self.next(i, j)] != 0

    def kerb(self, m, side, i, j=None):
        kerb = self.sides[side]["kerb"]
        j = self.next(i, j)
        p, q = self.ends(i, j)
        w2 = self.w2
        m.quad(offset_point(p, side * w2), offset_point(q, side * w2), offset_point(q, side * (w2 + kerb[j])),
               offset_point(p, side * (w2 + kerb[i])), UP)

    def run_off(self, m, side, i, j=None):
        band = self.sides[side]
        kerb = band["kerb"]
        j = self.next(i, j)
        p, q = self.ends(i, j)
        w2 = self.w2
        m.quad(offset_point(p, side * (w2 + kerb[i])), offset_point(q, side * (w2 + kerb[j])),
               offset_point(q, side * (w2 + band["width"][j])), offset_point(p, side * (w2 + band["width"][i])), UP)

    def wall(self, m, side, i, j=None):
        """Inner face, top and outer face down to the safety floor."""
        band = self.sides[side]
        j = self.next(i, j)
        p, q = self.ends(i, j)
        wi, wj = self.w2 + band["width"][i], self.w2 + band["width"][j]
        out_i, out_j = wi + WALL_THICKNESS, wj + WALL_THICKNESS
        inward = [-side * c for c in (right_of(p["h"])[0], 0, right_of(p["h"])[1])]
        outward = [-c for c in inward]
        top = WALL_HEIGHT
        m.quad(offset_point(p, side * wi), offset_point(q, side * wj), offset_point(q, side * wj, top),
               offset_point(p, side * wi, top), inward)
        m.quad(offset_point(p, side * wi, top), offset_point(q, side * wj, top),
               offset_point(q, side * out_j, top), offset_point(p, side * out_i, top), UP)
        pi = offset_point(p, side * out_i)
        qi = offset_point(q, side * out_j)
        m.quad(offset_point(p, side * out_i, top), offset_point(q, side * out_j, top),
               [qi[0], self.base_y, qi[2]], [pi[0], self.base_y, pi[2]], outward)

    def barrier(self, side):
        segs = self.desc["segments"]
        return [bool(segs[p["seg"]].get("barrier")) and (segs[p["seg"]]["turn"] > 0) == (side < 0) for p in self.st]


SIDES = ((-1, "Left"), (1, "Right"))
UP = [0, 1, 0]


def build_surfaces(desc, st, sides, base_y):
    """What is drawn: long pieces, few draw calls. None of it collides; the
    colliders are build_colliders' short stretches."""
    x = Cross(desc, st, sides, base_y)
    n = x.n
    objects = []
    paint = {"markingLanes": 1, "markingScale": [desc["roadWidth"], 1.0]}
    for k, (a, b, _) in enumerate(runs([0] * n, n)):
        m = MeshBuilder()
        for i in range(a, b):
            x.road(m, i, uv=True)
        objects.append(surface_object("Road%02d" % k, m, "asphalt", None, 0.25, collider=False, material=paint))
    for side, label in SIDES:
        band = sides[side]
        # Kerbs: stripes of one station each, a station with no kerb tapering the next one.
        red, white = MeshBuilder(), MeshBuilder()
        stripe = 0
        for i in range(n):
            if not x.has_kerb(side, i):
                continue
            x.kerb(red if stripe % 2 == 0 else white, side, i)
            stripe += 1
        for mesh, colour in ((red, "kerb_red"), (white, "kerb_white")):
            if not mesh.empty():
                objects.append(surface_object("Kerbs%s_%s" % (label, colour.split("_")[1]), mesh, colour, None, 0.3,
                                              collider=False))
        for k, (a, b, kind) in enumerate(runs(band["kind"], n)):
            m = MeshBuilder()
            for i in range(a, b):
                x.run_off(m, side, i)
            colour = "apron" if kind == "asphalt" else kind
            objects.append(surface_object("RunOff%s%02d_%s" % (label, k, kind), m, colour, None,
                                          0.05 if kind == "grass" else 0.15, collider=False))
        for k, (a, b, is_barrier) in enumerate(runs(x.barrier(side), n)):
            m = MeshBuilder()
            for i in range(a, b):
                x.wall(m, side, i)
            name = ("Barrier%s%02d" if is_barrier else "Wall%s%02d") % (label, k)
            objects.append(surface_object(name, m, "barrier" if is_barrier else "wall", None, 0.3, layer=8,
                                          collider=False))
    return objects


def stretches(st, sides):
    """Closed station range cut into stretches of at most STRETCH_LENGTH metres and
    STRETCH_TURN degrees, and where a side's run-off changes its kind, so the box
    round each stretch's collider stays close to its surface and a wheel ray or a
    car's box overlaps few of them."""
    out = []
    start = 0
    n = len(st)

    def kinds(i):
        return sides[-1]["kind"][i], sides[1]["kind"][i]

    for i in range(1, n + 1):
        a = st[start]
        if i == n:
            out.append((start, n))
            break
        p = st[i]
        turned = abs(((p["h"] - a["h"] + 180) % 360) - 180)
        if p["s"] - a["s"] >= STRETCH_LENGTH or turned >= STRETCH_TURN or kinds(i) != kinds(start):
            out.append((start, i))
            start = i
    return out


def collider_object(name, mesh, ground, layer=None):
    return ground_object(name, [{"type": "MeshCollider", "fields": {"mesh": mesh.json()}}], ground, layer)


def collider_stations(st, sides, a, b):
    """The stations of stretch a..b that its colliders keep: every one where a
    kerb starts or ends or a run-off changes its kind, and otherwise as few as
    keep each span within COLLIDER_SPAN metres and COLLIDER_TURN degrees. Fewer,
    larger triangles under a car cost less in every contact and sweep test; the
    flat cross-section follows the drawn road within a few centimetres."""
    n = len(st)

    def marks(i):
        return tuple((sides[side]["kind"][i % n], sides[side]["kerb"][i % n] != 0) for side in (-1, 1))

    kept = [a]
    for i in range(a + 1, b):
        last = st[kept[-1]]
        ahead = st[(i + 1) % n]
        s_ahead = ahead["s"] if i + 1 < n else st[-1]["s"] + math.hypot(st[0]["x"] - st[-1]["x"], st[0]["z"] - st[-1]["z"])
        turned = abs(((ahead["h"] - last["h"] + 180) % 360) - 180)
        if (marks(i) != marks(i - 1) or marks(i) != marks(i + 1) or s_ahead - last["s"] > COLLIDER_SPAN or
                turned > COLLIDER_TURN):
            kept.append(i)
    return kept + [b % n]


def build_colliders(desc, st, sides, base_y):
    """What the cars touch, one short stretch at a time: per stretch one collider
    for the road, its kerbs and both run-offs, whose RaceTrackGround tells the
    surface under a wheel, and one for each side's wall (on the obstacle layer)."""
    x = Cross(desc, st, sides, base_y)
    w2 = desc["roadWidth"] / 2
    objects = []
    walls = {-1: [], 1: []}
    pieces = stretches(st, sides)
    last = len(pieces) - 1
    for k, (a, b) in enumerate(pieces):
        kept = collider_stations(st, sides, a, b)
        spans = list(zip(kept[:-1], kept[1:]))
        m = MeshBuilder()
        for i, j in spans:
            x.road(m, i, j=j)
            for side, _ in SIDES:
                if x.has_kerb(side, i, j):
                    x.kerb(m, side, i, j)
                x.run_off(m, side, i, j)
        stations = []
        for i in kept:
            p = st[i]
            rx, rz = right_of(p["h"])
            stations.append({"Centre": [round(p["x"], 3), round(p["y"], 3), round(p["z"], 3)],
                             "Right": [round(rx, 6), 0, round(rz, 6)],
                             "KerbLeft": round(sides[-1]["kerb"][i], 3), "KerbRight": round(sides[1]["kerb"][i], 3)})
        ground = {"RoadHalfWidth": w2, "Stations": stations, "RoadGround": {"asset": GROUND["asphalt"]},
                  "KerbGround": {"asset": GROUND["kerb"]}, "LeftGround": {"asset": GROUND[sides[-1]["kind"][a]]},
                  "RightGround": {"asset": GROUND[sides[1]["kind"][a]]}}
        objects.append({"name": "TrackSurface%03d" % k,
                        "components": [{"type": "MeshCollider", "fields": {"mesh": m.json()}},
                                       {"type": "RaceTrackGround", "fields": ground}]})
        for side, label in SIDES:
            walls[side].append(spans)
            if len(walls[side]) == WALL_STRETCHES or k == last:
                m = MeshBuilder()
                for group in walls[side]:
                    for i, j in group:
                        x.wall(m, side, i, j)
                objects.append(collider_object("TrackWall%s%03d" % (label, k // WALL_STRETCHES), m, None, layer=8))
                walls[side] = []
    return objects


# ---- scenery ----

def dress(st, sides, w2, base_y, line_s, length):
    """The kit outside the walls: a grandstand with light masts facing the start
    line, pit buildings across from it, and woods on the landscape, all clear
    of every part of the track."""
    coarse = st[::3]

    def reach(i):
        return w2 + max(sides[-1]["width"][i], sides[1]["width"][i]) + WALL_THICKNESS

    reaches = [reach(i) for i in range(0, len(st), 3)]

    def near(x, z, margin):
        return any((x - p["x"]) ** 2 + (z - p["z"]) ** 2 < (r + margin) ** 2 for p, r in zip(coarse, reaches))

    line = pose_at(st, length, line_s)
    i_line = min(range(len(st)), key=lambda i: abs(st[i]["s"] - line["s"]))
    objs = []
    left_out = w2 + sides[-1]["width"][i_line] + WALL_THICKNESS
    right_out = w2 + sides[1]["width"][i_line] + WALL_THICKNESS
    # The stand goes on the right of the line, else on the left; each piece of
    # it must keep clear of the rest of the track.
    for side, out in ((1, right_out), (-1, left_out)):
        stand = kit.start_area("Start", line["x"], line["z"], line["h"], out, y=base_y, side=side)
        clear = [o for o in stand if not near(o["position"][0], o["position"][2], 1.0 if "Mast" in o["name"] else 4.0)]
        if any("Grandstand" in o["name"] for o in clear):
            objs += clear
            break
    rx, rz = right_of(line["h"])
    fx, fz = fwd(line["h"])
    pit_side = -1 if not any("Grandstand" in o["name"] for o in objs) or side > 0 else 1
    if pit_side > 0:
        rx, rz, left_out = -rx, -rz, right_out
    for k, along in enumerate((-40.0, 0.0, 40.0)):
        x = line["x"] - rx * (left_out + 16.0) + fx * along
        z = line["z"] - rz * (left_out + 16.0) + fz * along
        if not near(x, z, 16.0):
            objs.append(kit.place("PitGarage%d" % k, "building_hangar", x, z, line["h"] + 90.0, base_y))
    xs = [p["x"] for p in st]
    zs = [p["z"] for p in st]
    area = (min(xs) - 120.0, min(zs) - 120.0, max(xs) + 120.0, max(zs) + 120.0)
    objs += kit.scatter("Tree", kit.TREES, area, 45, 21, lambda x, z: near(x, z, 10.0), min_gap=12.0, y=base_y)
    objs += kit.scatter("Bush", kit.BUSHES, area, 15, 22, lambda x, z: near(x, z, 6.0), min_gap=8.0, y=base_y)
    return objs


# ---- routes ----

def racing_line(st, length, w2):
    """A smooth line inside the road: the lateral offsets from the centreline that
    make the line's summed squared curvature smallest (its second differences),
    kept LINE_MARGIN inside the road's edges. Such a line runs wide into a corner,
    clips the inside and runs wide out of it, as a driver takes it. Solved coarse to
    fine so the slow fourth-order smoothing reaches across whole corners."""
    lim = w2 - LINE_MARGIN
    offsets = None
    for spacing in (40.0, 20.0, 10.0, WAYPOINT_SPACING):
        count = int(round(length / spacing))
        base = [pose_at(st, length, length * i / count) for i in range(count)]
        rights = [right_of(p["h"]) for p in base]
        if offsets is None:
            off = [0.0] * count
        else:
            prev = len(offsets)
            off = []
            for i in range(count):
                u = i * prev / count
                k = int(u)
                t = u - k
                off.append(offsets[k % prev] * (1 - t) + offsets[(k + 1) % prev] * t)
        xs = [p["x"] + r[0] * o for p, r, o in zip(base, rights, off)]
        zs = [p["z"] + r[1] * o for p, r, o in zip(base, rights, off)]
        for _ in range(1200):
            for i in range(count):
                a, b, c, d = (i - 2) % count, (i - 1) % count, (i + 1) % count, (i + 2) % count
                fx = xs[a] - 4 * xs[b] + 6 * xs[i] - 4 * xs[c] + xs[d]
                fz = zs[a] - 4 * zs[b] + 6 * zs[i] - 4 * zs[c] + zs[d]
                rx, rz = rights[i]
                o = max(-lim, min(lim, off[i] - 0.08 * (fx * rx + fz * rz)))
                off[i] = o
                xs[i] = base[i]["x"] + rx * o
                zs[i] = base[i]["z"] + rz * o
        offsets = off
    return [{"x": x, "z": z, "y": p["y"], "off": o} for x, z, p, o in zip(xs, zs, base, offsets)]


def circumradius(a, b, c):
    ab = math.hypot(b["x"] - a["x"], b["z"] - a["z"])
    bc = math.hypot(c["x"] - b["x"], c["z"] - b["z"])
    ca = math.hypot(a["x"] - c["x"], a["z"] - c["z"])
    cross = abs((b["x"] - a["x"]) * (c["z"] - a["z"]) - (b["z"] - a["z"]) * (c["x"] - a["x"]))
    return 1e9 if cross < 1e-9 else ab * bc * ca / (2 * cross)


def speed_limits(points, lateral_g, cap, braking_g, reach=2):
    n = len(points)
    v = []
    for i in range(n):
        r = circumradius(points[(i - reach) % n], points[i], points[(i + reach) % n])
        v.append(min(cap, math.sqrt(lateral_g * G * r)))
    # Ahead of a corner the limit falls no faster than a car can brake, so a driver
    # that keeps to it arrives at the corner's speed.
    for _ in range(2):
        for i in range(n - 1, -1, -1):
            j = (i + 1) % n
            d = math.hypot(points[j]["x"] - points[i]["x"], points[j]["z"] - points[i]["z"])
            v[i] = min(v[i], math.sqrt(v[j] ** 2 + 2 * braking_g * G * d))
    return v


def route_object(name, rid, config, points, limits, left, right, first_id):
    children = []
    waypoints = []
    for i, p in enumerate(points):
        wid = first_id + i
        children.append({"id": wid, "name": "%s%03d" % (name[:2].upper(), i),
                         "position": [round(p["x"], 3), round(p["y"] + 0.05, 3), round(p["z"], 3)]})
        waypoints.append({"Point": {"id": wid}, "OvertakeZoneLeft": round(left[i], 2),
                          "OvertakeZoneRight": round(right[i], 2), "SpeedLimit": round(limits[i], 1)})
    return {"id": rid, "name": name,
            "components": [{"type": "AIPath", "fields": {"LoopedPath": True, "MaxSpeedLimit": 150,
                                                          "AIConfigAsset": {"asset": config}, "Waypoints": waypoints}}],
            "children": children}


# ---- scene ----

def yaw_rotation(h):
    return [0, round(h, 3), 0]


def build_scene(desc):
    lengths = segment_lengths(desc)
    st, length = build_stations(desc, lengths)
    lo, hi = desc.get("lengthRange", [0, 1e9])
    if not lo <= length <= hi:
        fail("the road is %.0f m long, outside %g..%g m" % (length, lo, hi))
    w2 = desc["roadWidth"] / 2
    sides = lateral_layout(desc, st)
    check_overlaps(st, sides, w2, length)
    base_y = min(p["y"] for p in st) - 1.5
    seg_start = {}
    acc = 0.0
    for seg, l in zip(desc["segments"], lengths):
        seg_start[seg["name"]] = (acc, l)
        acc += l

    objects = [
        # The player's car heads the list of cars, so it is the player's whatever
        # the order of the scene's objects (the first car of the list is). The
        # racer in the last-but-one slot comes second: in split screen that slot
        # is the second player's, who gets a car of their own there.
        {"name": "GameController", "components": [{"type": "GameController", "fields": {
            "AllCars": [{"id": PLAYER_ID}, {"id": RACER_FIRST_ID + desc["grid"]["slots"] - 2}]}}]},
        {"name": "Environment", "components": [{"type": "RenderEnvironment", "fields": {"fogDensity": 0.0015}}]},
        {"name": "GroundDetection",
         "components": [{"type": "GroundDetection", "fields": {"DefaultGroundConfig": {"asset": "ground_asphalt"}}}]},
        {"name": "Sun", "rotation": [48, -35, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "color": [1, 0.96, 0.9, 1], "intensity": 2.2,
                                                     "shadows": True}}]},
    ]

    # Start line, grid and boost zone on the main straight.
    main = [s for s in desc["segments"] if s.get("main")][0]
    main_s, main_len = seg_start[main["name"]]
    grid = desc["grid"]
    rows = (grid["slots"] + 1) // 2
    line_s = main_s + grid["firstGap"] + rows * grid["rowSpacing"] + 10
    boost = desc["boost"]
    if line_s + boost["from"] + boost["length"] > main_s + main_len - 40:
        fail("the main straight is too short for the grid and the boost zone")
    line = pose_at(st, length, line_s)
    gate_left = w2 + sides[-1]["width"][0]
    gate_width = 2 * (w2 + max(sides[-1]["width"][0], sides[1]["width"][0]))
    camera_p = offset_point(pose_at(st, length, line_s - 90), -(w2 + 6), 5)
    objects.append({"name": "StartCamera", "position": camera_p, "rotation": [12, round(line["h"] + 20, 3), 0],
                    "components": [{"type": "Camera", "fields": {"fieldOfView": 55, "farPlane": 1500}}]})
    del gate_left
    objects.append({"name": "StartLine", "position": offset_point(line, 0, 0), "rotation": yaw_rotation(line["h"]),
                    "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "center": [0, 2, 0],
                                                                       "size": [round(gate_width, 2), 4, 0.5]}}],
                    "children": [{"name": "StartLinePaint", "position": [0, 0.01, 0],
                                  "components": [{"type": "MeshFilter", "fields": {"mesh": {"generator": "box",
                                                                                              "size": [desc["roadWidth"], 0.01, 0.8]}}},
                                                 {"type": "MeshRenderer", "fields": {"materials": [
                                                     {"name": "line", "color": COLOURS["line"], "smoothness": 0.3}]}}]}]})
    player_id = PLAYER_ID
    racers = []
    for i in range(grid["slots"]):
        row, col = divmod(i, 2)
        s = line_s - grid["firstGap"] - row * grid["rowSpacing"] - col * grid["rowSpacing"] / 2
        p = pose_at(st, length, s)
        lateral = -grid["lateral"] if col == 0 else grid["lateral"]
        objects.append({"name": "Grid%02d" % (i + 1), "tag": "Respawn", "position": offset_point(p, lateral, 0.05),
                        "rotation": yaw_rotation(p["h"])})
        place = {"position": offset_point(p, lateral, 0.05), "rotation": yaw_rotation(p["h"])}
        if i == grid["slots"] - 1:
            # The player starts last: the AI cars ahead get away cleanly, where
            # a player still standing on pole would hold up the whole grid.
            player = dict({"id": player_id, "name": "PlayerCar", "prefab": "sportscar"}, **place)
        else:
            # The other slots hold race AI cars, the two cars in turn.
            racers.append(dict({"id": RACER_FIRST_ID + i, "name": "AICar%02d" % (i + 1),
                                "prefab": RACER_PREFABS[i % len(RACER_PREFABS)],
                                "components": [{"type": "RaceAIControl",
                                                "fields": {"AIConfigAsset": {"asset": "ai_race"}, "AIPath": {"id": 500}}}]},
                               **place))
    bz = pose_at(st, length, line_s + boost["from"] + boost["length"] / 2)
    objects.append({"name": "BoostZone", "position": offset_point(bz, 0, 0), "rotation": yaw_rotation(bz["h"]),
                    "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "center": [0, 1.5, 0],
                                                                       "size": [desc["roadWidth"] + 2 * KERB_WIDTH, 3,
                                                                                boost["length"]]}},
                                   {"type": "AITrigger", "fields": {"BoostProbability": boost["probability"]}}]})

    # The surfaces and walls, and a floor below everything that catches anything
    # thrown over a wall.
    objects += build_surfaces(desc, st, sides, base_y)
    objects += build_colliders(desc, st, sides, base_y)
    xs = [p["x"] for p in st]
    zs = [p["z"] for p in st]
    size = [max(xs) - min(xs) + 600, 1, max(zs) - min(zs) + 600]
    floor = {"name": "Landscape", "position": [round((max(xs) + min(xs)) / 2, 2), round(base_y - 0.5, 3),
                                               round((max(zs) + min(zs)) / 2, 2)],
             "components": [{"type": "BoxCollider", "fields": {"size": size}},
                            {"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": size}}},
                            {"type": "MeshRenderer", "fields": {"materials": [
                                {"name": "landscape", "color": COLOURS["landscape"], "smoothness": 0.05}]}},
                            {"type": "ObjectGroundEntity", "fields": {"GroundConfig": {"asset": "ground_grass"}}}]}
    objects.append(floor)
    objects += dress(st, sides, w2, base_y, line_s, length)

    # Routes: the racing line first, so it is the scene's default route.
    line_pts = racing_line(st, length, w2)
    limits = speed_limits(line_pts, LATERAL_G, SPEED_CAP, LIMIT_BRAKING_G)
    left = [max(0.3, w2 + p["off"] - CAR_HALF_WIDTH) for p in line_pts]
    right = [max(0.3, w2 - p["off"] - CAR_HALF_WIDTH) for p in line_pts]
    objects.append(route_object("RacingLine", 500, "ai_race", line_pts, limits, left, right, 501))
    count = int(round(length / DRIFT_SPACING))
    centre = [pose_at(st, length, length * i / count) for i in range(count)]
    drift_limits = speed_limits(centre, 1.0, 40.0, 0.5, reach=1)
    half = [w2 - CAR_HALF_WIDTH] * count
    objects.append(route_object("DriftLine", 3000, "ai_drift", centre, drift_limits, half, half, 3001))

    # The player's car at the back of the AI racers' grid; the pursuit car waits beside the track for it.
    objects.append(player)
    objects += racers
    pu = desc["pursuit"]
    ps, pl = seg_start[pu["segment"]]
    pp = pose_at(st, length, ps + pl * pu["at"])
    side = -1 if pu["side"] == "left" else 1
    i_station = min(range(len(st)), key=lambda i: abs(st[i]["s"] - pp["s"]))
    band = sides[side]["width"][i_station]
    if band < 12:
        fail("the pursuit car needs a run-off of 12 m or more beside %s" % pu["segment"])
    objects.append({"id": 101, "name": "PursuitCar", "prefab": "hatchback",
                    "position": offset_point(pp, side * (w2 + band - 5), 0.05),
                    "rotation": yaw_rotation(pp["h"] + 180 + side * 30),
                    "components": [{"type": "PursuitAIControl",
                                    "fields": {"AIConfigAsset": {"asset": "ai_pursuit"}, "TargetRB": {"id": player_id}}}]})
    info = {"length": length, "stations": len(st), "waypoints": len(line_pts), "lengths": lengths,
            "minLimit": min(limits), "maxLimit": max(limits), "height": [min(p["y"] for p in st), max(p["y"] for p in st)]}
    return {"objects": objects}, st, sides, line_pts, info


# ---- map preview ----

def write_map(path, st, sides, w2, line_pts, scale=0.5):
    xs = [p["x"] for p in st]
    zs = [p["z"] for p in st]
    pad = 40
    x0, z1 = min(xs) - pad, max(zs) + pad
    wpx = int((max(xs) - min(xs) + 2 * pad) * scale)
    hpx = int((max(zs) - min(zs) + 2 * pad) * scale)
    img = [[(40, 70, 35)] * wpx for _ in range(hpx)]

    def plot(x, z, c):
        u, v = int((x - x0) * scale), int((z1 - z) * scale)
        if 0 <= u < wpx and 0 <= v < hpx:
            img[v][u] = c

    n = len(st)
    for i in range(n):
        p = st[i]
        for side in (-1, 1):
            band = sides[side]
            steps = int((w2 + band["width"][i]) * scale * 2) + 2
            for k in range(steps + 1):
                lat = (w2 + band["width"][i]) * k / steps
                kind = band["kind"][i]
                c = (60, 60, 62) if lat <= w2 else (200, 40, 30) if lat <= w2 + band["kerb"][i] else \
                    {"grass": (70, 130, 50), "gravel": (180, 160, 120), "asphalt": (100, 100, 100)}[kind]
                q = offset_point(p, side * lat)
                plot(q[0], q[2], c)
            q = offset_point(p, side * (w2 + band["width"][i] + 0.3))
            plot(q[0], q[2], (240, 240, 240))
    for p in line_pts:
        plot(p["x"], p["z"], (255, 220, 0))
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", wpx, hpx, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("description")
    ap.add_argument("--out", help="scene file (default assets/scenes/<scene>.json)")
    ap.add_argument("--map", help="also write a top view of the layout as PNG")
    args = ap.parse_args()
    with open(args.description) as f:
        desc = json.load(f)
    scene, st, sides, line_pts, info = build_scene(desc)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = args.out or os.path.normpath(os.path.join(root, "assets", "scenes", desc["scene"] + ".json"))
    with open(out, "w") as f:
        json.dump(scene, f, separators=(",", ":"))
        f.write("\n")
    surface_looks.dress(out)
    if args.map:
        write_map(args.map, st, sides, desc["roadWidth"] / 2, line_pts)
    print("%s: %.0f m of road, %d stations, %d racing-line waypoints (limits %.1f..%.1f m/s), height %.1f..%.1f m, "
          "straights solved to %s" % (out, info["length"], info["stations"], info["waypoints"], info["minLimit"],
                                      info["maxLimit"], info["height"][0], info["height"][1],
                                      ", ".join("%.0f" % l for s, l in zip(desc["segments"], info["lengths"])
                                                if s.get("straight") == "auto")))


if __name__ == "__main__":
    main()
