#pragma once
// Pointer events delivered to widgets, and the interfaces that components
// implement to receive them. A component may implement any subset; every
// active, enabled component on the receiving object gets the event.
//
// Who receives what (see PointerDispatcher):
//   enter / exit   each object under the pointer, from the widget hit up to its
//                  canvas, as the pointer comes onto or leaves it
//   down           the nearest object, from the widget hit upwards, with a down handler
//   up             the object that received the down (where the press began)
//   click          on release over the same object that had the nearest click
//                  handler when the press began
//   drag           while pressed and moving, the nearest drag handler of the press

#include <glm/glm.hpp>

#include "engine/core/handle.h"

namespace engine {

class SceneObject;

enum class PointerButton { Left, Right, Middle };

// Pointer ids: the mouse is kMousePointer; touches use their finger id (>= 0).
inline constexpr int kMousePointer = -1;

struct PointerEvent {
    int pointerId = kMousePointer;
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f};       // screen pixels, origin bottom left
    glm::vec2 delta{0.0f};          // since the previous event of this pointer
    glm::vec2 pressPosition{0.0f};  // where the current press began
    Handle<SceneObject> hit;        // the top-most widget's object under the pointer, if any
    bool isTouch() const { return pointerId >= 0; }
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(const PointerEvent& e) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(const PointerEvent& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};
class PointerDragHandler {
public:
    virtual ~PointerDragHandler() = default;
    virtual void onPointerDrag(const PointerEvent& e) = 0;
};

}  // namespace engine
