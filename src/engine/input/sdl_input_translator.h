#pragma once
// Feeds SDL2 events into the input system's devices: keyboard (physical keys),
// mouse, game controllers (through SDL's game controller mapping, so every pad
// it knows has the same layout), touch fingers and the accelerometer. It does
// not open windows and starts no SDL subsystem unless asked (the window code
// owns video and events). Hand it every event, e.g. by subscribing handle() to
// the window's event stream; the input update then applies what it queued.
//
// Screen positions become pixels with the origin at the bottom left, y up.

#include <cstdint>
#include <map>

#include <glm/glm.hpp>

#include "engine/core/event.h"
#include "engine/input/touchscreen.h"

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace engine::input {

class Accelerometer;
class Gamepad;
class InputSystem;

class SdlInputTranslator {
public:
    explicit SdlInputTranslator(InputSystem& system);
    ~SdlInputTranslator();
    SdlInputTranslator(const SdlInputTranslator&) = delete;
    SdlInputTranslator& operator=(const SdlInputTranslator&) = delete;

    // Starts SDL's game controller subsystem; pads already plugged in then arrive
    // as "added" events. False (logged) when SDL refuses.
    bool initGameControllers();
    // Starts SDL's sensor subsystem and opens the first accelerometer as a device.
    // False when there is none (desktops) or SDL refuses.
    bool initSensors();
    // The keyboard, and the mouse on platforms other than mobile, once.
    void addDesktopDevices();

    // Translates one event; true when it concerned input.
    bool handle(const SDL_Event& event);

    // Raised for every finger event as it is translated, with the touch id the
    // touch screen uses, so pointer handling elsewhere (the widget layer) can
    // name the same finger. Phase is Began, Moved or Ended; position in pixels, y up.
    struct Finger {
        int touchId = 0;
        TouchPhase phase = TouchPhase::Began;
        glm::vec2 position{0.0f};
    };
    Event<const Finger&> fingers;

    // Drawable size in pixels, for events whose window SDL cannot name.
    void setScreenSize(const glm::ivec2& pixels) { screen_ = pixels; }
    // The pad an SDL joystick instance id stands for; nullptr when unknown.
    Gamepad* gamepadFor(std::int32_t instanceId) const;
    // Routes an already opened controller to a pad (used when SDL reports one as added).
    void adoptController(std::int32_t instanceId, _SDL_GameController* controller, Gamepad& pad);

private:
    struct Metrics {
        glm::vec2 window{0.0f};    // points
        glm::vec2 drawable{0.0f};  // pixels
        glm::vec2 scale() const;   // pixels per point
        // A window point (y down) as a pixel position with y up.
        glm::vec2 toPixels(float x, float y) const;
    };
    Metrics metrics(std::uint32_t windowId);
    void controllerAdded(int deviceIndex);
    void controllerRemoved(std::int32_t instanceId);
    int touchIdFor(std::int64_t touch, std::int64_t finger, bool create);

    InputSystem* system_;
    struct Pad {
        _SDL_GameController* handle = nullptr;
        Gamepad* device = nullptr;
    };
    std::map<std::int32_t, Pad> pads_;
    std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;  // (touch device, finger) -> touch id
    int nextTouchId_ = 1;
    _SDL_Sensor* sensor_ = nullptr;
    std::int32_t sensorId_ = -1;
    Accelerometer* accelerometer_ = nullptr;
    bool controllersStarted_ = false;
    bool sensorsStarted_ = false;
    glm::ivec2 screen_{0};
};

}  // namespace engine::input
