"""The scenery kit for the scene scripts: the prefabs of assets/prefabs/scenery/
and helpers that place copies of them.

    import scenery_kit as kit
    objects += kit.posts_along("RoadPost", [(x, z), ...], spacing=25, offset=13)

Every object a helper makes is named with a prefix of SCENERY_PREFIX, so a
script that dresses a scene in place (scripts/dress_scenes) can take away what
an earlier run added. The prefabs are written by write_prefabs(); each copy of
a prefab shares its mesh and materials, so a row of posts is one mesh drawn
many times. Scenery a car can hit carries a collider on the obstacle layer.
"""

import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
PREFABS = ROOT / "assets" / "prefabs" / "scenery"
SCENERY_PREFIX = "Scenery"
OBSTACLE_LAYER = 8


def _mat(name, colour, smoothness=0.2, emission=None):
    m = {"name": name, "color": list(colour), "smoothness": smoothness}
    if emission is not None:
        m["emission"] = list(emission)
    return m


WHITE = _mat("post white", (0.92, 0.92, 0.9, 1), 0.35)
BLACK = _mat("post band", (0.06, 0.06, 0.06, 1), 0.4)
CONCRETE = _mat("barrier concrete", (0.68, 0.67, 0.63, 1), 0.1)
STEEL = _mat("galvanised steel", (0.62, 0.64, 0.66, 1), 0.55)
BARK = _mat("bark", (0.32, 0.22, 0.14, 1), 0.05)
NEEDLES = _mat("needles", (0.12, 0.3, 0.14, 1), 0.05)
LEAVES = _mat("leaves", (0.24, 0.44, 0.16, 1), 0.05)
BUSH = _mat("bush leaves", (0.2, 0.38, 0.13, 1), 0.05)
LAMP = _mat("floodlight", (1.0, 0.98, 0.9, 1), 0.6, emission=(2.2, 2.1, 1.8, 1))
BOARD_WHITE = _mat("sign white", (0.95, 0.95, 0.93, 1), 0.3)
BOARD_BLUE = _mat("sign blue", (0.1, 0.28, 0.62, 1), 0.3)
WALL_CREAM = _mat("render cream", (0.82, 0.77, 0.66, 1), 0.1)
WALL_GREY = _mat("cladding grey", (0.56, 0.58, 0.6, 1), 0.25)
WALL_BRICK = _mat("brick", (0.55, 0.3, 0.22, 1), 0.05)
GLASS = _mat("window glass", (0.16, 0.22, 0.28, 1), 0.8)
ROOF_DARK = _mat("roof dark", (0.22, 0.2, 0.2, 1), 0.15)
ROOF_TILE = _mat("roof tiles", (0.52, 0.2, 0.14, 1), 0.1)
SEATS = _mat("seats", (0.12, 0.32, 0.7, 1), 0.35)


def _box_collider(size, centre):
    return {"type": "BoxCollider", "fields": {"size": [round(v, 3) for v in size], "center": [round(v, 3) for v in centre]}}


def _prefab(name, mesh, materials, collider=None, shadows=True):
    components = [
        {"type": "MeshFilter", "fields": {"mesh": mesh}},
        {"type": "MeshRenderer", "fields": {"materials": materials, "castShadows": shadows}},
    ]
    if collider:
        components.append(collider)
    obj = {"id": 1, "name": name, "components": components}
    if collider:
        obj["layer"] = OBSTACLE_LAYER
    return {"objects": [obj]}


def _post_row(count, spacing):
    """`count` posts `spacing` apart along +z as one mesh, each post with a
    collider of its own on a child (a car hits the post, not the gap)."""
    doc = _prefab("MarkerPostRow", {"generator": "scenery_marker_post_row", "count": count, "spacing": spacing,
                                    "height": 1.0}, [WHITE, BLACK], shadows=False)
    doc["objects"][0]["children"] = [
        {"name": "Post", "layer": OBSTACLE_LAYER, "position": [0, 0, round(spacing * i, 3)],
         "components": [_box_collider((0.1, 1.0, 0.1), (0, 0.5, 0))]} for i in range(count)]
    return doc


