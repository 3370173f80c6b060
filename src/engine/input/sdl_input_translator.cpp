/*
 * Translates SDL events into queued values on the engine's keyboard, mouse, touchscreen, gamepads
 * and accelerometer. handle picks the device and control for an event and converts its units and
 * axis directions to the engine's; positions pass through the window's Metrics to become drawable
 * pixels with y up. Gamepads are found by SDL instance id in pads_, and fingers get their own ids
 * through fingers_, so both maps must follow connect and disconnect, down and up.
 * initGameControllers and initSensors start the SDL subsystems, which the destructor stops again
 * after closing what was opened.
 */
#include "engine/input/sdl_input_translator.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/input/accelerometer.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/input/sdl_key_names.h"
#include "engine/input/touchscreen.h"
#include "engine/platform/platform.h"

namespace engine::input {

namespace {

const char* buttonName(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "buttonSouth";
        case SDL_CONTROLLER_BUTTON_B: return "buttonEast";
        case SDL_CONTROLLER_BUTTON_X: return "buttonWest";
        case SDL_CONTROLLER_BUTTON_Y: return "buttonNorth";
        case SDL_CONTROLLER_BUTTON_BACK: return "select";
        case SDL_CONTROLLER_BUTTON_START: return "start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "leftStickPress";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "rightStickPress";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "leftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "rightShoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "dpad/up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "dpad/down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "dpad/left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "dpad/right";
        default: return nullptr;  // guide, paddles, touchpad: not in the layout
    }
}

// SDL reports stick y positive down; the layout has it positive up.
const char* axisName(int axis, float& sign) {
    // Set before the switch so that it is valid for every axis, including unknown ones.
    sign = 1.0f;
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return "leftStick/x";
        case SDL_CONTROLLER_AXIS_LEFTY: sign = -1.0f; return "leftStick/y";
        case SDL_CONTROLLER_AXIS_RIGHTX: return "rightStick/x";
        case SDL_CONTROLLER_AXIS_RIGHTY: sign = -1.0f; return "rightStick/y";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "leftTrigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "rightTrigger";
        default: return nullptr;
    }
}

// Sint16 reaches one step further down than up: -32768 / 32767 is about -1.00003, which the clamp
// brings back to -1.
float axisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

SdlInputTranslator::SdlInputTranslator(InputSystem& system) : system_(&system) {}

// Handles are closed before their subsystem is shut down. The flags make sure only subsystems this
// object started are quit; SDL counts the starts, so other users of the same subsystem keep it
// running.
SdlInputTranslator::~SdlInputTranslator() {
    for (auto& [id, pad] : pads_)
        if (pad.handle) SDL_GameControllerClose(pad.handle);
    if (sensor_) SDL_SensorClose(sensor_);
    if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sensorsStarted_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

bool SdlInputTranslator::initGameControllers() {
    if (controllersStarted_) return true;
    // Face buttons by position (south, east, ...), whatever the labels on a pad say.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::error(str("Input: game controllers unavailable: ", SDL_GetError()));
        return false;
    }
    controllersStarted_ = true;
    return true;
}

// Starting the subsystem and opening a sensor are remembered separately, so a call that found no
// accelerometer can be repeated and scans again without a second start. The first accelerometer
// that opens is used; one that fails to open is passed over. Returns true only when one is open.
bool SdlInputTranslator::initSensors() {
    if (!sensorsStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
            log::warning(str("Input: sensors unavailable: ", SDL_GetError()));
            return false;
        }
        sensorsStarted_ = true;
    }
    if (sensor_) return true;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        sensor_ = SDL_SensorOpen(i);
        if (!sensor_) continue;
        sensorId_ = SDL_SensorGetInstanceID(sensor_);
        const char* name = SDL_SensorGetName(sensor_);
        accelerometer_ = &system_->addAccelerometer(name && *name ? name : "Accelerometer");
        return true;
    }
    return false;
}

// Devices already present are kept, so calling this again adds no duplicates. Mobile platforms get
// a keyboard but no mouse.
void SdlInputTranslator::addDesktopDevices() {
    if (!system_->keyboard()) system_->addKeyboard();
    if (!system_->mouse() && !platform::isMobilePlatform()) system_->addMouse();
}

