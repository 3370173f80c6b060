#!/usr/bin/env python3
"""Gives the scenes' surfaces their look: the generated ground textures laid in
world space (asphalt, concrete, grass, gravel, sand, dirt) and the painted lines
on the roads, by material name.

    scripts/surface_looks.py            rewrites assets/scenes/*.json in place

scripts/close_scenes runs it on the scenes it closes, so the generators' output
gets the same looks; running it again changes nothing.
"""

import json
import pathlib

SCENES = pathlib.Path(__file__).resolve().parent.parent / "assets" / "scenes"

# Material name: (generated surface, metres per repeat). The colours stay the
# scenes' own; the texture only adds grain, wear and joints.
LOOKS = {
    "asphalt": ("asphalt", 3.0),
    "runupstrip": ("asphalt", 3.0),
    "secondlane": ("asphalt", 3.0),
    "apron": ("asphalt", 3.0),
    "grass": ("grass", 4.0),
    "landscape": ("grass", 4.0),
    "hills": ("grass", 4.0),
    "gravel": ("gravel", 2.5),
    "sand": ("sand", 3.0),
    "dirt": ("dirt", 3.5),
    "concrete": ("concrete", 4.0),
    "wallapron": ("concrete", 4.0),
    "ramp": ("concrete", 3.0),
    "floor": ("concrete", 5.0),
    "wall": ("concrete", 3.0),
    "wall concrete": ("concrete", 3.0),
    "barrier concrete": ("concrete", 3.0),
    "building": ("concrete", 6.0),
    "kerb_red": ("concrete", 2.0),
    "kerb_white": ("concrete", 2.0),
}

# Box roads that carry painted lines, per scene: (object name prefix or
# material name, lanes); the first that matches counts. A box's top face has u
# along X and v along Z: a road along Z has u across it, one along X is marked
# along u. (Generated roads with UVs of their own carry their lines already.)
MARKED = {
    "proving_ground": [("Straight", 4), ("RoadBehindStart", 4), ("RoadRunOff", 4)],
    "crash_test": [("runupstrip", 2), ("secondlane", 1)],
    "mp1": [("HighwayLink", 2), ("Highway", 4), ("TownStreet", 2), ("TownAvenue", 2), ("ParkingExit", 2),
            ("HillLink", 2), ("StuntLink", 2)],
}


def box_size(obj):
    for c in obj.get("components", []):
        if c.get("type") == "MeshFilter":
            mesh = c.get("fields", {}).get("mesh", {})
            if isinstance(mesh, dict) and mesh.get("generator") == "box":
                return mesh.get("size")
    return None


def lanes_for(scene, obj, material):
    for key, lanes in MARKED.get(scene, []):
        if str(obj.get("name", "")).startswith(key) or material.get("name") == key:
            return lanes
    return 0


def dress_objects(scene, objects):
    changed = 0
    for obj in objects:
        for c in obj.get("components", []):
            if c.get("type") != "MeshRenderer":
                continue
            for m in c.get("fields", {}).get("materials", []) or []:
                if not isinstance(m, dict) or m.get("name") not in LOOKS:
                    continue
                surface, tiling = LOOKS[m["name"]]
                want = {"texture": "generated:" + surface, "worldTiling": tiling}
                lanes = lanes_for(scene, obj, m)
                size = box_size(obj)
                if lanes and size:
                    along_x = size[0] > size[2]
                    want["markingLanes"] = lanes
                    want["markingScale"] = [size[2], size[0]] if along_x else [size[0], size[2]]
                    if along_x:
                        want["markingAlongU"] = True
                for k, v in want.items():
                    if m.get(k) != v:
                        m[k] = v
                        changed += 1
        changed += dress_objects(scene, obj.get("children", []))
    return changed


def dress(path):
    path = pathlib.Path(path)
    text = path.read_text()
    doc = json.loads(text)
    if "objects" not in doc:
        return 0
    changed = dress_objects(path.stem, doc["objects"])
    if changed:
        compact = text.count("\n") <= 1
        sorted_keys = json.dumps(json.loads(text), indent=1, sort_keys=True) + "\n" == text
        trailing = "\n" if text.endswith("\n") else ""
        if compact:
            path.write_text(json.dumps(doc, separators=(",", ":")) + trailing)
        else:
            path.write_text(json.dumps(doc, indent=1, sort_keys=sorted_keys) + trailing)
    return changed


if __name__ == "__main__":
    for p in sorted(SCENES.glob("*.json")):
        if p.name == "build.json":
            continue
        n = dress(p)
        print(f"{p.stem}: {n} fields set")
