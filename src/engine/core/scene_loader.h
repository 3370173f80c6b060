#pragma once
// Builds objects from scene and prefab documents.
//
//   {"objects": [
//     {"id": 1, "name": "Car", "prefab": "hatchback",      (optional: an instance of a template)
//      "parent": 7,                                         (or nest objects under "children")
//      "active": true, "layer": 0, "tag": "Untagged",
//      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "Wheel", "enabled": true, "fields": {...}}],
//      "overrides": [{"path": "Body/WheelFL", "type": "Wheel", "fields": {...}}],
//      "children": [ ...objects... ]}
//   ]}
//
// On a prefab instance, "components" entries whose type the instance root
// already has set fields on that component; other types are added.
// Bad pieces are logged with the file and JSON path and skipped; the rest loads.
//
// Objects nest at most kMaxObjectDepth levels (a root is level 1). Nested "children" past that
// are left out; a chain of "parent" links past it is cut there, the cut object becoming a root.
// Either is logged at its place. A "position" or "scale" component past +-kMaxPlaceMagnitude,
// or an Euler angle past +-kMaxEulerDegrees, is logged and the object keeps its value.

#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/scene.h"

namespace engine {

inline constexpr int kMaxObjectDepth = 64;
// Largest |component| of an object's "position" (metres) and "scale".
inline constexpr long long kMaxPlaceMagnitude = 1000000;

// Builds the document's objects staged in `scene` and returns the roots in file
// order. The caller brings them to life (or keeps them as templates).
std::vector<SceneObject*> buildObjects(const Json& document, Scene& scene, ReadContext& ctx);

// Applies one component entry ({"type", "enabled", "fields"}) to an object.
Component* applyComponentEntry(SceneObject& object, const Json& entry, ReadContext& ctx, bool preferExisting);

}  // namespace engine
