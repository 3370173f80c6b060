/*
 * Sorts a vehicle's lamps into groups at start, then drives whole groups from the car's brake, its
 * gear events and direct commands. Main, brake and reverse commands go through SwitchGroup, which
 * sets the lamps and then tells listeners, and are repeated on the additional lighting. Indicators
 * take another path: TurnsEnable stops the running blink routine, then either ends the mode or
 * starts a new routine that switches the lamps itself. Each lighting in the chain keeps its own
 * indicator mode and blink routine.
 */
#include "damage/breakable/car_lighting.h"

#include "engine/core/log.h"
#include "foundation/extensions.h"

namespace damage {

void CarLighting::reflect(engine::Fields& f) {
    f("TurnsSwitchHalfRepeatTime", TurnsSwitchHalfRepeatTime);
    f("MainLights", MainLights);
    f("LeftTurnLights", LeftTurnLights);
    f("RightTurnLights", RightTurnLights);
    f("BrakeLights", BrakeLights);
    f("ReverseLights", ReverseLights);
}

void CarLighting::onStart() {
    for (LightObject* lamp : object().getComponentsInChildren<LightObject>()) {
        engine::Handle<LightObject> h(lamp);
        switch (lamp->CarLightType) {
            case CarLightType::Main: MainLights.push_back(h); break;
            case CarLightType::Brake: BrakeLights.push_back(h); break;
            case CarLightType::TurnLeft: LeftTurnLights.push_back(h); break;
            case CarLightType::TurnRight: RightTurnLights.push_back(h); break;
            case CarLightType::Reverse: ReverseLights.push_back(h); break;
        }
    }
    // Without a CarController on this object the argument is null: no gear subscription is made,
    // and the brake and reverse lights wait for commands from outside.
    SetCar(object().getComponent<vehicle::CarController>());
    for (const Lamps* group : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights})
        for (const auto& lamp : *group)
            if (lamp) lamp->TryInitSoftSwitch();
}

void CarLighting::onFrame() {
    if (vehicle::CarController* car = Car()) {
        const bool braking = car->CurrentBrake() > 0;
        // Only a change is passed on, so a held brake sends one command and not one per frame.
        if (braking != InBrake) {
            InBrake = braking;
            SetActiveBrake(braking);
        }
    } else if (InBrake) {
        // Reached when the car goes away while braking, and only once. SetActiveBrake leaves
        // InBrake alone, so a trailer lit by its car's command does not come here and darken
        // itself on the next frame.
        InBrake = false;
        SetActiveBrake(false);
    }
}

void CarLighting::SetCar(vehicle::CarController* car) {
    _GearSubscription.reset();
    // The old subscription is already gone, so no later gear change of the old car would darken
    // these lamps. The new car's gear is not read here; its next gear change sets them.
    if (_Car) SetActiveReverse(false);
    _Car = engine::Handle<vehicle::CarController>(car);
    if (car) _GearSubscription = car->OnChangeGearAction.subscribe([this](int gear) { OnChangeGear(gear); });
}

// Zero and forward gears both mean off, so a shift from 1 to 2 sends another off command.
void CarLighting::OnChangeGear(int gear) { SetActiveReverse(gear < 0); }

void CarLighting::SetAdditionalLighting(CarLighting* lighting) {
    // Every command walks down the chain: a loop back to this lighting would never end.
    for (const CarLighting* l = lighting; l; l = l->AdditionalLighting()) {
        // Example: a car's lighting already leads to a trailer's. Calling this on the trailer with
        // the car visits the car, then the trailer itself, and is refused; the trailer's previous
        // link stays.
        if (l == this) {
            engine::log::warning(engine::str("[", object().name(),
                                             "] CarLighting: AdditionalLighting would lead back to this lighting; ignored"));
            return;
        }
    }
    // Null skips the walk above and clears the link.
    _AdditionalLighting = engine::Handle<CarLighting>(lighting);
}

void CarLighting::SwitchGroup(const Lamps& lamps, CarLightType type, bool value) {
    for (const auto& lamp : lamps)
        if (lamp) lamp->Switch(value, false);
    // Sent once per group after its lamps are set, and also for a group with no lamps.
    foundation::SafeInvoke(OnSetActiveLight, type, value);
}