# Stretches of posts by spacing: (prefab, posts in it). A straight run of posts
# at one of these spacings is laid in such stretches, the rest one by one.
POST_ROWS = {25.0: ("marker_post_row25", 10), 20.0: ("marker_post_row20", 8)}


# Prefab name -> document. Sizes here and in the colliders follow the generators
# in src/scenery (a post is 0.1 m square, a barrier 0.6 m at the foot, ...).
KIT = {
    "marker_post": _prefab("MarkerPost", {"generator": "scenery_marker_post", "height": 1.0}, [WHITE, BLACK],
                           _box_collider((0.1, 1.0, 0.1), (0, 0.5, 0)), shadows=False),
    "marker_post_row25": _post_row(10, 25.0),
    "marker_post_row20": _post_row(8, 20.0),
    "sign_board": _prefab("SignBoard", {"generator": "scenery_sign", "width": 2.4, "height": 1.2, "clearance": 1.4},
                          [STEEL, BOARD_WHITE], _box_collider((1.8, 2.6, 0.1), (0, 1.3, -0.03)), shadows=False),
    "sign_board_blue": _prefab("SignBoardBlue", {"generator": "scenery_sign", "width": 3.0, "height": 1.5, "clearance": 1.6},
                               [STEEL, BOARD_BLUE], _box_collider((2.2, 3.1, 0.1), (0, 1.55, -0.03)), shadows=False),
    "barrier_concrete_long": _prefab("ConcreteBarrier", {"generator": "scenery_barrier", "length": 20.0}, [CONCRETE],
                                     _box_collider((0.5, 0.8, 20.0), (0, 0.4, 0))),
    "barrier_concrete": _prefab("ConcreteBarrier", {"generator": "scenery_barrier", "length": 4.0}, [CONCRETE],
                                _box_collider((0.5, 0.8, 4.0), (0, 0.4, 0))),
    "guard_rail": _prefab("GuardRail", {"generator": "scenery_guard_rail", "length": 4.0}, [STEEL],
                          _box_collider((0.3, 0.75, 4.0), (0.05, 0.375, 0)), shadows=False),
    "light_mast": _prefab("LightMast", {"generator": "scenery_light_mast", "height": 18.0}, [STEEL, LAMP],
                          _box_collider((0.44, 18.0, 0.44), (0, 9.0, 0))),
    "tree_conifer_a": _prefab("Conifer", {"generator": "scenery_tree", "kind": "conifer", "height": 9.0, "seed": 3},
                              [BARK, NEEDLES], _box_collider((0.5, 3.0, 0.5), (0, 1.5, 0))),
    "tree_conifer_b": _prefab("Conifer", {"generator": "scenery_tree", "kind": "conifer", "height": 12.0, "seed": 11},
                              [BARK, NEEDLES], _box_collider((0.6, 3.0, 0.6), (0, 1.5, 0))),
    "tree_broadleaf_a": _prefab("Broadleaf", {"generator": "scenery_tree", "kind": "broadleaf", "height": 8.0, "seed": 5},
                                [BARK, LEAVES], _box_collider((0.5, 3.0, 0.5), (0, 1.5, 0))),
    "tree_broadleaf_b": _prefab("Broadleaf", {"generator": "scenery_tree", "kind": "broadleaf", "height": 10.0, "seed": 23},
                                [BARK, LEAVES], _box_collider((0.6, 3.0, 0.6), (0, 1.5, 0))),
    "bush_a": _prefab("Bush", {"generator": "scenery_bush", "size": 1.6, "seed": 2}, [BUSH], shadows=False),
    "bush_b": _prefab("Bush", {"generator": "scenery_bush", "size": 2.4, "seed": 9}, [BUSH], shadows=False),
    "building_office": _prefab("Office", {"generator": "scenery_building", "width": 22, "depth": 14, "height": 15,
                                          "floors": 4, "roof": "flat"}, [WALL_GREY, GLASS, ROOF_DARK],
                               _box_collider((22, 15, 14), (0, 7.5, 0))),
    "building_hangar": _prefab("Hangar", {"generator": "scenery_building", "width": 30, "depth": 20, "height": 7,
                                          "floors": 1, "roof": "gable"}, [WALL_CREAM, GLASS, ROOF_DARK],
                               _box_collider((30, 7, 20), (0, 3.5, 0))),
    "building_house": _prefab("House", {"generator": "scenery_building", "width": 9, "depth": 8, "height": 6,
                                        "floors": 2, "roof": "gable"}, [WALL_BRICK, GLASS, ROOF_TILE],
                              _box_collider((9, 6, 8), (0, 3, 0))),
    "grandstand": _prefab("Grandstand", {"generator": "scenery_grandstand", "length": 40, "rows": 10},
                          [CONCRETE, SEATS, ROOF_DARK], _box_collider((40, 8.5, 8.8), (0, 4.25, 0))),
}

