#pragma once
// The players' action collections in the wrapper shape the game expects: the
// built asset, the map "Input" with one reference per action, a callback
// interface and cached control-scheme indices. P1Input and P2Input differ only
// in the document they are built from, assets/input/P1Input.json and
// P2Input.json. Both list the same fifteen actions in the same order; only the
// keyboard bindings differ, so a pad behaves the same for either player.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/input/action_collection.h"
#include "engine/input/input_action.h"

namespace input {

using engine::input::ActionContext;
using engine::input::InputAction;

// The game's own callback type; the driver wraps each of its handlers in one.
using InputActionDelegate = std::function<void(const ActionContext&)>;

// One handler per action, in document order.
class IInputActions {
public:
    virtual ~IInputActions() = default;
    virtual void OnAcceleration(const ActionContext& context) = 0;
    virtual void OnBrakeReverse(const ActionContext& context) = 0;
    virtual void OnSteer(const ActionContext& context) = 0;
    virtual void OnHandBrake(const ActionContext& context) = 0;
    virtual void OnNextGear(const ActionContext& context) = 0;
    virtual void OnPrevGear(const ActionContext& context) = 0;
    virtual void OnLights(const ActionContext& context) = 0;
    virtual void OnLeftTurnSignal(const ActionContext& context) = 0;
    virtual void OnRightTurnSignal(const ActionContext& context) = 0;
    virtual void OnAlarm(const ActionContext& context) = 0;
    virtual void OnResetCar(const ActionContext& context) = 0;
    virtual void OnChangeView(const ActionContext& context) = 0;
    virtual void OnViewDelta(const ActionContext& context) = 0;
    virtual void OnConnectTrailer(const ActionContext& context) = 0;
    virtual void OnBoost(const ActionContext& context) = 0;
};

// Names of the map's actions in document order (also the order of IInputActions).
inline constexpr std::array<const char*, 15> kInputActionNames = {
    "Acceleration", "BrakeReverse", "Steer",  "HandBrake",  "NextGear",      "PrevGear",       "Lights", "LeftTurnSignal",
    "RightTurnSignal", "Alarm",     "ResetCar", "ChangeView", "ViewDelta", "ConnectTrailer", "Boost"};

class PlayerInputCollection {
public:
    virtual ~PlayerInputCollection();
    PlayerInputCollection(const PlayerInputCollection&) = delete;
    PlayerInputCollection& operator=(const PlayerInputCollection&) = delete;

    // The built asset; nullptr only when the embedded document was rejected (logged).
    engine::input::ActionCollection* asset() const { return asset_.get(); }

    // ---- Collection interface, forwarded to the asset --------------------------------
    std::optional<std::string> bindingMask() const;
    void setBindingMask(std::optional<std::string> group);
    std::optional<std::vector<engine::input::InputDevice*>> devices() const;
    void setDevices(std::optional<std::vector<engine::input::InputDevice*>> devices);
    const std::vector<engine::input::ControlScheme>& controlSchemes() const;
    bool Contains(const InputAction& action) const;
    std::vector<InputAction*> actions() const;  // document order
    InputAction* FindAction(const std::string& name) const;
    void Enable();
    void Disable();
    bool enabled() const;
    // Destroys the asset; every action reference is dropped with it.
    void Dispose();

    // The scheme of that name; nullptr when the document has none.
    const engine::input::ControlScheme* GamepadScheme();
    const engine::input::ControlScheme* KeyboardScheme();

    // A view of the map "Input" with one accessor per action.
    class InputActions {
    public:
        explicit InputActions(PlayerInputCollection& wrapper) : wrapper_(&wrapper) {}
        InputAction* Acceleration() const { return wrapper_->action(0); }
        InputAction* BrakeReverse() const { return wrapper_->action(1); }
        InputAction* Steer() const { return wrapper_->action(2); }
        InputAction* HandBrake() const { return wrapper_->action(3); }
        InputAction* NextGear() const { return wrapper_->action(4); }
        InputAction* PrevGear() const { return wrapper_->action(5); }
        InputAction* Lights() const { return wrapper_->action(6); }
        InputAction* LeftTurnSignal() const { return wrapper_->action(7); }
        InputAction* RightTurnSignal() const { return wrapper_->action(8); }
        InputAction* Alarm() const { return wrapper_->action(9); }
        InputAction* ResetCar() const { return wrapper_->action(10); }
        InputAction* ChangeView() const { return wrapper_->action(11); }
        InputAction* ViewDelta() const { return wrapper_->action(12); }
        InputAction* ConnectTrailer() const { return wrapper_->action(13); }
        InputAction* Boost() const { return wrapper_->action(14); }
        engine::input::ActionMap* Get() const { return wrapper_->map_; }
        operator engine::input::ActionMap*() const { return Get(); }
        void Enable();
        void Disable();
        bool enabled() const;
        // Replaces the registered callback interface (nullptr: none) on all three phases of every action.
        void SetCallbacks(IInputActions* instance);

    private:
        PlayerInputCollection* wrapper_;
    };
    InputActions Input() { return InputActions(*this); }

protected:
    // Builds the asset from assets/input/<documentName>.json; a missing file, map or action is
    // logged and its reference stays null.
    explicit PlayerInputCollection(const char* documentName);

private:
    InputAction* action(std::size_t index) const { return actions_[index]; }
    void subscribeCallbacks();

    std::unique_ptr<engine::input::ActionCollection> asset_;
    engine::input::ActionMap* map_ = nullptr;
    std::array<InputAction*, kInputActionNames.size()> actions_{};
    IInputActions* callbacks_ = nullptr;  // owned by the caller, who unregisters it before going away
    std::vector<engine::Subscription> callbackSubscriptions_;
    int gamepadSchemeIndex_ = -1;
    int keyboardSchemeIndex_ = -1;
};

// The first player's collection (and the only player's outside split screen).
class P1Input : public PlayerInputCollection {
public:
    P1Input();
};

// The second player's collection in split screen.
class P2Input : public PlayerInputCollection {
public:
    P2Input();
};

}  // namespace input