void CarLighting::SetActiveMainLights(bool value) {
    SwitchGroup(MainLights, CarLightType::Main, value);
    if (CarLighting* next = AdditionalLighting()) next->SetActiveMainLights(value);
}

void CarLighting::SetActiveBrake(bool value) {
    SwitchGroup(BrakeLights, CarLightType::Brake, value);
    if (CarLighting* next = AdditionalLighting()) next->SetActiveBrake(value);
}

void CarLighting::SetActiveReverse(bool value) {
    SwitchGroup(ReverseLights, CarLightType::Reverse, value);
    if (CarLighting* next = AdditionalLighting()) next->SetActiveReverse(value);
}

void CarLighting::SwitchMainLights() {
    // Only this lighting's own lamps count: a car without main lights does not toggle its
    // trailer's either.
    if (MainLights.empty()) return;
    MainLightsIsOn = !MainLightsIsOn;
    // The new value is passed down, not a toggle, so the trailer ends up the same as the car
    // whatever it showed before.
    SetActiveMainLights(MainLightsIsOn);
}

void CarLighting::SwithOffAllLights() {
    SetActiveMainLights(false);
    SetActiveBrake(false);
    SetActiveReverse(false);
    TurnsEnable(TurnsStates::Off);
}

// The old routine is stopped before anything else, so two blink routines never run on one
// lighting. From Off, Left starts blinking and a second Left returns to Off, while Left followed
// by Alarm goes straight to Alarm.
void CarLighting::TurnsEnable(TurnsStates state) {
    TurnsDisable();
    if (state == _CurrentTurnsState) {
        // The same command again ends the mode.
        if (state == TurnsStates::Right || state == TurnsStates::Alarm)
            foundation::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, false);
        else if (state == TurnsStates::Left)
            foundation::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, false);
        _CurrentTurnsState = TurnsStates::Off;
    } else {
        _CurrentTurnsState = state;
        _TurnsCotoutine = startRoutine(TurnsBlink(state));
    }
    if (CarLighting* next = AdditionalLighting()) next->TurnsEnable(state);
}

// Leaves _CurrentTurnsState as it is, which TurnsEnable needs for its comparison right after this
// call, and does not reach the additional lighting. The lamps are switched off here because the
// routine may have been stopped in its lit half.
void CarLighting::TurnsDisable() {
    stopRoutine(_TurnsCotoutine);
    _TurnsCotoutine = 0;
    for (const auto& lamp : _ActiveTurns)
        if (lamp) lamp->Switch(false, false);
}

engine::Routine CarLighting::TurnsBlink(TurnsStates state) {
    switch (state) {
        case TurnsStates::Alarm:
            // A copy of the group, kept as a member so that TurnsDisable knows which lamps to
            // darken once the routine is gone. Lamps added to the group later join at the next
            // start of the mode.
            _ActiveTurns = LeftTurnLights;
            _ActiveTurns.insert(_ActiveTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
            foundation::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
            break;
        case TurnsStates::Right:
            _ActiveTurns = RightTurnLights;
            foundation::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
            break;
        case TurnsStates::Left:
            _ActiveTurns = LeftTurnLights;
            foundation::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
            break;
        case TurnsStates::Off: _ActiveTurns.clear(); break;
    }
    // Has no exit of its own and runs until TurnsDisable stops it. At the default half period of
    // 0.5 s, the lamps light once a second.
    for (;;) {
        for (const auto& lamp : _ActiveTurns)
            if (lamp) lamp->Switch(true, false);
        co_await WaitHalfBlink();
        for (const auto& lamp : _ActiveTurns)
            if (lamp) lamp->Switch(false, false);
        co_await WaitHalfBlink();
    }
}

engine::Routine CarLighting::WaitHalfBlink() {
    // A half period of 0 or less (or not a number) waits one frame, so the
    // blink can never spin within a frame or stall for good.
    if (TurnsSwitchHalfRepeatTime > 0) co_await engine::waitSeconds(TurnsSwitchHalfRepeatTime);
    else co_await engine::waitFrame();
}

}  // namespace damage