# Dust from a loose prop when it is hit or knocked over (src/effects/prop_dust.h).
PROP_DUST = {"type": "PropDust", "fields": {"Dust": {"prefab": "particles_prop_dust"}, "MinImpactSpeed": 2.0,
                                            "MaxPuffs": 14, "KnockOverPuffs": 8, "KnockOverAngle": 55}}


def with_dust(prop):
    """The prop object with its PropDust component (once)."""
    comps = prop.setdefault("components", [])
    if not any(c.get("type") == "PropDust" for c in comps):
        comps.append(json.loads(json.dumps(PROP_DUST)))
    return prop


TREES = ("tree_conifer_a", "tree_broadleaf_a", "tree_conifer_b", "tree_broadleaf_b")
BUSHES = ("bush_a", "bush_b")


def write_prefabs():
    PREFABS.mkdir(parents=True, exist_ok=True)
    for name, doc in KIT.items():
        (PREFABS / (name + ".json")).write_text(json.dumps(doc, indent=1) + "\n")


def _r(v):
    return round(float(v), 3)


def place(name, kind, x, z, yaw=0.0, y=0.0):
    """One copy of a kit prefab, standing at (x, y, z), turned by yaw degrees."""
    if kind not in KIT:
        raise ValueError("no such scenery piece: " + kind)
    obj = {"name": SCENERY_PREFIX + name, "prefab": "scenery/" + kind, "position": [_r(x), _r(y), _r(z)]}
    if yaw:
        obj["rotation"] = [0, _r(yaw), 0]
    return obj


def _polyline_stations(points, spacing, closed, start=0.0):
    """(x, z, heading in degrees) every `spacing` metres along a polyline."""
    pts = list(points) + ([points[0]] if closed else [])
    out, carry = [], start
    for (x0, z0), (x1, z1) in zip(pts, pts[1:]):
        seg = math.hypot(x1 - x0, z1 - z0)
        if seg < 1e-9:
            continue
        heading = math.degrees(math.atan2(x1 - x0, z1 - z0))
        d = carry
        while d < seg:
            t = d / seg
            out.append((x0 + (x1 - x0) * t, z0 + (z1 - z0) * t, heading))
            d += spacing
        carry = d - seg
    return out


