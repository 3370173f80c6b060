#pragma once
// The scuff marks of a scene, shared by every vehicle: copies of a mark
// template made as they are needed, up to a cap, and then reused oldest first,
// so a long scrape or a demolition derby never piles up marks. They belong to
// the scene, not to a car: a respawned car's marks stay on the wall and fade.

#include <deque>
#include <unordered_map>

#include "effects/scuff_decal.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"

namespace effects {

class ScuffPool : public engine::SceneSystem {
public:
    explicit ScuffPool(engine::Scene& scene) : scene_(&scene) {}

    // A mark to lay, made from `source` (an object with a ScuffDecal): a hidden
    // one of the pool, a new copy while fewer than `cap` exist, else the oldest.
    // nullptr when `source` carries no ScuffDecal.
    ScuffDecal* Take(const engine::SceneObject& source, int cap);
    // The marks of that template alive in the scene, showing or not.
    int Count(const engine::SceneObject& source) const;
    int Showing(const engine::SceneObject& source) const;

private:
    engine::Scene* scene_;
    engine::Handle<engine::SceneObject> root_;
    // Per template, its copies in the order they were last laid (oldest first).
    std::unordered_map<const engine::SceneObject*, std::deque<engine::Handle<ScuffDecal>>> marks_;
};

}  // namespace effects
