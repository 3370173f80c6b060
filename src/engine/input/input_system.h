#pragma once
// The input layer of one run: devices, the queue of device events, users and
// the action collections, updated once per frame at the start of the frame.
//
// update(), in order: motion controls (mouse and touch deltas, scroll) fall back
// to zero; queued events are applied one at a time in arrival order, and after
// each the actions bound to that device are evaluated (so a press and release
// within one frame still give started, performed and cancelled); then every
// action is evaluated once more (disconnects, enables, pairings, cancels that
// were deferred). Action callbacks fire only here: events queued from callbacks
// or from game code wait for the next update.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/input/input_device.h"
#include "engine/input/input_event.h"
#include "engine/input/input_settings.h"
#include "engine/input/input_user.h"

namespace engine {
class Runtime;
}

namespace engine::input {

class ActionCollection;
class Accelerometer;
class Gamepad;
class Keyboard;
class Mouse;
class Touchscreen;
class DeviceLayout;

enum class DeviceChange { Added, Disconnected, Reconnected };

class InputSystem : public Lifetime {
public:
    explicit InputSystem(const InputSettings& settings = {});
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The system created last and still alive; collections made without one join it.
    static InputSystem* current();

    const InputSettings& settings() const { return settings_; }
    void setSettings(const InputSettings& settings) {
        settings_ = settings;
        ++stateChanges_;
    }

    // ---- Devices -------------------------------------------------------------------------
    Keyboard& addKeyboard(std::string displayName = "Keyboard");
    Mouse& addMouse(std::string displayName = "Mouse");
    // A pad with a known `hardwareId` that was disconnected comes back as the same device.
    Gamepad& addGamepad(std::string displayName, std::string hardwareId = {});
    Touchscreen& addTouchscreen(std::string displayName = "Touchscreen");
    Accelerometer& addAccelerometer(std::string displayName = "Accelerometer");
    // The device goes to rest and leaves devices(); pointers to it stay valid.
    void disconnect(InputDevice& device);
    // Back in devices(), at rest; collections pick it up at the next update.
    void reconnect(InputDevice& device);

    // Connected devices in the order they were added.
    std::vector<InputDevice*> devices() const;
    // Connected devices of a layout by name ("Keyboard", case-insensitive), virtual ones included.
    std::vector<InputDevice*> devicesOfLayout(std::string_view layout) const;
    // Connected pads, virtual ones included (isVirtual() tells them apart).
    std::vector<Gamepad*> gamepads() const;
    // The first connected device of each kind that is not fed by on-screen controls; nullptr when none.
    Keyboard* keyboard() const;
    Mouse* mouse() const;
    Touchscreen* touchscreen() const;
    Accelerometer* accelerometer() const;
    Gamepad* gamepad() const;
    // Any device ever added, connected or not; nullptr for an unknown id.
    InputDevice* deviceById(int id) const;
    // Raised at once (not in the input update) when a device is added, disconnected or reconnected.
    Event<InputDevice&, DeviceChange> deviceChanged;

    // ---- Devices of on-screen controls -----------------------------------------------------
    // A shared virtual device of that layout, connected while at least one holder has it.
    InputDevice& acquireVirtualDevice(const DeviceLayout& layout);
    // Drops one hold; the last one disconnects the device (kept for the next acquire).
    void releaseVirtualDevice(InputDevice& device);

    // ---- Injected events --------------------------------------------------------------------
    // Queues `value` for the control at `controlPath` ("<Keyboard>/w") on the first
    // connected hardware device of that kind (or a virtual one when there is no
    // other). False, with a warning, for a bad path or when no such device exists.
    bool queue(std::string_view controlPath, const InputValue& value);
    bool queue(std::string_view controlPath, float value) { return queue(controlPath, InputValue::scalar(value)); }
    // Queues a raw event (devices' own queue helpers build these).
    void queue(const InputEvent& event);
    std::size_t queuedEvents() const { return queue_.size(); }
    // Events that may wait for one update; more are dropped with a warning.
    static constexpr std::size_t kMaxQueuedEvents = 65536;

    // ---- Users --------------------------------------------------------------------------------
    // A new user with no devices; owned by the system until removeUser.
    InputUser& createUser();
    // Pairs `device` with `user`, creating a user when `user` is null; returns the user.
    InputUser& pairWithDevice(InputDevice& device, InputUser* user = nullptr);
    // Unpairs its devices and forgets the user; its collection then sees no device
    // until associated again (it never falls back to every device).
    void removeUser(InputUser& user);
    // In order of creation.
    std::vector<InputUser*> users() const;

    // ---- The frame ----------------------------------------------------------------------------
    // Applies the queued events and fires action callbacks (order at the top of this file).
    void update();
    // Runs update() in the runtime's input hook, before any fixed step or frame callback.
    void attach(Runtime& runtime);
    std::uint64_t updateCount() const { return update_; }  // updates run so far
    // Changes whenever the set of usable devices may have changed (devices, pairings).
    std::uint64_t generation() const { return generation_; }
    void invalidate() { ++generation_; }  // makes every collection find its controls again
    // Changes whenever what a control reads may have changed: a device's state,
    // the devices or their pairings, the settings. Equal stamps mean a poll of
    // every control would find what the last one found.
    std::uint64_t stateStamp() const { return stateChanges_ + generation_; }

private:
    friend class ActionCollection;
    friend class InputDevice;
    void noteStateChange() { ++stateChanges_; }
    void registerCollection(ActionCollection& collection);
    void unregisterCollection(ActionCollection& collection);
    template <class T, class... A>
    T& add(A&&... args);
    void evaluate(const InputDevice* changed);

    InputSettings settings_;
    std::vector<std::unique_ptr<InputDevice>> devices_;
    std::map<int, int> virtualHolders_;  // device id -> holders
    std::vector<InputEvent> queue_;
    std::vector<std::unique_ptr<InputUser>> users_;
    std::vector<ActionCollection*> collections_;  // entries become null when removed during an update
    int nextDeviceId_ = 1;
    int nextUserId_ = 1;
    std::uint64_t update_ = 0;
    std::uint64_t generation_ = 1;
    std::uint64_t stateChanges_ = 0;
    bool updating_ = false;
    bool warnedFull_ = false;
    InputSystem* previous_ = nullptr;
};

}  // namespace engine::input
