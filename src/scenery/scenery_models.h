#pragma once
// The scenery kit's mesh generators, by the names scenes give them:
//   {"generator": "scenery_marker_post", "height": 1}
//   {"generator": "scenery_marker_post_row", "count": 10, "spacing": 25, "height": 1}
//   {"generator": "scenery_sign", "width": 2, "height": 1, "clearance": 1.2}
//   {"generator": "scenery_barrier", "length": 4}
//   {"generator": "scenery_guard_rail", "length": 4}
//   {"generator": "scenery_light_mast", "height": 18}
//   {"generator": "scenery_tree", "kind": "conifer" | "broadleaf", "height": 8, "seed": 1}
//   {"generator": "scenery_bush", "size": 1.5, "seed": 1}
//   {"generator": "scenery_building", "width": 12, "depth": 10, "height": 9, "floors": 3, "roof": "flat" | "gable"}
//   {"generator": "scenery_grandstand", "length": 30, "rows": 8}
// The kit's prefabs (assets/prefabs/scenery/) wrap each in a renderer with its
// materials and, where a car can hit it, a collider; every copy of a prefab
// shares one mesh, so a row of posts is one mesh drawn many times.

namespace scenery {

void registerSceneryModelGenerators();

}  // namespace scenery
