#pragma once
// Base of every behaviour attached to a scene object.
//
// Callback order within one frame (see Runtime::frame): input; "start" of
// components that have not had it; fixed steps (fixed-step callbacks, then the
// physics step, then collision and trigger callbacks); "start" of components
// created during the fixed steps; frame callbacks; routines waiting for a frame
// or for time; after-frame callbacks; drawing; end-of-frame routines; deferred
// destruction. A component never gets a fixed step or a frame before its start.
//
// onCreate runs once, when the object is first active in the hierarchy (on
// load, on clone or on activation), even if the component is disabled.
// onEnable / onDisable follow the component's enabled flag combined with the
// object's activity. onStart runs once, before the first fixed step or frame,
// only while enabled. onDestroy runs once for a created component.
//
// A scene load or a clone creates its components in passes by creation
// priority: every Early component of the new objects first (in tree order),
// then the Normal ones. A type whose registration others test when they are
// created (a scene-wide service) declares itself Early, so the order of objects
// in a file does not decide whether it is there in time. Starts follow the same
// order, since they are queued at creation.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class Fields;
struct Collision;
class Collider;

// When a component is created among the others of a load or a clone.
enum class CreationPriority : std::uint8_t { Early, Normal };

class Component : public Lifetime {
public:
    Component() = default;
    ~Component() override = default;

    // Type name used in data files; one per concrete class (SANDBOX_COMPONENT).
    virtual const char* typeName() const = 0;
    // A fresh, default-constructed instance of the same concrete type.
    virtual std::unique_ptr<Component> makeEmpty() const = 0;
    // Lists the fields that data files set, clones copy and the inspector shows.
    virtual void reflect(Fields&) {}
    // Its pass when a load or a clone brings many objects to life at once.
    virtual CreationPriority creationPriority() const { return CreationPriority::Normal; }
    // Which of onFixedStep, onFrame and onAfterFrame the type overrides (StepCallback
    // bits): the scene leaves it out of the other passes, which in a scene of
    // hundreds of colliders and renderers cost more than the work done in them.
    // Asked once, when the component is added. SANDBOX_COMPONENT answers it from
    // the type itself.
    enum StepCallback : unsigned { kFixedStepCallback = 1, kFrameCallback = 2, kAfterFrameCallback = 4 };
    virtual unsigned stepCallbacks() const { return kFixedStepCallback | kFrameCallback | kAfterFrameCallback; }
    bool usesStepCallbacks() const { return stepCallbacks() != 0; }

    // Callbacks (all optional).
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onFixedStep() {}
    virtual void onFrame() {}
    virtual void onAfterFrame() {}
    virtual void onDestroy() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onJointBreak(float /*breakForce*/) {}

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, created, not being destroyed, and the object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool created() const { return created_; }
    bool started() const { return started_; }
    bool destroyPending() const { return destroyPending_; }
    // Whether frame, fixed-step and physics callbacks reach this component now.
    bool receivesCallbacks() const { return started_ && isActiveAndEnabled(); }

    template <class T>
    T* getComponent() const;

    // Routines owned by this component. Starting one runs it at once up to its
    // first wait. They end when stopped, when the component is destroyed or when
    // its object becomes inactive.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    bool routineRunning(RoutineId id) const;

private:
    friend class Scene;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool destroyPending_ = false;
    bool inStartQueue_ = false;
};

namespace detail {
// Which step callbacks T, or a class between it and Component, declares:
// `&T::onFrame` names Component's own function, of type void (Component::*)(),
// unless a class on the way declares its own.
template <class T>
constexpr unsigned declaredStepCallbacks() {
    using Inherited = void (Component::*)();
    return (std::is_same_v<decltype(&T::onFixedStep), Inherited> ? 0u : Component::kFixedStepCallback) |
           (std::is_same_v<decltype(&T::onFrame), Inherited> ? 0u : Component::kFrameCallback) |
           (std::is_same_v<decltype(&T::onAfterFrame), Inherited> ? 0u : Component::kAfterFrameCallback);
}
template <class T>
constexpr bool declaresStepCallbacks() {
    return declaredStepCallbacks<T>() != 0;
}
}  // namespace detail

}  // namespace engine

// Declares the type name and factory of a concrete component class.
#define SANDBOX_COMPONENT(Type)                                                          \
public:                                                                                  \
    static constexpr const char* kTypeName = #Type;                                      \
    const char* typeName() const override { return kTypeName; }                          \
    std::unique_ptr<::engine::Component> makeEmpty() const override {                    \
        return std::make_unique<Type>();                                                 \
    }                                                                                    \
    unsigned stepCallbacks() const override {                                            \
        return ::engine::detail::declaredStepCallbacks<Type>();                          \
    }                                                                                    \
                                                                                         \
private:

#include "engine/core/scene_object.h"

namespace engine {
template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}
}  // namespace engine