def posts_along(name, points, spacing, offset, closed=False, kind="marker_post", sides=(-1, 1), y=0.0, skip=None):
    """Marker posts `offset` metres left and right of a centreline, every `spacing`
    metres: the even beat of posts going by is what tells a driver his speed.
    `skip(x, z)` true leaves a place out (a junction, a building). Where a whole
    stretch of POST_ROWS posts runs straight and unbroken it is one piece."""
    row_kind, row_len = POST_ROWS.get(float(spacing), (None, 0)) if kind == "marker_post" else (None, 0)
    stations = _polyline_stations(points, spacing, closed)
    objects = []
    for side in sides:
        places = []
        for x, z, heading in stations:
            h = math.radians(heading)
            px, pz = x + math.cos(h) * offset * side, z - math.sin(h) * offset * side
            places.append(None if skip and skip(px, pz) else (px, pz, heading))
        label = "R" if side > 0 else "L"
        i = 0
        while i < len(places):
            run = places[i:i + row_len] if row_kind else []
            if (row_kind and len(run) == row_len and all(run) and
                    all(abs(p[2] - run[0][2]) < 1e-6 for p in run)):
                objects.append(place("%s%sRow%03d" % (name, label, i), row_kind, run[0][0], run[0][1], run[0][2], y))
                i += row_len
                continue
            if places[i]:
                px, pz, heading = places[i]
                objects.append(place("%s%s%03d" % (name, label, i), kind, px, pz, heading, y))
            i += 1
    return objects


def barriers_along(name, points, offset, closed=False, kind="barrier_concrete", length=4.0, side=1):
    """Barrier pieces end to end along a line, `offset` metres to its right (side 1) or left (-1)."""
    objects = []
    for i, (x, z, heading) in enumerate(_polyline_stations(points, length, closed, start=length / 2)):
        h = math.radians(heading)
        px, pz = x + math.cos(h) * offset * side, z - math.sin(h) * offset * side
        yaw = heading + 180.0 if side > 0 else heading  # the rail faces the road
        objects.append(place("%s%03d" % (name, i), kind, px, pz, yaw))
    return objects


def scatter(name, kinds, area, count, seed, keep_out=None, min_gap=6.0, y=0.0):
    """`count` plants (or any pieces) spread over a rectangle (x0, z0, x1, z1),
    turned at random, never nearer than min_gap to each other; keep_out(x, z)
    true refuses a place (the road, a building). The same seed, the same wood."""
    state = seed * 2654435761 % 4294967296 or 1

    def rnd():
        nonlocal state
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        return (state >> 8) / float(1 << 24)

    x0, z0, x1, z1 = area
    placed, objects, tries = [], [], 0
    while len(placed) < count and tries < count * 30:
        tries += 1
        x, z = x0 + (x1 - x0) * rnd(), z0 + (z1 - z0) * rnd()
        kind, yaw = kinds[int(rnd() * len(kinds)) % len(kinds)], rnd() * 360.0
        if keep_out and keep_out(x, z):
            continue
        if any((x - px) ** 2 + (z - pz) ** 2 < min_gap * min_gap for px, pz in placed):
            continue
        placed.append((x, z))
        objects.append(place("%s%03d" % (name, len(objects)), kind, x, z, yaw, y))
    return objects


def start_area(name, x, z, yaw, road_half_width, y=0.0, side=1):
    """A grandstand facing the road with light masts at both ends, beside a
    start line at (x, z) on a road heading `yaw` degrees; placed on the right
    of the road (side -1: the left), `road_half_width` plus a margin out."""
    h = math.radians(yaw if side > 0 else yaw + 180.0)
    yaw = math.degrees(h)
    right = (math.cos(h), -math.sin(h))
    fwd = (math.sin(h), math.cos(h))
    out = road_half_width + 9.0
    gx, gz = x + right[0] * out, z + right[1] * out
    objects = [place(name + "Grandstand", "grandstand", gx, gz, yaw - 90.0, y)]
    for k, along in enumerate((-26.0, 26.0)):
        mx = x + right[0] * (road_half_width + 4.0) + fwd[0] * along
        mz = z + right[1] * (road_half_width + 4.0) + fwd[1] * along
        objects.append(place("%sLightMast%d" % (name, k), "light_mast", mx, mz, yaw - 90.0, y))
    return objects


def strip(objects):
    """The scene's objects without what the kit put there earlier."""
    return [o for o in objects if not str(o.get("name", "")).startswith(SCENERY_PREFIX)]
