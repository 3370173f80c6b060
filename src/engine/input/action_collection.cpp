/*
 * Connects a set of action maps to an input system and decides which device controls their
 * bindings read. evaluate() first lets resolve() rebuild the control lists if the system's
 * generation has moved on, then runs the actions in map order. Changing the mask, the device list
 * or the user only invalidates the stored generation, so the new filter reaches the bindings at
 * the next resolve().
 */
#include "engine/input/action_collection.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/input/input_user.h"

namespace engine::input {

ActionCollection::~ActionCollection() {
    if (InputSystem* s = system()) s->unregisterCollection(*this);
}

// The life flag is shared, so it can still be read after the system has gone; the raw pointer is
// handed out only while the flag says alive.
InputSystem* ActionCollection::system() const { return systemAlive_ && systemAlive_->alive ? system_ : nullptr; }

void ActionCollection::join(InputSystem* system) {
    if (!system) {
        log::error(str("Input: action collection \"", name_, "\" has no input system to join; it will never update"));
        return;
    }
    system_ = system;
    systemAlive_ = system->lifeFlag();
    system->registerCollection(*this);
}

void ActionCollection::detachSystem() {
    for (const auto& m : maps_)
        for (InputAction* a : m->actions()) a->forgetControls();
    system_ = nullptr;
    systemAlive_.reset();
}

ActionMap* ActionCollection::findMap(std::string_view name) const {
    const std::string key = lowerCase(name);
    for (const auto& m : maps_)
        if (lowerCase(m->name()) == key) return m.get();
    return nullptr;
}

InputAction* ActionCollection::findAction(std::string_view name) const {
    // Only the first slash splits the name. Once a map is named, a miss returns nullptr without
    // searching the other maps.
    if (const auto slash = name.find('/'); slash != std::string_view::npos) {
        const ActionMap* m = findMap(name.substr(0, slash));
        return m ? m->findAction(name.substr(slash + 1)) : nullptr;
    }
    for (const auto& m : maps_)
        if (InputAction* a = m->findAction(name)) return a;
    return nullptr;
}

std::vector<InputAction*> ActionCollection::actions() const {
    std::vector<InputAction*> out;
    for (const auto& m : maps_)
        for (InputAction* a : m->actions()) out.push_back(a);
    return out;
}

bool ActionCollection::contains(const InputAction& action) const { return &action.collection() == this; }

void ActionCollection::enable() {
    for (const auto& m : maps_) m->enable();
}

void ActionCollection::disable() {
    for (const auto& m : maps_) m->disable();
}

bool ActionCollection::enabled() const {
    return std::any_of(maps_.begin(), maps_.end(), [](const auto& m) { return m->enabled(); });
}

int ActionCollection::controlSchemeIndex(std::string_view name) const {
    const std::string key = lowerCase(name);
    for (std::size_t i = 0; i < schemes_.size(); ++i)
        if (lowerCase(schemes_[i].name) == key) return static_cast<int>(i);
    return -1;
}

void ActionCollection::setBindingMask(std::optional<std::string> group) {
    // Lowered here because bindingLive() compares exact strings.
    mask_ = group ? std::optional<std::string>(lowerCase(*group)) : std::nullopt;
    invalidate();
}

bool ActionCollection::useControlScheme(std::string_view name) {
    const int i = controlSchemeIndex(name);
    if (i < 0) return false;
    setBindingMask(schemes_[static_cast<std::size_t>(i)].bindingGroup);
    return true;
}

void ActionCollection::setDevices(std::optional<std::vector<InputDevice*>> devices) {
    devices_ = std::move(devices);
    invalidate();
}

void ActionCollection::setUser(InputUser* user) {
    user_ = user;
    // Kept apart from the handle so that a removed user is not mistaken for no user: the handle
    // then gives nullptr while this stays true, and canUse() refuses every device instead of
    // opening up to all.
    userAssociated_ = user != nullptr;
    invalidate();
}

bool ActionCollection::canUse(const InputDevice& device) const {
    if (!device.connected()) return false;
    if (userAssociated_) {
        const InputUser* u = user_.get();
        if (!u || !u->isPaired(device)) return false;
    }
    // No list means no restriction, whereas an empty list shuts out every device.
    if (devices_ && std::find(devices_->begin(), devices_->end(), &device) == devices_->end()) return false;
    return true;
}

bool ActionCollection::bindingLive(const std::vector<std::string>& groups) const {
    // With a mask set, a binding that has no groups does not count.
    return !mask_ || std::find(groups.begin(), groups.end(), *mask_) != groups.end();
}

void ActionCollection::resolve() {
    InputSystem* s = system();
    // Equal generations mean the lists are current. invalidate() stores 0 to force a new pass,
    // which relies on the system's own generation not being 0.
    if (!s || resolvedGeneration_ == s->generation()) return;
    resolvedGeneration_ = s->generation();
    std::vector<InputDevice*> usable;
    for (InputDevice* d : s->devices())
        if (canUse(*d)) usable.push_back(d);
    auto collect = [&usable](const ControlPath* path, std::vector<const InputControl*>& out) {
        out.clear();
        if (!path) return;  // overridden to nothing
        // Layouts are matched by address, so a path fits only devices that share its very layout
        // object. Two usable devices with that layout both add their control.
        for (InputDevice* d : usable)
            if (&d->layout() == path->layout) out.push_back(&d->control(path->control));
    };
    for (InputAction* a : actions()) {
        for (InputBinding& b : a->bindings_) {
            const bool headLive = bindingLive(b.groups);
            if (!b.isComposite()) {
                if (headLive) collect(b.effectivePath(), b.controls);
                else b.controls.clear();
                continue;
            }
            for (BindingPart& p : b.parts) {
                // A live head brings in all its parts; otherwise each part is judged by its own
                // groups. With the mask "keyboard" and a head without groups, parts in "keyboard"
                // still count.
                if (headLive || bindingLive(p.groups)) collect(p.effectivePath(), p.controls);
                else p.controls.clear();
            }
        }
        a->noteDevices();
    }
}

bool ActionCollection::evaluate(const InputDevice* changed) {
    // Holding a copy of the shared flag keeps it readable even if this object is destroyed during
    // the loop.
    const std::shared_ptr<LifeFlag> alive = lifeFlag();  // a callback may destroy this collection
    resolve();
    for (const auto& m : maps_) {
        for (std::size_t i = 0; i < m->actionCount(); ++i) {
            m->action(i).evaluate(changed, *alive);
            // Must come before maps_ is touched again, because the members may be gone by now.
            // False tells the caller that the collection no longer exists.
            if (!alive->alive) return false;
        }
    }
    return true;
}

}  // namespace engine::input
