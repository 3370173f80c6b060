#pragma once
// A readable dump of objects and their components' fields, built from the same
// field lists that loading and cloning use. For debugging and tuning.

#include "engine/core/reflection.h"
#include "engine/core/scene.h"

namespace engine {

// {"name", "active", "layer", "tag", "position", "rotation", "components": [{"type", "enabled", "fields"}], "children": [...]}
Json describeObject(const SceneObject& object);
// {"objects": [...]} with the root objects in creation order.
Json describeScene(const Scene& scene);

}  // namespace engine
