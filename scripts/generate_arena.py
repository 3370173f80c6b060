#!/usr/bin/env python3
"""Builds the car-smashing arena "MobileScene".

    scripts/generate_arena.py [--out FILE]   then   scripts/close_scenes

A 180 m square concrete floor walled in by close_scenes, with a ring of
concrete blocks inside the walls, launch ramps towards the middle, stacks of
barrels and rows of cones, a barrier sliding across the middle, and parked cars
of both kinds to hit. The player's car starts in the south-west corner.
"""

import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_world as gw  # noqa: E402  (pads, solids, props)
import scenery_kit as kit  # noqa: E402  (the scenery kit)

HALF = 90.0


def build():
    objects = [
        {"name": "GameController", "components": [{"type": "GameController"}]},
        {"name": "Ads", "components": [{"type": "InterstitialAds"}]},
        {"name": "Environment", "components": [{"type": "RenderEnvironment", "fields": {"fogDensity": 0.002}}]},
        {"name": "GroundDetection",
         "components": [{"type": "GroundDetection", "fields": {"DefaultGroundConfig": {"asset": "ground_concrete"}}}]},
        {"name": "Sun", "rotation": [55, -35, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "color": [1, 0.96, 0.9, 1],
                                                     "intensity": 2.3, "shadows": True}}]},
        gw.pad("ArenaFloor", 0.0, 0.0, 2 * HALF, 2 * HALF, "concrete"),
    ]
    # Blocks along the inside of the walls, with gaps to weave through.
    n = 0
    for side in range(4):
        for k in range(-3, 4):
            along, across = k * 24.0, HALF - 6.0
            x, z = [(along, across), (across, along), (along, -across), (-across, along)][side]
            size = [8.0, 1.4, 2.0] if side % 2 == 0 else [2.0, 1.4, 8.0]
            objects.append(gw.solid("Block%02d" % n, [x, 0.7, z], size, "wall"))
            n += 1
    # Launch ramps pointing at the middle from four directions.
    for k, (x, z, yaw) in enumerate(((0.0, -55.0, 0.0), (55.0, 0.0, -90.0), (0.0, 55.0, 180.0), (-55.0, 0.0, 90.0))):
        length, angle = 12.0, 13.0
        h = length * math.sin(math.radians(angle))
        objects.append(gw.solid("Ramp%d" % k, [x, h / 2 - 0.25, z], [7.0, 0.5, length], "ramp",
                                rotation=[-angle, yaw, 0], ground="concrete", layer=None))
    # Barrel stacks and cone rows.
    b = 0
    for cx, cz in ((-30.0, -30.0), (30.0, 30.0), (30.0, -30.0), (-30.0, 30.0)):
        for i in range(3):
            for j in range(3):
                objects.append(gw.barrel("Barrel%02d" % b, cx + i * 0.7, cz + j * 0.7))
                b += 1
    for i in range(16):
        objects.append(gw.cone("Cone%02d" % i, -40.0 + i * 5.0, -12.0))
        objects.append(gw.cone("ConeB%02d" % i, -40.0 + i * 5.0, 12.0))
    # A barrier sliding across the middle.
    objects.append({"name": "MovingBarrier", "layer": gw.OBSTACLE_LAYER, "position": [-20, 0.6, 0],
                    "components": [{"type": "RigidBody", "fields": {"mass": 2000, "isKinematic": True}},
                                   {"type": "BoxCollider", "fields": {"size": [6, 1.2, 0.6]}},
                                   {"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": [6, 1.2, 0.6]}}},
                                   {"type": "MeshRenderer", "fields": {"materials": [
                                       {"name": "barrier", "color": [0.9, 0.85, 0.1, 1], "smoothness": 0.3}]}},
                                   {"type": "MoveRB", "fields": {"StartPosition": [-20, 0.6, 0], "EndPosition": [20, 0.6, 0],
                                                                 "Speed": 4, "UseRBMovePosition": True}}]})
    # The crowd and the lights: light masts in the four corners, grandstands
    # beyond the north and south walls looking in, trees behind them.
    for k, (x, z) in enumerate(((-87.0, -87.0), (87.0, -87.0), (-87.0, 87.0), (87.0, 87.0))):
        objects.append(kit.place("CornerLightMast%d" % k, "light_mast", x, z, 45.0 if x < 0 else -45.0, 0.0))
    for k, (z, yaw) in enumerate(((HALF + 8.0, 180.0), (-HALF - 8.0, 0.0))):
        for j, x in enumerate((-45.0, 0.0, 45.0)):
            objects.append(kit.place("Stand%d%d" % (k, j), "grandstand", x, z, yaw))
    objects += kit.scatter("Tree", kit.TREES, (-HALF - 30.0, -HALF - 30.0, HALF + 30.0, HALF + 30.0), 40, 41,
                           lambda x, z: max(abs(x), abs(z)) < HALF + 16.0, min_gap=9.0)
    # The player first (the game controller takes the first car), then the cars to hit.
    objects.append({"name": "StartPosition", "tag": "Respawn", "position": [-70, 0.05, -70], "rotation": [0, 45, 0]})
    objects.append({"name": "StartPosition2", "tag": "Respawn", "position": [-62, 0.05, -74], "rotation": [0, 45, 0]})
    objects.append({"name": "PlayerCar", "prefab": "sportscar", "position": [-70, 0.05, -70], "rotation": [0, 45, 0]})
    parked = [(-10.0, 35.0, 90.0, "hatchback"), (-4.0, 35.0, 90.0, "sportscar"), (2.0, 35.0, 90.0, "hatchback"),
              (40.0, -45.0, 0.0, "sportscar"), (40.0, -38.0, 0.0, "hatchback"), (-45.0, 45.0, 30.0, "sportscar"),
              (60.0, 20.0, 270.0, "hatchback")]
    for k, (x, z, yaw, prefab) in enumerate(parked):
        objects.append({"name": "Target%d" % k, "prefab": prefab, "position": [x, 0.05, z], "rotation": [0, yaw, 0]})
    return {"objects": objects}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", help="scene file (default assets/scenes/MobileScene.json)")
    args = ap.parse_args()
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    out = args.out or os.path.join(root, "assets", "scenes", "MobileScene.json")
    with open(out, "w") as f:
        json.dump(build(), f, separators=(",", ":"))
        f.write("\n")
    print(out)


if __name__ == "__main__":
    main()
