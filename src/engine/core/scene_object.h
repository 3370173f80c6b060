#pragma once
// A node of the scene tree: name, layer, tag, active flag, transform and an
// ordered list of components. Objects are created and destroyed through their
// Scene; destruction is deferred to the end of the frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Scene;

class SceneObject : public Lifetime {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    Scene& scene() const { return *scene_; }
    std::uint64_t serial() const { return serial_; }  // creation order within the run

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31; other values are refused with a warning
    // Increases whenever any object's layer changes (for systems that keep copies).
    static std::uint64_t layerChanges();
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Switching on creates components that were never created (first activation)
    // and enables the rest; switching off disables them and ends their routines.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const;
    // Re-parents through the scene so activity and survival rules stay right.
    bool setParent(SceneObject* parent, bool keepWorldPose = true);

    // Marked when its destruction has been requested; still alive until the frame ends.
    bool destroyPending() const { return destroyPending_; }
    // Only root objects can survive a scene load.
    bool survivesSceneLoad() const { return survivesLoad_; }
    void setSurvivesSceneLoad(bool survive);

    // Components. Lookups still find components whose destruction is pending,
    // until the end of the frame.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T, class... A>
    T* addComponent(A&&... args);
    Component* addComponent(std::unique_ptr<Component> component);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // Self first, then descendants depth first in child order. Inactive
    // descendants are skipped unless includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // Self first, then each ancestor.
    template <class T>
    T* getComponentInParent() const;

private:
    friend class Scene;
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Scene* scene_;
    std::uint64_t serial_ = 0;
    std::string name_;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // active itself and every ancestor; maintained by the scene
    bool destroyPending_ = false;
    bool survivesLoad_ = false;
    bool staged_ = true;  // built but not brought to life yet (loading, cloning, templates)
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/core/component.h"

namespace engine {

template <class T, class... A>
T* SceneObject::addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    addComponent(std::unique_ptr<Component>(std::move(c)));
    return raw;
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void SceneObject::collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : transform_.children()) {
        child->object().collect(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collect(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collect(out, includeInactive, false);
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->object().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
