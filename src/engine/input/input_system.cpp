/*
 * Owns the devices, the users and the event queue, and turns queued events into action evaluations
 * once per update. Events may be queued at any time, but they touch device state only when
 * update() takes the queue and applies them one by one, evaluating the collections after each
 * change and once more at the end. Connection changes and user removal bump the generation, which
 * makes collections find their controls again. Devices stay in the list until the system is
 * destroyed, connected or not; collections are not owned, only registered.
 */
#include "engine/input/input_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/accelerometer.h"
#include "engine/input/action_collection.h"
#include "engine/input/control_path.h"
#include "engine/input/gamepad.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/input/standard_layouts.h"
#include "engine/input/touchscreen.h"

namespace engine::input {

namespace {
InputSystem* g_current = nullptr;
}

InputSystem::InputSystem(const InputSettings& settings) : settings_(settings), previous_(g_current) { g_current = this; }

InputSystem::~InputSystem() {
    // Collections may outlive the system, so they are detached first. An entry is null if its
    // collection was unregistered during an update.
    for (ActionCollection* c : collections_)
        if (c) c->detachSystem();
    if (g_current == this) g_current = previous_;
}

InputSystem* InputSystem::current() { return g_current; }

template <class T, class... A>
T& InputSystem::add(A&&... args) {
    // Ownership passes to devices_ on the next line. The device is listed and the generation
    // bumped before the event is raised, so a listener can already find it by id.
    T* device = new T(*this, nextDeviceId_++, std::forward<A>(args)...);
    devices_.emplace_back(device);
    ++generation_;
    deviceChanged.invoke(*device, DeviceChange::Added);
    return *device;
}

Keyboard& InputSystem::addKeyboard(std::string displayName) { return add<Keyboard>(std::move(displayName)); }
Mouse& InputSystem::addMouse(std::string displayName) { return add<Mouse>(std::move(displayName)); }
Touchscreen& InputSystem::addTouchscreen(std::string displayName) { return add<Touchscreen>(std::move(displayName)); }
Accelerometer& InputSystem::addAccelerometer(std::string displayName) {
    return add<Accelerometer>(std::move(displayName));
}

Gamepad& InputSystem::addGamepad(std::string displayName, std::string hardwareId) {
    // Without a hardware id there is nothing to match, so the pad is added as a new device. A
    // connected pad with the same id is passed over too, so two pads reporting one id remain two
    // devices.
    if (!hardwareId.empty()) {
        for (const auto& d : devices_) {
            auto* pad = dynamic_cast<Gamepad*>(d.get());
            if (pad && !pad->connected() && !pad->isVirtual() && pad->hardwareId() == hardwareId) {
                // Renamed before reconnecting, so listeners of the Reconnected event see the new
                // name.
                pad->displayName_ = std::move(displayName);
                reconnect(*pad);
                return *pad;
            }
        }
    }
    return add<Gamepad>(std::move(displayName), std::move(hardwareId));
}

void InputSystem::disconnect(InputDevice& device) {
    // Makes a repeated call harmless: no second event and no generation bump. Events still queued
    // for the device are skipped by update() while it is disconnected.
    if (!device.connected_) return;
    device.connected_ = false;
    device.resetState();
    ++generation_;
    deviceChanged.invoke(device, DeviceChange::Disconnected);
}

void InputSystem::reconnect(InputDevice& device) {
    if (device.connected_) return;
    // State is cleared before the device counts as connected, so listeners find it at rest.
    device.resetState();
    device.connected_ = true;
    ++generation_;
    deviceChanged.invoke(device, DeviceChange::Reconnected);
}

std::vector<InputDevice*> InputSystem::devices() const {
    std::vector<InputDevice*> out;
    for (const auto& d : devices_)
        if (d->connected()) out.push_back(d.get());
    return out;
}

std::vector<InputDevice*> InputSystem::devicesOfLayout(std::string_view layout) const {
    // Devices are matched by the address of their layout, not by its name, so devices of one kind
    // must share one layout object.
    const DeviceLayout* l = findLayout(layout);
    std::vector<InputDevice*> out;
    for (const auto& d : devices_)
        if (d->connected() && &d->layout() == l) out.push_back(d.get());
    return out;
}

std::vector<Gamepad*> InputSystem::gamepads() const {
    std::vector<Gamepad*> out;
    for (const auto& d : devices_)
        if (auto* pad = dynamic_cast<Gamepad*>(d.get()); pad && pad->connected()) out.push_back(pad);
    return out;
}

namespace {
template <class T>
T* firstHardware(const std::vector<std::unique_ptr<InputDevice>>& devices) {
    for (const auto& d : devices)
        if (auto* t = dynamic_cast<T*>(d.get()); t && t->connected() && !t->isVirtual()) return t;
    return nullptr;
}
}  // namespace

Keyboard* InputSystem::keyboard() const { return firstHardware<Keyboard>(devices_); }
Mouse* InputSystem::mouse() const { return firstHardware<Mouse>(devices_); }
Touchscreen* InputSystem::touchscreen() const { return firstHardware<Touchscreen>(devices_); }
Accelerometer* InputSystem::accelerometer() const { return firstHardware<Accelerometer>(devices_); }
Gamepad* InputSystem::gamepad() const { return firstHardware<Gamepad>(devices_); }

InputDevice* InputSystem::deviceById(int id) const {
    for (const auto& d : devices_)
        if (d->id() == id) return d.get();
    return nullptr;
}

InputDevice& InputSystem::acquireVirtualDevice(const DeviceLayout& layout) {
    InputDevice* found = nullptr;
    for (const auto& d : devices_)
        if (d->isVirtual() && &d->layout() == &layout) found = d.get();
    if (!found) {
        const std::string name = "On-screen " + layout.name();
        if (&layout == &keyboardLayout()) found = &add<Keyboard>(name);
        else if (&layout == &mouseLayout()) found = &add<Mouse>(name);
        else if (&layout == &touchscreenLayout()) found = &add<Touchscreen>(name);
        else if (&layout == &accelerometerLayout()) found = &add<Accelerometer>(name);
        else found = &add<Gamepad>(name, std::string());
        found->virtual_ = true;
        virtualHolders_[found->id()] = 0;
    }
    // A newly added device is already connected, so its first acquire makes reconnect a no-op.
    // After the count has dropped back to 0, the next acquire really reconnects it. Two acquires
    // and one release leave the count at 1 and the device connected.
    if (virtualHolders_[found->id()]++ == 0) reconnect(*found);
    return *found;
}

void InputSystem::releaseVirtualDevice(InputDevice& device) {
    auto it = virtualHolders_.find(device.id());
    // A device without an entry, or one with no holders left, is ignored, so a surplus release
    // cannot push the count below zero.
    if (it == virtualHolders_.end() || it->second == 0) return;
    if (--it->second == 0) disconnect(device);
}

bool InputSystem::queue(std::string_view controlPath, const InputValue& value) {
    std::string problem;
    const auto path = parseControlPath(controlPath, &problem);
    if (!path) {
        log::warning(str("Input: cannot send to ", problem));
        return false;
    }
    InputDevice* target = nullptr;
    // Hardware ends the search at once, while a virtual device is only remembered as a fallback.
    // With a virtual keyboard added first and a hardware one second, the hardware one is chosen.
    for (const auto& d : devices_) {
        if (!d->connected() || &d->layout() != path->layout) continue;
        if (!d->isVirtual()) {
            target = d.get();
            break;
        }
        if (!target) target = d.get();
    }
    if (!target) {
        log::warning(str("Input: no <", path->layout->name(), "> connected for \"", controlPath, "\""));
        return false;
    }
    target->queueValue(path->control, value);
    return true;
}

void InputSystem::queue(const InputEvent& event) {
    // Without updates (a system never attached to a frame loop) a motion feed would grow without end.
    if (queue_.size() >= kMaxQueuedEvents) {
        if (!warnedFull_) log::warning(str("Input: more than ", kMaxQueuedEvents, " events wait for an update; newer ones are dropped"));
        warnedFull_ = true;
        return;
    }
    queue_.push_back(event);
}

InputUser& InputSystem::createUser() {
    // Users are held by pointer, so the returned reference survives growth of the vector.
    users_.emplace_back(new InputUser(*this, nextUserId_++));
    return *users_.back();
}

InputUser& InputSystem::pairWithDevice(InputDevice& device, InputUser* user) {
    InputUser& u = user ? *user : createUser();
    u.pair(device);
    return u;
}

// A user not in this system's list is ignored. Otherwise `user` is destroyed when this returns, as
// `keep` goes out of scope, so callers must not use the reference afterwards.
void InputSystem::removeUser(InputUser& user) {
    auto it = std::find_if(users_.begin(), users_.end(), [&](const auto& u) { return u.get() == &user; });
    if (it == users_.end()) return;
    user.unpairAll();
    auto keep = std::move(*it);  // erase first, so the user list never holds a dying user
    users_.erase(it);
    ++generation_;
}

std::vector<InputUser*> InputSystem::users() const {
    std::vector<InputUser*> out;
    for (const auto& u : users_) out.push_back(u.get());
    return out;
}

void InputSystem::registerCollection(ActionCollection& collection) { collections_.push_back(&collection); }

void InputSystem::unregisterCollection(ActionCollection& collection) {
    auto it = std::find(collections_.begin(), collections_.end(), &collection);
    if (it == collections_.end()) return;
    // Erasing would shift the entries under evaluate(): if A in [A, B, C] removed itself at index
    // 0, B would move to 0 and be skipped. The null is swept out at the end of update().
    if (updating_) *it = nullptr;  // the update loop walks by index
    else collections_.erase(it);
}

void InputSystem::evaluate(const InputDevice* changed) {
    const std::size_t n = collections_.size();  // collections made during callbacks wait for the next pass
    // Indexing, unlike an iterator, survives a callback that registers a collection and makes the
    // vector reallocate. The entry is fetched anew each time because a callback may have nulled
    // it.
    for (std::size_t i = 0; i < n; ++i)
        if (ActionCollection* c = collections_[i]) c->evaluate(changed);
}

void InputSystem::update() {
    if (updating_) {
        log::warning("Input: update() called from inside an input callback; ignored");
        return;
    }
    updating_ = true;
    ++update_;
    // Runs before any event is applied, so motion adds up within one update only: moves of 3 and 4
    // read as 7 now, and as 0 in the next update if nothing more arrives.
    for (const auto& d : devices_)
        if (d->connected()) d->beginUpdate(update_);
    std::vector<InputEvent> events;
    // Callbacks may queue events while this loop runs. They land in the emptied queue_, which
    // keeps the iteration valid and leaves them for the next update.
    events.swap(queue_);
    warnedFull_ = false;
    for (const InputEvent& e : events) {
        InputDevice* d = deviceById(e.deviceId);
        if (!d || !d->connected()) continue;  // it left after the event was queued
        // An event that leaves the state as it was triggers no evaluation of its own.
        if (d->apply(e)) evaluate(d);
    }
    // Needed even when no event arrived: beginUpdate may have zeroed a motion control without
    // evaluating anything.
    evaluate(nullptr);
    // The walks by index are over, so nulled entries can now be removed.
    std::erase(collections_, nullptr);
    updating_ = false;
}

void InputSystem::attach(Runtime& runtime) {
    // The hook holds a bare `this` and may still be called after the system is gone, so it checks
    // the life flag before touching the system. A weak pointer lets it do so without keeping the
    // flag alive.
    std::weak_ptr<LifeFlag> alive = lifeFlag();
    runtime.addHook(Runtime::Hook::Input, [this, alive] {
        if (auto flag = alive.lock(); flag && flag->alive) update();
    });
}

}  // namespace engine::input
