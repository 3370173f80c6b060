#pragma once
// A car's sounds: everything of VehicleSFX, plus the engine event whose
// parameters follow the engine every frame (speed, load, turbo, blow-off and
// backfire triggers, boost).

#include "effects/vehicle_sfx.h"
#include "vehicle/car_controller.h"

namespace effects {

class CarSFX : public VehicleSFX {
    SANDBOX_COMPONENT(CarSFX)
public:
    engine::Handle<engine::AudioEventEmitter> EngineEmitter;
    float MinTimeBetweenBlowOffSounds = 1;  // seconds of real time
    engine::AudioParameterId RPMID = 0, LoadID = 0, TurboID = 0, TurboBlowOffID = 0, BackFireID = 0, Boost = 0;
    float LastBlowOffTime = 0;  // real seconds since start-up

    vehicle::CarController* Car() const { return _Car.get(); }

    void UpdateEngine();
    void UpdateTurbo();
    void UpdateBoost();
    void OnBackFire();

    void onStart() override;
    void reflect(engine::Fields& f) override;

private:
    engine::Handle<vehicle::CarController> _Car;
};

}  // namespace effects
