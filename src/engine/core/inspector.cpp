/*
 * Builds a JSON tree from live scene objects: describeScene starts at each root not pending
 * destruction, and describeObject recurses through the transform's children.
 */
#include "engine/core/inspector.h"

#include "engine/math/math.h"

namespace engine {

Json describeObject(const SceneObject& object) {
    Json o;
    o["name"] = object.name();
    o["active"] = object.activeSelf();
    o["layer"] = object.layer();
    o["tag"] = object.tag();
    o["position"] = FieldTraits<glm::vec3>::write(object.transform().position());
    o["rotation"] = FieldTraits<glm::vec3>::write(quatToEuler(object.transform().rotation()));
    Json comps = Json::array();
    for (const auto& c : object.components()) {
        // reflect is not const because the same field list also serves loading, so it needs a
        // mutable pointer even though the object is const here.
        Component* raw = c.get();
        // Each inner pair starts with a string, so the braces build a JSON object, not an array.
        comps.push_back({{"type", raw->typeName()},
                         {"enabled", raw->enabled()},
                         {"fields", writeFields([raw](Fields& f) { raw->reflect(f); })}});
    }
    o["components"] = std::move(comps);
    Json children = Json::array();
    for (const Transform* t : object.transform().children()) children.push_back(describeObject(t->object()));
    // A leaf has no "children" key, while "components" is present even when empty.
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

Json describeScene(const Scene& scene) {
    Json objects = Json::array();
    for (const SceneObject* r : scene.rootObjects())
        if (!r->destroyPending()) objects.push_back(describeObject(*r));
    return Json{{"objects", std::move(objects)}};
}

}  // namespace engine
