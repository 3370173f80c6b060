/*
 * Loads a player's action document and gives the game access to its actions, schemes and
 * callbacks. The constructor reads the file, applies the player's own keys and looks up each
 * action by name, and SetCallbacks then connects an interface to those actions. If loading fails,
 * or after Dispose, there is no collection, and the forwarding methods do nothing or return an
 * empty result instead of failing.
 */
#include "input/player_input_actions.h"

#include "input/key_bindings.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/input/action_map.h"

namespace input {

// The name picks the file, so P1Input reads input/P1Input.json under the resource root. Problems
// are logged, not thrown, so the object exists even when its document was rejected.
PlayerInputCollection::PlayerInputCollection(const char* documentName) {
    const auto file = engine::resources().root() / "input" / (std::string(documentName) + ".json");
    asset_ = engine::input::ActionCollection::fromFile(file);
    if (!asset_) {
        engine::log::error(engine::str("[", documentName, "] the action document ", file.string(), " was rejected"));
        return;
    }
    ApplyKeyOverrides(*asset_);  // the player's own keys, on top of the document's
    map_ = asset_->findMap("Input");
    if (!map_) {
        engine::log::error(engine::str("[", documentName, "] no action map \"Input\""));
        return;
    }
    // Position i has to mean the same action in kInputActionNames, in actions_ and in the handler
    // table of subscribeCallbacks.
    for (std::size_t i = 0; i < kInputActionNames.size(); ++i) {
        // The prefix names the map, as in Input/Steer. A missing action is logged and the rest are
        // still looked up.
        actions_[i] = asset_->findAction(std::string("Input/") + kInputActionNames[i]);
        if (!actions_[i]) engine::log::error(engine::str("[", documentName, "] no action \"", kInputActionNames[i], "\""));
    }
}

PlayerInputCollection::~PlayerInputCollection() = default;

std::optional<std::string> PlayerInputCollection::bindingMask() const {
    return asset_ ? asset_->bindingMask() : std::nullopt;
}
void PlayerInputCollection::setBindingMask(std::optional<std::string> group) {
    if (asset_) asset_->setBindingMask(std::move(group));
}
std::optional<std::vector<engine::input::InputDevice*>> PlayerInputCollection::devices() const {
    return asset_ ? asset_->devices() : std::nullopt;
}
void PlayerInputCollection::setDevices(std::optional<std::vector<engine::input::InputDevice*>> devices) {
    if (asset_) asset_->setDevices(std::move(devices));
}
const std::vector<engine::input::ControlScheme>& PlayerInputCollection::controlSchemes() const {
    // The method returns a reference, so the empty list must outlive the call; hence the static.
    static const std::vector<engine::input::ControlScheme> none;
    return asset_ ? asset_->controlSchemes() : none;
}
bool PlayerInputCollection::Contains(const InputAction& action) const { return asset_ && asset_->contains(action); }
std::vector<InputAction*> PlayerInputCollection::actions() const {
    return asset_ ? asset_->actions() : std::vector<InputAction*>{};
}
InputAction* PlayerInputCollection::FindAction(const std::string& name) const {
    return asset_ ? asset_->findAction(name) : nullptr;
}
void PlayerInputCollection::Enable() {
    if (asset_) asset_->enable();
}
void PlayerInputCollection::Disable() {
    if (asset_) asset_->disable();
}
bool PlayerInputCollection::enabled() const { return asset_ && asset_->enabled(); }

// Subscriptions go first because they hang on events inside the actions, and the pointers are
// cleared before the collection they refer to is released. Pointers to actions or schemes obtained
// earlier must not be used afterwards.
void PlayerInputCollection::Dispose() {
    callbackSubscriptions_.clear();
    callbacks_ = nullptr;
    actions_.fill(nullptr);
    map_ = nullptr;
    asset_.reset();
}

// The index is remembered after the first successful lookup; -1 marks it as not looked up yet, and
// any negative index gives null. The result points into the collection's own list.
const engine::input::ControlScheme* PlayerInputCollection::GamepadScheme() {
    if (!asset_) return nullptr;
    if (gamepadSchemeIndex_ == -1) gamepadSchemeIndex_ = asset_->controlSchemeIndex("Gamepad");
    return gamepadSchemeIndex_ < 0 ? nullptr : &asset_->controlSchemes()[static_cast<std::size_t>(gamepadSchemeIndex_)];
}
const engine::input::ControlScheme* PlayerInputCollection::KeyboardScheme() {
    if (!asset_) return nullptr;
    if (keyboardSchemeIndex_ == -1) keyboardSchemeIndex_ = asset_->controlSchemeIndex("Keyboard");
    return keyboardSchemeIndex_ < 0 ? nullptr
                                    : &asset_->controlSchemes()[static_cast<std::size_t>(keyboardSchemeIndex_)];
}

// Turns just this map on or off, while the wrapper's Enable and Disable act on the whole
// collection.
void PlayerInputCollection::InputActions::Enable() {
    if (auto* m = Get()) m->enable();
}
void PlayerInputCollection::InputActions::Disable() {
    if (auto* m = Get()) m->disable();
}
bool PlayerInputCollection::InputActions::enabled() const {
    auto* m = Get();
    return m && m->enabled();
}

void PlayerInputCollection::InputActions::SetCallbacks(IInputActions* instance) {
    // Dropping the subscriptions removes the previous interface from every phase.
    wrapper_->callbackSubscriptions_.clear();
    // Passing null therefore just disconnects the previous interface.
    wrapper_->callbacks_ = instance;
    if (instance) wrapper_->subscribeCallbacks();
}

// Connects each action found to its handler for all three phases, so fifteen actions make 45
// subscriptions. The handler can tell the phases apart only by the context it receives.
void PlayerInputCollection::subscribeCallbacks() {
    using Handler = void (IInputActions::*)(const ActionContext&);
    // The order must follow kInputActionNames. An extra handler does not compile, but a missing
    // one leaves a null member pointer at the end, which would be called.
    static constexpr std::array<Handler, kInputActionNames.size()> handlers = {
        &IInputActions::OnAcceleration, &IInputActions::OnBrakeReverse, &IInputActions::OnSteer,
        &IInputActions::OnHandBrake,    &IInputActions::OnNextGear,     &IInputActions::OnPrevGear,
        &IInputActions::OnLights,       &IInputActions::OnLeftTurnSignal, &IInputActions::OnRightTurnSignal,
        &IInputActions::OnAlarm,        &IInputActions::OnResetCar,     &IInputActions::OnChangeView,
        &IInputActions::OnViewDelta,    &IInputActions::OnConnectTrailer, &IInputActions::OnBoost};
    // The lambdas copy this pointer, so the interface must stay alive until SetCallbacks replaces
    // it or Dispose runs.
    IInputActions* target = callbacks_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        InputAction* a = actions_[i];
        // An action the document lacks is skipped, so its handler is never called.
        if (!a) continue;
        const Handler h = handlers[i];
        for (auto* e : {&a->started, &a->performed, &a->cancelled})
            callbackSubscriptions_.push_back(e->subscribe([target, h](const ActionContext& c) { (target->*h)(c); }));
    }
}

// The two classes differ only in the document they load.
P1Input::P1Input() : PlayerInputCollection("P1Input") {}
P2Input::P2Input() : PlayerInputCollection("P2Input") {}

}  // namespace input