Gamepad* SdlInputTranslator::gamepadFor(std::int32_t instanceId) const {
    auto it = pads_.find(instanceId);
    return it == pads_.end() ? nullptr : it->second.device;
}

// From here on the map is responsible for the handle: controllerRemoved or the destructor closes
// it. Both accept a null handle, so a pad can be registered without one.
void SdlInputTranslator::adoptController(std::int32_t instanceId, _SDL_GameController* controller, Gamepad& pad) {
    pads_[instanceId] = Pad{controller, &pad};
}

void SdlInputTranslator::controllerAdded(int deviceIndex) {
    // SDL may announce a pad twice (once at start-up, once as hot-plugged).
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id >= 0 && pads_.contains(id)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        log::warning(str("Input: a game controller could not be opened: ", SDL_GetError()));
        return;
    }
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(gc);
    char guid[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof guid);
    // The GUID describes the kind of controller, so two pads of one model can share it; the serial
    // number, where the pad reports one, tells them apart.
    std::string hardwareId = guid;
    if (const char* serial = SDL_GameControllerGetSerial(gc)) hardwareId += std::string("/") + serial;
    const char* name = SDL_GameControllerName(gc);
    Gamepad& pad = system_->addGamepad(name && *name ? name : "Gamepad", hardwareId);
    adoptController(SDL_JoystickInstanceID(joystick), gc, pad);
    log::info(str("Input: gamepad connected: ", pad.displayName()));
}

void SdlInputTranslator::controllerRemoved(std::int32_t instanceId) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) return;
    // Copied because erase destroys the entry. Removing it first means gamepadFor no longer finds
    // the pad by the time disconnect runs.
    Pad pad = it->second;
    pads_.erase(it);
    if (pad.handle) SDL_GameControllerClose(pad.handle);
    if (pad.device) {
        log::info(str("Input: gamepad disconnected: ", pad.device->displayName()));
        system_->disconnect(*pad.device);
    }
}

// Without a usable window (id 0, unknown id, or a size of 0) both sizes fall back to screen_,
// which makes the scale 1.
SdlInputTranslator::Metrics SdlInputTranslator::metrics(std::uint32_t windowId) {
    Metrics m;
    if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
        m.window = {static_cast<float>(ww), static_cast<float>(wh)};
        // A drawable size that is not positive is replaced by the window size, axis by axis.
        m.drawable = {static_cast<float>(dw > 0 ? dw : ww), static_cast<float>(dh > 0 ? dh : wh)};
        if (ww > 0 && wh > 0) return m;
    }
    m.window = m.drawable = glm::vec2(screen_);
    return m;
}

// Drawable pixels per window unit: an 800x600 window with a 1600x1200 drawable gives (2, 2). The
// check avoids dividing by an empty window.
glm::vec2 SdlInputTranslator::Metrics::scale() const {
    return window.x > 0.0f && window.y > 0.0f ? drawable / window : glm::vec2(1.0f);
}

// Scales first and flips second, because the flip needs the height in pixels. With that same
// 1600x1200 drawable, window point (10, 100) becomes (20, 1200 - 200) = (20, 1000).
glm::vec2 SdlInputTranslator::Metrics::toPixels(float x, float y) const {
    const glm::vec2 s = scale();
    return {x * s.x, drawable.y - y * s.y};
}

// Maps SDL's touch device and finger pair to one positive id that stays the same while the finger
// is down. 0 is never given out and means that the finger is unknown and `create` was false.
int SdlInputTranslator::touchIdFor(std::int64_t touch, std::int64_t finger, bool create) {
    const auto key = std::make_pair(touch, finger);
    auto it = fingers_.find(key);
    if (it != fingers_.end()) return it->second;
    if (!create) return 0;
    if (nextTouchId_ <= 0) nextTouchId_ = 1;  // after ~2^31 touches
    return fingers_[key] = nextTouchId_++;
}

