#pragma once
// A touch screen tracking up to kMaxTouches fingers in fixed slots ("touch0"..).
// A finger keeps its slot from down to up; a free slot is taken by the next
// finger, so keep a touch's id to know it is still the same finger. The
// "primary touch" (also "<Touchscreen>/position", "/delta", "/press") is the
// oldest finger still down. Positions are screen pixels, origin bottom left,
// y up; a delta is the movement during the latest input update.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_device.h"
#include "engine/input/standard_layouts.h"

namespace engine::input {

enum class TouchPhase : std::uint8_t { None, Began, Moved, Stationary, Ended, Cancelled };

class TouchControl {
public:
    int slot() const { return slot_; }
    int touchId() const { return touchId_; }  // 0 for a free slot
    TouchPhase phase() const { return phase_; }
    glm::vec2 position() const { return position_; }            // pixels
    glm::vec2 delta() const { return delta_; }                  // pixels moved this update
    glm::vec2 startPosition() const { return startPosition_; }  // where the finger came down
    // Down now: began, moved or stationary.
    bool isInProgress() const {
        return phase_ == TouchPhase::Began || phase_ == TouchPhase::Moved || phase_ == TouchPhase::Stationary;
    }
    bool isPressed() const { return isInProgress(); }
    // Came down during the latest input update.
    bool beganThisFrame() const { return beganThisUpdate_; }

private:
    friend class Touchscreen;
    int slot_ = 0;
    int touchId_ = 0;
    TouchPhase phase_ = TouchPhase::None;
    glm::vec2 position_{0.0f}, delta_{0.0f}, startPosition_{0.0f};
    std::uint64_t order_ = 0;  // when it came down, to find the oldest
    bool beganThisUpdate_ = false;
};

class Touchscreen : public InputDevice {
public:
    // Every slot in slot order; free slots have phase None.
    std::span<const TouchControl> touches() const { return touches_; }
    // The finger with this id (down, or lifted during this update); nullptr otherwise.
    const TouchControl* findTouch(int touchId) const;
    // Fingers down now, in slot order.
    std::vector<const TouchControl*> touchesInProgress() const;
    int touchCount() const;  // fingers down now
    // The oldest finger down (or the last one lifted this update); nullptr when there was none.
    const TouchControl* primaryTouch() const;

    // Queued finger events, applied at the next input update; ids are any non-zero
    // number unique while the finger is down.
    void queueTouchBegin(int touchId, const glm::vec2& position) { queueTouch(InputEvent::Kind::TouchBegin, touchId, position); }
    void queueTouchMove(int touchId, const glm::vec2& position) { queueTouch(InputEvent::Kind::TouchMove, touchId, position); }
    void queueTouchEnd(int touchId, const glm::vec2& position) { queueTouch(InputEvent::Kind::TouchEnd, touchId, position); }
    void queueTouchCancel(int touchId) { queueTouch(InputEvent::Kind::TouchCancel, touchId, glm::vec2(0.0f)); }

protected:
    void beginUpdate(std::uint64_t update) override;
    bool apply(const InputEvent& event) override;
    void resetState() override;

private:
    friend class InputSystem;
    Touchscreen(InputSystem& system, int id, std::string displayName);

    struct SlotControls {
        int position, delta, startPosition, press;
    };
    void queueTouch(InputEvent::Kind kind, int touchId, const glm::vec2& position);
    TouchControl* slotOf(int touchId);
    static void clearSlot(TouchControl& t);
    void choosePrimary();
    void mirror();  // copies the touches into the controls that bindings read

    std::array<TouchControl, kMaxTouches> touches_{};
    std::array<SlotControls, kMaxTouches> slotControls_{};
    SlotControls primaryControls_{};
    int primary_ = -1;
    std::uint64_t nextOrder_ = 1;
    bool warnedFull_ = false;
};

}  // namespace engine::input
