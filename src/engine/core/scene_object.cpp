/*
 * Changes a scene object's state and reports activity, parent and component changes to its scene
 * once the new state is stored, so the scene reads current values. Requests that break a rule are
 * logged and leave the object as it was. Layer changes only raise a global counter, which systems
 * holding copies can compare.
 */
#include "engine/core/scene_object.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
std::uint64_t g_objectSerial = 0;
std::uint64_t g_layerChanges = 0;
}

// The serial is raised before use, so the first object gets 1.
SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), serial_(++g_objectSerial), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::warning(str("Layer ", layer, " of \"", name_, "\" is outside 0..31; kept ", layer_));
        return;
    }
    // Setting the same layer again leaves the counter alone.
    if (layer != layer_) ++g_layerChanges;
    layer_ = layer;
}

std::uint64_t SceneObject::layerChanges() { return g_layerChanges; }

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    scene_->activityChanged(*this);
}

SceneObject* SceneObject::parent() const {
    return transform_.parent() ? &transform_.parent()->object() : nullptr;
}

bool SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    // A null parent skips this test and makes the object a root.
    if (parent && &parent->scene() != scene_) {
        log::error(str("Cannot parent \"", name_, "\" to an object of another scene"));
        return false;
    }
    if (!transform_.setParent(parent ? &parent->transform() : nullptr, keepWorldPose)) {
        log::error(str("Cannot parent \"", name_, "\" to its own descendant"));
        return false;
    }
    scene_->parentChanged(*this);
    return true;
}

void SceneObject::setSurvivesSceneLoad(bool survive) {
    if (survive && parent()) {
        log::warning(str("Only root objects can survive a scene load: \"", name_, "\" has a parent"));
        return;
    }
    survivesLoad_ = survive;
}

Component* SceneObject::addComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    Component* c = component.get();
    // The owner must be set before the scene hears of the component.
    c->object_ = this;
    components_.push_back(std::move(component));
    scene_->componentAdded(*c);
    return c;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // "Body//WheelFL" yields "Body", an empty part that is skipped, then "WheelFL"; an empty
        // path returns this transform.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // Among children of equal name the first wins, with no backtracking if the rest of the
        // path fails below it.
        for (Transform* c : t->children())
            if (c->object().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

}  // namespace engine
