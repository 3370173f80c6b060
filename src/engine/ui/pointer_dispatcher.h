#pragma once
// Turns raw pointer activity into widget events (see pointer_event.h for who
// receives which event). One per scene; every pointer (the mouse, each touch)
// is tracked on its own. Only the left button (and every touch) presses
// widgets; other buttons only move the pointer.

#include <map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/ui/pointer_input.h"

namespace engine {

class Runtime;

class PointerDispatcher : public SceneSystem {
public:
    explicit PointerDispatcher(Scene& scene) : scene_(&scene) {}

    // Dispatches every event queued in `input`, in order.
    void process(PointerInput& input);
    void handle(const RawPointerEvent& e);

    // What a pointer is over and what it pressed (nullptr when nothing).
    SceneObject* hovered(int pointerId) const;
    SceneObject* pressed(int pointerId) const;

private:
    struct Pointer {
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        bool known = false;
        bool down = false;
        std::vector<Handle<SceneObject>> hoverChain;  // the hit object, then its ancestors
        Handle<SceneObject> hit;
        Handle<SceneObject> downTarget, upTarget, clickTarget, dragTarget;
    };
    PointerEvent eventFor(int id, const Pointer& p, PointerButton button, glm::vec2 delta) const;
    void moveTo(int id, Pointer& p, const glm::vec2& position, PointerButton button);
    void updateHover(int id, Pointer& p, SceneObject* hit, PointerButton button);
    void press(int id, Pointer& p, PointerButton button);
    void release(int id, Pointer& p, PointerButton button, bool allowClick);

    Scene* scene_;
    std::map<int, Pointer> pointers_;
};

// Adds an Input-stage hook that dispatches the process-wide pointer input to
// the runtime's scene each frame.
void installWidgetInput(Runtime& runtime);

}  // namespace engine