// The result says whether the event type belongs to input, not whether it had an effect: an
// unmapped key or a missing device still returns true.
bool SdlInputTranslator::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;  // held keys stay pressed; repeats are for text
            Keyboard* k = system_->keyboard();
            const std::string_view name = keyNameOfScancode(e.key.keysym.scancode);
            if (k && !name.empty()) k->queueKey(name, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // touches arrive as touches
            Mouse* m = system_->mouse();
            if (!m) return true;
            const Metrics metric = metrics(e.motion.windowID);
            const glm::vec2 scale = metric.scale();
            const glm::vec2 at = metric.toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            m->queueValue("position", InputValue::vector2(at));
            // Taken from SDL's relative motion rather than from the change in position, so
            // movement still counts in relative mouse mode. Y is negated because SDL counts it
            // downwards.
            m->queueValue("delta", InputValue::vector2({e.motion.xrel * scale.x, -e.motion.yrel * scale.y}));
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            Mouse* m = system_->mouse();
            const char* name = e.button.button == SDL_BUTTON_LEFT     ? "leftButton"
                               : e.button.button == SDL_BUTTON_RIGHT  ? "rightButton"
                               : e.button.button == SDL_BUTTON_MIDDLE ? "middleButton"
                               : e.button.button == SDL_BUTTON_X1     ? "backButton"
                               : e.button.button == SDL_BUTTON_X2     ? "forwardButton"
                                                                      : nullptr;
            if (m && name) m->queueButton(name, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            Mouse* m = system_->mouse();
            // SDL marks wheel events whose direction is reversed ("natural" scrolling);
            // multiplying by -1 turns them back, so both settings scroll alike.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            if (m) m->queueScroll(glm::vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // a mouse pretending to be a finger
            Touchscreen* t = system_->touchscreen();
            // The touchscreen is created by the first finger event, so a machine that is never
            // touched does not get one from here.
            if (!t) t = &system_->addTouchscreen();
            const Metrics metric = metrics(e.tfinger.windowID);
            // Finger coordinates are fractions of the window from the top left, so they need the
            // drawable size but no scale: y = 0.25 on a height of 1000 becomes 750.
            const glm::vec2 at(e.tfinger.x * metric.drawable.x, (1.0f - e.tfinger.y) * metric.drawable.y);
            // Only a down event may create an id. A move or an up whose down was not seen gets 0
            // and is dropped.
            const int id = touchIdFor(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id == 0) return true;
            TouchPhase phase = TouchPhase::Moved;
            if (e.type == SDL_FINGERDOWN) {
                t->queueTouchBegin(id, at);
                phase = TouchPhase::Began;
            } else if (e.type == SDL_FINGERMOTION) {
                t->queueTouchMove(id, at);
            } else {
                t->queueTouchEnd(id, at);
                // Forgetting the pair gives the next touch a new id even when SDL reuses the
                // finger id.
                fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
                phase = TouchPhase::Ended;
            }
            fingers.invoke(Finger{id, phase, at});
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index, valid only for opening the pad; the
            // removal, axis and button events carry the instance id, the key of pads_.
            controllerAdded(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            controllerRemoved(e.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            Gamepad* pad = gamepadFor(e.caxis.which);
            float sign = 1.0f;
            const char* name = axisName(e.caxis.axis, sign);
            // Triggers run from 0 to 32767 in SDL and so arrive as 0 to 1, while sticks use the
            // full -1 to 1.
            if (pad && name) pad->queueValue(name, sign * axisValue(e.caxis.value));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Gamepad* pad = gamepadFor(e.cbutton.which);
            const char* name = buttonName(e.cbutton.button);
            if (pad && name) pad->queueValue(name, e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f);
            return true;
        }
        case SDL_SENSORUPDATE:
            // Events from sensors other than the opened one are ignored. SDL reports m/s², and
            // dividing by standard gravity gives multiples of g, so a device at rest reads a
            // length of about 1.
            if (accelerometer_ && e.sensor.which == sensorId_)
                accelerometer_->queueAcceleration(
                    glm::vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]) / SDL_STANDARD_GRAVITY);
            return true;
        default:
            return false;
    }
}

}  // namespace engine::input
