/*
 * Binds one action collection to a car and holds the latest control values for the ICarControl
 * getters. Initialize chooses the collection, pairs devices in split screen, enables the
 * collection and subscribes the handlers before it offers this driver to the car. The handlers
 * store values or issue car commands, while the frame step moves the steering towards its target
 * and, where there is no mouse, follows touches for the camera. Destruction disables the
 * collection and then raises OnDestroyAction, which releases the action subscriptions.
 */
#include "input/user_input.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/input/touchscreen.h"
#include "engine/ui/widget_raycast.h"
#include "foundation/extensions.h"
#include "vehicle/car_controller.h"
#include "vehicle/driver_commands.h"

namespace input {

using engine::input::InputSystem;
using engine::input::TouchControl;

engine::Handle<engine::input::InputDevice> UserInput::DevicePlayer1;
engine::Handle<engine::input::InputDevice> UserInput::DevicePlayer2;

void UserInput::reflect(engine::Fields& f) {
    InitializePlayer::reflect(f);
    f("HorizontalChangeSpeed", HorizontalChangeSpeed);
}

bool UserInput::Initialize(vehicle::VehicleController* vehicle) {
    InitializePlayer::Initialize(vehicle);  // the set-up below runs whatever it answers

    // A second binding releases the first collection, so that no action reaches
    // the driver twice.
    _DestroyRemovers.clear();
    // The removers go before the subscriptions because they hold slot numbers, and the new
    // subscriptions start again from slot 0. The old collection is released last, after nothing
    // here is subscribed to its actions.
    _ActionSubscriptions.clear();
    if (_PlayerInputActions) _PlayerInputActions->Disable();
    _PlayerInputActions.reset();

    InputSystem* system = InputSystem::current();
    IPlayerGameFlow* flow = GameFlow();
    if (flow && flow->IsSplitScreen() && system) {
        // Each driver pairs with all keyboards, since the two collections bind different keys; the
        // mouse goes to the first player alone.
        for (engine::input::InputDevice* keyboard : system->devicesOfLayout("Keyboard")) PairWithDevice(keyboard);
        engine::input::InputDevice* pad = nullptr;
        // A driver without a car also takes the second branch, so the first player's collection
        // needs a car that matches the flow's.
        if (Car() && Car() == flow->FirstPlayerCar()) {
            _PlayerInputActions = std::make_unique<P1Input>();
            if (system->mouse()) PairWithDevice(system->mouse());
            pad = DevicePlayer1.get();
        } else {
            _PlayerInputActions = std::make_unique<P2Input>();
            pad = DevicePlayer2.get();
        }
        if (pad) PairWithDevice(pad);
        // Only the user's devices reach this collection from now on.
        if (_User && _PlayerInputActions->asset()) _User->associateActions(_PlayerInputActions->asset());
    } else {
        _PlayerInputActions = std::make_unique<P1Input>();
    }
    _PlayerInputActions->Enable();
    Subscribe();

    // The actions are already live without a car, which is why the handlers test Car(), Vehicle()
    // or CarLighting() themselves.
    if (!Car()) return IsInitialized();
    _CarLighting = engine::Handle<damage::CarLighting>(Car()->object().getComponent<damage::CarLighting>());
    // When another positioning driver sits on the car's object, this one does not install itself
    // as the control, but its subscribed actions, such as lights and view change, still work.
    if (!CarHasPositioningDriver()) Car()->SetCarControl(this);
    return IsInitialized();
}

// Needs a bound car, as Car() is dereferenced untested. This driver is skipped in the search
// because it is an ICarControl too.
bool UserInput::CarHasPositioningDriver() const {
    for (const auto& c : Car()->object().components()) {
        const auto* driver = dynamic_cast<const vehicle::ICarControl*>(c.get());
        if (driver && driver != this && driver->IsPositioningDriver()) return true;
    }
    return false;
}

// Subscribes the handler once for each phase bit that is set: Started | Cancelled is 1 | 4 = 5, so
// Performed (2) is skipped and two slots are filled.
void UserInput::AddAction(InputAction* action, InputActionDelegate handler, unsigned phases) {
    if (!action) return;  // the collection logged the missing action when it was built
    const std::pair<unsigned, engine::input::ActionEvent*> events[] = {
        {Started, &action->started}, {Performed, &action->performed}, {Cancelled, &action->cancelled}};
    for (const auto& [phase, event] : events) {
        if (!(phases & phase)) continue;
        // The remover keeps an index, not a pointer, because the vector may move its elements as
        // it grows. It resets the slot without erasing it, so the other indices stay valid.
        const std::size_t slot = _ActionSubscriptions.size();
        _ActionSubscriptions.push_back(event->subscribe(handler));
        _DestroyRemovers.push_back(OnDestroyAction.subscribe([this, slot] {
            if (slot < _ActionSubscriptions.size()) _ActionSubscriptions[slot].reset();
        }));
    }
}

namespace {
// The command is announced first, so that a recorder stamps it before it changes anything.
template <class V>
V& Announced(V& vehicle, vehicle::DriverCommand command) {
    vehicle::announceDriverCommand(vehicle, command);
    return vehicle;
}
}  // namespace

void UserInput::Announce(vehicle::DriverCommand command) const {
    if (Vehicle()) vehicle::announceDriverCommand(*Vehicle(), command);
}

void UserInput::Subscribe() {
    auto view = _PlayerInputActions->Input();
    // Value actions listen to all three phases, so the reading at the end of an input is stored as
    // well. Commands listen to Started alone, so one press does not run them again on a later
    // phase.
    constexpr unsigned all = Started | Performed | Cancelled;
    AddAction(view.Acceleration(), [this](const ActionContext& c) { _Acceleration = c.readFloat(); }, all);
    AddAction(view.BrakeReverse(), [this](const ActionContext& c) { _BrakeReverse = c.readFloat(); }, all);
    AddAction(view.Steer(), [this](const ActionContext& c) { _TargetHorizontal = c.readFloat(); }, all);
    AddAction(view.NextGear(), [this](const ActionContext&) { if (Car()) Announced(*Car(), vehicle::DriverCommand::NextGear).NextGear(); }, Started);
    AddAction(view.PrevGear(), [this](const ActionContext&) { if (Car()) Announced(*Car(), vehicle::DriverCommand::PrevGear).PrevGear(); }, Started);
    using damage::TurnsStates;
    // The comma keeps both calls under the one condition and runs the announcement before the
    // lights change.
    AddAction(view.Lights(), [this](const ActionContext&) { if (CarLighting()) Announce(vehicle::DriverCommand::SwitchMainLights), CarLighting()->SwitchMainLights(); }, Started);
    AddAction(view.LeftTurnSignal(), [this](const ActionContext&) { if (CarLighting()) Announce(vehicle::DriverCommand::LeftTurnSignal), CarLighting()->TurnsEnable(TurnsStates::Left); },
              Started);
    AddAction(view.RightTurnSignal(),
              [this](const ActionContext&) { if (CarLighting()) Announce(vehicle::DriverCommand::RightTurnSignal), CarLighting()->TurnsEnable(TurnsStates::Right); }, Started);
    AddAction(view.Alarm(), [this](const ActionContext&) { if (CarLighting()) Announce(vehicle::DriverCommand::Alarm), CarLighting()->TurnsEnable(TurnsStates::Alarm); },
              Started);
    AddAction(view.ResetCar(), [this](const ActionContext&) { if (Vehicle()) Announced(*Vehicle(), vehicle::DriverCommand::ResetVehicle).ResetVehicle(); }, Started);
    AddAction(view.ChangeView(), [this](const ActionContext&) { foundation::SafeInvoke(OnChangeViewAction); }, Started);
    AddAction(view.ViewDelta(),
              [this](const ActionContext& c) {
                  _ViewDelta = c.readVector2();
                  _ViewDeltaDevice = engine::Handle<engine::input::InputDevice>(c.device());
              },
              all);
    // One handler serves both edges: started() sets the flag on the press and clears it on the
    // cancel.
    AddAction(view.HandBrake(), [this](const ActionContext& c) { _HandBrake = c.started(); }, Started | Cancelled);
    AddAction(view.Boost(), [this](const ActionContext& c) { _Boost = c.started(); }, Started | Cancelled);
    AddAction(view.ConnectTrailer(), [this](const ActionContext&) { if (Car()) Announced(*Car(), vehicle::DriverCommand::ConnectTrailer).TryConnectDisconnectTrailer(); },
              Started);
}

void UserInput::OnSetPause(bool paused) {
    if (!_PlayerInputActions) return;
    if (paused) _PlayerInputActions->Disable();
    else _PlayerInputActions->Enable();
}

void UserInput::PairWithDevice(engine::input::InputDevice* device) {
    InputSystem* system = InputSystem::current();
    if (!device || !system) return;
    // The current user, null on the first call, is passed in and the returned one kept, so later
    // devices join the same user.
    _User = engine::Handle<engine::input::InputUser>(&system->pairWithDevice(*device, _User.get()));
}

const TouchControl* UserInput::RotateTouch() const {
    if (_RotateTouchId == 0) return nullptr;
    InputSystem* system = InputSystem::current();
    engine::input::Touchscreen* screen = system ? system->touchscreen() : nullptr;
    const TouchControl* t = screen ? screen->findTouch(_RotateTouchId) : nullptr;
    return t && t->isInProgress() ? t : nullptr;
}

void UserInput::onFrame() {
    // At 10 units per second a 0.02 s frame moves 0.2, so 0 to 1 takes about five frames. A
    // remaining gap within one step is closed exactly, which prevents swinging around the target.
    const float step = engine::Time::deltaTime() * HorizontalChangeSpeed;
    if (std::abs(_TargetHorizontal - _Horizontal) <= step) _Horizontal = _TargetHorizontal;
    else _Horizontal += _TargetHorizontal > _Horizontal ? step : -step;

    InputSystem* system = InputSystem::current();
    if (!system) return;
    if (engine::input::Mouse* mouse = system->mouse()) {
        // Touch tracking never runs where there is a mouse.
        _ManualCameraRotation = mouse->leftButton().isPressed();
        return;
    }
    // Tracking runs first so that a finger chosen in this frame already supplies its delta below.
    // TrackTouches relies on this check and dereferences the touchscreen directly.
    if (system->touchscreen()) TrackTouches();
    if (const TouchControl* t = RotateTouch()) _ViewDelta = t->delta();
}

void UserInput::TrackTouches() {
    const engine::input::Touchscreen& screen = *InputSystem::current()->touchscreen();
    const std::vector<const TouchControl*> touches = screen.touchesInProgress();
    const int count = static_cast<int>(touches.size());
    // The finger choice is reconsidered only when the number of touches changes.
    if (count == _TouchCount) return;
    _TouchesInProgress.clear();
    for (const TouchControl* t : touches) _TouchesInProgress.push_back(t->touchId());
    if (count > _TouchCount && !_ManualCameraRotation) {
        // The search runs from the back, so of several new touches the last in the list is tested.
        // If it lies over a widget, rotation does not start.
        auto began = std::find_if(touches.rbegin(), touches.rend(), [](const TouchControl* t) { return t->beganThisFrame(); });
        if (began != touches.rend() && !IsPointerOverUIObject(**began)) {
            _RotateTouchId = (*began)->touchId();
            _ManualCameraRotation = true;
        }
    } else if (count < _TouchCount && _ManualCameraRotation) {
        // After a lift the choice starts afresh: the first remaining finger off the widgets takes
        // over. If the only one left rests on a button, rotation ends.
        _RotateTouchId = 0;
        _ManualCameraRotation = false;
        for (const TouchControl* t : touches) {
            if (IsPointerOverUIObject(*t)) continue;
            _RotateTouchId = t->touchId();
            _ManualCameraRotation = true;
            break;
        }
    }
    // Stored last, because the branches above compare against the previous count.
    _TouchCount = count;
}

bool UserInput::IsPointerOverUIObject(const TouchControl& touch) const {
    return engine::isPointerOverWidget(scene(), touch.position());
}

void UserInput::onDestroy() {
    if (_PlayerInputActions) _PlayerInputActions->Disable();
    foundation::SafeInvoke(OnDestroyAction);
    if (!foundation::GameControllerBase::IsMobilePlatform()) {
        if (engine::input::InputUser* user = _User.get()) {
            // The system is taken from the user before removal, and the devices are unpaired while
            // the user still exists.
            InputSystem& system = user->system();
            user->unpairAll();
            system.removeUser(*user);
        }
    }
    // The car's handle to this driver tests dead from now on: it reads no control at all
    // rather than values that can no longer change.
}

}  // namespace input
