/*
 * Reads the driving line and the start gate out of a loaded scene. The route's component is found
 * by its type name and its fields are read as JSON through reflection, so this code needs no
 * declaration of the AI type. The waypoint references in that JSON are then resolved by object
 * name to world positions.
 */
#include "app/race_route.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"

namespace app {

namespace {

engine::Component* componentNamed(engine::SceneObject& o, const std::string& type) {
    for (const auto& c : o.components())
        if (type == c->typeName()) return c.get();
    return nullptr;
}

// Depth first, the root included, so among equal names the first in child order wins.
engine::SceneObject* descendantNamed(engine::SceneObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (engine::Transform* child : root.transform().children())
        if (engine::SceneObject* o = descendantNamed(child->object(), name)) return o;
    return nullptr;
}

}  // namespace

bool findRacingRoute(engine::Scene& scene, RacingRoute& out, std::string& error) {
    // Clears what an earlier call left, since waypoints are appended below. On failure `out` may
    // still hold the object and a single waypoint.
    out = RacingRoute{};
    engine::SceneObject* route = scene.find("RacingLine");
    if (!route)
        for (const auto& o : scene.objects())
            if (o && !o->destroyPending() && componentNamed(*o, "AIPath")) {
                route = o.get();
                break;
            }
    if (!route) {
        error = "the scene has no racing route (an object \"RacingLine\" or one with an AIPath)";
        return false;
    }
    out.object = route;
    if (engine::Component* path = componentNamed(*route, "AIPath")) {
        const engine::Json fields = engine::writeFields([path](engine::Fields& f) { path->reflect(f); });
        // A missing or non-boolean value keeps the default, a looped route.
        if (fields.contains("LoopedPath") && fields["LoopedPath"].is_boolean()) out.looped = fields["LoopedPath"].get<bool>();
        if (fields.contains("Waypoints") && fields["Waypoints"].is_array()) {
            for (const auto& w : fields["Waypoints"]) {
                // A reference reads back as "Object" or "Object:Component".
                const engine::Json point = w.is_object() && w.contains("Point") ? w["Point"] : engine::Json();
                glm::vec3 p(0.0f);  // a waypoint without a point counts as the origin
                if (point.is_string()) {
                    const std::string ref = point.get<std::string>();
                    // Without a colon, find gives npos and substr keeps the whole text:
                    // "P3:Transform" and "P3" both give "P3".
                    const std::string name = ref.substr(0, ref.find(':'));
                    // The route's own subtree goes first, so an object of the same name elsewhere
                    // in the scene cannot take the waypoint's place.
                    engine::SceneObject* o = descendantNamed(*route, name);
                    if (!o) o = scene.find(name);
                    if (o) p = o->transform().position();
                }
                // Added even when the name was not found, so the list keeps one entry per
                // waypoint, in order.
                out.waypoints.push_back(p);
            }
        }
    } else {
        for (engine::Transform* child : route->transform().children()) out.waypoints.push_back(child->position());
    }
    if (out.waypoints.size() < 2) {
        error = "the racing route \"" + route->name() + "\" has fewer than two waypoints";
        return false;
    }
    return true;
}

bool findStartLine(engine::Scene& scene, LapGate& out, std::string& error) {
    engine::SceneObject* line = scene.find("StartLine");
    auto* box = line ? line->getComponent<engine::BoxCollider>() : nullptr;
    if (!box) {
        error = "the scene has no start line (an object \"StartLine\" with a box collider across the road)";
        return false;
    }
    // `out` is written only from here on; a failed search leaves the caller's gate as it was.
    const glm::vec3 size = box->size();
    out = LapGate::at(line->transform().position(), line->transform().rotation(), size.x, size.y);
    return true;
}

}  // namespace app
