#pragma once
// The live set of scene objects with their components, routines and scene
// systems (physics, ...), and the callback passes the frame loop runs over them.
//
// Objects are first built "staged" (while a file loads or a clone is copied),
// then brought to life at once, which runs "created" and "enabled" for every
// component of the objects active in the hierarchy, in tree order within each
// creation priority (Early ones first, see Component). A scene that holds
// templates never brings its objects to life.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_object.h"

namespace engine {

class Scene;

// A per-scene service driven by the frame loop (the physics world is one).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // After every fixed-step callback of one step (the physics step goes here).
    virtual void afterFixedCallbacks() {}
    // Around the frame's draw hooks, after every frame and after-frame callback.
    virtual void beforeDrawing() {}
    virtual void afterDrawing() {}
    // Just before an object is freed (its components got onDestroy already).
    virtual void objectDestroyed(SceneObject&) {}
    // Just before a component is freed.
    virtual void componentDestroyed(Component&) {}
};

class Scene {
public:
    enum class Kind { Live, Templates };
    explicit Scene(Kind kind = Kind::Live);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool holdsTemplates() const { return kind_ == Kind::Templates; }

    // A new, empty, active object, alive at once (staged in a template scene).
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // Copies the subtree of `source` (which may live in another scene, e.g. a
    // template) into this scene. References inside the copied subtree point at
    // the copy; references outside keep their target. The copy's components are
    // created before this returns.
    SceneObject* clone(const SceneObject& source, SceneObject* parent = nullptr);
    SceneObject* clone(const SceneObject& source, const glm::vec3& position, const glm::quat& rotation,
                       SceneObject* parent = nullptr);
    template <class T>
    T* clone(const T& sourceComponent, const glm::vec3& position, const glm::quat& rotation) {
        SceneObject* o = clone(sourceComponent.object(), position, rotation);
        return o ? componentAtSamePlace<T>(sourceComponent, *o) : nullptr;
    }

    // Deferred to the end of the frame; the target answers alive until then.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    // Frees everything requested so far (the frame loop calls this at its end).
    void processDestroyed();
    // Destroys every object (at once), e.g. when the runtime shuts down.
    void clear();

    // Objects.
    std::vector<SceneObject*> rootObjects() const;
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    std::size_t liveObjectCount() const;
    SceneObject* find(std::string_view name) const;  // first active object with that name
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;  // creation order
    // Active, enabled components of a type, in creation order.
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const;
    template <class T>
    T* findComponent(bool includeInactive = false) const;

    // Building: staged objects get no callbacks until bringToLife.
    SceneObject* createStaged(std::string name, SceneObject* parent = nullptr);
    void bringToLife(const std::vector<SceneObject*>& rootsInOrder);
    SceneObject* cloneStaged(const SceneObject& source, SceneObject* parent);
    // Recomputes "active in hierarchy" below a staged root (no callbacks).
    void settleActivity(SceneObject& root);

    // Systems, created on first request.
    template <class T>
    T& system();
    template <class T>
    T* findSystem() const;
    const std::vector<std::unique_ptr<SceneSystem>>& systems() const { return systems_; }

    RoutineScheduler& routines() { return routines_; }

    // A component that has not started yet was enabled: the next start pass looks at the queue.
    void noteStartDue() { startsDue_ = true; }

    // Frame passes, in the order the runtime calls them.
    void runStarts();
    void runFixedStep();  // fixed-step callbacks, then every system's afterFixedCallbacks
    void runFrame();
    void runAfterFrame();
    void runSystemsBeforeDrawing();
    void runSystemsAfterDrawing();

    // Internal, for SceneObject and Component.
    void componentAdded(Component& c);
    void activityChanged(SceneObject& o);
    void parentChanged(SceneObject& o);

    // A hash of every object's name, activity and world pose and every
    // component's fields: equal runs give equal hashes.
    std::uint64_t stateHash() const;
    // The same without the objects that `leaveOut` picks: views and overlays that a
    // viewer moves at will, which must not count as a different run.
    std::uint64_t stateHash(const std::function<bool(const SceneObject&)>& leaveOut) const;

private:
    template <class T>
    static T* componentAtSamePlace(const T& sourceComponent, SceneObject& copy);
    void forget(std::vector<Component*> dying);
    void create(Component& c);
    void addToStepPasses(Component& c);
    void updateActivity(SceneObject& o, bool parentActive);
    void destroyNow(SceneObject& o);
    void markDestroyed(SceneObject& o);

    Kind kind_;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
    std::vector<Component*> components_;                 // creation order; null after destruction
    // The same, only those whose type has that step callback; null after destruction.
    std::vector<Component*> fixedStepped_;
    std::vector<Component*> framed_;
    std::vector<Component*> afterFramed_;
    std::vector<Component*> startQueue_;
    bool startsDue_ = false;  // a component was created or enabled since the last start pass
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<const void*> systemTypes_;  // systemKey<T>() of each system
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    RoutineScheduler routines_;
    bool compactPending_ = false;
};

template <class T>
std::vector<T*> Scene::findComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : components_) {
        if (!c || c->destroyPending()) continue;
        if (!includeInactive && !c->isActiveAndEnabled()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

template <class T>
T* Scene::findComponent(bool includeInactive) const {
    for (Component* c : components_) {
        if (!c || c->destroyPending()) continue;
        if (!includeInactive && !c->isActiveAndEnabled()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

// One address per system type: looking a system up compares pointers, where
// comparing type_info may compare the mangled names, several times a frame per car.
template <class T>
const void* systemKey() {
    static const char key = 0;
    return &key;
}

template <class T>
T& Scene::system() {
    if (T* s = findSystem<T>()) return *s;
    systemTypes_.push_back(systemKey<T>());
    systems_.push_back(std::make_unique<T>(*this));
    return static_cast<T&>(*systems_.back());
}

template <class T>
T* Scene::findSystem() const {
    for (std::size_t i = 0; i < systems_.size(); ++i)
        if (systemTypes_[i] == systemKey<T>()) return static_cast<T*>(systems_[i].get());
    return nullptr;
}

template <class T>
T* Scene::componentAtSamePlace(const T& sourceComponent, SceneObject& copy) {
    // The copy has the same shape: find the source component's index on its object.
    const auto& list = sourceComponent.object().components();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &sourceComponent && i < copy.components().size())
            return dynamic_cast<T*>(copy.components()[i].get());
    return copy.getComponent<T>();
}

}  // namespace engine
