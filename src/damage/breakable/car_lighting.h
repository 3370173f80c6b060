#pragma once
// The lamps of one vehicle, grouped by CarLightType: main lights switched by
// the driver, brake lights that follow the car's brake every frame, reverse
// lights that follow its gear, and the indicators (left, right, or both as the
// alarm) blinking in a routine. It sits on the vehicle's root next to the
// CarController; a trailer has its own, and while hitched the car's lighting
// repeats every command on it (AdditionalLighting).
//
// Listeners hear OnSetActiveLight for every group switch, also when nothing
// changed. The alarm is reported as the right indicator.

#include <vector>

#include "damage/breakable/car_light_types.h"
#include "damage/breakable/light_object.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "vehicle/car_controller.h"

namespace damage {

class CarLighting : public engine::Component {
    SANDBOX_COMPONENT(CarLighting)
public:
    using Lamps = std::vector<engine::Handle<LightObject>>;

    float TurnsSwitchHalfRepeatTime = 0.5f;  // s, on time and off time of one blink; <= 0 blinks every frame
    // The groups. The scene may fill them; start appends the lamps it finds.
    Lamps MainLights, LeftTurnLights, RightTurnLights, BrakeLights, ReverseLights;
    bool InBrake = false;         // brake lights are on
    bool MainLightsIsOn = false;  // main lights are on
    engine::Event<CarLightType, bool> OnSetActiveLight;

    // The car whose brake and gear drive the lights (none on a trailer).
    vehicle::CarController* Car() const { return _Car.get(); }
    void SetCar(vehicle::CarController* car);
    // The hitched trailer's lighting, which repeats every command.
    CarLighting* AdditionalLighting() const { return _AdditionalLighting.get(); }
    // Refused (with a warning) when the chain would lead back to this lighting.
    void SetAdditionalLighting(CarLighting* lighting);

    TurnsStates CurrentTurnsState() const { return _CurrentTurnsState; }
    const Lamps& ActiveTurns() const { return _ActiveTurns; }  // lamps the blink routine switches
    engine::RoutineId TurnsCotoutine() const { return _TurnsCotoutine; }  // 0 when no blink routine runs

    // Toggles the main lights, if the vehicle has any.
    void SwitchMainLights();
    // Starts that blink mode, or ends it when it is the current one.
    void TurnsEnable(TurnsStates state);
    // Main, brake and reverse lights off and the indicators stopped (MainLightsIsOn is kept).
    void SwithOffAllLights();
    void SetActiveMainLights(bool value);
    void SetActiveBrake(bool value);
    void SetActiveReverse(bool value);
    // Stops blinking and darkens the blinking lamps.
    void TurnsDisable();

    void onStart() override;
    void onFrame() override;
    void reflect(engine::Fields& f) override;

private:
    void OnChangeGear(int gear);
    void SwitchGroup(const Lamps& lamps, CarLightType type, bool value);
    engine::Routine TurnsBlink(TurnsStates state);
    engine::Routine WaitHalfBlink();

    engine::Handle<vehicle::CarController> _Car;
    engine::Subscription _GearSubscription;
    engine::Handle<CarLighting> _AdditionalLighting;
    engine::RoutineId _TurnsCotoutine = 0;
    Lamps _ActiveTurns;
    TurnsStates _CurrentTurnsState = TurnsStates::Off;
};

}  // namespace damage
