#pragma once
// The mouse. Positions are screen pixels with the origin at the bottom left and
// y up (the engine's screen convention); delta and scroll are what arrived
// during the latest input update and fall back to zero at the next.

#include <string_view>

#include <glm/glm.hpp>

#include "engine/input/input_device.h"

namespace engine::input {

class Mouse : public InputDevice {
public:
    glm::vec2 position() const { return control(position_).readVector2(); }  // pixels
    glm::vec2 delta() const { return control(delta_).readVector2(); }        // pixels moved this update
    glm::vec2 scroll() const { return control(scroll_).readVector2(); }      // wheel steps this update, y up = away
    const InputControl& leftButton() const { return control(left_); }
    const InputControl& rightButton() const { return control(right_); }
    const InputControl& middleButton() const { return control(middle_); }

    // Queued moves, applied at the next input update.
    void queueMoveTo(const glm::vec2& position);  // the delta is the distance from the last position
    void queueMoveBy(const glm::vec2& delta);     // moves the position along
    void queueScroll(const glm::vec2& steps);
    // "leftButton", "rightButton", "middleButton", "forwardButton", "backButton".
    bool queueButton(std::string_view button, bool down) { return queueValue(button, down ? 1.0f : 0.0f); }

protected:
    bool apply(const InputEvent& event) override;

private:
    friend class InputSystem;
    Mouse(InputSystem& system, int id, std::string displayName);

    int position_, delta_, scroll_, left_, right_, middle_;
};

}  // namespace engine::input
